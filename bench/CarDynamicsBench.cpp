// Six cars driving circles on a flat road for 60 simulated seconds, with the
// car dynamics in every kit step, against the kit alone stepping the same six
// bodies with their wheel sensors. Reported as simulated seconds per CPU
// second (goal: at least 200 in the optimised build).

#include "bench/RatioReporter.h"

#include "car/PCar.h"
#include "core/ConfigSettings.h"
#include "core/PGameObject.h"
#include "core/PRenderVertex.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"
#include "platform/physics/PhysicsKitSimulator.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Steps a small physics scene for a fixed simulated time, once with car models and once with bare
// bodies, so that the two times can be set against each other. RunRoad builds a new Road for each
// iteration and pauses the clock while it builds, inspects and tears it down, which leaves only
// the Drive and Advance loop timed. Road owns the world and the cars, while BenchCar owns a game
// object and the parts it is linked to by raw pointer, so both depend on the order in which their
// members end.
constexpr int kCarCount = 6;
constexpr float kSimulatedSeconds = 60.0f;
constexpr float kCarMass = 40.0f;
constexpr float kCruisingSpeed = 15.0f;
const D3DXVECTOR3 kWheelPlaces[] = {
    {0.9f, -1.5f, 0.0f}, {-0.9f, -1.5f, 0.0f}, {0.9f, 1.5f, 0.0f}, {-0.9f, 1.5f, 0.0f}};

// A car's game object with its physics data and wheel children; the car
// model, when made, ends with it.
struct BenchCar
{
    // Links the object to its physics data and wheels through raw pointers that the members below
    // own. The data is attached and its box set here, before Road hands the object to the world.
    explicit BenchCar(int index)
        : object(std::make_unique<CPGameObject>("car" + std::to_string(index)))
    {
        data = std::make_unique<CPPhysicData>(object.get());
        object->SetPhysicData(data.get());
        data->SetBox(1.0f, 2.0f, 4.0f, kCarMass);
        data->AddBoxGeometry(D3DXVECTOR3(), D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f), 2.0f, 1.0f,
                             4.0f, kCarMass);
        // Starts are 60 apart along x, from -150 for index 0 to 150 for index 5, which leaves room
        // for the circles.
        object->SetPosition(-150.0f + 60.0f * static_cast<float>(index), 0.0f, 1.0f);
        for (int i = 0; i < 4; ++i)
        {
            wheels.push_back(std::make_unique<CPGameObject>("w" + std::to_string(i)));
            wheels.back()->SetPosition(kWheelPlaces[i].x, kWheelPlaces[i].y, 0.0f);
            object->AddChild(wheels.back().get());
        }
    }
    // The model is detached before it is deleted, so the object never holds a dangling pointer to
    // it. The object then goes before the data and wheels it points to. Without a model the
    // pointer is null and the delete does nothing.
    ~BenchCar()
    {
        CPCar* car = object->GetCar().Get();
        object->SetCar(nullptr);
        delete car;
        object.reset();
    }
    BenchCar(const BenchCar&) = delete;
    BenchCar& operator=(const BenchCar&) = delete;

    std::vector<std::unique_ptr<CPGameObject>> wheels;
    std::unique_ptr<CPPhysicData> data;
    std::unique_ptr<CPGameObject> object;
};

// The ground, the world and six cars; with `dynamics` each gets its car
// model, else its body only gets four downward sensors.
struct Road
{
    explicit Road(bool dynamics)
    {
        std::vector<CPRenderVertex> vertices(4);
        vertices[0].position = D3DXVECTOR3(-400.0f, -400.0f, 0.0f);
        vertices[1].position = D3DXVECTOR3(400.0f, -400.0f, 0.0f);
        vertices[2].position = D3DXVECTOR3(-400.0f, 400.0f, 0.0f);
        vertices[3].position = D3DXVECTOR3(400.0f, 400.0f, 0.0f);
        // Both triangles wind counter-clockwise seen from above, so they face the same way, and
        // they share the edge between vertices 1 and 2.
        const std::vector<CPRenderIndex> indices = {0, 1, 2, 1, 3, 2};
        D3DXMATRIX identity;
        world.BuildTerrain(vertices, indices, *D3DXMatrixIdentity(&identity));
        world.Create(D3DXVECTOR3(), D3DXVECTOR3(100.0f, 100.0f, 100.0f), 500, 500, 500);
        for (int index = 0; index < kCarCount; ++index)
        {
            cars.push_back(std::make_unique<BenchCar>(index));
            CPGameObject* object = cars.back()->object.get();
            world.AddObject(object, true, CPPhysicsWorld::kCarMaterial);
            if (dynamics)
            {
                world.CreateCar(object, false);
                continue;
            }
            PhysicsKitRigidBody* body = cars.back()->data->GetRigidBody();
            for (const D3DXVECTOR3& place : kWheelPlaces)
                body->AddSensor()->SetLineSensor(ToKit(place), {0.0f, 0.0f, -1.5f});
            cars.back()->data->BuildBody();
        }
    }

    // Full throttle below cruising speed, a steady turn.
    void Drive()
    {
        for (const std::unique_ptr<BenchCar>& car : cars)
        {
            CPCar* model = car->object->GetCar().Get();
            // Bodies without a model are passed over, so the kit-only run pays just for this loop.
            // The throttle is either 1 or 0, and at exactly 15 it is already 0.
            if (model != nullptr)
                model->SetInputs(model->GetSpeed() < kCruisingSpeed ? 1.0f : 0.0f, 0.3f);
        }
    }

    void Run()
    {
        // The cast drops any fraction of a step, so the simulated time can fall just short of
        // kSimulatedSeconds but not exceed it.
        const int steps = static_cast<int>(kSimulatedSeconds / PhysicsKitSimulator::kStepTime);
        for (int step = 0; step < steps; ++step)
        {
            Drive();
            world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
        }
    }

    // Cars still on their wheels and moving at the end.
    int CountDriving() const
    {
        int driving = 0;
        for (const std::unique_ptr<BenchCar>& car : cars)
        {
            const CPCar* model = car->object->GetCar().Get();
            const PhysicsKitMatrix4 pose = car->data->GetRigidBody()->GetTransform();
            // For a pure rotation m[2][2] is the cosine of the body's tilt from upright, so 0.9
            // allows about 25 degrees. A body without a model does not count, which makes the
            // result 0 for the kit-only run.
            driving += model != nullptr && pose.m[2][2] > 0.9f && model->GetSpeed() > 5.0f ? 1 : 0;
        }
        return driving;
    }

    // Declared before the cars so that it is destroyed after them, and their objects and bodies
    // end while the world still exists.
    CPPhysicsWorld world;
    std::vector<std::unique_ptr<BenchCar>> cars;
};

void RunRoad(benchmark::State& state, bool dynamics)
{
    // The divisor is a global, so it is set before a road is built and put back after the loop,
    // leaving later runs with the value they expect.
    const std::int32_t savedWeightDiv = g_WeightDiv;
    g_WeightDiv = 1;
    int driving = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto road = std::make_unique<Road>(dynamics);
        state.ResumeTiming();
        road->Run();
        state.PauseTiming();
        driving = road->CountDriving();
        road.reset();
        state.ResumeTiming();
    }
    g_WeightDiv = savedWeightDiv;
    state.counters["cars_driving_at_end"] = driving;
    // A rate counter is divided by the run's CPU time: 3 iterations give 180 simulated seconds,
    // and 0.9 CPU seconds for them would report 200.
    state.counters["simulated_s_per_cpu_s"] = benchmark::Counter(
        kSimulatedSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void CarsDriving(benchmark::State& state)
{
    RunRoad(state, true);
}

void KitBodiesOnly(benchmark::State& state)
{
    RunRoad(state, false);
}

// The function names become the benchmark names, and the pair given to the reporter in main must
// match them.
BENCHMARK(CarsDriving)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(KitBodiesOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({RatioReporter::Pair{"CarsDriving", "KitBodiesOnly"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
