#pragma once

// Kit-internal: the Bullet world behind a simulator. It owns Bullet's collision configuration,
// dispatcher, broadphase, solver and dynamics world, and the terrain object; it steps the world one
// internal step at a time and casts the sensors' rays.

#include "platform/physics/PhysicsKitTypes.h"
#include "platform/physics/internal/PhysicsKitBoxTriangleAlgorithm.h"

#include <LinearMath/btVector3.h>

#include <functional>
#include <memory>

class btBroadphaseInterface;
class btConvexPenetrationDepthSolver;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDynamicsWorld;
class btSequentialImpulseConstraintSolver;
class PhysicsKitBodyState;
class PhysicsKitCollisionTable;
class PhysicsKitContacts;
class PhysicsKitDispatcher;
class PhysicsKitDynamicsWorld;
class PhysicsKitMaterialTable;
class PhysicsKitTerrainShape;

class PhysicsKitWorld
{
public:
    // Runs inside every step, after the kinematic bodies' moves are taken and before the step
    // integrates.
    using StepHook = std::function<void(float timeStep)>;

    struct RayHit
    {
        float fraction = 1.0f;
        btVector3 point;
        btVector3 normal;
    };

    PhysicsKitWorld(const PhysicsKitMaterialTable& materials, const PhysicsKitCollisionTable& table,
                    StepHook beforeStep);
    ~PhysicsKitWorld();

    PhysicsKitWorld(const PhysicsKitWorld&) = delete;
    PhysicsKitWorld& operator=(const PhysicsKitWorld&) = delete;

    void AddBody(PhysicsKitBodyState& body);
    void RemoveBody(PhysicsKitBodyState& body);

    // One internal step of the given time, then the step's contacts go to the callback.
    void Step(float timeStep, const PhysicsKitCollisionCallback& collisionCallback);
    // Gives the body's terrain patch the query's answer and the terrain the patch's bounds.
    void UpdateTerrainPatch(PhysicsKitBodyState& body, const PhysicsKitTerrainCandidates& answer);
    // Brings the broadphase bounds up to the bodies' current poses.
    void RefreshBounds();
    // Nearest hit of the segment against the terrain patch of the casting body and every other
    // active body.
    bool CastRay(const btVector3& from, const btVector3& to, PhysicsKitBodyState& caster,
                 RayHit& hit);

private:
    static void OnPreTick(btDynamicsWorld* world, btScalar timeStep);

    StepHook m_BeforeStep;
    std::unique_ptr<btDefaultCollisionConfiguration> m_Configuration;
    std::unique_ptr<PhysicsKitTerrainShape> m_TerrainShape;
    std::unique_ptr<btCollisionObject> m_Terrain;
    std::unique_ptr<PhysicsKitDispatcher> m_Dispatcher;
    std::unique_ptr<btConvexPenetrationDepthSolver> m_PenetrationSolver;
    std::unique_ptr<PhysicsKitBoxTriangleAlgorithm::CreateFunc> m_BoxTriangle;
    std::unique_ptr<btBroadphaseInterface> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<PhysicsKitContacts> m_Contacts;
    std::unique_ptr<PhysicsKitDynamicsWorld> m_DynamicsWorld;
};
