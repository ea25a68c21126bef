/*
 * Fills the camera's key sets from a car's XML description. Each reader writes over what the set
 * already holds, so the order of calls decides which car's value stands.
 */
#include "level/PCameraSettings.h"

#include "core/XmlAttributes.h"

namespace
{

// An attribute that yields no number leaves value as it was, so a default or an earlier car's key
// survives.
void ReadKey(const TiXmlElement* element, const char* name, float& value)
{
    if (std::optional<float> number = ReadFloatAttribute(element, name))
        value = *number;
}

void ReadPlacement(const TiXmlElement* element, CPCameraViewKeys& keys)
{
    ReadKey(element, "distance", keys.distance);
    ReadKey(element, "height", keys.height);
    ReadKey(element, "blur", keys.blur);
}

void ReadChaseView(const TiXmlElement* element, CPCameraViewKeys& keys)
{
    ReadPlacement(element, keys);
    ReadKey(element, "angle", keys.angle);
    ReadKey(element, "angle_div", keys.angleDivisor);
    ReadKey(element, "distance_div", keys.distanceDivisor);
    ReadKey(element, "fov", keys.fieldOfView);
}

} // namespace

void CPCameraSettings::ReadPlayerKeys(const TiXmlDocument& document)
{
    ReadChaseView(FindElement(document, {"camera"}), main);
    ReadChaseView(FindElement(document, {"camera2"}), second);
    ReadPlacement(FindElement(document, {"camera3"}), third);
}

// These go into the second view, so a later ReadPlayerKeys replaces them wherever "camera2" has
// the key.
void CPCameraSettings::ReadOpponentKeys(const TiXmlDocument& document)
{
    const TiXmlElement* camera = FindElement(document, {"camera"});
    ReadKey(camera, "distance", second.distance);
    ReadKey(camera, "height", second.height);
    ReadKey(camera, "angle", second.angle);
}
