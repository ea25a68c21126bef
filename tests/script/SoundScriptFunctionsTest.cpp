// The sound script functions through Lua: sounds found by name in the sound
// manager, played, placed, stopped, and heard in the wave-file output.

#include "tests/script/SoundScriptFixture.h"

#include <vector>

namespace
{

// A play position about 9 seconds into a kLongFrames sound, as far from its
// start as from its end.
constexpr DWORD kFarOn = 400000;

// Reads playback state from the sound's buffer rather than through Lua, so the script functions
// are checked against what the buffer reports.
class SoundScriptFunctionsTest : public SoundScriptFixture
{
protected:
    // The position is in bytes, not frames: at two bytes a frame and 22050 frames a second, kFarOn
    // is a little over 9 seconds in.
    static DWORD Position(const CNSound& sound)
    {
        DWORD position = 0;
        EXPECT_EQ(sound.GetBuffer()->GetCurrentPosition(&position, nullptr), DS_OK);
        return position;
    }

    static bool IsLooping(const CNSound& sound)
    {
        DWORD status = 0;
        EXPECT_EQ(sound.GetBuffer()->GetStatus(&status), DS_OK);
        return (status & DSBSTATUS_LOOPING) != 0;
    }

    // Sets a marker for the tests: a later position below kFarOn means that the sound was started
    // again, and one at or above it means that it was left to run. A long sound has about 11
    // seconds left from there, so it does not wrap round during a test. ASSERT leaves only this
    // helper, not the calling test.
    static void MoveOn(const CNSound& sound)
    {
        ASSERT_EQ(sound.GetBuffer()->SetCurrentPosition(kFarOn), DS_OK);
    }

    static const DS3DBUFFER& Placement(const CNSound& sound)
    {
        return BufferOf(sound)->Parameters3D();
    }

    // Exact comparison works because the tests use small whole numbers, which floats hold exactly.
    // Checking each component shows which axis is wrong.
    static void ExpectVector(const D3DVECTOR& actual, const D3DVECTOR& expected)
    {
        EXPECT_EQ(actual.x, expected.x);
        EXPECT_EQ(actual.y, expected.y);
        EXPECT_EQ(actual.z, expected.z);
    }
};

} // namespace

TEST_F(SoundScriptFunctionsTest, PlaySpecialSoundPlaysOnceAndRestartsAPlayingSound)
{
    CNSound& horn = Bind("horn", 0);
    Run("PlaySpecialSound('horn')");
    EXPECT_TRUE(horn.IsPlaying());
    EXPECT_FALSE(IsLooping(horn));
    MoveOn(horn);
    Run("PlaySpecialSound('horn')");
    EXPECT_TRUE(horn.IsPlaying());
    EXPECT_LT(Position(horn), kFarOn);
}

TEST_F(SoundScriptFunctionsTest, PlaySpecialSound3DPlacesTheSoundAtRestAndPlaysIt)
{
    CNSound& engine = Bind("engine", 1);
    // Starts from a nonzero velocity, so the zero expected below shows that the call resets it.
    manager->SetSoundPosition(&engine, {9.0f, 9.0f, 9.0f}, {7.0f, 7.0f, 7.0f});
    Run("result = PlaySpecialSound3D('engine', 1, 2, 3)");
    EXPECT_TRUE(runner.Global<bool>("result"));
    EXPECT_TRUE(engine.IsPlaying());
    ExpectVector(Placement(engine).vPosition, {1.0f, 2.0f, 3.0f});
    ExpectVector(Placement(engine).vVelocity, {0.0f, 0.0f, 0.0f});
}

TEST_F(SoundScriptFunctionsTest, PlaySpecialSound3DLoopsOnlyForTheBooleanTrue)
{
    struct Case
    {
        const char* loop;
        bool looping;
    };
    CNSound& engine = Bind("engine", 1);
    // The number 1 and the string 'true' count as true in a Lua condition, yet they must not loop
    // the sound.
    for (const Case& c : {Case{"true", true}, Case{"false", false}, Case{"1", false},
                          Case{"'true'", false}, Case{"nil", false}})
    {
        Run(std::string("PlaySpecialSound3D('engine', 0, 0, 0, ") + c.loop + ")");
        EXPECT_TRUE(engine.IsPlaying()) << c.loop;
        EXPECT_EQ(IsLooping(engine), c.looping) << c.loop;
        // Each case has to start from silence, or IsPlaying could pass on the sound of the case
        // before.
        engine.Stop();
    }
}

TEST_F(SoundScriptFunctionsTest, OnlyIfSilentLeavesAPlayingSoundAloneAndReturnsFalse)
{
    CNSound& siren = Bind("siren", 1);
    Run("PlaySpecialSound3D('siren', 0, 0, 0)");
    MoveOn(siren);
    // Refusing to restart does not mean ignoring the call: the sound keeps its play position and
    // the result is false, but it is still moved to x = 5.
    Run("result = PlaySpecialSound3D('siren', 5, 0, 0, false, true)");
    EXPECT_FALSE(runner.Global<bool>("result"));
    EXPECT_TRUE(siren.IsPlaying());
    EXPECT_GE(Position(siren), kFarOn);
    EXPECT_EQ(Placement(siren).vPosition.x, 5.0f);

    // Only the boolean true protects a playing sound. With false or the number 1 it starts again
    // and the result is true.
    for (const char* onlyIfSilent : {"false", "1"})
    {
        MoveOn(siren);
        Run(std::string("result = PlaySpecialSound3D('siren', 0, 0, 0, false, ") + onlyIfSilent +
            ")");
        EXPECT_TRUE(runner.Global<bool>("result")) << onlyIfSilent;
        EXPECT_TRUE(siren.IsPlaying()) << onlyIfSilent;
        EXPECT_LT(Position(siren), kFarOn) << onlyIfSilent;
    }
}

TEST_F(SoundScriptFunctionsTest, StopAndIsPlayingFollowTheSound)
{
    Bind("horn", 0);
    Run("PlaySpecialSound('horn'); before = IsSpecialSoundPlaying('horn'); "
        "StopSpecialSound('horn'); after = IsSpecialSoundPlaying('horn')");
    EXPECT_TRUE(runner.Global<bool>("before"));
    EXPECT_FALSE(runner.Global<bool>("after"));
}

TEST_F(SoundScriptFunctionsTest, UnknownNamesAndAMissingManagerPlayNothing)
{
    const std::string calls = "played = PlaySpecialSound3D('nothing', 1, 2, 3); playing = "
                              "IsSpecialSoundPlaying('nothing'); "
                              "PlaySpecialSound('nothing'); StopSpecialSound('nothing'); "
                              "UpdateSoundPosition('nothing', 1, 2, 3); StopSounds()";
    Run(calls);
    // The result is true although nothing was played: false is kept for a sound that was left
    // alone because it was already playing.
    EXPECT_TRUE(runner.Global<bool>("played"));
    EXPECT_FALSE(runner.Global<bool>("playing"));
    EXPECT_TRUE(manager->Sounds().empty());

    // Repeats the same calls with both globals null. TearDown calls EndSounds once more, which
    // does no harm because resetting an empty unique_ptr does nothing.
    EndSounds();
    Run(calls);
    EXPECT_TRUE(runner.Global<bool>("played"));
    EXPECT_FALSE(runner.Global<bool>("playing"));
}

TEST_F(SoundScriptFunctionsTest, UpdateSoundPositionTakesTheVelocityOnlyWhenAllThreeAreNumbers)
{
    struct Case
    {
        const char* arguments;
        D3DVECTOR velocity;
    };
    CNSound& car = Bind("car", 1);
    // A numeric string such as '5' counts as a number. If one of the three is missing or is not a
    // number, the whole velocity is zero: "4, 5" gives {0, 0, 0} and not {4, 5, 0}.
    for (const Case& c :
         {Case{"1, 2, 3, 4, 5, 6", {4.0f, 5.0f, 6.0f}},
          Case{"1, 2, 3, 4, '5', 6", {4.0f, 5.0f, 6.0f}}, Case{"1, 2, 3, 4, 5", {0.0f, 0.0f, 0.0f}},
          Case{"1, 2, 3, 4, 'x', 6", {0.0f, 0.0f, 0.0f}}, Case{"1, 2, 3", {0.0f, 0.0f, 0.0f}}})
    {
        // Values of 9 in every component keep results of the case before from passing as those of
        // this one.
        manager->SetSoundPosition(&car, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f});
        Run(std::string("UpdateSoundPosition('car', ") + c.arguments + ")");
        SCOPED_TRACE(c.arguments);
        ExpectVector(Placement(car).vPosition, {1.0f, 2.0f, 3.0f});
        ExpectVector(Placement(car).vVelocity, c.velocity);
    }
}

TEST_F(SoundScriptFunctionsTest, UpdateSoundPositionWithoutANamePlacesNothing)
{
    CNSound& car = Bind("car", 1);
    manager->SetSoundPosition(&car, {9.0f, 9.0f, 9.0f}, {0.0f, 0.0f, 0.0f});
    // A missing or unsuitable name is ignored here without a Lua error, since Run would fail on
    // one. The functions that play, stop or query a sound raise an error instead.
    Run("UpdateSoundPosition(nil, 1, 2, 3); UpdateSoundPosition({}, 1, 2, 3); "
        "UpdateSoundPosition()");
    ExpectVector(Placement(car).vPosition, {9.0f, 9.0f, 9.0f});
}

TEST_F(SoundScriptFunctionsTest, StopSoundsRewindsTheLibraryEntriesAndStopsEveryLiveSound)
{
    CNSound& listed = Bind("horn", 0);
    // Only "horn" becomes a library entry; "other" is known to the manager alone. StopSounds
    // silences both but rewinds only the entry, so "horn" ends at 0 while "other" keeps its
    // position.
    library->AddEntry("horn", &listed);
    CNSound& unlisted = Bind("other", 1);
    Run("PlaySpecialSound('horn'); PlaySpecialSound3D('other', 0, 0, 0, true)");
    MoveOn(listed);
    MoveOn(unlisted);
    Run("StopSounds()");
    EXPECT_FALSE(listed.IsPlaying());
    EXPECT_FALSE(unlisted.IsPlaying());
    EXPECT_EQ(Position(listed), 0u);
    EXPECT_GE(Position(unlisted), kFarOn);
}

TEST_F(SoundScriptFunctionsTest, NamesMustBeStringsOrNumbers)
{
    for (const char* function :
         {"PlaySpecialSound", "PlaySpecialSound3D", "StopSpecialSound", "IsSpecialSoundPlaying"})
    {
        for (const char* name : {"{}", "nil", "true", ""})
        {
            // The comma is added only when there is an argument. An empty name therefore gives
            // pcall(PlaySpecialSound), a call with no argument at all, which is a different case
            // from passing nil.
            Run(std::string("ok, message = pcall(") + function + (*name != 0 ? ", " : "") + name +
                ")");
            EXPECT_FALSE(runner.Global<bool>("ok")) << function << "(" << name << ")";
            EXPECT_NE(runner.Global<std::string>("message").find("bad argument #1"),
                      std::string::npos)
                << function << "(" << name << ")";
        }
    }
    // A number is accepted and looked up by its text, so 7 finds the sound bound as "7".
    CNSound& seven = Bind("7", 0);
    Run("PlaySpecialSound(7)");
    EXPECT_TRUE(seven.IsPlaying());
}

TEST_F(SoundScriptFunctionsTest, ThreeDimensionalSoundPlayedByAScriptIsHeardAtItsDistance)
{
    constexpr int kAmplitude = 16000;
    // 2205 frames last a tenth of a second, so the test can wait for the natural end of the sound.
    CNSound& boom = Bind("boom", 1, 2205, kAmplitude);
    Run("SetSoundVolume(1); PlaySpecialSound3D('boom', 2, 0, 0)");
    ASSERT_TRUE(wave_output::WaitUntil([&] { return !boom.IsPlaying(); }));
    // The order matters: the sounds and the library built on the device go first, then the device
    // is closed, and only then is the wave file read.
    EndSounds();
    device.Reset();
    const wave_output::Channels heard = wave_output::ReadChannels();
    // At distance 2 the level is halved, so 16000 becomes 8000, give or take 2. Positive x is to
    // the right, and the left channel must stay below 160.
    EXPECT_NEAR(wave_output::Peak(heard.right), kAmplitude / 2.0, 2.0) << "on the right";
    EXPECT_LT(wave_output::Peak(heard.left), kAmplitude / 100);
}

// A host that ends the sound library before the manager: the manager finds no
// library, so loading, the script's StopSounds and the level's stop reach no
// freed memory, and the sounds still alive are stopped.
TEST_F(SoundScriptFunctionsTest, LibraryEndedBeforeTheManagerIsNoLongerReached)
{
    CNSound& horn = Bind("horn", 0);
    library->AddEntry("horn", &horn);
    const CPRefPtrT<CNSound> kept = manager->LoadSound("horn.wav", 0, true);
    // A looping sound never ends by itself, so the silence checked at the end must come from
    // StopSounds.
    ASSERT_EQ(kept->Play(0, DSBPLAY_LOOPING), DS_OK);
    // The global is cleared before the library is destroyed, so that it never points at a dead
    // object. The manager keeps its own reference, which has to read as null from then on.
    g_SoundLibrary = nullptr;
    library.reset();
    EXPECT_EQ(manager->GetLibrary(), nullptr);
    EXPECT_FALSE(manager->LoadSound("horn.wav", 0, true));
    Run("StopSounds()");
    EXPECT_FALSE(kept->IsPlaying());
}
