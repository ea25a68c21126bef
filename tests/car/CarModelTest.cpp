/*
 * Checks how a car is assembled from a game object, its rigid body and an XML description, and how
 * it answers inputs, simulation steps and deletion. The order of calls matters: the description
 * and the named children come first, then the body is added to the world, then the car is created
 * on top of both. Results are read back through the car's getters, the visibility of the light
 * children, the reports in the log and the commands that reach a script task registered as "jeep".
 * Tests that end a car delete it by hand, after detaching it from its object if that still exists.
 */
#include "car/PCar.h"

#include "core/PLog.h"
#include "core/PScriptTask.h"
#include "platform/physics/PhysicsKitSensor.h"
#include "tests/support/CarDescriptionBuilder.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "tests/world/PhysicsTestObjects.h"
#include "world/KitConversions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Strings = std::vector<std::string>;

// Even indices lie at +x and odd ones at -x, with the front pair first. Tests derive a wheel's
// side from the parity of its index, so this order must stay.
const D3DXVECTOR3 kWheelPlaces[] = {
    {0.9f, -1.5f, 0.0f}, {-0.9f, -1.5f, 0.0f}, {0.9f, 1.5f, 0.0f}, {-0.9f, 1.5f, 0.0f}};
const char* const kLights[] = {"stoplights", "stoplights2", "backlights", "backlights2"};

// A substring search over the whole log: a report left by earlier work matches too unless the log
// was cleared before the action under test.
bool ReportsContain(const std::string& text)
{
    for (const CPLogReport& report : GetLog().Reports())
    {
        if (report.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A car game object as a level makes one: a box body, wheel children "w0" to
// "w3" at the corners (forward is -y), the four light children and its XML
// description in "Data\Descriptions".
class CarModelTest : public testing::Test
{
protected:
    CarModelTest()
    {
        CreateLevelWorld(world);
        jeep.WithBox(2.0f, 4.0f, 1.0f, 8.0f);
        GetLog().ClearReports();
        receiver.Begin();
        runtime.Dispatcher().RegisterName("jeep", &receiver);
    }

    // Gives the jeep its description and the named children.
    void Dress(const std::string& description, int wheelChildren = 4)
    {
        // LoadDescription depends on both lines before it: the file has to be on disk and its name
        // set on the object by then.
        folder.WriteFile("Data/Descriptions/jeep.xml", description);
        jeep.object->SetDescriptionFile("jeep.xml");
        jeep.object->LoadDescription();
        // wheelChildren can be at most 4, the number of entries in kWheelPlaces. Passing 3 leaves
        // out "w3".
        for (int i = 0; i < wheelChildren; ++i)
            AddChild("w" + std::to_string(i), kWheelPlaces[i]);
        for (const char* light : kLights)
            AddChild(light, D3DXVECTOR3());
    }
    void AddChild(const std::string& name, const D3DXVECTOR3& place)
    {
        children.push_back(std::make_unique<CPGameObject>(name));
        children.back()->SetPosition(place.x, place.y, place.z);
        jeep.object->AddChild(children.back().get());
    }
    // The body must be in the world before CreateCar, or the car stays unbuilt. Destroying the
    // jeep object does not delete the returned car.
    CPCar& Create(bool withSounds = true)
    {
        world.AddObject(jeep.object.get(), true, CPPhysicsWorld::kCarMaterial);
        world.CreateCar(jeep.object.get(), withSounds);
        return *jeep.object->GetCar();
    }
    bool Visible(const char* name) const { return jeep.object->GetChild(name)->IsVisible(); }
    // Steps through the receiver's commands until none is left and joins each name and its
    // parameters with spaces, so that a whole command compares as one string.
    Strings Commands()
    {
        Strings seen;
        while (receiver.SetNextCommand())
        {
            const CPCommand* command = receiver.GetCurrentCommand();
            std::string text = command->GetName();
            for (const std::string& parameter : command->GetParams())
                text += " " + parameter;
            seen.push_back(text);
        }
        return seen;
    }
    // Runs the kit for one step with the body moving at `velocity`.
    void StepAt(const D3DXVECTOR3& velocity)
    {
        // The velocity is set again before each step, so motion gained in earlier steps does not
        // carry over into the one being checked.
        jeep.data->GetRigidBody()->SetVelocity(ToKit(velocity));
        world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
    }

    TempFolder folder;
    ScopedRuntime runtime;
    CPScriptTask receiver;
    ScopedWeightDiv weightDiv{1};
    CPPhysicsWorld world;
    // Declared before the jeep and so destroyed after it: the parent holds raw pointers to these
    // children, which this vector owns.
    std::vector<std::unique_ptr<CPGameObject>> children;
    PhysicalObject jeep{"jeep"};
};

} // namespace

// Expected places follow from the wheel's own: the sensor sits 0.25 further in and its z is 0.4.
// For wheel 1, side is -1, so x is -0.9 + 0.25 = -0.65.
TEST_F(CarModelTest, BuildPutsASensorUnderEachWheel)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    const CPCar& car = Create();
    ASSERT_TRUE(car.IsBuilt());
    ASSERT_EQ(car.GetWheelCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const CPCarWheel& wheel = car.GetWheel(i);
        const D3DXVECTOR3& place = kWheelPlaces[i];
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        EXPECT_EQ(wheel.object.Get(), children[static_cast<std::size_t>(i)].get());
        ASSERT_NE(wheel.sensor, nullptr);
        ExpectNear(wheel.sensor->GetLinePosition(), {place.x - side * 0.25f, place.y, 0.4f}, 0.0f);
        ExpectNear(wheel.sensor->GetLineVector(), {0.0f, 0.0f, -1.25f}, 0.0f);
        ExpectNear(wheel.restPosition, {place.x, place.y, 0.4f}, 0.0f);
        ExpectNear(wheel.sensorEnd, {place.x - side * 0.25f, place.y, 0.0f}, 0.0f);
        ExpectNear(wheel.previousSensorEnd, wheel.sensorEnd, 0.0f);
        // The length of the sensor line, 1.25, is taken off 0.45, which gives -0.8.
        EXPECT_FLOAT_EQ(wheel.suspensionOffset, 0.45f - 1.25f);
        // No step has run yet, so no wheel can have found the ground.
        EXPECT_TRUE(wheel.inAir);
    }
    EXPECT_EQ(car.GetShadowName(), "jeep_shadow");
    EXPECT_EQ(jeep.data->GetRigidBody()->GetMass(), 8.0f);
    // The children start out visible, so a successful build is what hides the two lights whose
    // names end in 2.
    EXPECT_TRUE(Visible("stoplights"));
    EXPECT_TRUE(Visible("backlights"));
    EXPECT_FALSE(Visible("stoplights2"));
    EXPECT_FALSE(Visible("backlights2"));
}

// The count decides, not the children: all four wheel children exist, yet index 2 gets no sensor.
// The description names nothing else, so the sensor line of 1.5, its missing sideways offset and
// the spring of 140 are defaults.
TEST_F(CarModelTest, ATwoWheelCountBuildsTwoFrontWheels)
{
    Dress(R"(<physics><geometry><wheels count="2"/></geometry></physics>)");
    const CPCar& car = Create();
    ASSERT_EQ(car.GetWheelCount(), 2);
    ExpectNear(car.GetWheel(1).sensor->GetLinePosition(), {-0.9f, -1.5f, 0.0f}, 0.0f);
    ExpectNear(car.GetWheel(1).sensor->GetLineVector(), {0.0f, 0.0f, -1.5f}, 0.0f);
    EXPECT_EQ(car.GetWheel(2).sensor, nullptr);
    EXPECT_EQ(car.GetDescription().spring1, 140.0f);
}

// With no child to ask, the wheel's place counts as (0, 0, 0). The side is -1 here, so the
// sensor's x becomes 0 + 0.25.
TEST_F(CarModelTest, AMissingWheelChildPlacesItsSensorAsForAWheelAtTheOrigin)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text(), 3);
    const CPCar& car = Create();
    EXPECT_EQ(car.GetWheel(3).object.Get(), nullptr);
    ExpectNear(car.GetWheel(3).sensor->GetLinePosition(), {0.25f, 0.0f, 0.4f}, 0.0f);
}

// The broken text asks for two wheels but four are expected, so nothing from a description that
// fails to parse may be kept. The car still gets built in both cases.
TEST_F(CarModelTest, AMalformedOrMissingDescriptionBuildsWithTheDefaults)
{
    for (const char* text : {"<physics><geometry><wheels count=\"2\"></physics>", ""})
    {
        SCOPED_TRACE(text);
        // Cleared on each pass, so the report of the first case cannot satisfy the check of the
        // second.
        GetLog().ClearReports();
        PhysicalObject car("car");
        car.WithBox(2.0f, 4.0f, 1.0f, 8.0f);
        folder.WriteFile("Data/Descriptions/bad.xml", text);
        // Empty text stands for the missing file: the object is pointed at a name that was never
        // written.
        car.object->SetDescriptionFile(*text != 0 ? "bad.xml" : "missing.xml");
        EXPECT_FALSE(car.object->LoadDescription());
        world.AddObject(car.object.get(), true, CPPhysicsWorld::kCarMaterial);
        world.CreateCar(car.object.get(), true);
        const CPCar& model = *car.object->GetCar();
        EXPECT_TRUE(model.IsBuilt());
        EXPECT_EQ(model.GetWheelCount(), 4);
        EXPECT_EQ(model.GetDescription().length, 1.5f);
        EXPECT_TRUE(ReportsContain("description")) << "a broken file is reported";
    }
    EXPECT_TRUE(Commands().empty());
}

// A count out of range is refused rather than cut down to the largest allowed, and the default of
// 4 stays in place.
TEST_F(CarModelTest, AWheelCountBeyondTheTableIsRefusedAndReported)
{
    Dress(
        CarDescriptionBuilder::FourWheelCar().Set("physics/geometry/wheels", "count", "12").Text());
    const CPCar& car = Create();
    EXPECT_EQ(car.GetWheelCount(), 4);
    EXPECT_TRUE(ReportsContain("physics/geometry/wheels:count refused"));
}

TEST_F(CarModelTest, ACarWithSoundsPostsItsParametersToJeep)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    Create(true);
    EXPECT_EQ(Commands(),
              (Strings{"set_car_params 12.50 3.00 1.50 2.25", "set_car_params2 40.00 -7.12"}));
}

// Taking out the one attribute "angle" withholds both commands, not just one of them. The opponent
// has the full description, so there the silence comes from the false passed to CreateCar.
TEST_F(CarModelTest, NoParametersWithoutAngleOrWithoutSounds)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Remove("physics/params/speed", "angle").Text());
    Create(true);
    EXPECT_TRUE(Commands().empty());
    PhysicalObject opponent("opponent");
    opponent.WithBox(2.0f, 4.0f, 1.0f, 8.0f);
    folder.WriteFile("Data/Descriptions/opponent.xml",
                     CarDescriptionBuilder::FourWheelCar().Text());
    opponent.object->SetDescriptionFile("opponent.xml");
    // Without this check a description that failed to load could explain the silence as well.
    ASSERT_TRUE(opponent.object->LoadDescription());
    world.AddObject(opponent.object.get(), true, CPPhysicsWorld::kCarMaterial);
    world.CreateCar(opponent.object.get(), false);
    EXPECT_TRUE(opponent.object->GetCar()->IsBuilt());
    EXPECT_TRUE(Commands().empty());
}

// The object receives its car even when the build fails, so callers have to ask IsBuilt. A failed
// build leaves no sensors, commands or light changes behind.
TEST_F(CarModelTest, ACarBuiltBeforeItsRigidBodyFailsCleanly)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    world.CreateCar(jeep.object.get(), true);
    const CPCar& car = *jeep.object->GetCar();
    EXPECT_FALSE(car.IsBuilt());
    EXPECT_EQ(car.GetWheel(0).sensor, nullptr);
    EXPECT_TRUE(ReportsContain("no rigid body"));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(Visible("backlights2")) << "lights untouched";
    // A car without an owner has no body to build on, and Build reports that by returning false.
    CPCar orphan(nullptr);
    EXPECT_FALSE(orphan.Build(world.GetSimulator(), false));
}

TEST_F(CarModelTest, TheControllerAndSensorsLeaveTheBodyWithTheCar)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    CPCar* car = &Create();
    const PhysicsKitSensor* sensor = car->GetWheel(0).sensor;
    // Shows that the controller was attached in the first place; otherwise the false results below
    // would prove nothing.
    StepAt({0.0f, -3.0f, 0.0f});
    ASSERT_NEAR(car->GetForwardSpeed(), 3.0f, 0.01f) << "the controller ran";
    jeep.object->SetCar(nullptr);
    delete car;
    PhysicsKitRigidBody& body = *jeep.data->GetRigidBody();
    // False means that nothing was registered under this car any more: its destructor had already
    // taken the controller off the body.
    EXPECT_FALSE(body.RemoveControllers(car));
    EXPECT_FALSE(body.RemoveSensor(sensor));
    StepAt({0.0f, -3.0f, 0.0f}); // would call into the ended car
}

// The jeep gets a second rigid body while the car was built on the first. The car's destructor
// must not go to the object's current body and strip that one.
TEST_F(CarModelTest, ACarOutlivingItsBodyLeavesTheNewBodyAlone)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    CPCar& car = Create();
    world.RemoveBody(*jeep.data);
    world.AddObject(jeep.object.get(), true, CPPhysicsWorld::kCarMaterial);
    PhysicsKitRigidBody& body = *jeep.data->GetRigidBody();
    PhysicsKitSensor* other = body.AddSensor();
    jeep.object->SetCar(nullptr);
    delete &car;
    EXPECT_TRUE(body.RemoveSensor(other)) << "a sensor the car did not make stays";
}

TEST_F(CarModelTest, TheControllerRecordsTheBodysMotionEachStep)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    const CPCar& car = Create();
    StepAt({0.0f, -4.0f, 0.0f});
    EXPECT_NEAR(car.GetVelocity().y, -4.0f, 0.01f);
    // Forward is -y, so a y velocity of -4 reads as a forward speed of +4.
    EXPECT_NEAR(car.GetForwardSpeed(), 4.0f, 0.01f);
    EXPECT_GT(car.GetSpeed(), 3.9f);
    const D3DXMATRIX& m = car.GetBodyMatrix();
    const D3DXMATRIX& n = car.GetInverseBodyMatrix();
    // A matrix times its inverse is the identity, which checks that both were recorded from the
    // same step.
    const D3DXMATRIX product = m * n;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-4f);
}

// The second back lights need both a negative throttle and forward motion. Motion is what the last
// step recorded, so each StepAt comes before the SetInputs whose lights are checked.
TEST_F(CarModelTest, ReversingWhileRollingForwardShowsTheSecondBackLights)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    CPCar& car = Create();
    car.SetInputs(-1.0f, 0.0f);
    EXPECT_TRUE(Visible("backlights")) << "standing still";
    EXPECT_FALSE(Visible("backlights2"));
    EXPECT_EQ(car.GetDriveValue(), -103.0f);
    StepAt({0.0f, 5.0f, 0.0f});
    car.SetInputs(-1.0f, 0.0f);
    EXPECT_TRUE(Visible("backlights")) << "rolling backwards";
    StepAt({0.0f, -5.0f, 0.0f});
    car.SetInputs(-0.5f, 0.0f);
    EXPECT_FALSE(Visible("backlights"));
    EXPECT_TRUE(Visible("backlights2"));
    EXPECT_EQ(car.GetThrottle(), -0.5f);
    car.SetInputs(0.5f, 0.0f);
    // Half throttle forward gives 51, which is not half of the 103 seen in full reverse.
    EXPECT_EQ(car.GetDriveValue(), 51.0f);
    EXPECT_TRUE(Visible("backlights"));
    EXPECT_FALSE(Visible("backlights2"));
}

// Angles are cut to the range -0.7 to 0.7: 1.5 becomes 0.7 and -2 becomes -0.7, while values
// inside the range and the bound itself pass unchanged.
TEST_F(CarModelTest, SteeringIsBoundedToTheLargestAngle)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    CPCar& car = Create();
    const struct
    {
        float given;
        float kept;
    } cases[] = {{1.5f, 0.7f}, {-0.3f, -0.3f}, {-2.0f, -0.7f}, {0.0f, 0.0f}, {0.7f, 0.7f}};
    for (const auto& c : cases)
    {
        car.SetInputs(0.0f, c.given);
        EXPECT_EQ(car.GetSteering(), c.kept) << c.given;
    }
}

TEST_F(CarModelTest, BrakeLightsSwitchOnlyOnAChange)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    CPCar& car = Create();
    car.SetBrakeLights(true);
    EXPECT_FALSE(Visible("stoplights"));
    EXPECT_TRUE(Visible("stoplights2"));
    // Puts the light in a state the car did not choose, so a repeated switch would show by hiding
    // it again.
    jeep.object->GetChild("stoplights")->SetVisible(true);
    car.SetBrakeLights(true);
    EXPECT_TRUE(Visible("stoplights")) << "no change, no switch";
    car.SetBrakeLights(false);
    EXPECT_TRUE(Visible("stoplights"));
    EXPECT_FALSE(Visible("stoplights2"));
    EXPECT_FALSE(car.IsBraking());
}

// Dress is avoided because it would add the lights. The wheel children are absent too, and the car
// still builds.
TEST_F(CarModelTest, MissingLightsAreSkipped)
{
    folder.WriteFile("Data/Descriptions/jeep.xml", CarDescriptionBuilder::FourWheelCar().Text());
    jeep.object->SetDescriptionFile("jeep.xml");
    jeep.object->LoadDescription();
    CPCar& car = Create();
    car.SetBrakeLights(true);
    car.SetInputs(-1.0f, 0.0f);
    EXPECT_TRUE(car.IsBuilt());
    EXPECT_EQ(car.GetWheel(0).object.Get(), nullptr);
}

TEST_F(CarModelTest, ACarOutlivingItsOwnerStillLeavesTheBody)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    CPCar* car = &Create();
    // Ends the owner but leaves jeep.data and its rigid body, so the car must find its way off the
    // body without going through the object.
    jeep.object.reset();
    EXPECT_EQ(car->GetOwner(), nullptr);
    car->SetInputs(-1.0f, 0.5f);
    car->SetBrakeLights(true);
    delete car;
    EXPECT_FALSE(jeep.data->GetRigidBody()->RemoveControllers(car));
    world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
}

// A world of its own, limited to the inner block, lets the simulation and the body end while the
// car lives on. Its destructor then has no body to detach from.
TEST_F(CarModelTest, ACarOutlivingItsSimulationEndsQuietly)
{
    Dress(CarDescriptionBuilder::FourWheelCar().Text());
    CPCar* car = nullptr;
    {
        CPPhysicsWorld level;
        CreateLevelWorld(level);
        level.AddObject(jeep.object.get(), true, CPPhysicsWorld::kCarMaterial);
        level.CreateCar(jeep.object.get(), false);
        car = jeep.object->GetCar().Get();
        ASSERT_TRUE(car->IsBuilt());
    }
    EXPECT_FALSE(jeep.data->HasBody());
    jeep.object->SetCar(nullptr);
    delete car;
}
