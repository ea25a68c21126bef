#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstdint>

class PhysicsKitMessages;

// Remaining room for each kind of kit object. A Take that finds its pool empty fails and leaves the
// kit's message; nothing stops.
class PhysicsKitPools
{
public:
    PhysicsKitPools(const PhysicsKitSizeInfo& sizeInfo, PhysicsKitMessages& messages);

    bool TakeRigidBody();
    bool TakeRigidParticle();
    bool TakeAnimatedBody();
    bool TakeGeometry();
    bool TakeSensor();
    bool TakeController();

private:
    bool Take(int32_t& remaining, const char* exhaustedMessage);

    int32_t m_RigidBodies;
    int32_t m_RigidParticles;
    int32_t m_AnimatedBodies;
    int32_t m_Geometries;
    int32_t m_Sensors;
    int32_t m_Controllers;
    PhysicsKitMessages& m_Messages;
};
