#include "bench/KitCarScene.h"

#include "bench/CarSuspension.h"
#include "platform/physics/PhysicsKitController.h"
#include "platform/physics/PhysicsKitGeometry.h"
#include "platform/physics/PhysicsKitInertia.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"

namespace
{
btVector3 ToBullet(const PhysicsKitVector3& v)
{
    return {v.x, v.y, v.z};
}

PhysicsKitVector3 ToKit(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

const PhysicsKitVector3 kChassisSize{2.0f, 4.0f, 1.0f};
const PhysicsKitVector3 kWheelOffsets[] = {
    {0.9f, -1.6f, 0.0f}, {-0.9f, -1.6f, 0.0f}, {0.9f, 1.6f, 0.0f}, {-0.9f, 1.6f, 0.0f}};
const PhysicsKitVector3 kWheelLine{0.0f, 0.0f, -1.5f};
} // namespace

KitCarScene::KitCarScene(BenchTerrain& terrain)
    : m_Terrain(terrain),
      m_Simulator(PhysicsKitSimulator::CreateSimulator(PhysicsKitSizeInfo{}, {0.0f, 0.0f, -9.8f}))
{
    m_Simulator->GetCollisionTable().Set(0, PhysicsKitCollisionTable::kTerrainId,
                                         PhysicsKitResponse::ImpulseAndCallback);
    m_Simulator->GetCollisionTable().Set(0, 0, PhysicsKitResponse::ImpulseAndCallback);
    m_Simulator->SetCollisionCallback([](const PhysicsKitCollisionInfo&) {});
    m_Simulator->SetTerrainTriangleQueryCallback(
        [this](const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
               PhysicsKitRigidBody&, PhysicsKitTerrainCandidates& answer)
        { m_Terrain.Answer(minimum, maximum, answer); });
    for (int32_t index = 0; index < kCarCount; ++index)
    {
        AddCar(index);
    }
}

void KitCarScene::Step()
{
    m_Simulator->Advance(PhysicsKitSimulator::kStepTime);
}

float KitCarScene::AverageHeight() const
{
    float sum = 0.0f;
    for (const Car& car : m_Cars)
    {
        sum += car.body->GetPosition().z;
    }
    return sum / kCarCount;
}

void KitCarScene::ControllerCallback(PhysicsKitController& controller, float)
{
    PhysicsKitRigidBody& body = controller.GetRigidBody();
    const Car& car = m_Cars[reinterpret_cast<intptr_t>(body.GetUserData())];
    const PhysicsKitMatrix4 pose = body.GetTransform();
    const btVector3 forward(pose.m[1][0], pose.m[1][1], pose.m[1][2]);
    const btVector3 centre = ToBullet(body.GetPosition());
    btVector3 force(0.0f, 0.0f, 0.0f);
    btVector3 torque(0.0f, 0.0f, 0.0f);
    for (const PhysicsKitSensor* wheel : car.wheels)
    {
        const btVector3 contact = ToBullet(wheel->GetDetectionContactPoint());
        const btVector3 velocity = ToBullet(body.GetVelocityAtPoint(ToKit(contact - centre)));
        CarSuspension::AddWheel(centre, forward, wheel->GetDetectionDepth(),
                                ToBullet(wheel->GetDetectionNormal()), contact, velocity, force,
                                torque);
    }
    controller.SetControllerForce(ToKit(force));
    controller.SetControllerTorque(ToKit(torque));
}

void KitCarScene::AddCar(int32_t index)
{
    Car& car = m_Cars[index];
    car.body = m_Simulator->CreateRigidBody();
    PhysicsKitGeometry& chassis = *car.body->AddGeometry();
    chassis.SetBoxSize(kChassisSize);
    chassis.SetMaterialIndex(1);
    car.body->UpdateBoundingInfo();
    car.body->SetMass(1000.0f);
    car.body->SetInertiaTensor(PhysicsKitBoxInertiaTensor(kChassisSize, 1000.0f));
    car.body->SetPosition({-30.0f + 12.0f * index, -60.0f, 2.0f});
    car.body->SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    for (int32_t wheel = 0; wheel < kWheelCount; ++wheel)
    {
        car.wheels[wheel] = car.body->AddSensor();
        car.wheels[wheel]->SetLineSensor(kWheelOffsets[wheel], kWheelLine);
    }
    car.body->AddController(this, 1);
}
