/*
 * Checks when a car loads, plays and gives up its engine, skid and nitro sounds. The fixture
 * writes short wave files, builds a sound library and a manager, and publishes the manager through
 * g_SoundManager before any car is created. Tests then create cars through the physics world and
 * advance the simulator, since the sounds are started during steps and not by the setters. The
 * later tests repeat level starts two hundred times to show that the sounds of ended cars do not
 * pile up or silence new ones.
 */
#include "car/PCar.h"

#include "Sound/PSoundLibrary.h"
#include "Sound/PSoundManager.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "tests/sound/SoundFixture.h"
#include "tests/world/PhysicsTestObjects.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

// A car built by the physics world with the host's sound manager in place.
class CarSoundsTest : public SoundFixture
{
protected:
    // The base class goes first because the library needs its device. The body is added here, so a
    // test has only to call CreateCar.
    void SetUp() override
    {
        SoundFixture::SetUp();
        for (const char* name : {"main.wav", "vizg.wav", "nitro.wav"})
            WriteSquareWave(name, 16, 2000, 500);
        library = std::make_unique<CPSoundLibrary>(device.Get());
        manager = std::make_unique<CPSoundManager>(library.get());
        g_SoundManager = manager.get();
        CreateLevelWorld(world);
        jeep.WithBox(2.0f, 4.0f, 1.0f, 8.0f);
        world.AddObject(jeep.object.get(), true, CPPhysicsWorld::kCarMaterial);
    }
    // Undone in reverse: the global is cleared before the manager it points to ends, the manager
    // goes before the library it was given, and queued objects are deleted before the base class
    // shuts down.
    void TearDown() override
    {
        g_SoundManager = nullptr;
        manager.reset();
        library.reset();
        DeleteQueuedObjects();
        SoundFixture::TearDown();
    }

    std::unique_ptr<CPSoundLibrary> library;
    std::unique_ptr<CPSoundManager> manager;
    ScopedWeightDiv weightDiv{1};
    CPPhysicsWorld world;
    PhysicalObject jeep{"jeep"};
};

} // namespace

TEST_F(CarSoundsTest, ACarWithSoundsGetsItsEngineSkidAndNitroSounds)
{
    world.CreateCar(jeep.object.get(), true);
    const CPCar& car = *jeep.object->GetCar();
    ASSERT_NE(car.GetEngineSound(), nullptr);
    ASSERT_NE(car.GetSkidSound(), nullptr);
    ASSERT_NE(car.GetNitroSound(), nullptr);
    EXPECT_EQ(car.GetEngineSound()->GetPath(), "Data\\Sounds\\main.wav");
    EXPECT_EQ(car.GetSkidSound()->GetPath(), "Data\\Sounds\\vizg.wav");
    EXPECT_EQ(car.GetNitroSound()->GetPath(), "Data\\Sounds\\nitro.wav");
    EXPECT_FALSE(car.GetEngineSound()->Is3D());
}

// The manager is in place here as well, so the missing sounds are due to the false argument alone.
TEST_F(CarSoundsTest, AnOpponentsCarHasNoSounds)
{
    world.CreateCar(jeep.object.get(), false);
    const CPCar& car = *jeep.object->GetCar();
    EXPECT_EQ(car.GetEngineSound(), nullptr);
    EXPECT_EQ(car.GetNitroSound(), nullptr);
}

TEST_F(CarSoundsTest, TheCarsEndStopsItsSounds)
{
    world.CreateCar(jeep.object.get(), true);
    CPCar* car = jeep.object->GetCar().Get();
    CPRefPtrT<CNSound> engine = car->GetEngineSound();
    // The flag 1 is DSBPLAY_LOOPING. A looping sound does not run out, so the silence checked at
    // the end has to come from the car's deletion.
    ASSERT_GE(engine->Play(0, 1), 0);
    ASSERT_TRUE(engine->IsPlaying());
    jeep.object->SetCar(nullptr);
    delete car;
    EXPECT_FALSE(engine->IsPlaying());
}

TEST_F(CarSoundsTest, ASoundEndedBeforeTheCarIsLeftAlone)
{
    world.CreateCar(jeep.object.get(), true);
    CPCar* car = jeep.object->GetCar().Get();
    // Deletes the sound behind the car's back. The car's reference must turn null by itself, or
    // the car's destructor would reach for a deleted object.
    delete car->GetSkidSound();
    EXPECT_EQ(car->GetSkidSound(), nullptr);
    jeep.object->SetCar(nullptr);
    delete car;
}

TEST_F(CarSoundsTest, TheEngineLoopsOncePerFrameWithAPitchEasedTowardTheSpeed)
{
    CPGameState state;
    // Puts the globals back even when an ASSERT leaves the test early. Being declared after state,
    // it runs before state is destroyed, so g_GameState is not left pointing at it.
    const struct Restore
    {
        CPGameState* previous = g_GameState;
        ~Restore()
        {
            g_GameState = previous;
            g_FrameTime = 0.0f;
            g_FrameCounter = 0;
        }
    } restore;
    g_GameState = &state;
    world.CreateCar(jeep.object.get(), true);
    const CPCar& car = *jeep.object->GetCar();
    g_FrameTime = 0.1f;
    g_FrameCounter = 1;
    world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
    EXPECT_FALSE(car.GetEngineSound()->IsPlaying()) << "the level has not started";
    state.SetLevelStarted(true);
    // Stops at the first step in which the engine plays, so that the pitch and speed read below
    // belong to the same step.
    for (int step = 0; step < 3 && !car.GetEngineSound()->IsPlaying(); ++step)
        world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
    ASSERT_TRUE(car.GetEngineSound()->IsPlaying());
    const float pitch = car.GetEnginePitch();
    const float speed = car.GetSpeed();
    // The pitch starts at 0 and moves toward speed * 0.05 + 0.5 by the fraction 0.1 * 5 = 0.5. At
    // speed 0 the target is 0.5 and the pitch 0.25.
    EXPECT_FLOAT_EQ(pitch, (speed * 0.05f + 0.5f) * 0.1f * 5.0f);
    // g_FrameCounter stays at 1, so these steps count as the same frame and must not ease the
    // pitch again, though the speed changes.
    for (int step = 0; step < 3; ++step)
        world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
    EXPECT_NE(car.GetSpeed(), speed) << "the falling car was stepped";
    EXPECT_EQ(car.GetEnginePitch(), pitch) << "once per frame";
}

// A step without nitro comes first to show that the sound waits for an amount above zero.
TEST_F(CarSoundsTest, NitroPlaysTheNitroSoundOnce)
{
    world.CreateCar(jeep.object.get(), true);
    CPCar& car = *jeep.object->GetCar();
    world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
    EXPECT_FALSE(car.GetNitroSound()->IsPlaying());
    car.SetNitroAmount(0.5f);
    world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
    EXPECT_TRUE(car.GetNitroSound()->IsPlaying());
    EXPECT_FALSE(car.GetSkidSound()->IsPlaying()) << "no skid in the air";
}

TEST_F(CarSoundsTest, AFastCarSlidingOnTheGroundPlaysTheSkidSound)
{
    TestMesh ground;
    ground.Square(-200.0f, -200.0f, 200.0f, 200.0f, 0.0f);
    BuildTerrain(world, ground);
    CreateLevelWorld(world);
    std::vector<std::unique_ptr<CPGameObject>> wheels; // outlive the car's object
    PhysicalObject racer("racer");
    racer.WithBox(2.0f, 4.0f, 1.0f, 40.0f);
    racer.object->SetPosition(0.0f, 0.0f, 1.0f);
    const float places[][2] = {{0.9f, -1.5f}, {-0.9f, -1.5f}, {0.9f, 1.5f}, {-0.9f, 1.5f}};
    for (int i = 0; i < 4; ++i)
    {
        wheels.push_back(std::make_unique<CPGameObject>("w" + std::to_string(i)));
        wheels.back()->SetPosition(places[i][0], places[i][1], 0.0f);
        racer.object->AddChild(wheels.back().get());
    }
    world.AddObject(racer.object.get(), true, CPPhysicsWorld::kCarMaterial);
    world.CreateCar(racer.object.get(), true);
    CPCar& car = *racer.object->GetCar();
    car.SetInputs(1.0f, 0.0f);
    // The limit of 240 steps ends the loop if the car never gets going; the ASSERT after it then
    // reports the speed that was missed.
    for (int step = 0; step < 240 && car.GetSpeed() < 10.0f; ++step)
        world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
    ASSERT_GE(car.GetSpeed(), 10.0f);
    EXPECT_FALSE(car.GetSkidSound()->IsPlaying()) << "rolling, not sliding";
    // Braking is the one thing changed between the two skid checks, so it accounts for the change
    // from rolling to sliding.
    car.SetBrakeLights(true);
    for (int step = 0; step < 3; ++step)
        world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
    EXPECT_TRUE(car.GetSkidSound()->IsPlaying());
}

// Every level start builds the player's car, which loads its own engine and
// skid sounds; the car ends with the level. The two hundredth start's engine
// is heard as well as the first's.
TEST_F(CarSoundsTest, TheEngineOfTheTwoHundredthLevelStartIsHeard)
{
    constexpr int kLevelStarts = 200;
    constexpr int kAmplitude = 4000;
    // Replaces the quieter file from SetUp, whose amplitude is 500, before a car has loaded it. A
    // peak near 4000 in the output therefore identifies the engine.
    WriteSquareWave("main.wav", 16, 2205, kAmplitude);
    // Counts from 1, so 199 cars come and go here and the one created after the loop is the two
    // hundredth.
    for (int start = 1; start < kLevelStarts; ++start)
    {
        world.CreateCar(jeep.object.get(), true);
        CPCar* car = jeep.object->GetCar().Get();
        ASSERT_NE(car->GetEngineSound(), nullptr) << start;
        jeep.object->SetCar(nullptr);
        delete car;
    }
    world.CreateCar(jeep.object.get(), true);
    CNSound* engine = jeep.object->GetCar()->GetEngineSound();
    ASSERT_NE(engine, nullptr);
    engine->SetVolume(1.0f);
    // Played without looping, so that the wait on the next line can end.
    ASSERT_EQ(engine->Play(0, 0), DS_OK);
    ASSERT_TRUE(wave_output::WaitUntil([&] { return !engine->IsPlaying(); }));
    // Sound is shut down before the samples are read. TearDown repeats these steps, and resetting
    // an empty unique_ptr does nothing.
    g_SoundManager = nullptr;
    manager.reset();
    library.reset();
    DeleteQueuedObjects();
    device.Reset();
    EXPECT_NEAR(wave_output::Peak(wave_output::ReadSamples()), kAmplitude, 2.0);
}

// The engine and skid sounds each car loads for itself end once their car has
// ended: two hundred level starts leave as many sounds and buffers as one,
// while a car that lives on through them all keeps its sounds, its engine
// running.
TEST_F(CarSoundsTest, LevelStartsEndTheSoundsOfEndedCarsAndKeepThoseOfLiveOnes)
{
    constexpr int kLevelStarts = 200;
    // Counts by dynamic type over the whole object registry, so sounds that no car refers to any
    // more are included.
    const auto liveSounds = []
    {
        std::size_t count = 0;
        for (CPObject* object : g_ObjectRegistry().Objects())
            count += dynamic_cast<CNSound*>(object) != nullptr ? 1 : 0;
        return count;
    };
    PhysicalObject rival("rival");
    rival.WithBox(2.0f, 4.0f, 1.0f, 8.0f);
    world.AddObject(rival.object.get(), true, CPPhysicsWorld::kCarMaterial);
    world.CreateCar(rival.object.get(), true);
    CNSound* rivalEngine = rival.object->GetCar()->GetEngineSound();
    CNSound* rivalSkid = rival.object->GetCar()->GetSkidSound();
    ASSERT_NE(rivalEngine, nullptr);
    ASSERT_NE(rivalSkid, nullptr);
    // The engine runs while the skid sound is never played, which covers both a playing and a
    // silent sound of a live car.
    ASSERT_EQ(rivalEngine->Play(0, DSBPLAY_LOOPING), DS_OK);
    const std::size_t soundsOfOneCar = liveSounds();
    const std::size_t buffersOfOneCar = StandIn()->BufferCount();
    for (int start = 0; start < kLevelStarts; ++start)
    {
        world.CreateCar(jeep.object.get(), true);
        CPCar* car = jeep.object->GetCar().Get();
        ASSERT_NE(car->GetEngineSound(), nullptr) << start;
        jeep.object->SetCar(nullptr);
        delete car;
    }
    // The margin of 3 matches the engine, skid and nitro sounds of one more car. If each ended car
    // left even one sound behind, the count would grow by 200.
    EXPECT_LE(liveSounds(), soundsOfOneCar + 3);
    EXPECT_LE(StandIn()->BufferCount(), buffersOfOneCar + 3);
    // Has to come before the lines below, which call through this raw pointer.
    ASSERT_TRUE(IsLiveObject(rivalEngine));
    EXPECT_EQ(rival.object->GetCar()->GetEngineSound(), rivalEngine);
    EXPECT_EQ(rival.object->GetCar()->GetSkidSound(), rivalSkid) << "held, though silent";
    DWORD status = 0;
    // Asks the DirectSound buffer itself. The status is a set of flags, and a looping buffer sets
    // more than one, so the playing bit is masked out instead of compared.
    ASSERT_EQ(rivalEngine->GetBuffer()->GetStatus(&status), DS_OK);
    EXPECT_NE(status & DSBSTATUS_PLAYING, 0u);
}
