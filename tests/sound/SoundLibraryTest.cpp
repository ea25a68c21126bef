/*
 * Checks the library that loads sounds by name, keeps named entries, and decides when its sounds
 * end. A load gives a counted reference, and the tests watch what becomes of the sound through
 * weak references, which turn null when it is gone. Held sounds outlive both later loads and the
 * library, while silent ones that no one holds do not. The last tests load more sounds than OpenAL
 * has voices, to check that voices are taken for playing and given back afterwards.
 */
#include "tests/sound/SoundFixture.h"

#include "Sound/PSoundLibrary.h"
#include "core/PObject.h"
#include "core/PWeakRef.h"

#include <memory>
#include <vector>

namespace
{

class SoundLibraryTest : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        library = std::make_unique<CPSoundLibrary>(device.Get());
    }

    void TearDown() override
    {
        // The library goes first, since its end can queue sounds. The queue is then emptied while
        // the device still exists, and only after that does the fixture make its checks. A test
        // may have reset the library already, which does no harm.
        library.reset();
        DeleteQueuedObjects();
        SoundFixture::TearDown();
    }

    std::unique_ptr<CPSoundLibrary> library;
};

} // namespace

TEST_F(SoundLibraryTest, LoadsFromTheSoundFolder)
{
    WriteSquareWave("shot.wav", 16, 10, 500);
    CPRefPtrT<CNSound> sound = library->Load("shot.wav", 0, false);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetPath(), "Data\\Sounds\\shot.wav");
    EXPECT_TRUE(sound->IsListed());
    // Loading does not list the sound under its name; only AddEntry does. That is why two plain
    // loads of one name give two sounds.
    EXPECT_TRUE(library->Entries().empty());
}

TEST_F(SoundLibraryTest, LoadsOfAnUnlistedNameMakeIndependentSounds)
{
    WriteSquareWave("twice.wav", 16, 10, 500);
    CPRefPtrT<CNSound> first = library->Load("twice.wav", 0, false);
    CPRefPtrT<CNSound> second = library->Load("twice.wav", 0, false);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_NE(first->GetBuffer(), second->GetBuffer());
}

TEST_F(SoundLibraryTest, ListedNameIsReturnedUnlessForced)
{
    WriteSquareWave("engine.wav", 16, 10, 500);
    CPRefPtrT<CNSound> listed = library->Load("engine.wav", 0, false);
    library->AddEntry("engine.wav", listed.Get());
    EXPECT_EQ(library->Load("engine.wav", 0, false).Get(), listed.Get());
    // Forcing makes a new sound even though the name is listed.
    CPRefPtrT<CNSound> forced = library->Load("engine.wav", 0, true);
    ASSERT_TRUE(forced);
    EXPECT_NE(forced.Get(), listed.Get());
}

TEST_F(SoundLibraryTest, FindComparesNamesExactly)
{
    WriteSquareWave("Bonus.wav", 16, 10, 500);
    CPRefPtrT<CNSound> sound = library->Load("Bonus.wav", 0, false);
    // An entry's name is free text and need not be the file's name.
    library->AddEntry("Bonus", sound.Get());
    EXPECT_EQ(library->Find("Bonus").Get(), sound.Get());
    EXPECT_FALSE(library->Find("bonus"));
    EXPECT_FALSE(library->Find("Bonus "));
    // The length 7 keeps the zero byte and the x after it in the name. A comparison that stopped
    // at the zero would take it for "Bonus".
    EXPECT_FALSE(library->Find(std::string("Bonus\0x", 7)));
}

TEST_F(SoundLibraryTest, ThreeDimensionalSoundIsHeardFromOneToAThousand)
{
    WriteSquareWave("round.wav", 16, 10, 500);
    CPRefPtrT<CNSound> sound = library->Load("round.wav", 1, false);
    ASSERT_TRUE(sound);
    const DS3DBUFFER& parameters = DirectSoundBuffer::From(sound->GetBuffer())->Parameters3D();
    EXPECT_EQ(parameters.flMinDistance, 1.0f);
    EXPECT_EQ(parameters.flMaxDistance, 1000.0f);
}

TEST_F(SoundLibraryTest, SoundWhoseBufferFailsIsDropped)
{
    // The registry's size is taken before the load, so a half-made sound left behind would show as
    // one object more.
    const std::size_t objects = g_ObjectRegistry().size();
    EXPECT_FALSE(library->Load("missing.wav", 0, false));
    EXPECT_TRUE(ReportedFromNSound());
    EXPECT_EQ(g_ObjectRegistry().size(), objects);
}

TEST_F(SoundLibraryTest, NamesThatLeaveTheSoundFolderLoadNothing)
{
    // The file really exists, two levels above the sound folder, so the empty results come from
    // refusing the name and not from a missing file. The third name carries a drive letter instead
    // of climbing up.
    WriteSquareWave("../../outside.wav", 16, 10, 500);
    const std::size_t objects = g_ObjectRegistry().size();
    for (const char* name : {"..\\..\\outside.wav", "../../outside.wav", "c:outside.wav"})
        EXPECT_FALSE(library->Load(name, 0, false)) << name;
    EXPECT_EQ(g_ObjectRegistry().size(), objects);
}

TEST_F(SoundLibraryTest, EndingTheLibraryEndsItsSoundsAndQueuesHeldOnes)
{
    WriteSquareWave("kept.wav", 16, 10, 500);
    // The reference that Load returns ends with this statement, leaving only the weak one, so no
    // one holds this sound.
    const CPWeakRef<CNSound> loose = library->Load("kept.wav", 0, false).Get();
    CPRefPtrT<CNSound> held = library->Load("kept.wav", 0, false);
    library.reset();
    EXPECT_EQ(loose.Get(), nullptr);
    // The held sound is queued rather than deleted, so it is still usable, and still listed, until
    // the queue is emptied.
    ASSERT_TRUE(IsLiveObject(held.Get()));
    EXPECT_TRUE(g_DeleteQueue().Contains(held.Get()));
    EXPECT_TRUE(held->IsListed());
}

// OpenAL has a few hundred voices; a game loads many more sounds than that.
TEST_F(SoundLibraryTest, ThreeHundredSoundsEachPlayAndTheLastIsHeard)
{
    constexpr int kSounds = 300;
    constexpr int kAmplitude = 8000;
    // The many sounds have a quarter of the last one's amplitude, 2000 against 8000, so a peak
    // near 8000 can only come from the last.
    WriteSquareWave("many.wav", 16, 2205, kAmplitude / 4);
    WriteSquareWave("last.wav", 16, 2205, kAmplitude);
    SetMasterSoundVolume(1.0f);
    std::vector<CPRefPtrT<CNSound>> sounds;
    for (int i = 0; i < kSounds; ++i)
    {
        // The vector has to hold each sound: a load ends silent sounds that no one holds.
        sounds.push_back(library->Load(i + 1 < kSounds ? "many.wav" : "last.wav", 0, true));
        ASSERT_TRUE(sounds.back()) << i;
    }
    for (int i = 0; i < kSounds - 1; ++i)
    {
        ASSERT_EQ(sounds[i]->Play(0, 0), DS_OK) << i;
        EXPECT_TRUE(sounds[i]->IsPlaying()) << i;
        // Stopping gives the voice back before the next sound needs one.
        sounds[i]->Stop();
    }
    ASSERT_EQ(GetLog().Reports().size(), 0u);
    CNSound& last = *sounds.back();
    ASSERT_EQ(last.Play(0, 0), DS_OK);
    ASSERT_TRUE(wave_output::WaitUntil([&] { return !last.IsPlaying(); }));
    // The sounds, the library and the queue are cleared before the device their buffers came from,
    // and the samples are read once it has been let go. TearDown then finds no device and leaves
    // out its error check.
    sounds.clear();
    library.reset();
    DeleteQueuedObjects();
    device.Reset();
    EXPECT_NEAR(wave_output::Peak(wave_output::ReadSamples()), kAmplitude, 2.0);
}

// More sounds at once than OpenAL has voices: each Play either really plays
// or fails and is reported, never says DS_OK for a silent sound.
TEST_F(SoundLibraryTest, SoundsBeyondTheLastVoiceFailAndAreReported)
{
    constexpr int kSounds = 300;
    WriteSquareWave("loop.wav", 16, 22050, 100);
    std::vector<CPRefPtrT<CNSound>> sounds;
    int refused = 0;
    for (int i = 0; i < kSounds; ++i)
    {
        sounds.push_back(library->Load("loop.wav", 0, true));
        ASSERT_TRUE(sounds.back()) << i;
        // Cleared each round, so a report from an earlier refusal is not counted against this
        // sound.
        GetLog().ClearReports();
        // Looping keeps each voice in use, so the demand grows with every round and no sound ends
        // by itself.
        const HRESULT played = sounds.back()->Play(0, DSBPLAY_LOOPING);
        // The result, the playing state and the log must agree for each sound, whichever round the
        // voices run out in.
        EXPECT_EQ(SUCCEEDED(played), sounds.back()->IsPlaying()) << i;
        EXPECT_EQ(FAILED(played), ReportedFromNSound()) << i;
        refused += FAILED(played) ? 1 : 0;
    }
    for (const CPRefPtrT<CNSound>& sound : sounds)
        sound->Stop();
    GetLog().ClearReports();
    ASSERT_EQ(sounds.front()->Play(0, 0), DS_OK) << "stopped sounds give their voices back";
    // At least one sound must have played, or the checks above would have seen refusals only.
    EXPECT_LT(refused, kSounds);
}

// A reference let go must not hide the others still held: the root's Release
// clears its count whatever else holds the sound.
TEST_F(SoundLibraryTest, LoadEndsTheSilentSoundsNoOneHolds)
{
    WriteSquareWave("loop.wav", 16, 22050, 500);
    const CPWeakRef<CNSound> loose = library->Load("loop.wav", 0, true).Get();
    CPRefPtrT<CNSound> held = library->Load("loop.wav", 0, true);
    CPRefPtrT<CNSound> heldTwice = library->Load("loop.wav", 0, true);
    {
        // Makes a second reference to the same sound and ends it at once; heldTwice still holds
        // the sound and must keep it alive.
        const CPRefPtrT<CNSound> letGo = heldTwice;
    }
    const CPWeakRef<CNSound> playing = library->Load("loop.wav", 0, true).Get();
    // Has to play before the next load, because playing is all that keeps this sound: no one holds
    // it.
    ASSERT_EQ(playing.Get()->Play(0, DSBPLAY_LOOPING), DS_OK);
    // A counted pointer would not show that its sound had been deleted, so weak ones are taken to
    // ask afterwards.
    const CPWeakRef<CNSound> weakHeld = held.Get();
    const CPWeakRef<CNSound> weakHeldTwice = heldTwice.Get();
    ASSERT_TRUE(library->Load("loop.wav", 0, true));
    EXPECT_EQ(loose.Get(), nullptr);
    EXPECT_NE(weakHeld.Get(), nullptr);
    EXPECT_NE(weakHeldTwice.Get(), nullptr);
    ASSERT_NE(playing.Get(), nullptr);
    playing.Get()->Stop();
    // Stopping alone does not end the sound; the next load does.
    ASSERT_TRUE(library->Load("loop.wav", 0, true));
    EXPECT_EQ(playing.Get(), nullptr) << "stopped and held by no one";
}
