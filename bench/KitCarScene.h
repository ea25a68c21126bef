#pragma once

#include "bench/BenchTerrain.h"
#include "platform/physics/PhysicsKitControllerCallback.h"
#include "platform/physics/PhysicsKitSimulator.h"

#include <array>
#include <cstdint>
#include <memory>

class PhysicsKitRigidBody;
class PhysicsKitSensor;

// Six box-chassis cars on four line-sensor wheels each, driven by kit controllers over terrain the
// kit asks for through its terrain query.
class KitCarScene final : public PhysicsKitControllerCallback
{
public:
    static constexpr int32_t kCarCount = 6;
    static constexpr int32_t kWheelCount = 4;

    explicit KitCarScene(BenchTerrain& terrain);

    void Step();
    float AverageHeight() const;

    void ControllerCallback(PhysicsKitController& controller, float timeStep) override;

private:
    struct Car
    {
        PhysicsKitRigidBody* body = nullptr;
        std::array<PhysicsKitSensor*, kWheelCount> wheels{};
    };

    void AddCar(int32_t index);

    BenchTerrain& m_Terrain;
    std::unique_ptr<PhysicsKitSimulator> m_Simulator;
    std::array<Car, kCarCount> m_Cars;
};
