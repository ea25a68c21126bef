#include "car/PCarDescription.h"

#include "core/XmlAttributes.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace
{

// Reads the float attributes of one element into their fields.
struct FloatKey
{
    const char* attribute;
    float CPCarDescription::*field;
};

void ReadFloats(const TiXmlElement* element, std::initializer_list<FloatKey> keys,
                CPCarDescription& description)
{
    for (const FloatKey& key : keys)
    {
        if (const std::optional<float> value = ReadFloatAttribute(element, key.attribute))
            description.*key.field = *value;
    }
}

float FloatOrZero(const TiXmlElement* element, const char* attribute)
{
    return ReadFloatAttribute(element, attribute).value_or(0.0f);
}

void ReadWheelCount(const TiXmlElement* wheels, CPCarDescription& description)
{
    const std::optional<double> count = ReadNumberAttribute(wheels, "count");
    if (!count)
        return;
    const double whole = std::trunc(*count);
    if (whole < 0.0 || whole > CPCarDescription::kMaxWheels)
    {
        description.refusedKeys.push_back("physics/geometry/wheels:count");
        return;
    }
    description.wheelCount = static_cast<int>(whole);
}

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

void ReadGeometry(const TiXmlDocument& document, CPCarDescription& description)
{
    const TiXmlElement* wheels = FindElement(document, {"physics", "geometry", "wheels"});
    ReadWheelCount(wheels, description);
    ReadFloats(wheels,
               {{"x", &CPCarDescription::sensorX},
                {"y", &CPCarDescription::mountHeight},
                {"length", &CPCarDescription::length},
                {"radius", &CPCarDescription::radius},
                {"front_min_radius", &CPCarDescription::frontMinRadius},
                {"back_min_radius", &CPCarDescription::backMinRadius},
                {"width", &CPCarDescription::width}},
               description);
    description.fixed = ReadFix(wheels);
}

void ReadParams(const TiXmlDocument& document, CPCarDescription& description)
{
    const TiXmlElement* params = FindElement(document, {"physics", "params"});
    if (params == nullptr)
        return;
    ReadFloats(params->FirstChildElement("wheels"),
               {{"spring1", &CPCarDescription::spring1},
                {"spring2", &CPCarDescription::spring2},
                {"damping", &CPCarDescription::damping}},
               description);
    ReadFloats(params->FirstChildElement("speed"),
               {{"max_front_speed", &CPCarDescription::maxFrontSpeed},
                {"max_rear_speed", &CPCarDescription::maxRearSpeed}},
               description);
    ReadFloats(params->FirstChildElement("friction"),
               {{"front", &CPCarDescription::frictionFront},
                {"back", &CPCarDescription::frictionBack},
                {"slide", &CPCarDescription::slide}},
               description);
    ReadFloats(params->FirstChildElement("acceleration"),
               {{"front", &CPCarDescription::accelerationFront},
                {"back", &CPCarDescription::accelerationBack},
                {"brake", &CPCarDescription::brake}},
               description);
    ReadFloats(params->FirstChildElement("inertion"),
               {{"yaw", &CPCarDescription::yaw}, {"pitch", &CPCarDescription::pitch}}, description);
}

// The command values exist only with an "angle" in physics/params/speed.
void ReadCommandValues(const TiXmlDocument& document, CPCarDescription& description)
{
    const TiXmlElement* params = FindElement(document, {"physics", "params"});
    if (params == nullptr)
        return;
    const std::optional<float> angle =
        ReadFloatAttribute(params->FirstChildElement("speed"), "angle");
    if (!angle)
        return;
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
    description.debug = debug != nullptr && std::strcmp(debug, "true") == 0;
    const TiXmlElement* shadow = FindElement(document, {"render", "shadow"});
    if (const char* name = shadow != nullptr ? shadow->Attribute("name") : nullptr)
        description.shadowName = name;
}

} // namespace

CPCarDescription CPCarDescription::Read(const TiXmlDocument& document)
{
    CPCarDescription description;
    ReadGeometry(document, description);
    ReadParams(document, description);
    ReadCommandValues(document, description);
    ReadDebugAndShadow(document, description);
    return description;
}
