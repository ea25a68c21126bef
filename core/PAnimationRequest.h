#pragma once
// A request to start a named animation on a game object and its children.

#include "core/PRefPtr.h"

#include <cstdint>
#include <string>

struct CPAnimationRequest
{
    std::string name;
    float speed = 1.0f;
    std::int32_t playCount = 0;    // passes before the animation stops; 0 plays on
    CPRefPtr reportObject;         // receives the animation's events (a script task)
    std::int32_t reportFrame = -1; // frame that triggers a report; -1 for none
    float startOffset = 0.0f;      // seconds added to g_TotalTime for the start
};
