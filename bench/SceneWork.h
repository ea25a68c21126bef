#pragma once

#include <cstdint>

// The work a physics benchmark scene did, counted the same way by its kit and raw Bullet versions:
// a contact is a touching pair of body and terrain or of two bodies in one step, a wheel touching
// is a wheel ray that reached the ground in one step.
struct SceneWork
{
    int64_t steps = 0;
    int64_t bodies = 0;
    int64_t contacts = 0;
    int64_t contactsInLastStep = 0;
    int64_t wheelsTouching = 0;
    int64_t wheelsTouchingInLastStep = 0;

    bool operator==(const SceneWork&) const = default;
};
