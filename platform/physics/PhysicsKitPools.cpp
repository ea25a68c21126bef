/*
 * Counts down the room left for each kind of object; the objects themselves are made elsewhere.
 * Each public Take function passes its own counter and message to Take, which does the test and
 * the decrement.
 */
#include "platform/physics/PhysicsKitPools.h"

#include "platform/physics/PhysicsKitMessages.h"

// The messages object is held by reference and must outlive the pools.
PhysicsKitPools::PhysicsKitPools(const PhysicsKitSizeInfo& sizeInfo, PhysicsKitMessages& messages)
    : m_RigidBodies(sizeInfo.rigidBodiesCount), m_RigidParticles(sizeInfo.rigidParticleCount),
      m_AnimatedBodies(sizeInfo.animatedBodiesCount), m_Geometries(sizeInfo.geometriesCount),
      m_Sensors(sizeInfo.sensorsCount), m_Controllers(sizeInfo.controllersCount),
      m_Messages(messages)
{
}

bool PhysicsKitPools::TakeRigidBody()
{
    return Take(m_RigidBodies, "Run out of RigidBodies. Increase 'rigidBodiesCount'.");
}

bool PhysicsKitPools::TakeRigidParticle()
{
    return Take(m_RigidParticles, "Run out of RigidBodies. Increase 'rigidParticleCount'.");
}

bool PhysicsKitPools::TakeAnimatedBody()
{
    return Take(m_AnimatedBodies, "Run out of AnimatedBodies. Increase 'animatedBodiesCount'.");
}

bool PhysicsKitPools::TakeGeometry()
{
    return Take(m_Geometries, "Run out of Geometries. Increase 'geometriesCount'.");
}

bool PhysicsKitPools::TakeSensor()
{
    return Take(m_Sensors, "Run out of Sensors. Increase 'sensorsCount'.");
}

bool PhysicsKitPools::TakeController()
{
    return Take(m_Controllers, "Run out of Controllers. Increase 'controllersCount'.");
}

bool PhysicsKitPools::Take(int32_t& remaining, const char* exhaustedMessage)
{
    // Tested before the decrement, so a failed take leaves the counter alone. With a count of 1,
    // the first take leaves 0, the second fails, and one Return makes room for one more.
    if (remaining <= 0)
    {
        return m_Messages.Refuse(exhaustedMessage);
    }
    --remaining;
    return true;
}
