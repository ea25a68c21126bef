/*
 * Drives a CPVehicle by hand-chosen tick times and checks what comes out: its own state, the car
 * model and physics body beneath it, and the text commands it sends to named script receivers.
 * VehicleTest points globals at receivers, recording particle types and a game state;
 * VehicleLevelTest adds a loaded level on top, and VehicleSoundTest stands apart with a sound
 * manager. Tests that need a real car model on real ground build a VehicleRig in their body.
 * Reading a receiver's commands also empties it, so a test's earlier reads decide what its later
 * ones can see. Teardown clears the globals before the objects they point to are destroyed.
 */
#include "car/PVehicle.h"

#include "Render/PParticleManager.h"
#include "Render/PParticleType.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PRenderObject.h"
#include "Render/PSceneLoader.h"
#include "Sound/PSoundLibrary.h"
#include "Sound/PSoundManager.h"
#include "car/PCar.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PScriptTask.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "level/PLine.h"
#include "level/PSpline.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/CarDescriptionBuilder.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "tests/world/PhysicsTestObjects.h"
#include "world/KitConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Strings = std::vector<std::string>;

// Sixty ticks make a second, so tick counts below turn into time by dividing by 60: 120 ticks are
// 2 s.
constexpr float kStep = 1.0f / 60.0f;
// One place per wheel object, in the order w0 to w3: the sides lie at x = 0.9 and -0.9, the two
// axles at y = -1.5 and 1.5.
const D3DXVECTOR3 kWheelPlaces[] = {
    {0.9f, -1.5f, 0.0f}, {-0.9f, -1.5f, 0.0f}, {0.9f, 1.5f, 0.0f}, {-0.9f, 1.5f, 0.0f}};

// D3DXQuaternionRotationAxis fills its first argument and returns a pointer to it; dereferencing
// in the return statement copies the result out before the local goes away.
D3DXQUATERNION Turn(const D3DXVECTOR3& axis, float radians)
{
    D3DXQUATERNION rotation;
    return *D3DXQuaternionRotationAxis(&rotation, &axis, radians);
}

// "shadow.rdf": one triangle.
void WriteShadowScene(const TempFolder& folder)
{
    folder.WriteFile("Data/Meshes/shadow.msh", MeshFileBuilder(MeshFileBuilder::Variant::kPlain)
                                                   .Add(MeshFileBuilder::Triangle("shadow"))
                                                   .Bytes());
    folder.WriteFile("Data/Meshes/shadow.rdf", "type=shadow.msh\n");
}

// Keeps every emission record it receives.
class RecordingParticles : public CPParticleType
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(RecordingParticles); }
    std::string GetTypeName() const override { return "RecordingParticles"; }
    // The record is stored by value, so a test can look at it long after the emitting call has
    // returned.
    void Emit(const CPEmissionRecord& record) override { records.push_back(record); }
    void Reset() override {}

    std::vector<CPEmissionRecord> records;
};

// Script receivers under the names the vehicle sends to, a particle manager
// that records "smoke3car" and "iskra3blue", and a game state.
class VehicleTest : public testing::Test
{
protected:
    VehicleTest()
    {
        // These are the receivers whose traffic the tests read. The map owns the tasks, while the
        // dispatcher is handed raw pointers, so a receiver has to stay in the map for as long as a
        // vehicle may send to its name.
        for (const char* name : {"game_interface", "jeep", "main", "gamemenu"})
        {
            auto& receiver = receivers[name];
            receiver = std::make_unique<CPScriptTask>();
            receiver->Begin();
            runtime.Dispatcher().RegisterName(name, receiver.get());
        }
        particles.AddType("smoke3car", &smoke);
        particles.AddType("iskra3blue", &sparks);
        g_ParticleManager = &particles;
        g_GameState = &gameState;
        // This text comes back as the second parameter of the drift bonus command, "bonus_points2
        // time,Drift,1.200000", so changing it here changes what the drift test must expect.
        gameState.SetInfoText("drift_time", "Drift");
    }
    // The body of a destructor runs before the members are destroyed, so both globals are null by
    // the time the particle manager and the game state go.
    ~VehicleTest() override
    {
        g_GameState = nullptr;
        g_ParticleManager = nullptr;
    }

    // The commands the receiver got since the last call, as "command" or
    // "command parameters" with the parameters joined by commas.
    Strings Commands(const std::string& name)
    {
        // Taking a command also removes it from the receiver's queue. A second call right after
        // the first therefore gives an empty list, which tests use both to prove that nothing was
        // repeated and to throw away commands from their setup. A name that was not registered in
        // the constructor makes at() throw instead of adding an empty entry.
        Strings seen;
        CPScriptTask& receiver = *receivers.at(name);
        while (receiver.SetNextCommand())
        {
            const CPCommand* command = receiver.GetCurrentCommand();
            std::string text = command->GetName();
            // The first parameter is set off by a space and the later ones by commas. A command
            // without parameters skips the loop and yields its bare name, such as "defeat".
            std::string separator = " ";
            for (const std::string& parameter : command->GetParams())
            {
                text += separator + parameter;
                separator = ",";
            }
            seen.push_back(text);
        }
        return seen;
    }
    static int Count(const Strings& commands, const std::string& text)
    {
        int count = 0;
        for (const std::string& command : commands)
            count += command == text ? 1 : 0;
        return count;
    }
    // Updates the vehicle alone and steps no physics world. Tests that need the body to move along
    // with the car use VehicleRig::Tick instead.
    void Ticks(CPVehicle& car, int count, float dt = kStep)
    {
        for (int i = 0; i < count; ++i)
            car.Update(dt);
    }

    // Members are destroyed from the bottom up. The particle manager thus goes before the two
    // recorders whose addresses it was given, and the receivers go before the runtime whose
    // dispatcher they are registered with. Keep that order when adding members.
    TempFolder folder;
    ScopedRuntime runtime;
    std::map<std::string, std::unique_ptr<CPScriptTask>> receivers;
    RecordingParticles smoke;
    RecordingParticles sparks;
    CPParticleManager particles;
    CPGameState gameState;
};

// A vehicle on a flat ground with a built car model and physics body; the
// world is stepped once per tick before the vehicle's update, as a level does.
class VehicleRig
{
public:
    // The order of the steps matters. The ground goes in before the level world is created, the
    // description is on disk before LoadDescription runs, and body, position and wheels are in
    // place before the car joins the world. CreateCar comes near the end because it builds the
    // model that Model() dereferences.
    explicit VehicleRig(TempFolder& folder, bool withSounds = false)
    {
        TestMesh ground;
        ground.Square(-200.0f, -200.0f, 200.0f, 200.0f, 0.0f);
        BuildTerrain(world, ground);
        CreateLevelWorld(world);
        folder.WriteFile("Data/Descriptions/jeep.xml",
                         CarDescriptionBuilder::FourWheelCar().Text());
        data = std::make_unique<CPPhysicData>(car.get());
        car->SetDescriptionFile("jeep.xml");
        car->LoadDescription();
        data->SetBox(1.0f, 2.0f, 4.0f, 40.0f);
        data->AddBoxGeometry(D3DXVECTOR3(), kNoRotation, 2.0f, 1.0f, 4.0f, 40.0f);
        car->SetPhysicData(data.get());
        car->SetPosition(0.0f, 0.0f, 0.8f);
        for (int i = 0; i < 4; ++i)
        {
            // The wheels are plain game objects attached as children; the car gets raw pointers,
            // and the vector keeps the objects alive.
            wheels.push_back(std::make_unique<CPGameObject>("w" + std::to_string(i)));
            wheels.back()->SetPosition(kWheelPlaces[i].x, kWheelPlaces[i].y, kWheelPlaces[i].z);
            car->AddChild(wheels.back().get());
        }
        world.AddObject(car.get(), true, CPPhysicsWorld::kCarMaterial);
        world.CreateCar(car.get(), withSounds);
        g_PhysicsWorld = &world;
    }
    ~VehicleRig() { g_PhysicsWorld = nullptr; }
    VehicleRig(const VehicleRig&) = delete;
    VehicleRig& operator=(const VehicleRig&) = delete;

    // The physics moves on by one fixed kit step whatever dt is. A long dt therefore ages the
    // vehicle's timers quickly while the body covers just a single step, which the drift test uses
    // to gather time in few ticks.
    void Tick(float dt = kStep)
    {
        world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
        car->Update(dt);
    }
    CPCar& Model() const { return *car->GetCar(); }

    ScopedWeightDiv weightDiv{1};
    CPPhysicsWorld world;
    // Declared ahead of the car, so the wheels still exist while the car that has them as children
    // is being destroyed.
    std::vector<std::unique_ptr<CPGameObject>> wheels;
    // The car ends before its physics data.
    std::unique_ptr<CPPhysicData> data;
    // The default initializer runs before the constructor's body, which is why the body can
    // already pass car.get() to the physics data.
    std::unique_ptr<CPVehicle> car = std::make_unique<CPVehicle>();
};

} // namespace

TEST_F(VehicleTest, ANewVehicleIsNamedPlayerAndIdle)
{
    const CPVehicle car;
    EXPECT_EQ(car.GetName(), "PLAYER");
    EXPECT_FALSE(car.IsLocked());
    EXPECT_FALSE(car.IsDead());
    EXPECT_EQ(car.GetVelocity(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(car.GetShadow(), nullptr);
}

// ---- Inputs, locks and nitro

TEST_F(VehicleTest, ControlsAreIgnoredWhileLockedAndThrottleHeldAtZeroInNitroAI)
{
    CPVehicle car;
    car.SetControls(0.7f, -0.3f);
    EXPECT_FLOAT_EQ(car.GetThrottle(), 0.7f);
    EXPECT_FLOAT_EQ(car.GetSteering(), -0.3f);
    // A lock freezes the inputs at their last values instead of zeroing them: the request for 1.0
    // and 0.5 is dropped, and 0.7 and -0.3 stay.
    car.SetLocked(true);
    car.SetControls(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(car.GetThrottle(), 0.7f);
    EXPECT_FLOAT_EQ(car.GetSteering(), -0.3f);
    car.EnableNitroAI(0.0f, 0.0f);
    EXPECT_TRUE(car.IsNitroAI());
    EXPECT_FLOAT_EQ(car.GetThrottle(), 0.7f) << "a locked car keeps its throttle";
    // Nitro AI was switched on under the lock, so its effect on the throttle shows up at the first
    // accepted input: 1.0 is asked for and 0 stored, while the steering of 0.5 passes through.
    car.SetLocked(false);
    car.SetControls(1.0f, 0.5f);
    EXPECT_EQ(car.GetThrottle(), 0.0f);
    EXPECT_FLOAT_EQ(car.GetSteering(), 0.5f);
}

TEST_F(VehicleTest, NitroAIZeroesTheThrottleOfAnUnlockedCar)
{
    CPVehicle car;
    car.SetControls(0.8f, 0.0f);
    // On an unlocked car the stored 0.8 drops to zero in this call itself; no further SetControls
    // or Update is needed.
    car.EnableNitroAI(1.0f, 2.0f);
    EXPECT_EQ(car.GetThrottle(), 0.0f);
}

TEST_F(VehicleTest, LockingHoldsTheCarModelWithNoThrottleAndUnlockingReleasesIt)
{
    VehicleRig rig(folder);
    rig.car->SetControls(1.0f, 0.4f);
    // After this tick the model carries full throttle, so the zero read below is the work of the
    // lock and not of an input that had yet to arrive.
    rig.Tick();
    EXPECT_FLOAT_EQ(rig.Model().GetThrottle(), 1.0f);
    // The lock reaches the model at once, without a tick. It takes the throttle away but leaves
    // the steering at 0.4.
    rig.car->SetLocked(true);
    EXPECT_TRUE(rig.Model().IsHolding());
    EXPECT_EQ(rig.Model().GetThrottle(), 0.0f);
    EXPECT_FLOAT_EQ(rig.Model().GetSteering(), 0.4f);
    rig.car->SetLocked(false);
    EXPECT_FALSE(rig.Model().IsHolding());
}

TEST_F(VehicleTest, NitroIsZeroWhileLockedOrWithoutReserve)
{
    VehicleRig rig(folder);
    struct Case
    {
        const char* name;
        bool locked;
        float reserve;
        float expected;
    };
    // The cases share one rig, so each sets both the lock and the reserve before asking for nitro.
    // Without that, the last case would still be locked from the one before and would give zero
    // for the wrong reason.
    for (const Case& c : {Case{"free", false, 50.0f, 0.6f}, Case{"locked", true, 50.0f, 0.0f},
                          Case{"empty", false, 0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.name);
        rig.car->SetLocked(c.locked);
        rig.Model().SetNitroReserve(c.reserve);
        rig.car->SetNitro(0.6f);
        EXPECT_FLOAT_EQ(rig.Model().GetNitroAmount(), c.expected);
    }
}

TEST_F(VehicleTest, ATimedPhaseUnlocksTheCarAndEndsNitroAI)
{
    CPVehicle car;
    car.SetLocked(true);
    car.EnableNitroAI(0.0f, 0.0f);
    car.StartUnlock(2.0f);
    // Nineteen ticks of 0.1 s make 1.9 s, just short of the phase's end. The next two carry it to
    // 2.1 s; going one tick past the mark keeps rounding in the sum of tenths from deciding the
    // result.
    Ticks(car, 19, 0.1f);
    EXPECT_TRUE(car.IsLocked()) << "the phase lasts 2 s from a timer of 2";
    Ticks(car, 2, 0.1f);
    EXPECT_FALSE(car.IsLocked());
    EXPECT_FALSE(car.IsNitroAI());
    EXPECT_FALSE(car.IsUnlockPending());
}

TEST_F(VehicleTest, BrakeLightsAreIgnoredWhileLockedAndShowTheFlaresDuringABrakeFlash)
{
    VehicleRig rig(folder);
    CPGameObject left("lflarerear");
    CPGameObject right("rflarerear");
    rig.car->AddChild(&left);
    rig.car->AddChild(&right);
    rig.car->SetLocked(true);
    // The request is dropped, not remembered: the model stays dark, and the call has to be made
    // again once the car is unlocked.
    rig.car->SetBrakeLights(true);
    EXPECT_FALSE(rig.Model().IsBraking());
    rig.car->SetLocked(false);
    rig.car->SetBrakeLights(true);
    EXPECT_TRUE(rig.Model().IsBraking());
    rig.car->SetBrakeLights(false);
    // While the flash is on, switching the lights off works on the two flare children instead of
    // the model. The model's lights were switched off just before, so they must still be off
    // afterwards.
    rig.car->SetBrakeFlash(true);
    rig.car->SetBrakeLights(false);
    EXPECT_FALSE(left.IsVisible());
    EXPECT_FALSE(right.IsVisible());
    EXPECT_FALSE(rig.Model().IsBraking()) << "the flash leaves the car model's lights alone";
}

TEST_F(VehicleTest, ImpulsesPushTheCarsBody)
{
    VehicleRig rig(folder);
    const D3DXVECTOR3 centre = rig.car->GetPosition();
    const PhysicsKitRigidBody& body = *rig.data->GetRigidBody();
    // No tick runs between a push and its reading, so neither gravity nor friction has a say and
    // the change in speed is exactly impulse divided by mass. The mass is read from the body,
    // which keeps the expectation right if the description changes. The vehicle's call and the
    // model's call must both end at this same body.
    rig.car->ApplyImpulse(centre, D3DXVECTOR3(0.0f, 80.0f, 0.0f));
    EXPECT_NEAR(body.GetVelocity().y, 80.0f / body.GetMass(), 1e-4f);
    rig.Model().ApplyImpulse(centre, D3DXVECTOR3(40.0f, 0.0f, 0.0f));
    EXPECT_NEAR(body.GetVelocity().x, 40.0f / body.GetMass(), 1e-4f);
    EXPECT_NEAR(body.GetAngularVelocity().z, 0.0f, 1e-4f) << "pushed at the centre";
}

// ---- Wreck and defeat

TEST_F(VehicleTest, ALockedWreckSmokesEveryHalfSecondUnlessItIsTraffic)
{
    for (const bool traffic : {false, true})
    {
        SCOPED_TRACE(traffic);
        smoke.records.clear();
        CPVehicle car;
        CPGameObject flare("lflarerear");
        car.AddChild(&flare);
        car.SetPosition(3.0f, 4.0f, 5.0f);
        // The car starts hidden to show that becoming a wreck makes it visible again, while its
        // rear flare ends up hidden.
        car.SetVisible(false);
        car.SetFlags(traffic ? CPVehicle::kTrafficCar : 0);
        car.SetDamage(CPVehicle::kWreckDamage);
        car.SetLocked(true);
        // Four ticks of 0.25 s cover one second, which at a puff every half second gives two
        // records. The traffic car goes through the same second and must give none.
        Ticks(car, 4, 0.25f);
        EXPECT_TRUE(car.IsDead());
        EXPECT_TRUE(car.IsVisible());
        EXPECT_FALSE(flare.IsVisible());
        ASSERT_EQ(smoke.records.size(), traffic ? 0u : 2u);
        for (const CPEmissionRecord& puff : smoke.records)
        {
            EXPECT_EQ(puff.position, D3DXVECTOR3(3.0f, 4.0f, 5.0f));
            // The sideways and upward speeds vary from puff to puff, so they are checked against
            // ranges; the remaining values are fixed and compared exactly.
            EXPECT_GE(puff.velocity.x, 0.0f);
            EXPECT_LE(puff.velocity.x, 1.7f);
            EXPECT_GE(puff.velocity.z, 3.0f);
            EXPECT_LE(puff.velocity.z, 3.4f);
            EXPECT_EQ(puff.parameterVector, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
            EXPECT_EQ(puff.thirdParameter, 1000.0f);
            EXPECT_EQ(puff.secondParameter, 1.0f);
            EXPECT_EQ(puff.firstParameter, 2.5f);
            EXPECT_EQ(puff.flag, 1);
            EXPECT_EQ(puff.secondFlag, 0);
        }
    }
}

TEST_F(VehicleTest, ADeadCarThatIsUnlockedNeitherSmokesNorMoves)
{
    CPVehicle car;
    car.SetPosition(1.0f, 2.0f, 3.0f);
    car.SetDamage(150.0f);
    car.SetLocked(true);
    // One locked tick at this damage is enough to mark the car dead. The puffs it may have left
    // are cleared, so those counted later can come only from the unlocked time.
    car.Update(kStep);
    ASSERT_TRUE(car.IsDead());
    smoke.records.clear();
    car.SetLocked(false);
    car.SetControls(1.0f, 0.0f);
    // Two seconds at full throttle would be time for four puffs and a warmer engine. The
    // temperature staying at exactly zero shows that the update goes no further once the defeat
    // has been dealt with.
    Ticks(car, 120);
    EXPECT_TRUE(smoke.records.empty());
    EXPECT_EQ(car.GetPosition(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(car.GetEngineTemperature(), 0.0f) << "nothing after the defeat steps";
    EXPECT_TRUE(Commands("gamemenu").empty());
}

// The frame time is never used by the fixed-step update: a long frame
// changes nothing.
TEST_F(VehicleTest, ThePlayersDefeatIsAnnouncedOnceAndDefeatSentOnceInItsWindow)
{
    g_FrameTime = 5.0f;
    CPVehicle car;
    car.SetFlags(CPVehicle::kPlayerOwnCar | CPVehicle::kLightSide);
    car.SetDamage(CPVehicle::kWreckDamage);
    // The first tick with wreck damage sends both announcements. Reading them here empties the
    // queues, so the checks at the end would catch a repeat.
    car.Update(kStep);
    EXPECT_EQ(Commands("game_interface"), Strings{"show_message proigrish!"});
    EXPECT_EQ(Commands("jeep"), Strings{"game_over"});
    // Counted with the first tick this makes 171 ticks, or 2.85 s. The next 12 bring it to 183
    // ticks, or 3.05 s, so the command falls due between the two reads. The last 1500 ticks add 25
    // s and run well past the end of the window.
    Ticks(car, 170);
    EXPECT_TRUE(Commands("main").empty()) << "before 3 s";
    Ticks(car, 12);
    EXPECT_EQ(Commands("main"), Strings{"defeat"});
    Ticks(car, 1500);
    EXPECT_TRUE(Commands("main").empty());
    EXPECT_TRUE(Commands("game_interface").empty());
    EXPECT_TRUE(Commands("jeep").empty());
}

TEST_F(VehicleTest, ADefeatTickBeyondTwentySecondsSendsNoDefeat)
{
    CPVehicle car;
    car.SetFlags(CPVehicle::kPlayerOwnCar);
    car.SetDamage(CPVehicle::kWreckDamage);
    // One tick of 25 s jumps over the whole window, from before 3 s to beyond 20 s. The chance is
    // then gone: the normal ticks that follow do not make up for it.
    car.Update(25.0f);
    Ticks(car, 10);
    EXPECT_TRUE(Commands("main").empty());
}

// ---- Drift bonus and track arrows

// The car model still steers during the tick after the driver lets go, so
// that tick counts too: `ticks` + 1 ticks of `dt` in all.
TEST_F(VehicleTest, ADriftEarnsItsTimeInTenthsOnlyWhenLongerThanHalfASecond)
{
    struct Case
    {
        int ticks;
        float dt;
        float drift;
        Strings bonus;
    };
    // The first case adds up to 24 ticks of 1/60 s, or 0.4 s, which is under half a second and
    // earns nothing. The second gives 10 ticks of 0.127 s, or 1.27 s. That is cut down, not
    // rounded, to 1.2 and printed with six decimals.
    for (const Case& c :
         {Case{23, kStep, 0.4f, {}}, Case{9, 0.127f, 1.27f, {"bonus_points2 time,Drift,1.200000"}}})
    {
        SCOPED_TRACE(c.drift);
        VehicleRig rig(folder);
        rig.car->SetMainCar(true);
        // Set far from either dt, so a drift timed by the global frame time instead of the tick
        // time would miss the expected sum.
        g_FrameTime = 3.0f;
        rig.Tick();
        rig.car->SetBrakeLights(true);
        rig.car->SetControls(0.0f, 0.5f);
        // The tick in which braking and steering begin adds no drift time: the expected sums hold
        // just the loop's ticks and the one after release. The commands sent so far are then
        // discarded.
        rig.Tick();
        Commands("game_interface");
        for (int i = 0; i < c.ticks; ++i)
            rig.Tick(c.dt);
        rig.car->SetBrakeLights(false);
        rig.car->SetControls(0.0f, 0.0f);
        rig.Tick(c.dt);
        EXPECT_NEAR(rig.car->GetDriftTime(), c.drift, 1e-4f);
        Strings bonus;
        // Half a second of straight driving gives the bonus time to be sent. The main car sends
        // its arrow command on each update, so those are filtered out; rfind with position 0 tests
        // for a prefix. Afterwards the drift time is back at zero whether or not it earned
        // anything.
        for (int i = 0; i < 30; ++i)
        {
            rig.Tick();
            for (const std::string& command : Commands("game_interface"))
            {
                if (command.rfind("update_arrows", 0) != 0)
                    bonus.push_back(command);
            }
        }
        EXPECT_EQ(bonus, c.bonus);
        EXPECT_EQ(rig.car->GetDriftTime(), 0.0f);
    }
}

TEST_F(VehicleTest, OnlyTheMainCarSendsTrackArrows)
{
    CPVehicle car;
    car.Update(kStep);
    EXPECT_TRUE(Commands("game_interface").empty());
    // Without a level there is no road to follow, so the side is 0. The command is sent again on
    // the second update although its value has not changed.
    car.SetMainCar(true);
    car.Update(kStep);
    car.Update(kStep);
    EXPECT_EQ(Commands("game_interface"), (Strings{"update_arrows 0", "update_arrows 0"}));
}

// ---- Engine temperature

TEST_F(VehicleTest, EngineTemperatureReportsEachCrossingOfTheHotMarkOnce)
{
    CPVehicle car;
    car.SetMainCar(true);
    car.SetControls(1.0f, 0.0f);
    // Three ticks heat for 7.5 s and stay under the hot mark; the fourth, at 10 s, crosses it and
    // sends the one report. Ten more push the value to its ceiling of 1 without another word.
    Ticks(car, 3, 2.5f);
    EXPECT_FLOAT_EQ(car.GetEngineTemperature(), 3 * 2.5f * CPVehicle::kHeatRate);
    EXPECT_TRUE(Commands("gamemenu").empty());
    Ticks(car, 1, 2.5f);
    EXPECT_EQ(Commands("gamemenu"), Strings{"engine_temp 1"});
    Ticks(car, 10, 2.5f);
    EXPECT_FLOAT_EQ(car.GetEngineTemperature(), 1.0f);
    EXPECT_TRUE(Commands("gamemenu").empty());
    car.SetControls(0.0f, 0.0f);
    // A single tick of 2.5 s cools the engine from 1 to below the mark, which is reported as 0.
    // Further cooling stops at zero and is silent.
    Ticks(car, 1, 2.5f);
    EXPECT_EQ(Commands("gamemenu"), Strings{"engine_temp 0"});
    Ticks(car, 10, 2.5f);
    EXPECT_EQ(car.GetEngineTemperature(), 0.0f);
    EXPECT_TRUE(Commands("gamemenu").empty());
}

// An opponent's engine warms up and cools down without a word to the HUD,
// and a tick time that is not a time leaves its temperature as it was.
TEST_F(VehicleTest, AnOpponentsEngineTemperatureStaysOffTheHud)
{
    CPVehicle opponent;
    opponent.SetControls(1.0f, 0.0f);
    Ticks(opponent, 4, 2.5f);
    EXPECT_FLOAT_EQ(opponent.GetEngineTemperature(), 4 * 2.5f * CPVehicle::kHeatRate);
    for (const float notATime : {std::nanf(""), -1.0f, INFINITY})
    {
        // The throttle is still fully open here, so a tick time that slipped through would show up
        // as a changed temperature.
        Ticks(opponent, 1, notATime);
        EXPECT_FLOAT_EQ(opponent.GetEngineTemperature(), 4 * 2.5f * CPVehicle::kHeatRate)
            << notATime;
    }
    opponent.SetControls(0.0f, 0.0f);
    Ticks(opponent, 1, 2.5f);
    // Cooling has a rate of its own: 10 s of heating less 2.5 s at kCoolRate. The result lies
    // above zero, so the floor does not hide a wrong rate.
    EXPECT_FLOAT_EQ(opponent.GetEngineTemperature(),
                    4 * 2.5f * CPVehicle::kHeatRate - 2.5f * CPVehicle::kCoolRate);
    EXPECT_TRUE(Commands("gamemenu").empty());
}

// ---- Timers and pickup states

TEST_F(VehicleTest, TheBonusTimerCountsDown)
{
    CPVehicle car;
    car.SetBonusTimer(4.0f);
    Ticks(car, 3, 1.0f);
    EXPECT_FLOAT_EQ(car.GetBonusTimer(), 1.0f);
}

TEST_F(VehicleTest, GloomEndsAfterFifteenSecondsAndShowsAnyCarButThePlayers)
{
    for (const std::int32_t flags : {0, CPVehicle::kPlayerOwnCar})
    {
        SCOPED_TRACE(flags);
        CPVehicle car;
        car.SetFlags(flags);
        car.SetGloom(true);
        car.Update(1.0f);
        EXPECT_FALSE(car.IsVisible()) << "the player's car is not in gloom";
        // With the update before it, this makes 15 s. Both cars leave the gloom then, but the car
        // flagged as the player's own stays hidden while the other is shown again.
        Ticks(car, 14, 1.0f);
        EXPECT_FALSE(car.IsInGloom());
        EXPECT_EQ(car.IsVisible(), flags == 0);
    }
}

TEST_F(VehicleTest, ABrakeFlashOfASlowCarEndsAtOnce)
{
    VehicleRig rig(folder);
    rig.car->SetBrakeFlash(true);
    // The car has been given no throttle, so it is nearly still, and one tick ends the flash
    // instead of letting it run its time.
    rig.Tick();
    EXPECT_FALSE(rig.car->HasBrakeFlash());
    EXPECT_FALSE(rig.Model().IsBraking());
}

TEST_F(VehicleTest, EveryUpdateClearsTheContactFlag)
{
    // The flag lasts from SetContact to the next Update, so it has to be set anew for each tick in
    // which the car touches something.
    CPVehicle car;
    car.SetContact(true);
    car.Update(kStep);
    EXPECT_FALSE(car.HasContact());
}

// ---- Tilt

TEST(VehicleTilt, ACarOnItsSideCountsAsUprightAndNoRotationGivesNaN)
{
    const D3DXVECTOR3 x(1.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 y(0.0f, 1.0f, 0.0f);
    struct Case
    {
        const char* name;
        D3DXQUATERNION rotation;
        float tilt;
    };
    // The tilt is the angle from upright, with one exception: a quarter turn, about either x or y,
    // comes out as 0 instead of 1.57. The tipped and upside down cases, at 1 and at pi, show that
    // angles on both sides of it are reported as they are.
    const Case cases[] = {
        {"upright", kNoRotation, 0.0f},
        {"on its side", Turn(y, 1.5707964f), 0.0f},
        {"on its nose", Turn(x, -1.5707964f), 0.0f},
        {"tipped", Turn(x, 1.0f), 1.0f},
        {"upside down", Turn(y, 3.1415927f), 3.1415927f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CPVehicle::TiltOf(c.rotation), c.tilt, 1e-3f);
    }
    const float nan = std::nanf("");
    // NaN compares unequal to everything, itself included, so it needs isnan instead of the
    // tolerance check used above.
    EXPECT_TRUE(std::isnan(CPVehicle::TiltOf(D3DXQUATERNION(nan, 0.0f, 0.0f, 1.0f))));
}

// ---- Respawn

TEST_F(VehicleTest, ARespawnWithoutALevelIsRefused)
{
    CPVehicle car;
    car.SetPosition(1.0f, 2.0f, 3.0f);
    // Passing true asks for a respawn without regard to how the car stands; false leaves that to
    // its tilt or fall. Even the forced kind is refused here, and a refusal moves nothing and
    // starts no cooldown.
    EXPECT_FALSE(car.Respawn(true));
    EXPECT_EQ(car.GetPosition(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(car.GetRespawnCooldown(), 0.0f);
}

namespace
{

// The small fixture level, loaded.
class VehicleLevelTest : public VehicleTest
{
protected:
    VehicleLevelTest()
    {
        g_SceneLoader = &loader;
        g_PhysicsWorld = &world;
        gameState.SetPlayerName("jeep");
        // A constant clock keeps the level from depending on the time at which the test runs.
        level->SetClock([] { return DWORD{1234}; });
    }
    ~VehicleLevelTest() override
    {
        // The level goes first, while the scene loader and the physics world can still be reached
        // through the globals. The base class clears its own globals after this.
        level.reset();
        g_PhysicsWorld = nullptr;
        g_SceneLoader = nullptr;
    }
    void Load(const LevelFileBuilder& file = LevelFileBuilder::SmallLevel())
    {
        LevelFileBuilder::WriteSmallLevel(folder, file);
        ASSERT_TRUE(level->Load(LevelFileBuilder::kSmallLevelName, false, false));
    }
    // The "c_path" line nearest to p, as the respawn finds it.
    CPLine* NearestLine(const D3DXVECTOR3& p) const
    {
        // The line starts as the first of the spline and comes back as the closest. The spline is
        // dereferenced unchecked, so this is for levels that have a "c_path"; the test without one
        // must not call it.
        CPLine* line = level->GetPathSpline().Get()->GetFirstLine();
        float radius = CPVehicle::kLineSearchRadius;
        level->GetPathSpline().Get()->FindClosestLine(p, radius, 0, line, 0);
        return line;
    }
    static void MoveTo(CPGameObject& object, const D3DXVECTOR3& p)
    {
        // The transforms are brought up to date at once, so the new place holds without waiting
        // for an update of the object.
        object.SetPosition(p.x, p.y, p.z);
        object.UpdateTransforms();
    }
    // Points the chase camera's main view from the eye at the target.
    void Look(const D3DXVECTOR3& eye, const D3DXVECTOR3& target) const
    {
        CPPerspectiveCamera& view = level->GetCamera()->GetMainView();
        view.SetEye(eye);
        view.SetTarget(target);
        view.SetUp(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        view.SetFieldOfView(1.0f);
        view.SetNear(1.0f);
        view.SetFar(1000.0f);
        // The new eye, target and lens values take effect through the two dirty marks and the
        // Update after them. The view reaches from 1 to 1000 units, so the shadow test's eye about
        // 151 units away still has the car in range.
        view.MarkViewDirty();
        view.MarkProjectionDirty();
        view.Update();
    }
    // Every car of the level far off the track.
    void ClearTrack()
    {
        // The opponents are moved and the player is left where it stands. They go to x = 1000,
        // 1050, 1100 and so on, 50 apart so that they do not crowd one another either.
        float x = 1000.0f;
        for (const CPRefPtrT<CPVehicle>& car : level->GetOpponents())
        {
            MoveTo(*car, D3DXVECTOR3(x, 1000.0f, 0.0f));
            x += 50.0f;
        }
    }

    RenderTestHost host;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
};

} // namespace

TEST_F(VehicleLevelTest, ARespawnWithoutACPathIsRefused)
{
    // A lone player entity gives a level that loads but has no path spline. The refusal must then
    // leave position, cooldown and fade untouched.
    Load(LevelFileBuilder().Add({"player", {0.0f, 0.0f, 0.5f}}));
    CPVehicle* player = level->GetPlayerCar();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(level->GetPathSpline().Get(), nullptr);
    const D3DXVECTOR3 before = player->GetPosition();
    EXPECT_FALSE(player->Respawn(true));
    EXPECT_EQ(player->GetPosition(), before);
    EXPECT_EQ(player->GetRespawnCooldown(), 0.0f);
    EXPECT_FALSE(player->IsFadingOut());
    player->SetMainCar(true);
    player->Update(kStep);
    EXPECT_EQ(Commands("game_interface"), Strings{"update_arrows 0"}) << "no line, no arrow";
}

TEST_F(VehicleLevelTest, ThePlayerRespawnsOntoTheRacingLineFacingAlongIt)
{
    Load();
    // An opponent near the line's start would send the player on to another spot, and the expected
    // position below would be wrong.
    ClearTrack();
    CPVehicle& player = *level->GetPlayerCar();
    const D3DXVECTOR3 place(52.0f, -LevelFileBuilder::kPathDepth * 0.5f + 3.0f, 1.0f);
    MoveTo(player, place);
    const D3DXQUATERNION upsideDown = Turn(D3DXVECTOR3(1.0f, 0.0f, 0.0f), 3.1415927f);
    player.SetRotation(upsideDown.x, upsideDown.y, upsideDown.z, upsideDown.w);
    const CPLine& line = *NearestLine(place);
    ASSERT_TRUE(player.Respawn(false)) << "upside down";
    EXPECT_EQ(player.GetPosition(), line.start + D3DXVECTOR3(0.0f, 0.0f, 2.0f));
    // The heading comes from the line nearest to the new position, which need not be the line
    // found from the old one. The quarter turn added to it brings the model round to face along
    // the line.
    const D3DXQUATERNION expected = Turn(D3DXVECTOR3(0.0f, 0.0f, 1.0f),
                                         NearestLine(player.GetPosition())->heading + 1.5707964f);
    const D3DXQUATERNION& rotation = player.GetRotation();
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1. The camera's yaw, checked next, follows the line that was found
    // from the old position.
    EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&rotation, &expected)), 1.0f, 1e-5f);
    EXPECT_NEAR(level->GetCamera()->GetYaw(), line.heading, 1e-5f);
    EXPECT_FLOAT_EQ(player.GetRespawnCooldown(), CPVehicle::kRespawnCooldown);
    EXPECT_TRUE(player.IsFadingOut());
    EXPECT_FALSE(player.IsFadingIn());
}

TEST_F(VehicleLevelTest, TheSpotIsTheFirstOfStartCentreAndEndThatNoCarTakes)
{
    Load();
    CPVehicle& player = *level->GetPlayerCar();
    const std::vector<CPRefPtrT<CPVehicle>>& opponents = level->GetOpponents();
    ASSERT_GE(opponents.size(), 2u);
    const D3DXVECTOR3 place(-52.0f, -LevelFileBuilder::kPathDepth * 0.5f, 0.5f);
    const CPLine& line = *NearestLine(place);
    const D3DXVECTOR3 lift(0.0f, 0.0f, 2.0f);
    struct Case
    {
        const char* name;
        D3DXVECTOR3 first;
        D3DXVECTOR3 second;
        D3DXVECTOR3 expected;
    };
    const D3DXVECTOR3 far(1000.0f, 1000.0f, 0.0f);
    // A car 3 units off the start blocks it but leaves the centre free. One 6.5 units beside the
    // centre still blocks that too, which leaves the end. The expected points are raised by 2 when
    // compared.
    const Case cases[] = {
        {"free", far, far + D3DXVECTOR3(50.0f, 0.0f, 0.0f), line.start},
        {"start taken", line.start + D3DXVECTOR3(-3.0f, 0.0f, 0.0f), far, line.centre},
        {"start and centre taken", line.start + D3DXVECTOR3(-3.0f, 0.0f, 0.0f),
         line.centre + D3DXVECTOR3(0.0f, -6.5f, 0.0f), line.end},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MoveTo(*opponents[0], c.first);
        MoveTo(*opponents[1], c.second);
        MoveTo(player, place);
        ASSERT_TRUE(player.Respawn(true));
        EXPECT_EQ(player.GetPosition(), c.expected + lift);
        // Two half seconds use up the cooldown. Without them the next case's respawn would be
        // refused.
        Ticks(player, 2, 0.5f);
    }
    // A car standing where the respawning car stands takes every spot near
    // it: the car goes to the first free spot behind, not onto that car.
    MoveTo(*opponents[0], place);
    MoveTo(*opponents[1], far);
    MoveTo(player, place);
    ASSERT_TRUE(player.Respawn(true));
    D3DXVECTOR3 gap = player.GetPosition() - place;
    // The height is dropped because the respawn lifts the car by 2; what counts is the distance
    // over the ground from the car standing at the old place.
    gap.z = 0.0f;
    EXPECT_GT(D3DXVec3Length(&gap), CPVehicle::kSpotClearance);
}

TEST_F(VehicleLevelTest, NoRespawnWithinASecondNorWhileLocked)
{
    Load();
    CPVehicle car;
    MoveTo(car, D3DXVECTOR3(0.0f, -LevelFileBuilder::kPathDepth * 0.5f, 0.5f));
    ASSERT_TRUE(car.Respawn(true));
    MoveTo(car, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(car.Respawn(true));
    // Refused at 0 s and again at 0.5 s. After the second half second the cooldown is over, so the
    // third refusal is due to the lock alone, and unlocking is enough to let the respawn through.
    car.Update(0.5f);
    EXPECT_FALSE(car.Respawn(true));
    car.Update(0.5f);
    car.SetLocked(true);
    EXPECT_FALSE(car.Respawn(true));
    EXPECT_EQ(car.GetPosition(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    car.SetLocked(false);
    EXPECT_TRUE(car.Respawn(true));
    EXPECT_FALSE(car.IsFadingOut()) << "only the camera's car fades";
}

// A car falls when it drops faster than 5 and steeper than the 1.5 ratio.
// A car dropping fast onto the road just below it lands; one falling past
// the road's edge respawns.
TEST_F(VehicleLevelTest, AFallingCarRespawnsButOneOnTheRoadDoesNot)
{
    Load();
    CPVehicle& player = *level->GetPlayerCar();
    ASSERT_NE(player.GetPhysicData(), nullptr);
    PhysicsKitRigidBody* body = player.GetPhysicData()->GetRigidBody();
    ASSERT_NE(body, nullptr);
    PhysicsKitSimulator& kit = *world.GetSimulator();
    // The body is given 240 steps to settle on the road. The check after it makes sure terrain was
    // found under the car, since the road cases below would otherwise prove nothing.
    for (int i = 0; i < 240; ++i)
        kit.Advance(PhysicsKitSimulator::kStepTime);
    ASSERT_GT(player.GetPhysicData()->GetTerrainCandidates().count, 0);
    const PhysicsKitVector3 onTheRoad = body->GetPosition();
    const PhysicsKitVector3 pastTheEdge = {LevelFileBuilder::kRoadHalfSide + 10.0f, onTheRoad.y,
                                           onTheRoad.z - 1.0f};
    struct Case
    {
        const char* name;
        PhysicsKitVector3 position;
        D3DXVECTOR3 velocity;
        bool respawns;
    };
    // Dropping at 4 is below the limit of 5. Flying across drops at 6, but 6 against 20 sideways
    // is a ratio of 0.3, far under 1.5. At 10 straight down both limits are passed, and the road
    // beneath decides. The case that respawns comes last because it moves the player and starts
    // the cooldown.
    const Case cases[] = {
        {"resting", onTheRoad, {0.0f, 0.0f, 0.0f}, false},
        {"dropping slowly", onTheRoad, {0.0f, 0.0f, -4.0f}, false},
        {"flying across", onTheRoad, {20.0f, 0.0f, -6.0f}, false},
        {"dropping fast onto the road", onTheRoad, {0.0f, 0.0f, -10.0f}, false},
        {"falling past the edge", pastTheEdge, {0.0f, 0.0f, -10.0f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        body->SetPosition(c.position);
        body->SetVelocity(ToKit(c.velocity));
        // One step lets the simulator take in the new place and speed before the vehicle judges
        // them.
        kit.Advance(PhysicsKitSimulator::kStepTime);
        EXPECT_EQ(player.Respawn(false), c.respawns);
    }
}

TEST_F(VehicleLevelTest, ATiltedCarRespawnsButOneOnItsSideDoesNot)
{
    Load();
    struct Case
    {
        const char* name;
        D3DXQUATERNION rotation;
        bool respawns;
    };
    const D3DXVECTOR3 x(1.0f, 0.0f, 0.0f);
    // The limit lies between 60 and 80 degrees. A full quarter turn, though larger, does not
    // count, because its tilt is taken as 0.
    const Case cases[] = {
        {"upright", kNoRotation, false},
        {"on its side", Turn(D3DXVECTOR3(0.0f, 1.0f, 0.0f), 1.5707964f), false},
        {"tipped at 60 degrees", Turn(x, 1.0471976f), false},
        {"tipped at 80 degrees", Turn(x, 1.3962634f), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh car for each case carries no cooldown over, and having no physics body it can be
        // judged by its tilt alone.
        CPVehicle car;
        MoveTo(car, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        car.SetRotation(c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w);
        EXPECT_EQ(car.Respawn(false), c.respawns);
    }
}

TEST_F(VehicleLevelTest, TheArrowsPointToWhereTheRoadAheadTurns)
{
    Load();
    CPVehicle& player = *level->GetPlayerCar();
    ASSERT_TRUE(player.IsMainCar());
    const CPLine* ahead = level->GetNearestPathLine();
    ASSERT_NE(ahead, nullptr);
    // The arrows look four lines on from the nearest one, and following the road ahead means
    // walking the previous links.
    for (int i = 0; i < 4; ++i)
        ahead = ahead->previous;
    struct Case
    {
        float offset;
        const char* arrows;
    };
    for (const Case& c : {Case{0.0f, "update_arrows 0"}, Case{0.4f, "update_arrows 0"},
                          Case{1.0f, "update_arrows -1"}, Case{-1.0f, "update_arrows 1"}})
    {
        SCOPED_TRACE(c.offset);
        // The track direction is set relative to that line's heading. A difference of 0.4 is still
        // straight on; a direction 1 radian greater than the heading gives -1, and 1 radian less
        // gives 1.
        level->SetTrackDirection(ahead->heading + c.offset);
        Commands("game_interface");
        player.Update(kStep);
        EXPECT_EQ(Commands("game_interface"), Strings{c.arrows});
        // The prefix "update_arrows " is 14 characters long, so what is left is the number, sign
        // included.
        EXPECT_EQ(player.GetLastArrowSide(), std::stoi(std::string(c.arrows).substr(14)));
    }
}

TEST_F(VehicleLevelTest, OnceTheLevelStoppedNoLineIsReached)
{
    Load();
    CPVehicle car;
    car.SetMainCar(true);
    // A forced respawn from this same place succeeds in the cooldown test, so the refusal here
    // comes from the stopped level.
    MoveTo(car, D3DXVECTOR3(0.0f, -LevelFileBuilder::kPathDepth * 0.5f, 0.5f));
    level->Stop();
    EXPECT_EQ(level->GetNearestPathLine(), nullptr);
    EXPECT_FALSE(car.Respawn(true));
    Commands("game_interface");
    car.Update(kStep);
    EXPECT_EQ(Commands("game_interface"), Strings{"update_arrows 0"});
}

TEST_F(VehicleLevelTest, ASeenCarIsQueuedWithItsShadowBuiltOnlyNearTheEye)
{
    Load();
    WriteShadowScene(folder);
    CPVehicle& player = *level->GetPlayerCar();
    ASSERT_TRUE(player.CreateShadow());
    CPRenderObject& shadow = *player.GetShadow()->GetRenderObject();
    // The three vertices are those of the loaded triangle. The cases use this number as the sign
    // that the shadow has not been rebuilt.
    ASSERT_EQ(shadow.GetVertices().size(), 3u);
    const D3DXVECTOR3 car = player.GetPosition();
    struct Case
    {
        const char* name;
        D3DXVECTOR3 eye;
        D3DXVECTOR3 target;
        bool queued;
        std::size_t shadowVertices;
    };
    // The order matters: the near case replaces the loaded triangle with an empty decal, so it
    // must follow the cases that expect 3. The far eye is about 151 units away and the near one
    // about 21; both queue the car, but only the near one builds the shadow.
    const Case cases[] = {
        {"looking away", car + D3DXVECTOR3(0.0f, 20.0f, 5.0f), car + D3DXVECTOR3(0.0f, 40.0f, 5.0f),
         false, 3},
        {"far", car + D3DXVECTOR3(0.0f, 150.0f, 20.0f), car, true, 3},
        // Over no terrain triangles the decal is empty.
        {"near", car + D3DXVECTOR3(0.0f, 20.0f, 5.0f), car, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Look(c.eye, c.target);
        player.Render(host.Queue(), *level->GetCamera());
        EXPECT_EQ(!host.Queue().GetFrameBatches().empty(), c.queued);
        EXPECT_EQ(shadow.GetVertices().size(), c.shadowVertices);
        // Ending the frame clears the batches, so each case sees just what its own Render call
        // queued.
        host.Queue().EndFrame();
    }
}

TEST_F(VehicleLevelTest, ARespawnFadesThePlayersViewOutAndInAgain)
{
    Load();
    CPVehicle& player = *level->GetPlayerCar();
    ASSERT_TRUE(player.Respawn(true));
    struct Case
    {
        float frameTime;
        float level;
    };
    // Fading out takes 0.1 s and fading in 0.4 s, so frames of 0.05 s and 0.2 s each move the
    // level by half. The time comes from g_FrameTime inside Render, and no Update is needed.
    const Case cases[] = {{0.05f, 0.5f}, {0.05f, 0.0f}, {0.2f, 0.5f}, {0.2f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frameTime << " to " << c.level);
        g_FrameTime = c.frameTime;
        player.Render(host.Queue(), *level->GetCamera());
        EXPECT_NEAR(host.Render().GetFadeLevel(), c.level * RenderTestHost::kFadeMaximum, 0.01f);
    }
    EXPECT_FALSE(player.IsFadingIn());
    EXPECT_FALSE(player.IsFadingOut());
    // Once both fades are over, Render leaves the level alone: a value set from elsewhere survives
    // the call.
    host.Render().SetFadeLevel(0.3f);
    player.Render(host.Queue(), *level->GetCamera());
    EXPECT_NEAR(host.Render().GetFadeLevel(), 0.3f * RenderTestHost::kFadeMaximum, 0.01f);
}

TEST_F(VehicleLevelTest, TheGloomViewEndsAfterFifteenSecondsWithTheScreenBackToNormal)
{
    Load();
    CPVehicle& player = *level->GetPlayerCar();
    host.Render().SetMotionBlur(0.3f);
    host.Render().SetTint(150);
    player.SetGloomView(true);
    // After 14 s the view is still on and the tint is as it was set. The fifteenth second switches
    // the blur off and puts the tint at 255, not back to the earlier 150.
    Ticks(player, 14, 1.0f);
    EXPECT_TRUE(player.HasGloomView());
    EXPECT_EQ(host.Render().GetTint(), 150);
    player.Update(1.0f);
    EXPECT_FALSE(player.HasGloomView());
    EXPECT_FALSE(host.Render().IsMotionBlurOn());
    EXPECT_EQ(host.Render().GetTint(), 255);
}

// The number of sparks follows "psystems" up to a bound.
TEST_F(VehicleLevelTest, ACarInGloomSeenFromGloomSparklesBlue)
{
    Load();
    // The host has a particle manager of its own, so the recorder has to be added there as well as
    // to the fixture's.
    host.Particles().AddType("iskra3blue", &sparks);
    CPVehicle& player = *level->GetPlayerCar();
    const std::int32_t savedPSystems = g_PSystems;
    struct Case
    {
        std::int32_t psystems;
        std::size_t sparks;
    };
    // The count is 2.4 times the setting: 25 gives 60 and 5 gives 12. Zero gives none, and a huge
    // setting stops at kMaxGloomSparks, which bounds the work of one update.
    for (const Case& c : {Case{25, 60}, Case{5, 12}, Case{0, 0},
                          Case{1000000, std::size_t{CPVehicle::kMaxGloomSparks}}})
    {
        SCOPED_TRACE(c.psystems);
        g_PSystems = c.psystems;
        sparks.records.clear();
        player.SetGloom(true);
        // Hidden first, so that the visibility read after the update is the work of that update.
        player.SetVisible(false);
        player.Update(kStep);
        EXPECT_TRUE(player.IsVisible());
        ASSERT_EQ(sparks.records.size(), c.sparks);
        for (const CPEmissionRecord& spark : sparks.records)
        {
            EXPECT_EQ(spark.thirdParameter, 0.2f);
            EXPECT_EQ(spark.secondParameter, 0.5f);
            EXPECT_GE(spark.firstParameter, 0.1f);
            EXPECT_LE(spark.firstParameter, 0.6f);
            EXPECT_EQ(spark.velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(spark.flag, 1);
        }
    }
    g_PSystems = savedPSystems;
}

// ---- Shadow

TEST_F(VehicleTest, WithoutShadowSceneTheCarHasNoShadow)
{
    RenderTestHost host;
    CPSceneLoader loader;
    g_SceneLoader = &loader;
    // A scene that could be loaded lies in the folder under another name, so the failure is about
    // the missing "shadow.rdf" and not about an empty folder.
    folder.WriteFile("Data/Meshes/wrong.msh", MeshFileBuilder(MeshFileBuilder::Variant::kPlain)
                                                  .Add(MeshFileBuilder::Triangle("wrong"))
                                                  .Bytes());
    folder.WriteFile("Data/Meshes/wrong.rdf", "type=wrong.msh\n");
    CPVehicle car;
    EXPECT_FALSE(car.CreateShadow());
    EXPECT_EQ(car.GetShadow(), nullptr);
    g_SceneLoader = nullptr;
}

TEST_F(VehicleTest, TheShadowIsAStaticVisibleObjectWithoutPhysics)
{
    RenderTestHost host;
    CPSceneLoader loader;
    g_SceneLoader = &loader;
    WriteShadowScene(folder);
    {
        // The inner scope ends the car and its shadow while the scene loader is still alive and
        // still set in the global.
        CPVehicle car;
        car.SetDamage(0.0f);
        ASSERT_TRUE(car.CreateShadow());
        const CPGameObject* shadow = car.GetShadow();
        ASSERT_NE(shadow, nullptr);
        EXPECT_TRUE(shadow->IsVisible());
        EXPECT_TRUE(shadow->IsStatic());
        EXPECT_EQ(shadow->GetPhysicData(), nullptr);
        ASSERT_NE(shadow->GetRenderObject(), nullptr);
        EXPECT_FALSE(car.IsDead());
    }
    g_SceneLoader = nullptr;
}

// ---- Sounds

namespace
{

// The host's sound manager, with "slam" bound and playing in a loop.
class VehicleSoundTest : public SoundFixture
{
protected:
    // The base fixture goes first because the library is built on its device. The wave file is
    // written before the manager loads it, and the sound is left playing so that a test can tell
    // whether a car stopped it.
    void SetUp() override
    {
        SoundFixture::SetUp();
        WriteSquareWave("slam.wav", 16, 20000, 500);
        library = std::make_unique<CPSoundLibrary>(device.Get());
        manager = std::make_unique<CPSoundManager>(library.get());
        g_SoundManager = manager.get();
        slam = manager->LoadSound("slam.wav", 0, false);
        ASSERT_TRUE(slam.IsSet());
        manager->BindSound("slam", slam.Get());
        ASSERT_GE(slam->Play(0, 1), 0);
    }
    void TearDown() override
    {
        // Released in the reverse order of creation: the sound reference, the global, the manager,
        // then the library. Objects queued for deletion are removed before the base fixture is
        // taken down.
        slam = nullptr;
        g_SoundManager = nullptr;
        manager.reset();
        library.reset();
        DeleteQueuedObjects();
        SoundFixture::TearDown();
    }

    std::unique_ptr<CPSoundLibrary> library;
    std::unique_ptr<CPSoundManager> manager;
    CPRefPtrT<CNSound> slam;
};

} // namespace

TEST_F(VehicleSoundTest, TheMainCarStopsSlamForTheNextHitAfterHalfASecond)
{
    CPVehicle car;
    car.SetMainCar(true);
    // At 0.3 s the sound still plays; at 0.6 s the half second has passed and it is stopped. The
    // car without the main flag, in the next test, runs for 3 s and leaves it playing.
    car.Update(0.3f);
    EXPECT_TRUE(slam->IsPlaying());
    car.Update(0.3f);
    EXPECT_FALSE(slam->IsPlaying());
}

TEST_F(VehicleSoundTest, OtherCarsLeaveSlamAlone)
{
    CPVehicle car;
    for (int i = 0; i < 10; ++i)
        car.Update(0.3f);
    EXPECT_TRUE(slam->IsPlaying());
}

TEST_F(VehicleSoundTest, TheEngineVolumeReachesTheCarsThreeSounds)
{
    // These three files have to exist before the rig builds its car with sounds.
    for (const char* name : {"main.wav", "vizg.wav", "nitro.wav"})
        WriteSquareWave(name, 16, 2000, 500);
    VehicleRig rig(folder, true);
    const CPCar& model = rig.Model();
    ASSERT_TRUE(model.HasSounds());
    const CNSound* sounds[] = {model.GetEngineSound(), model.GetSkidSound(), model.GetNitroSound()};
    // The volume at full serves as the yardstick. Comparing it with the volume at 0.1 avoids
    // relying on how a level is turned into the device's units, and doing so sound by sound shows
    // that none is left out.
    rig.car->SetEngineVolume(1.0f);
    std::vector<LONG> loud;
    for (const CNSound* sound : sounds)
        loud.push_back(VolumeOf(*sound));
    rig.car->SetEngineVolume(0.1f);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_LT(VolumeOf(*sounds[i]), loud[i]) << i;
}

TEST_F(VehicleSoundTest, NoNitroStopsTheNitroSound)
{
    for (const char* name : {"main.wav", "vizg.wav", "nitro.wav"})
        WriteSquareWave(name, 16, 2000, 500);
    VehicleRig rig(folder, true);
    CNSound& nitro = *rig.Model().GetNitroSound();
    // Started by the test itself, so the sound is known to be playing. Nitro of 0.5 leaves it
    // running, and zero stops it at once, without an update.
    ASSERT_GE(nitro.Play(0, 1), 0);
    rig.car->SetNitro(0.5f);
    EXPECT_TRUE(nitro.IsPlaying());
    rig.car->SetNitro(0.0f);
    EXPECT_FALSE(nitro.IsPlaying());
}
