#pragma once

#include "bench/BenchTerrain.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>

// The scene of KitCarScene written directly against Bullet: the whole terrain as one BVH triangle
// mesh, the wheels as ray tests and the forces applied before each step integrates.
class BulletCarScene
{
public:
    static constexpr int32_t kCarCount = 6;
    static constexpr int32_t kWheelCount = 4;

    explicit BulletCarScene(const BenchTerrain& terrain);
    ~BulletCarScene();

    void Step();
    float AverageHeight() const;

private:
    static void OnPreTick(btDynamicsWorld* world, btScalar timeStep);
    void DriveCar(btRigidBody& car);
    void AddCar(int32_t index);

    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher{&m_Configuration};
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World{&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration};
    btTriangleIndexVertexArray m_Mesh;
    std::unique_ptr<btBvhTriangleMeshShape> m_TerrainShape;
    btCollisionObject m_Terrain;
    btBoxShape m_Chassis{btVector3(1.0f, 2.0f, 0.5f)};
    std::array<std::unique_ptr<btRigidBody>, kCarCount> m_Cars;
};
