#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstdint>
#include <string>

// Remaining room for each kind of kit object. A Take that finds its pool empty fails and leaves the
// kit's message in the message buffer; nothing stops.
class PhysicsKitPools
{
public:
    explicit PhysicsKitPools(const PhysicsKitSizeInfo& sizeInfo);

    bool TakeRigidBody();
    bool TakeRigidParticle();
    bool TakeAnimatedBody();
    bool TakeGeometry();
    bool TakeSensor();
    bool TakeController();

    // The latest exhaustion message, empty until a pool ran out.
    const std::string& GetLastMessage() const { return m_LastMessage; }

private:
    bool Take(int32_t& remaining, const char* exhaustedMessage);

    int32_t m_RigidBodies;
    int32_t m_RigidParticles;
    int32_t m_AnimatedBodies;
    int32_t m_Geometries;
    int32_t m_Sensors;
    int32_t m_Controllers;
    std::string m_LastMessage;
};
