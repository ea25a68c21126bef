/*
 * Fills a car description by laying the accepted attributes of an XML document over the defaults.
 * One table binds each float attribute to a member and its limits; the reading pass and the range
 * lookup both walk it, so they cannot disagree. The wheel count, suspension word, command values,
 * debug flag and shadow name need conversions of their own and have separate readers. The readers
 * share just the description, where refused keys collect in reading order, the wheel count first.
 */
#include "car/PCarDescription.h"

#include "core/XmlAttributes.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace
{

// The physical ranges of the description's values: lengths in metres, forces
// and their constants in newtons per unit, speeds in metres per second.
constexpr float kMinSize = 0.01f;
// Also used negated as the lower limit of the offsets and the two minimum radii, so these accept
// negative values.
constexpr float kMaxSize = 10.0f;
constexpr float kMaxForce = 100000.0f;
// Above zero, so a speed limit of 0 is refused and the default stays.
constexpr float kMinSpeed = 0.1f;
constexpr float kMaxFactor = 100.0f;

// A float attribute, by the path of its element below "physics", with the
// range of values that make physical sense.
struct FloatKey
{
    const char* group;
    const char* element;
    const char* attribute;
    // The member pointer lets one loop write to any float member, and RangeOf uses it to identify
    // the row.
    float CPCarDescription::*field;
    // Both limits are inclusive: a slide of exactly 1.0 is accepted, 1.01 is refused.
    float minimum;
    float maximum;
};

// Each member has a single row; RangeOf returns the first match and depends on that. A new float
// attribute needs a member with a default and a row here, and no new reading code.
constexpr FloatKey kFloatKeys[] = {
    {"geometry", "wheels", "x", &CPCarDescription::sensorX, -kMaxSize, kMaxSize},
    {"geometry", "wheels", "y", &CPCarDescription::mountHeight, -kMaxSize, kMaxSize},
    {"geometry", "wheels", "length", &CPCarDescription::length, kMinSize, kMaxSize},
    {"geometry", "wheels", "radius", &CPCarDescription::radius, kMinSize, kMaxSize},
    {"geometry", "wheels", "front_min_radius", &CPCarDescription::frontMinRadius, -kMaxSize,
     kMaxSize},
    {"geometry", "wheels", "back_min_radius", &CPCarDescription::backMinRadius, -kMaxSize,
     kMaxSize},
    {"geometry", "wheels", "width", &CPCarDescription::width, 0.0f, kMaxSize},
    {"params", "wheels", "spring1", &CPCarDescription::spring1, 0.0f, kMaxForce},
    {"params", "wheels", "spring2", &CPCarDescription::spring2, 0.0f, kMaxForce},
    {"params", "wheels", "damping", &CPCarDescription::damping, 0.0f, kMaxForce},
    {"params", "speed", "max_front_speed", &CPCarDescription::maxFrontSpeed, kMinSpeed,
     CPCarDescription::kMaxSpeed},
    {"params", "speed", "max_rear_speed", &CPCarDescription::maxRearSpeed, kMinSpeed,
     CPCarDescription::kMaxSpeed},
    {"params", "friction", "front", &CPCarDescription::frictionFront, 0.0f, kMaxForce},
    {"params", "friction", "back", &CPCarDescription::frictionBack, 0.0f, kMaxForce},
    {"params", "friction", "slide", &CPCarDescription::slide, 0.0f, 1.0f},
    {"params", "acceleration", "front", &CPCarDescription::accelerationFront, 0.0f, kMaxForce},
    {"params", "acceleration", "back", &CPCarDescription::accelerationBack, 0.0f, kMaxForce},
    {"params", "acceleration", "brake", &CPCarDescription::brake, 0.0f, kMaxForce},
    {"params", "inertion", "yaw", &CPCarDescription::yaw, -kMaxFactor, kMaxFactor},
    {"params", "inertion", "pitch", &CPCarDescription::pitch, -kMaxFactor, kMaxFactor},
};

// Reads the float attributes into their fields; a value outside its key's
// range is refused and noted, and the field keeps its value.
void ReadFloats(const TiXmlDocument& document, CPCarDescription& description)
{
    for (const FloatKey& key : kFloatKeys)
    {
        const TiXmlElement* element = FindElement(document, {"physics", key.group, key.element});
        const std::optional<float> value = ReadFloatAttribute(element, key.attribute);
        if (!value)
            continue;
        // A radius of 0 is below 0.01, so "physics/geometry/wheels:radius" is noted and 0.5 stays.
        // NaN would pass both comparisons, so this relies on the attribute reader giving no value
        // for numbers that are not finite.
        if (*value < key.minimum || *value > key.maximum)
            description.refusedKeys.push_back(std::string("physics/") + key.group + "/" +
                                              key.element + ":" + key.attribute);
        else
            description.*key.field = *value;
    }
}

// For the command values, which have no row in the table: no range is applied to them and nothing
// is noted.
float FloatOrZero(const TiXmlElement* element, const char* attribute)
{
    return ReadFloatAttribute(element, attribute).value_or(0.0f);
}

void ReadWheelCount(const TiXmlElement* wheels, CPCarDescription& description)
{
    // Read as a double so that a huge count can be compared before it is narrowed; converting an
    // out-of-range value to int is undefined.
    const std::optional<double> count = ReadNumberAttribute(wheels, "count");
    if (!count)
        return;
    // The fraction is dropped before the range test: 8.7 becomes 8 and is accepted, -0.5 becomes
    // zero and is accepted, 9 is refused.
    const double whole = std::trunc(*count);
    if (whole < 0.0 || whole > CPCarDescription::kMaxWheels)
    {
        description.refusedKeys.push_back("physics/geometry/wheels:count");
        return;
    }
    description.wheelCount = static_cast<int>(whole);
}

// Case does not matter, so "MIN" equals "min". An unknown word gives the same result as a missing
// attribute and is not noted as refused.
CPSuspensionFix ReadFix(const TiXmlElement* wheels)
{
    const char* fixed = wheels != nullptr ? wheels->Attribute("fixed") : nullptr;
    if (fixed == nullptr)
        return CPSuspensionFix::kFree;
    if (strcasecmp(fixed, "min") == 0)
        return CPSuspensionFix::kMin;
    if (strcasecmp(fixed, "max") == 0)
        return CPSuspensionFix::kMax;
    return CPSuspensionFix::kFree;
}

void ReadWheels(const TiXmlDocument& document, CPCarDescription& description)
{
    const TiXmlElement* wheels = FindElement(document, {"physics", "geometry", "wheels"});
    ReadWheelCount(wheels, description);
    description.fixed = ReadFix(wheels);
}

// The command values exist only with an "angle" in physics/params/speed.
void ReadCommandValues(const TiXmlDocument& document, CPCarDescription& description)
{
    const TiXmlElement* params = FindElement(document, {"physics", "params"});
    if (params == nullptr)
        return;
    const std::optional<float> angle =
        ReadFloatAttribute(params->FirstChildElement("speed"), "angle");
    // Without an angle the remaining command attributes are ignored, even when they are present.
    if (!angle)
        return;
    // The field-of-view value comes from the top-level "camera" element, unlike the others, which
    // lie under physics/params.
    const TiXmlElement* camera = document.FirstChildElement("camera");
    const TiXmlElement* acceleration = params->FirstChildElement("acceleration");
    CPCarCommandValues values;
    values.angle = *angle;
    values.fovDiv = FloatOrZero(camera, "fov_div");
    values.accelFront = FloatOrZero(acceleration, "accel_front");
    values.accelBack = FloatOrZero(acceleration, "accel_back");
    values.speedFront = FloatOrZero(acceleration, "speed_front");
    values.speedBack = FloatOrZero(acceleration, "speed_back");
    description.commandValues = values;
}

void ReadDebugAndShadow(const TiXmlDocument& document, CPCarDescription& description)
{
    const TiXmlElement* physics = document.FirstChildElement("physics");
    const char* debug = physics != nullptr ? physics->Attribute("debug") : nullptr;
    // Just the exact lower-case word turns debugging on; "True" and "1" leave it off.
    description.debug = debug != nullptr && std::strcmp(debug, "true") == 0;
    const TiXmlElement* shadow = FindElement(document, {"render", "shadow"});
    // The text belongs to the XML document, and the assignment to a std::string copies it, so the
    // description can outlive the document.
    if (const char* name = shadow != nullptr ? shadow->Attribute("name") : nullptr)
        description.shadowName = name;
}

} // namespace

CPCarDescription CPCarDescription::Read(const TiXmlDocument& document)
{
    CPCarDescription description;
    ReadWheels(document, description);
    ReadFloats(document, description);
    ReadCommandValues(document, description);
    ReadDebugAndShadow(document, description);
    return description;
}

// As every float member has a row, an empty result means a null member pointer or a member added
// without one. For slide the result is 0 to 1.
std::optional<CPCarDescription::Range> CPCarDescription::RangeOf(float CPCarDescription::*field)
{
    for (const FloatKey& key : kFloatKeys)
    {
        if (key.field == field)
            return Range{key.minimum, key.maximum};
    }
    return std::nullopt;
}
