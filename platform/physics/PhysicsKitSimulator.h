#pragma once

#include "platform/physics/PhysicsKitCollisionTable.h"
#include "platform/physics/PhysicsKitMaterialTable.h"
#include "platform/physics/PhysicsKitMessages.h"
#include "platform/physics/PhysicsKitPools.h"
#include "platform/physics/PhysicsKitTypes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class PhysicsKitAnimatedBody;
class PhysicsKitBody;
class PhysicsKitRigidBody;
class PhysicsKitWorld;

// The rigid-body simulator: bodies, materials, the collision table, the collision callback and the
// terrain-triangle query, stepped at a fixed internal step.
//
// Every internal step runs, in this order: the terrain query for every active rigid body (with
// the body's bounds); the line sensors of every active rigid body; the body's forces (gravity,
// the force and torque it holds) and its controllers that are due; collision detection against
// the triangles each body's query returned and against the other bodies; the solver and the
// integration; the collision callback for the step's contacts. Bodies are visited in creation
// order, so the same calls give the same trajectories on every run.
//
// Calls refuse values that are not finite, and a rotation quaternion of zero length: the call
// returns false (or null) with the kit's message and changes nothing.
class PhysicsKitSimulator
{
public:
    static constexpr float kStepTime = 1.0f / 60.0f;
    // Frame time beyond this many internal steps is dropped: the simulation then runs slower than
    // the clock instead of falling further behind.
    static constexpr int32_t kMaximumStepsPerAdvance = 8;

    // Null for a gravity that is not finite.
    static std::unique_ptr<PhysicsKitSimulator> CreateSimulator(const PhysicsKitSizeInfo& sizeInfo,
                                                                const PhysicsKitVector3& gravity);
    ~PhysicsKitSimulator();

    PhysicsKitSimulator(const PhysicsKitSimulator&) = delete;
    PhysicsKitSimulator& operator=(const PhysicsKitSimulator&) = delete;

    const PhysicsKitSizeInfo& GetSizeInfo() const { return m_SizeInfo; }
    PhysicsKitVector3 GetGravity() const { return m_Gravity; }

    bool SetMaterial(int32_t index, float friction, float restitution);
    bool GetMaterial(int32_t index, float& friction, float& restitution) const;
    PhysicsKitCollisionTable& GetCollisionTable() { return m_CollisionTable; }
    void SetCollisionCallback(PhysicsKitCollisionCallback callback);
    void SetTerrainTriangleQueryCallback(PhysicsKitTerrainQueryCallback callback);

    // Each returns null, with the kit's message, when its pool is exhausted. Bodies belong to the
    // simulator. Once a pool has made as many bodies as its size, it hands out the bodies released
    // to it, oldest release first, as new bodies.
    PhysicsKitRigidBody* CreateRigidBody();
    PhysicsKitRigidBody* CreateRigidParticle();
    PhysicsKitAnimatedBody* CreateAnimatedBody();
    // Gives a body of this simulator back to its pool, with its geometries, sensors and
    // controllers: it leaves the simulation, stays where it is and holds no user data, and its
    // caller must not use it again. False, with the kit's message, for a body that is not this
    // simulator's or was released already.
    bool ReleaseBody(PhysicsKitBody& body);

    // A frame time that Advance takes: finite and not negative.
    static bool IsValidFrameTime(float frameTime);
    // Adds the frame time to the time not yet simulated and runs the internal steps it completes;
    // returns how many ran. Any other than a valid frame time changes nothing, runs none and
    // leaves the kit's message.
    int32_t Advance(float frameTime);

    // The latest message of a pool that ran out or a call that refused its values; empty until
    // the first.
    const std::string& GetLastMessage() const { return m_Messages.GetLast(); }

private:
    PhysicsKitSimulator(const PhysicsKitSizeInfo& sizeInfo, const PhysicsKitVector3& gravity);

    PhysicsKitRigidBody* ProvideRigidBody(bool particle);
    PhysicsKitRigidBody* AddRigidBody(bool particle);
    PhysicsKitAnimatedBody* ProvideAnimatedBody();
    int32_t CountRigidBodies(bool particle) const;
    bool ReleaseRigidBody(PhysicsKitBody& body);
    bool ReleaseAnimatedBody(PhysicsKitBody& body);
    template <typename Body> static Body* RenewOldest(std::deque<Body*>& released);
    int32_t NextSerial();
    int32_t TakeDueSteps(float frameTime);
    void ApplyChangedShapes();
    void SettleEntryPoses();
    void BeforeStep(float timeStep);

    PhysicsKitSizeInfo m_SizeInfo;
    PhysicsKitVector3 m_Gravity;
    PhysicsKitMessages m_Messages;
    PhysicsKitPools m_Pools;
    PhysicsKitMaterialTable m_Materials;
    PhysicsKitCollisionTable m_CollisionTable;
    PhysicsKitCollisionCallback m_CollisionCallback;
    PhysicsKitTerrainQueryCallback m_TerrainQuery;
    double m_PendingTime = 0.0;
    std::unique_ptr<PhysicsKitWorld> m_World;
    std::vector<std::unique_ptr<PhysicsKitRigidBody>> m_RigidBodies;
    std::vector<std::unique_ptr<PhysicsKitAnimatedBody>> m_AnimatedBodies;
    std::deque<PhysicsKitRigidBody*> m_ReleasedRigidBodies;
    std::deque<PhysicsKitRigidBody*> m_ReleasedParticles;
    std::deque<PhysicsKitAnimatedBody*> m_ReleasedAnimatedBodies;
};
