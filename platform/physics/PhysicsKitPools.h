#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstddef>
#include <cstdint>

class PhysicsKitMessages;

// Remaining room for each kind of kit object. A Take that finds its pool empty fails and leaves the
// kit's message; nothing stops. A Return gives back the room of one object taken before.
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

    void ReturnRigidBody() { ++m_RigidBodies; }
    void ReturnRigidParticle() { ++m_RigidParticles; }
    void ReturnAnimatedBody() { ++m_AnimatedBodies; }
    void ReturnGeometries(std::size_t count) { m_Geometries += static_cast<int32_t>(count); }
    void ReturnSensors(std::size_t count) { m_Sensors += static_cast<int32_t>(count); }
    void ReturnControllers(std::size_t count) { m_Controllers += static_cast<int32_t>(count); }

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
