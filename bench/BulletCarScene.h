#pragma once

#include "bench/BenchSceneLayout.h"
#include "bench/BenchTerrain.h"
#include "bench/SceneWork.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

// The scene of KitCarScene written directly against Bullet with its recommended set-up: default
// collision configuration, dynamic AABB tree broadphase, sequential impulse solver, the road as
// one BVH triangle mesh, plain box shapes with their own inertia, world gravity, the wheels as ray
// tests and the car forces applied before each step integrates. Bodies never sleep, as in the kit,
// so that both scenes do the same work.
class BulletCarScene
{
public:
    BulletCarScene(const BenchTerrain& terrain, const BenchSceneLayout& layout);
    ~BulletCarScene();

    BulletCarScene(const BulletCarScene&) = delete;
    BulletCarScene& operator=(const BulletCarScene&) = delete;

    void Step();
    const SceneWork& GetWork() const { return m_Work; }

private:
    static void OnPreTick(btDynamicsWorld* world, btScalar timeStep);
    void DriveCar(btRigidBody& car);
    void AddTerrain(const BenchTerrain& terrain);
    btRigidBody& AddBody(btBoxShape& shape, float mass, const PhysicsKitVector3& position);
    int64_t CountTouchingPairs();

    BenchSceneLayout m_Layout;
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher{&m_Configuration};
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World{&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration};
    btTriangleIndexVertexArray m_Mesh;
    std::unique_ptr<btBvhTriangleMeshShape> m_TerrainShape;
    btCollisionObject m_Terrain;
    btBoxShape m_Chassis;
    btBoxShape m_Box;
    std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
    std::vector<btRigidBody*> m_Cars;
    SceneWork m_Work;
    int64_t m_WheelsThisStep = 0;
};
