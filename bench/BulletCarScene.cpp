#include "bench/BulletCarScene.h"

#include "bench/CarSuspension.h"

namespace
{
const btVector3 kWheelOffsets[] = {
    {0.9f, -1.6f, 0.0f}, {-0.9f, -1.6f, 0.0f}, {0.9f, 1.6f, 0.0f}, {-0.9f, 1.6f, 0.0f}};
const btVector3 kWheelLine(0.0f, 0.0f, -1.5f);
constexpr float kStepTime = 1.0f / 60.0f;

class RayExcluding final : public btCollisionWorld::ClosestRayResultCallback
{
public:
    RayExcluding(const btVector3& from, const btVector3& to, const btCollisionObject& excluded)
        : ClosestRayResultCallback(from, to), m_Excluded(excluded)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return proxy->m_clientObject != &m_Excluded &&
               ClosestRayResultCallback::needsCollision(proxy);
    }

private:
    const btCollisionObject& m_Excluded;
};
} // namespace

BulletCarScene::BulletCarScene(const BenchTerrain& terrain)
{
    btIndexedMesh mesh;
    mesh.m_numTriangles = static_cast<int>(terrain.GetTriangles().size());
    mesh.m_triangleIndexBase =
        reinterpret_cast<const unsigned char*>(terrain.GetTriangles().data());
    mesh.m_triangleIndexStride = sizeof(PhysicsKitTerrainTriangle);
    mesh.m_numVertices = static_cast<int>(terrain.GetVertices().size());
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(terrain.GetVertices().data());
    mesh.m_vertexStride = sizeof(PhysicsKitVector3);
    mesh.m_indexType = PHY_INTEGER;
    mesh.m_vertexType = PHY_FLOAT;
    m_Mesh.addIndexedMesh(mesh, PHY_INTEGER);
    m_TerrainShape = std::make_unique<btBvhTriangleMeshShape>(&m_Mesh, true);
    m_Terrain.setCollisionShape(m_TerrainShape.get());
    m_World.addCollisionObject(&m_Terrain);
    m_World.setGravity(btVector3(0.0f, 0.0f, -9.8f));
    m_World.getDispatchInfo().m_enableSatConvex = true;
    m_Chassis.initializePolyhedralFeatures();
    m_World.setInternalTickCallback(&BulletCarScene::OnPreTick, this, true);
    for (int32_t index = 0; index < kCarCount; ++index)
    {
        AddCar(index);
    }
}

BulletCarScene::~BulletCarScene()
{
    for (std::unique_ptr<btRigidBody>& car : m_Cars)
    {
        m_World.removeRigidBody(car.get());
    }
    m_World.removeCollisionObject(&m_Terrain);
}

void BulletCarScene::Step()
{
    m_World.stepSimulation(kStepTime, 0, kStepTime);
}

float BulletCarScene::AverageHeight() const
{
    float sum = 0.0f;
    for (const std::unique_ptr<btRigidBody>& car : m_Cars)
    {
        sum += car->getWorldTransform().getOrigin().z();
    }
    return sum / kCarCount;
}

void BulletCarScene::OnPreTick(btDynamicsWorld* world, btScalar)
{
    auto& scene = *static_cast<BulletCarScene*>(world->getWorldUserInfo());
    for (std::unique_ptr<btRigidBody>& car : scene.m_Cars)
    {
        scene.DriveCar(*car);
    }
}

void BulletCarScene::DriveCar(btRigidBody& car)
{
    const btTransform& pose = car.getWorldTransform();
    const btVector3 forward = pose.getBasis().getColumn(1);
    const btVector3 centre = pose.getOrigin();
    btVector3 force(0.0f, 0.0f, 0.0f);
    btVector3 torque(0.0f, 0.0f, 0.0f);
    for (const btVector3& offset : kWheelOffsets)
    {
        const btVector3 from = pose * offset;
        const btVector3 to = pose * (offset + kWheelLine);
        RayExcluding ray(from, to, car);
        m_World.rayTest(from, to, ray);
        if (!ray.hasHit())
        {
            continue;
        }
        const float depth = kWheelLine.length() * (1.0f - ray.m_closestHitFraction);
        const btVector3 velocity = car.getVelocityInLocalPoint(ray.m_hitPointWorld - centre);
        CarSuspension::AddWheel(centre, forward, depth, ray.m_hitNormalWorld.normalized(),
                                ray.m_hitPointWorld, velocity, force, torque);
    }
    car.applyCentralForce(force);
    car.applyTorque(torque);
}

void BulletCarScene::AddCar(int32_t index)
{
    btVector3 inertia;
    m_Chassis.calculateLocalInertia(1000.0f, inertia);
    btTransform start(btQuaternion::getIdentity(), btVector3(-30.0f + 12.0f * index, -60.0f, 2.0f));
    btRigidBody::btRigidBodyConstructionInfo info(1000.0f, nullptr, &m_Chassis, inertia);
    info.m_startWorldTransform = start;
    m_Cars[index] = std::make_unique<btRigidBody>(info);
    m_Cars[index]->setActivationState(DISABLE_DEACTIVATION);
    m_World.addRigidBody(m_Cars[index].get());
}
