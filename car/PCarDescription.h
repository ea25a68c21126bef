#pragma once
// The parameters of a car's XML description: wheels, springs and dampers,
// friction, acceleration, speed, inertia, shadow and debug drawing. Every
// element and attribute is optional and a missing one keeps its default; a
// number that is not finite (or too large for a float) keeps it too. A value
// outside its physical range (a wheel of no radius, a spring that would fling
// the car away, a speed limit beyond kMaxSpeed) and a wheel count outside
// 0..kMaxWheels are refused and noted, and keep the default, so the wheel
// table is never overrun and the car's forces stay finite.

#include <tinyxml.h>

#include <optional>
#include <string>
#include <vector>

// How the suspension offset of the wheels is fixed ("fixed" attribute).
enum class CPSuspensionFix
{
    kFree,
    kMin,
    kMax,
};

// The values of the "set_car_params" and "set_car_params2" commands; a value
// whose attribute is missing is 0.
struct CPCarCommandValues
{
    float angle = 0.0f;
    float fovDiv = 0.0f;
    float accelFront = 0.0f;
    float accelBack = 0.0f;
    float speedFront = 0.0f;
    float speedBack = 0.0f;
};

struct CPCarDescription
{
    static constexpr int kMaxWheels = 8;
    // The highest speed limit a car may have, in metres per second.
    static constexpr float kMaxSpeed = 100.0f;

    // Reads the keys from the document's top-level elements ("physics",
    // "camera", "render"), starting from the defaults.
    static CPCarDescription Read(const TiXmlDocument& document);

    // The values the reader accepts for a float field.
    struct Range
    {
        float minimum;
        float maximum;
    };
    // The range of a field read from the description, empty for others.
    static std::optional<Range> RangeOf(float CPCarDescription::*field);

    // physics/geometry/wheels
    int wheelCount = 4;
    float sensorX = 0.0f;     // "x": sideways offset of the sensors
    float mountHeight = 0.0f; // "y": z of the sensors and wheels
    float length = 1.5f;
    float radius = 0.5f;
    float frontMinRadius = 0.0f;
    float backMinRadius = 0.0f;
    float width = 0.0f;
    CPSuspensionFix fixed = CPSuspensionFix::kFree;
    // physics "debug"
    bool debug = false;
    // physics/params/wheels
    float spring1 = 140.0f;
    float spring2 = 150.0f;
    float damping = 150.0f;
    // physics/params/speed: the car's top speeds forwards and backwards.
    float maxFrontSpeed = 30.0f;
    float maxRearSpeed = 15.0f;
    // physics/params/friction
    float frictionFront = 100.0f;
    float frictionBack = 240.0f;
    float slide = 0.9f;
    // physics/params/acceleration
    float accelerationFront = 100.0f;
    float accelerationBack = 100.0f;
    float brake = 100.0f;
    // physics/params/inertion
    float yaw = 0.0f;
    float pitch = 0.1f;
    // render/shadow "name"
    std::string shadowName;
    // Present when physics/params/speed has "angle".
    std::optional<CPCarCommandValues> commandValues;
    // Keys whose values were refused, as "element path:attribute".
    std::vector<std::string> refusedKeys;
};
