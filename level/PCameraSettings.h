#pragma once
// The chase camera's keys of the player car's XML description: the main view
// ("camera"), the second view ("camera2") and the third view ("camera3").
// Every key is optional; a missing or non-finite one keeps its default. The
// angles are in degrees. A distance divisor of 0 (the default) means the
// camera does not close in with speed.

#include <tinyxml.h>

struct CPCameraViewKeys
{
    float distance = 7.0f;
    float height = 2.0f;
    float angle = 0.0f;
    float angleDivisor = 0.0f;
    float distanceDivisor = 0.0f;
    float blur = 0.0f;
    float fieldOfView = 50.0f;
};

struct CPCameraSettings
{
    CPCameraViewKeys main;
    CPCameraViewKeys second;
    CPCameraViewKeys third;

    // Reads "camera" (distance, height, angle, angle_div, distance_div, blur,
    // fov), "camera2" (the same) and "camera3" (distance, height, blur) from
    // the document's top-level elements over the current values.
    void ReadPlayerKeys(const TiXmlDocument& document);
    // Reads an opponent's "camera" (distance, height, angle) into the second
    // view.
    void ReadOpponentKeys(const TiXmlDocument& document);
};
