// The settings script functions through Lua: the configuration values they
// read and write, and the sound effects and music they reach.

#include "tests/script/SoundScriptFixture.h"

#include "Sound/PMusic.h"

namespace
{

using SoundScriptSettingsTest = SoundScriptFixture;

} // namespace

TEST_F(SoundScriptSettingsTest, SoundVolumeIsStoredAndAppliedToEverySound)
{
    // The horn is bound before the script runs, so its changed volume shows that the setter
    // reaches sounds that already exist. 0.25 is exact in binary, so the float globals and Lua's
    // double compare equal without a tolerance.
    CNSound& horn = Bind("horn", 0);
    Run("SetSoundVolume(0.25); volume = GetSoundVolume()");
    EXPECT_EQ(runner.Global<double>("volume"), 0.25);
    EXPECT_EQ(g_SoundVolume, 0.25f);
    EXPECT_EQ(g_SoundMasterVolume, 0.25f);
    EXPECT_EQ(VolumeOf(horn), -2214);
}

TEST_F(SoundScriptSettingsTest, VolumeDirectSoundRefusesIsStoredReportedAndChangesNoSound)
{
    CNSound& horn = Bind("horn", 0);
    Run("SetSoundVolume(3)");
    // The setting keeps the refused 3, while the horn stays at its earlier volume.
    EXPECT_EQ(g_SoundVolume, 3.0f);
    EXPECT_TRUE(ReportedFromNSound());
    EXPECT_EQ(VolumeOf(horn), -7000);
}

TEST_F(SoundScriptSettingsTest, WithoutASoundManagerTheVolumesAreOnlyStored)
{
    // With the sounds ended first, both setters still store their values for the getters, but the
    // master volume stays 0.
    EndSounds();
    Run("SetSoundVolume(0.75); SetMusicVolume(0.25); sound = GetSoundVolume(); "
        "music = GetMusicVolume()");
    EXPECT_EQ(runner.Global<double>("sound"), 0.75);
    EXPECT_EQ(runner.Global<double>("music"), 0.25);
    EXPECT_EQ(g_SoundMasterVolume, 0.0f);
}

TEST_F(SoundScriptSettingsTest, MusicVolumeReachesTheMusicPlayer)
{
    CPMusic music;
    g_Music = &music;
    Run("SetMusicVolume(0.5); volume = GetMusicVolume()");
    EXPECT_EQ(runner.Global<double>("volume"), 0.5);
    EXPECT_EQ(g_MusicVolume, 0.5f);
    EXPECT_EQ(music.GetVolume(), 0.5f);
    // The player lives on this test's stack, so the global must let go of it before the scope
    // ends.
    g_Music = nullptr;
}

TEST_F(SoundScriptSettingsTest, MouseBrightnessResolutionAndWeatherAreTheSettings)
{
    // GetBrightness reads g_Plane, and GetCurrentResolution gives the screen width alone.
    g_Plane = 0.75f;
    g_ScreenWidth = 1024;
    g_Weather = 0;
    Run("SetMouse(0.25); mouse = GetMouse(); brightness = GetBrightness(); "
        "width = GetCurrentResolution(); weather = IsWeather()");
    EXPECT_EQ(g_Mouse, 0.25f);
    EXPECT_EQ(runner.Global<double>("mouse"), 0.25);
    EXPECT_EQ(runner.Global<double>("brightness"), 0.75);
    EXPECT_EQ(runner.Global<double>("width"), 1024.0);
    EXPECT_FALSE(runner.Global<bool>("weather"));
    g_Weather = 2;
    Run("weather = IsWeather()");
    EXPECT_TRUE(runner.Global<bool>("weather"));
}

TEST_F(SoundScriptSettingsTest, SetBrightnessChangesNothing)
{
    g_Plane = 0.75f;
    Run("SetBrightness(0.1)");
    // The 0.1 is dropped: the value GetBrightness reads keeps its 0.75.
    EXPECT_EQ(g_Plane, 0.75f);
}

TEST_F(SoundScriptSettingsTest, ValuesThatAreNoNumbersReadAsZero)
{
    struct Case
    {
        const char* value;
        double read;
    };
    // Each value is pasted into the script as Lua source. The string '0.5' converts to a number,
    // so it is stored as 0.5. 0/0 is NaN, which equals nothing, so it has to become 0 for the
    // comparison to hold.
    for (const Case& c : {Case{"'loud'", 0.0}, Case{"{}", 0.0}, Case{"nil", 0.0}, Case{"0/0", 0.0},
                          Case{"'0.5'", 0.5}})
    {
        Run(std::string("SetSoundVolume(") + c.value + "); SetMusicVolume(" + c.value +
            "); SetMouse(" + c.value +
            "); sound = GetSoundVolume(); music = GetMusicVolume(); "
            "mouse = GetMouse()");
        EXPECT_EQ(runner.Global<double>("sound"), c.read) << c.value;
        EXPECT_EQ(runner.Global<double>("music"), c.read) << c.value;
        EXPECT_EQ(runner.Global<double>("mouse"), c.read) << c.value;
    }
}
