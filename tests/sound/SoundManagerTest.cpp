/*
 * Tests how the sound manager loads, names, places and sets the volume of sounds. The fixture
 * starts with a library built on a null device, enough for name lookups and music volume. Tests
 * that load sounds call UseDevice first, which rebuilds library and manager on the device of
 * SoundFixture. The manager holds a plain pointer to the library, so the library has to outlive it
 * through set-up, exchange and tear-down.
 */
#include "tests/sound/SoundFixture.h"

#include "Sound/PMusic.h"
#include "Sound/PSoundLibrary.h"
#include "Sound/PSoundManager.h"
#include "core/Globals.h"
#include "core/PObject.h"

#include <memory>

namespace
{

class SoundManagerTest : public SoundFixture
{
protected:
    void TearDown() override
    {
        // The manager goes before the library it points to, and both go before the base fixture is
        // torn down.
        manager.reset();
        library.reset();
        DeleteQueuedObjects();
        SoundFixture::TearDown();
    }

    std::unique_ptr<CPSoundLibrary> library = std::make_unique<CPSoundLibrary>(nullptr);
    // Declared after library because members are initialised in declaration order and this
    // initialiser reads library.get().
    std::unique_ptr<CPSoundManager> manager = std::make_unique<CPSoundManager>(library.get());

    void UseDevice()
    {
        // Assigning a new library destroys the old one, so the manager using it has to be gone by
        // then.
        manager.reset();
        library = std::make_unique<CPSoundLibrary>(device.Get());
        manager = std::make_unique<CPSoundManager>(library.get());
    }
};

} // namespace

TEST_F(SoundManagerTest, UnknownNameGivesNoSoundAndAddsNoEntry)
{
    EXPECT_FALSE(manager->GetSound("slam"));
    // The second lookup shows that the first miss left nothing behind that could be found.
    EXPECT_FALSE(manager->GetSound("slam"));
    EXPECT_TRUE(manager->Sounds().empty());
}

TEST_F(SoundManagerTest, BoundNameGivesItsSound)
{
    UseDevice();
    WriteSquareWave("slam.wav", 16, 10, 500);
    CPRefPtrT<CNSound> sound = manager->LoadSound("slam.wav", 0, false);
    ASSERT_TRUE(sound);
    // Loading alone enters no name; only BindSound makes the sound reachable through GetSound.
    EXPECT_TRUE(manager->Sounds().empty());
    manager->BindSound("slam", sound.Get());
    EXPECT_EQ(manager->GetSound("slam").Get(), sound.Get());
    // Names are matched with their case. Binding nullptr below takes the name's sound away again.
    EXPECT_FALSE(manager->GetSound("Slam"));
    manager->BindSound("slam", nullptr);
    EXPECT_FALSE(manager->GetSound("slam"));
}

TEST_F(SoundManagerTest, SoundThatEndedIsNoLongerGiven)
{
    UseDevice();
    WriteSquareWave("gone.wav", 16, 10, 500);
    // The returned reference ends with this statement, yet the sound lives on until the explicit
    // delete below.
    CNSound* sound = manager->LoadSound("gone.wav", 0, false).Get();
    manager->BindSound("gone", sound);
    delete sound;
    EXPECT_FALSE(manager->GetSound("gone"));
}

TEST_F(SoundManagerTest, PlacementReachesOnlyThreeDimensionalSounds)
{
    UseDevice();
    WriteSquareWave("both.wav", 16, 10, 500);
    CPRefPtrT<CNSound> flat = manager->LoadSound("both.wav", 0, true);
    CPRefPtrT<CNSound> round = manager->LoadSound("both.wav", 1, true);
    manager->SetSoundPosition(flat.Get(), {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    manager->SetSoundPosition(round.Get(), {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f});
    manager->SetSoundDistances(round.Get(), 4.0f, 40.0f);
    manager->SetSoundPosition(nullptr, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    manager->SetSoundDistances(nullptr, 4.0f, 40.0f);
    EXPECT_EQ(DirectSoundBuffer::From(flat->GetBuffer())->Parameters3D().vPosition.y, 0.0f);
    const DS3DBUFFER& parameters = DirectSoundBuffer::From(round->GetBuffer())->Parameters3D();
    EXPECT_EQ(parameters.vPosition.y, 2.0f);
    EXPECT_EQ(parameters.vVelocity.z, 1.0f);
    EXPECT_EQ(parameters.flMinDistance, 4.0f);
    EXPECT_EQ(parameters.flMaxDistance, 40.0f);
}

TEST_F(SoundManagerTest, SoundVolumeIsStoredAndAppliedToEverySound)
{
    UseDevice();
    WriteSquareWave("volume.wav", 16, 10, 500);
    CPRefPtrT<CNSound> sound = manager->LoadSound("volume.wav", 0, false);
    manager->SetSoundVolume(0.25f);
    EXPECT_EQ(g_SoundVolume, 0.25f);
    EXPECT_EQ(g_SoundMasterVolume, 0.25f);
    // A level of 0.25 gives -2214 hundredths of a decibel, the value SoundVolumeFromLevel has for
    // it.
    EXPECT_EQ(VolumeOf(*sound), -2214);
}

TEST_F(SoundManagerTest, MusicVolumeIsStoredAndHandedToTheMusicPlayer)
{
    manager->SetMusicVolume(0.75f);
    EXPECT_EQ(g_MusicVolume, 0.75f);

    CPMusic music;
    g_Music = &music;
    manager->SetMusicVolume(0.25f);
    // music is a local object, so the global pointer is cleared before the test ends.
    g_Music = nullptr;
    EXPECT_EQ(g_MusicVolume, 0.25f);
    EXPECT_EQ(music.GetVolume(), 0.25f);
}

TEST_F(SoundManagerTest, WithoutALibraryNothingLoads)
{
    CPSoundManager alone(nullptr);
    EXPECT_FALSE(alone.LoadSound("any.wav", 0, true));
}
