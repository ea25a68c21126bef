/*
 * Builds a physics scene of cars and loose boxes once, in the constructor, then moves it on by one
 * fixed time step per Step call while tallying the work done. During that step the simulator calls
 * back for terrain triangles, for contacts and for each car's controller, which turns wheel sensor
 * readings into one force and torque on the chassis. The callbacks and Step share two per-step
 * counters: Step clears them, the callbacks raise them, and Step then adds them to the totals.
 */
#include "bench/KitCarScene.h"

#include "bench/CarSuspension.h"
#include "platform/physics/PhysicsKitController.h"
#include "platform/physics/PhysicsKitGeometry.h"
#include "platform/physics/PhysicsKitInertia.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"

namespace
{
constexpr int32_t kBoxMaterial = 0;
constexpr int32_t kCarMaterial = 1;

btVector3 ToBullet(const PhysicsKitVector3& v)
{
    return {v.x, v.y, v.z};
}

PhysicsKitVector3 ToKit(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

PhysicsKitSizeInfo SceneSizes()
{
    // Each body gets one geometry and at most one controller, so the body limit also bounds those
    // two.
    PhysicsKitSizeInfo sizes;
    sizes.rigidBodiesCount = BenchSceneLayout::kMaximumBodies;
    sizes.geometriesCount = BenchSceneLayout::kMaximumBodies;
    sizes.sensorsCount = BenchSceneLayout::kMaximumBodies;
    sizes.controllersCount = BenchSceneLayout::kMaximumBodies;
    return sizes;
}
} // namespace

KitCarScene::KitCarScene(BenchTerrain& terrain, const BenchSceneLayout& layout)
    : m_Terrain(terrain), m_Layout(layout),
      m_Simulator(PhysicsKitSimulator::CreateSimulator(SceneSizes(), BenchSceneLayout::kGravity))
{
    for (int32_t material : {kBoxMaterial, kCarMaterial})
    {
        m_Simulator->SetMaterial(material, BenchSceneLayout::kFriction, 0.0f);
    }
    // Contacts are counted only in the collision callback, so both pairs need a response that
    // includes it.
    m_Simulator->GetCollisionTable().Set(0, PhysicsKitCollisionTable::kTerrainId,
                                         PhysicsKitResponse::ImpulseAndCallback);
    m_Simulator->GetCollisionTable().Set(0, 0, PhysicsKitResponse::ImpulseAndCallback);
    // The lambdas here and the cars' controllers keep this pointer, so the scene must stay at one
    // address while its simulator lives.
    m_Simulator->SetCollisionCallback([this](const PhysicsKitCollisionInfo&)
                                      { ++m_ContactsThisStep; });
    m_Simulator->SetTerrainTriangleQueryCallback(
        [this](const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
               PhysicsKitRigidBody& body, PhysicsKitTerrainCandidates& answer)
        { m_Terrain.Answer(minimum, maximum, IndexOf(body), answer); });
    // Cars must come before boxes, because ControllerCallback uses a body index to look up m_Cars.
    // With 3 cars and 5 boxes, the cars get 0 to 2 and the boxes 3 to 7.
    for (int32_t index = 0; index < m_Layout.carCount; ++index)
    {
        AddCar(index);
    }
    for (int32_t index = 0; index < m_Layout.boxCount; ++index)
    {
        AddBox(index);
    }
    m_Work.bodies = m_Layout.carCount + m_Layout.boxCount;
}

void KitCarScene::Step()
{
    // Cleared before Advance, as the callbacks only add. Steps with 10 and 12 contacts leave a
    // total of 22 and a last-step value of 12.
    m_ContactsThisStep = 0;
    m_WheelsThisStep = 0;
    m_Simulator->Advance(PhysicsKitSimulator::kStepTime);
    ++m_Work.steps;
    m_Work.contacts += m_ContactsThisStep;
    m_Work.contactsInLastStep = m_ContactsThisStep;
    m_Work.wheelsTouching += m_WheelsThisStep;
    m_Work.wheelsTouchingInLastStep = m_WheelsThisStep;
}

size_t KitCarScene::IndexOf(const PhysicsKitRigidBody& body)
{
    // Index 0 is stored as a null pointer, so null user data here means the first body, not a
    // missing index.
    return static_cast<size_t>(reinterpret_cast<intptr_t>(body.GetUserData()));
}

void KitCarScene::ControllerCallback(PhysicsKitController& controller, float)
{
    PhysicsKitRigidBody& body = controller.GetRigidBody();
    const Car& car = m_Cars[IndexOf(body)];
    const PhysicsKitMatrix4 pose = body.GetTransform();
    const btVector3 forward(pose.m[1][0], pose.m[1][1], pose.m[1][2]);
    const btVector3 centre = ToBullet(body.GetPosition());
    btVector3 force(0.0f, 0.0f, 0.0f);
    btVector3 torque(0.0f, 0.0f, 0.0f);
    for (const PhysicsKitSensor* wheel : car.wheels)
    {
        // A wheel without positive depth touches nothing: it adds no force and is not counted.
        if (wheel->GetDetectionDepth() <= 0.0f)
        {
            continue;
        }
        ++m_WheelsThisStep;
        const btVector3 contact = ToBullet(wheel->GetDetectionContactPoint());
        // The velocity query is given the offset from the body's centre, not the world position:
        // contact (12, 5, 0) and centre (10, 5, 1) give (2, 0, -1).
        const btVector3 velocity = ToBullet(body.GetVelocityAtPoint(ToKit(contact - centre)));
        CarSuspension::AddWheel(centre, forward, wheel->GetDetectionDepth(),
                                ToBullet(wheel->GetDetectionNormal()), contact, velocity, force,
                                torque);
    }
    // Also reached when no wheel touches, which sets both to zero instead of leaving an earlier
    // step's values.
    controller.SetControllerForce(ToKit(force));
    controller.SetControllerTorque(ToKit(torque));
}

void KitCarScene::AddCar(int32_t index)
{
    Car car;
    car.body = &AddBoxBody(BenchSceneLayout::kChassisSize, BenchSceneLayout::kCarMass, kCarMaterial,
                           m_Layout.CarStart(index));
    for (int32_t wheel = 0; wheel < BenchSceneLayout::kWheelCount; ++wheel)
    {
        car.wheels[wheel] = car.body->AddSensor();
        car.wheels[wheel]->SetLineSensor(m_Layout.WheelOffset(wheel), BenchSceneLayout::kWheelLine);
    }
    car.body->AddController(this, 1);
    m_Cars.push_back(car);
}

void KitCarScene::AddBox(int32_t index)
{
    AddBoxBody(BenchSceneLayout::kBoxSize, BenchSceneLayout::kBoxMass, kBoxMaterial,
               m_Layout.BoxStart(index));
}

// Placed before its shape makes it collide, so that it never overlaps the bodies made before it.
// Its user data is its index among the scene's bodies; the cars come first, so a car's body index
// is its car index.
PhysicsKitRigidBody& KitCarScene::AddBoxBody(const PhysicsKitVector3& size, float mass,
                                             int32_t material, const PhysicsKitVector3& position)
{
    PhysicsKitRigidBody& body = *m_Simulator->CreateRigidBody();
    body.SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(m_BodyCount++)));
    body.SetPosition(position);
    PhysicsKitGeometry& shape = *body.AddGeometry();
    shape.SetBoxSize(size);
    shape.SetMaterialIndex(material);
    // Follows the position and box size, on which the bounds depend.
    body.UpdateBoundingInfo();
    body.SetMass(mass);
    body.SetInertiaTensor(PhysicsKitBoxInertiaTensor(size, mass));
    return body;
}
