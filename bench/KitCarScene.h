#pragma once

#include "bench/BenchSceneLayout.h"
#include "bench/BenchTerrain.h"
#include "bench/SceneWork.h"
#include "platform/physics/PhysicsKitControllerCallback.h"
#include "platform/physics/PhysicsKitSimulator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PhysicsKitRigidBody;
class PhysicsKitSensor;

// A benchmark scene through the physics kit: box-chassis cars on four line-sensor wheels, driven
// by kit controllers, and loose boxes, over the road the kit asks the terrain grid for. Every
// contact goes to the collision callback, as in the game.
class KitCarScene final : public PhysicsKitControllerCallback
{
public:
    KitCarScene(BenchTerrain& terrain, const BenchSceneLayout& layout);

    void Step();
    const SceneWork& GetWork() const { return m_Work; }

    void ControllerCallback(PhysicsKitController& controller, float timeStep) override;

private:
    struct Car
    {
        PhysicsKitRigidBody* body = nullptr;
        std::array<PhysicsKitSensor*, BenchSceneLayout::kWheelCount> wheels{};
    };

    static size_t IndexOf(const PhysicsKitRigidBody& body);
    void AddCar(int32_t index);
    void AddBox(int32_t index);
    PhysicsKitRigidBody& AddBoxBody(const PhysicsKitVector3& size, float mass, int32_t material,
                                    const PhysicsKitVector3& position);

    BenchTerrain& m_Terrain;
    BenchSceneLayout m_Layout;
    std::unique_ptr<PhysicsKitSimulator> m_Simulator;
    std::vector<Car> m_Cars;
    int32_t m_BodyCount = 0;
    SceneWork m_Work;
    int64_t m_ContactsThisStep = 0;
    int64_t m_WheelsThisStep = 0;
};
