/*
 * Adds nothing to the shared body except fixing its kinematic flag to true.
 */
#include "platform/physics/PhysicsKitAnimatedBody.h"

PhysicsKitAnimatedBody::PhysicsKitAnimatedBody(PhysicsKitWorld& world, PhysicsKitPools& pools,
                                               PhysicsKitMessages& messages, int32_t serial)
    : PhysicsKitBody(world, pools, messages, serial, true)
{
}
