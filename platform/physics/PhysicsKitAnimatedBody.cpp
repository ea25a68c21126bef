#include "platform/physics/PhysicsKitAnimatedBody.h"

PhysicsKitAnimatedBody::PhysicsKitAnimatedBody(PhysicsKitWorld& world, PhysicsKitPools& pools,
                                               int32_t serial)
    : PhysicsKitBody(world, pools, serial, true)
{
}
