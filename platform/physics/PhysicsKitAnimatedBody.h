#pragma once

#include "platform/physics/PhysicsKitBody.h"

// A body moved only by its caller (kinematic): it goes where SetPosition and SetRotation put it and
// pushes rigid bodies out of its way with the velocity of that move, but nothing pushes it and it
// does not meet the terrain. Where it is put before its first step after creation or activation
// counts as its starting place, not as a move.
class PhysicsKitAnimatedBody final : public PhysicsKitBody
{
private:
    friend class PhysicsKitSimulator;

    PhysicsKitAnimatedBody(PhysicsKitWorld& world, PhysicsKitPools& pools,
                           PhysicsKitMessages& messages, int32_t serial);
};
