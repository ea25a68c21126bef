// Feeds arbitrary bytes to the car model as its XML description
// "Data\Descriptions\fuzz.xml": the description is read straight from the
// parsed text and through a car built on a kit body with eight wheel children
// and its lights, driven and stepped, deleted and stepped again. Every wheel
// count stays within the wheel table, every value read is finite, the posted
// command texts hold numbers with a point, and the kit never calls the ended
// car.

#include "car/PCar.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PGameObject.h"
#include "core/PLog.h"
#include "core/PScriptTask.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSimulator.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckDescription(const CPCarDescription& d)
{
    Check(d.wheelCount >= 0 && d.wheelCount <= CPCarDescription::kMaxWheels);
    for (const float value :
         {d.sensorX,          d.mountHeight,   d.length,        d.radius,
          d.frontMinRadius,   d.backMinRadius, d.width,         d.spring1,
          d.spring2,          d.damping,       d.maxFrontSpeed, d.maxRearSpeed,
          d.frictionFront,    d.frictionBack,  d.slide,         d.accelerationFront,
          d.accelerationBack, d.brake,         d.yaw,           d.pitch})
        Check(std::isfinite(value));
}

void WriteInput(const FuzzGameFolder& folder, const std::uint8_t* data, std::size_t size)
{
    std::filesystem::create_directories(folder.Path() / "Data" / "Descriptions");
    std::ofstream out(folder.Path() / "Data" / "Descriptions" / "fuzz.xml", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Each command has the four or two numbers of its text, each with a point.
void CheckCommands(CPScriptTask& receiver)
{
    while (receiver.SetNextCommand())
    {
        const CPCommand* command = receiver.GetCurrentCommand();
        const std::size_t expected = command->GetName() == "set_car_params" ? 4u : 2u;
        Check(command->GetParams().size() == expected);
        for (const std::string& number : command->GetParams())
            Check(number.find('.') != std::string::npos);
    }
}

struct CarOwner
{
    CarOwner()
    {
        object = std::make_unique<CPGameObject>("jeep");
        data = std::make_unique<CPPhysicData>(object.get());
        data->SetBox(1.0f, 2.0f, 4.0f, 8.0f);
        data->AddBoxGeometry(D3DXVECTOR3(), D3DXQUATERNION(0, 0, 0, 1), 2.0f, 1.0f, 4.0f, 8.0f);
        object->SetPhysicData(data.get());
        object->SetPosition(0.0f, 0.0f, 5.0f);
        for (int i = 0; i < CPCarDescription::kMaxWheels; ++i)
            Add("w" + std::to_string(i), i % 2 == 0 ? 0.9f : -0.9f, i < 2 ? -1.5f : 1.5f);
        for (const char* light : {"stoplights", "stoplights2", "backlights", "backlights2"})
            Add(light, 0.0f, 0.0f);
    }
    void Add(const std::string& name, float x, float y)
    {
        children.push_back(std::make_unique<CPGameObject>(name));
        children.back()->SetPosition(x, y, 0.0f);
        object->AddChild(children.back().get());
    }

    // The data ends after the object that holds it.
    std::unique_ptr<CPPhysicData> data;
    std::unique_ptr<CPGameObject> object;
    std::vector<std::unique_ptr<CPGameObject>> children;
};

void DriveAndStep(CPPhysicsWorld& world, CPCar& car)
{
    for (const float throttle : {1.0f, -1.0f, 0.0f})
    {
        car.SetInputs(throttle, throttle * 2.0f);
        Check(std::fabs(car.GetSteering()) <= CPCar::kMaxSteering);
        car.SetBrakeLights(throttle < 0.0f);
        world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
    }
}

void BuildCar(CPPhysicsWorld& world, bool withSounds)
{
    CarOwner owner;
    owner.object->SetDescriptionFile("fuzz.xml");
    owner.object->LoadDescription();
    world.Create(D3DXVECTOR3(), D3DXVECTOR3(100.0f, 100.0f, 100.0f), 50, 50, 50);
    world.AddObject(owner.object.get(), true, CPPhysicsWorld::kCarMaterial);
    world.CreateCar(owner.object.get(), withSounds);
    CPCar* car = owner.object->GetCar().Get();
    Check(car != nullptr && car->IsBuilt());
    CheckDescription(car->GetDescription());
    DriveAndStep(world, *car);
    owner.object->SetCar(nullptr);
    delete car;
    world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzGameFolder folder;
    static CPCommandDispatcher dispatcher;
    static CPScriptTask receiver;
    static CPPhysicsWorld world;
    if (g_CommandDispatcher == nullptr)
    {
        g_CommandDispatcher = &dispatcher;
        receiver.Begin();
        dispatcher.RegisterName("jeep", &receiver);
    }
    const FolderScope scope(folder.Path());
    WriteInput(folder, data, size);
    TiXmlDocument document;
    document.Parse(std::string(reinterpret_cast<const char*>(data), size).c_str());
    CheckDescription(CPCarDescription::Read(document));
    BuildCar(world, size % 2 == 0);
    CheckCommands(receiver);
    GetLog().ClearReports();
    return 0;
}
