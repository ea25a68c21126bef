/*
 * Runs the benchmark scene on Bullet and tallies the work done. The constructor fills the world
 * with terrain, cars and boxes; each Step then advances it by one tick, during which Bullet calls
 * back into OnPreTick and DriveCar turns wheel rays into forces. The world holds plain pointers to
 * the bodies and shapes, which this object owns, so the destructor takes the bodies and terrain
 * out first.
 */
#include "bench/BulletCarScene.h"

#include "bench/CarSuspension.h"

namespace
{
constexpr float kStepTime = 1.0f / 60.0f;
constexpr float kTerrainFriction = 1.0f;

btVector3 ToBullet(const PhysicsKitVector3& v)
{
    return {v.x, v.y, v.z};
}

// Bullet's box shapes are built from half extents, while the layout gives full sizes.
btVector3 HalfExtents(const PhysicsKitVector3& size)
{
    return ToBullet(size) * 0.5f;
}

// A closest-hit ray that ignores one object. Wheel rays start inside their own car's box, so the
// car must not count as a hit.
class RayExcluding final : public btCollisionWorld::ClosestRayResultCallback
{
public:
    RayExcluding(const btVector3& from, const btVector3& to, const btCollisionObject& excluded)
        : ClosestRayResultCallback(from, to), m_Excluded(excluded)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // The world stores the collision object as its proxy's client object, so comparing
        // addresses identifies the car before any shape is tested.
        return proxy->m_clientObject != &m_Excluded &&
               ClosestRayResultCallback::needsCollision(proxy);
    }

private:
    const btCollisionObject& m_Excluded;
};
} // namespace

BulletCarScene::BulletCarScene(const BenchTerrain& terrain, const BenchSceneLayout& layout)
    : m_Layout(layout), m_Chassis(HalfExtents(BenchSceneLayout::kChassisSize)),
      m_Box(HalfExtents(BenchSceneLayout::kBoxSize))
{
    AddTerrain(terrain);
    m_World.setGravity(ToBullet(BenchSceneLayout::kGravity));
    // The last argument asks for the call before the tick, so the car forces act in that same
    // tick. `this` comes back as the world's user info.
    m_World.setInternalTickCallback(&BulletCarScene::OnPreTick, this, true);
    for (int32_t index = 0; index < m_Layout.carCount; ++index)
    {
        // The pointer stays valid as m_Bodies grows, because each body has its own heap
        // allocation.
        m_Cars.push_back(&AddBody(m_Chassis, BenchSceneLayout::kCarMass, m_Layout.CarStart(index)));
    }
    for (int32_t index = 0; index < m_Layout.boxCount; ++index)
    {
        AddBody(m_Box, BenchSceneLayout::kBoxMass, m_Layout.BoxStart(index));
    }
    m_Work.bodies = static_cast<int64_t>(m_Bodies.size());
}

BulletCarScene::~BulletCarScene()
{
    // Members are destroyed in reverse order, so the bodies and m_Terrain would be gone before
    // m_World, which would still list them.
    for (std::unique_ptr<btRigidBody>& body : m_Bodies)
    {
        m_World.removeRigidBody(body.get());
    }
    m_World.removeCollisionObject(&m_Terrain);
}

void BulletCarScene::Step()
{
    // Cleared first because DriveCar counts into it while stepSimulation runs.
    m_WheelsThisStep = 0;
    // Zero substeps makes Bullet advance by exactly the time given, in one tick without
    // interpolation, so OnPreTick runs once per Step.
    m_World.stepSimulation(kStepTime, 0, kStepTime);
    const int64_t contacts = CountTouchingPairs();
    ++m_Work.steps;
    m_Work.contacts += contacts;
    m_Work.contactsInLastStep = contacts;
    m_Work.wheelsTouching += m_WheelsThisStep;
    m_Work.wheelsTouchingInLastStep = m_WheelsThisStep;
}

void BulletCarScene::OnPreTick(btDynamicsWorld* world, btScalar)
{
    auto& scene = *static_cast<BulletCarScene*>(world->getWorldUserInfo());
    for (btRigidBody* car : scene.m_Cars)
    {
        scene.DriveCar(*car);
    }
}

void BulletCarScene::DriveCar(btRigidBody& car)
{
    const btTransform& pose = car.getWorldTransform();
    // Column 1 of the basis is the car's own y axis in world space.
    const btVector3 forward = pose.getBasis().getColumn(1);
    const btVector3 centre = pose.getOrigin();
    const btVector3 line = ToBullet(BenchSceneLayout::kWheelLine);
    btVector3 force(0.0f, 0.0f, 0.0f);
    btVector3 torque(0.0f, 0.0f, 0.0f);
    for (int32_t wheel = 0; wheel < BenchSceneLayout::kWheelCount; ++wheel)
    {
        const btVector3 offset = ToBullet(m_Layout.WheelOffset(wheel));
        const btVector3 from = pose * offset;
        const btVector3 to = pose * (offset + line);
        RayExcluding ray(from, to, car);
        m_World.rayTest(from, to, ray);
        // How far the ground reaches into the wheel line. A level car at its start height of 1.2
        // hits at fraction 1.2 / 1.5 = 0.8, so the depth is 1.5 * 0.2 = 0.3. A miss leaves the
        // fraction at 1 and the depth at 0.
        const float depth = line.length() * (1.0f - ray.m_closestHitFraction);
        if (!ray.hasHit() || depth <= 0.0f)
        {
            continue;
        }
        ++m_WheelsThisStep;
        // The argument is an offset from the centre of mass in world axes, hence the subtraction;
        // the result includes the car's spin.
        const btVector3 velocity = car.getVelocityInLocalPoint(ray.m_hitPointWorld - centre);
        CarSuspension::AddWheel(centre, forward, depth, ray.m_hitNormalWorld.normalized(),
                                ray.m_hitPointWorld, velocity, force, torque);
    }
    // The wheels' sums are applied once per tick. Bullet clears forces after each step, so they
    // must be worked out anew every time.
    car.applyCentralForce(force);
    car.applyTorque(torque);
}

void BulletCarScene::AddTerrain(const BenchTerrain& terrain)
{
    const CPTerrainGrid& grid = terrain.GetGrid();
    // Bullet keeps these addresses and copies nothing, so the terrain must outlive the scene and
    // its grid must not change.
    btIndexedMesh mesh;
    mesh.m_numTriangles = static_cast<int>(grid.GetTriangles().size());
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(grid.GetTriangles().data());
    // The stride steps over whole triangle structs, so the three 32-bit indices must come first in
    // each.
    mesh.m_triangleIndexStride = sizeof(PhysicsKitTerrainTriangle);
    mesh.m_numVertices = static_cast<int>(grid.GetVertices().size());
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(grid.GetVertices().data());
    mesh.m_vertexStride = sizeof(PhysicsKitVector3);
    mesh.m_indexType = PHY_INTEGER;
    mesh.m_vertexType = PHY_FLOAT;
    m_Mesh.addIndexedMesh(mesh, PHY_INTEGER);
    // The second argument selects quantized bounds for the tree, which is built here and so needs
    // the mesh filled in already.
    m_TerrainShape = std::make_unique<btBvhTriangleMeshShape>(&m_Mesh, true);
    m_Terrain.setCollisionShape(m_TerrainShape.get());
    m_Terrain.setFriction(kTerrainFriction);
    // Added after its shape is set, since the world computes the object's bounds on adding it.
    m_World.addCollisionObject(&m_Terrain);
}

btRigidBody& BulletCarScene::AddBody(btBoxShape& shape, float mass,
                                     const PhysicsKitVector3& position)
{
    btVector3 inertia;
    shape.calculateLocalInertia(mass, inertia);
    // Without a motion state the body takes its start pose from m_startWorldTransform, set just
    // below.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(ToBullet(position));
    info.m_friction = BenchSceneLayout::kFriction;
    m_Bodies.push_back(std::make_unique<btRigidBody>(info));
    m_Bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    m_World.addRigidBody(m_Bodies.back().get());
    return *m_Bodies.back();
}

int64_t BulletCarScene::CountTouchingPairs()
{
    int64_t touching = 0;
    for (int i = 0; i < m_Dispatcher.getNumManifolds(); ++i)
    {
        // A manifold can exist for a pair that is merely close, so empty ones are left out. Pairs
        // are counted, not points: a box resting on four corners adds one.
        if (m_Dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0)
        {
            ++touching;
        }
    }
    return touching;
}
