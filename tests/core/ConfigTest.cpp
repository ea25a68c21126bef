/*
 * Checks how CPConfig turns the lines of config.cfg into values of global settings. A CPConfig
 * makes a binding for each of 32 keys, and Load, ParseLine and Apply write through those bindings,
 * so the results stay in the globals after the object is gone. The tests cover registration and
 * lifetime of the bindings, line syntax, line length, bad numbers and the process locale. Because
 * the globals are shared, the fixture resets them before and after each test.
 */
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PConfig.h"
#include "core/PIntDator.h"
#include "tests/core/CommaLocale.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using namespace std::string_literals;

class Config : public ::testing::Test
{
protected:
    // The reset on both sides keeps values from leaking in from other suites or out to them.
    void SetUp() override { ResetConfigSettings(); }
    void TearDown() override { ResetConfigSettings(); }

    // Writes "config.cfg" and loads it into a fresh configuration.
    void LoadText(const std::string& text)
    {
        m_folder.WriteFile("config.cfg", text);
        // This configuration ends with the call, yet its values remain. A second LoadText in the
        // same test therefore starts from what the first one left, not from the defaults.
        CPConfig config;
        config.Load("config.cfg");
    }

    TempFolder m_folder;
};

// The defaults are written out here instead of being taken from ConfigSettings(), so an accidental
// change in that table fails. A deliberate change has to be made here too, and in tests that
// expect an untouched 640, 480, 200 or 0.5.
void ExpectAllDefaults()
{
    EXPECT_EQ(g_ScreenWidth, 640);
    EXPECT_EQ(g_ScreenHeight, 480);
    EXPECT_EQ(g_ScreenBPP, 16);
    EXPECT_EQ(g_FullScreen, 0);
    EXPECT_EQ(g_WeightDiv, 0);
    EXPECT_EQ(g_Static, 0);
    EXPECT_EQ(g_Rolling, 0);
    EXPECT_EQ(g_TexLod, -1);
    EXPECT_EQ(g_QuadLevels, 0);
    EXPECT_EQ(g_BBoxes, 0);
    EXPECT_EQ(g_Channels, 2);
    EXPECT_EQ(g_Frequency, 22050);
    EXPECT_EQ(g_BitRate, 8);
    EXPECT_EQ(g_SoundVolume, 0.5f);
    EXPECT_EQ(g_MusicVolume, 0.5f);
    EXPECT_EQ(g_Mouse, 0.0f);
    EXPECT_EQ(g_Plane, 0.5f);
    EXPECT_EQ(g_CamSpeed, 0);
    EXPECT_EQ(g_Distance, 200);
    EXPECT_EQ(g_StartMenu, 1);
    EXPECT_EQ(g_Friction, 0.2f);
    EXPECT_EQ(g_Restitution, 0.0f);
    EXPECT_EQ(g_Shadows, 1);
    EXPECT_EQ(g_Bloom, 1);
    EXPECT_EQ(g_LensFlare, 1);
    EXPECT_EQ(g_Dust, 1);
    EXPECT_EQ(g_Wheel, 1);
    EXPECT_EQ(g_PSystems, 25);
    EXPECT_EQ(g_Weather, 1);
    EXPECT_EQ(g_Blur, 1);
    EXPECT_EQ(g_Contrast, 1);
    EXPECT_EQ(g_Aniso, 0.0f);
}

} // namespace

TEST_F(Config, AbsentFileLeavesEveryDefault)
{
    CPConfig config;
    config.Load("config.cfg");
    ExpectAllDefaults();
}

TEST_F(Config, FolderInPlaceOfTheFileLeavesEveryDefault)
{
    // The name exists but has no lines to read, and loading must cope with that just as with an
    // absent file.
    std::filesystem::create_directory(m_folder.Path() / "config.cfg");
    CPConfig config;
    config.Load("config.cfg");
    ExpectAllDefaults();
}

TEST_F(Config, RegistersThe32KeysInOrderWithTheirKinds)
{
    const char* const keys[] = {
        "screenWidth", "screenHeight", "screenBPP",   "fullScreen",  "weight_div", "static",
        "rolling",     "texlod",       "quadlevels",  "bboxes",      "channels",   "frequency",
        "bitrate",     "soundVolume",  "musicVolume", "mouse",       "plane",      "cam_speed",
        "distance",    "startmenu",    "friction",    "restitution", "shadows",    "bloom",
        "lensflare",   "dust",         "wheel",       "psystems",    "weather",    "blur",
        "contrast",    "aniso"};
    // The blanks at both ends let every key be searched for as a whole word, including the first
    // and the last.
    const std::string floatKeys =
        " soundVolume musicVolume mouse plane friction restitution aniso ";
    // An ASSERT, because the loop below indexes 32 entries.
    ASSERT_EQ(ConfigSettings().size(), 32u);
    CPConfig config;
    EXPECT_EQ(config.KeyCount(), 32u);
    for (std::size_t i = 0; i < 32; ++i)
    {
        const ConfigSetting& setting = ConfigSettings()[i];
        EXPECT_STREQ(setting.key, keys[i]);
        const bool isFloat = floatKeys.find(" "s + keys[i] + " ") != std::string::npos;
        // A setting points to a float or an integer, and the other pointer is null.
        EXPECT_EQ(setting.floatVariable != nullptr, isFloat) << keys[i];
        EXPECT_EQ(setting.intVariable != nullptr, !isFloat) << keys[i];
        CPDator* binding = config.GetBinding(keys[i]);
        ASSERT_NE(binding, nullptr) << keys[i];
        // Holder i belongs to setting i; other tests rely on this when they use holder 0 for
        // screenWidth.
        EXPECT_EQ(g_ConfigBindingHolders[i].Get(), binding);
        EXPECT_EQ(binding->GetTypeName(), "CPDator");
        EXPECT_FALSE(binding->IsList());
    }
}

TEST_F(Config, BindingsShowTheDefaults)
{
    CPConfig config;
    EXPECT_EQ(config.GetBinding("screenWidth")->ToString(), "640");
    EXPECT_EQ(config.GetBinding("texlod")->ToString(), "-1");
    EXPECT_EQ(config.GetBinding("soundVolume")->ToString(), "0.5");
    // Floats show in their short form: 0.2 without the digits of its binary rounding, and 0
    // without a decimal point.
    EXPECT_EQ(config.GetBinding("friction")->ToString(), "0.2");
    EXPECT_EQ(config.GetBinding("aniso")->ToString(), "0");
}

TEST_F(Config, SetsAndClearsTheGlobalPointerAndHolders)
{
    // Holds only while no other CPConfig is alive in the process.
    EXPECT_EQ(g_Config, nullptr);
    {
        CPConfig config;
        EXPECT_EQ(g_Config, &config);
        for (const auto& holder : g_ConfigBindingHolders)
        {
            ASSERT_TRUE(holder.IsSet());
            EXPECT_TRUE(IsLiveObject(holder.Get()));
        }
    }
    EXPECT_EQ(g_Config, nullptr);
    for (const auto& holder : g_ConfigBindingHolders)
        EXPECT_FALSE(holder.IsSet());
}

TEST_F(Config, EndingDeletesTheBindingsItMade)
{
    const std::size_t before = g_ObjectRegistry().size();
    CPDator* binding = nullptr;
    {
        CPConfig config;
        binding = config.GetBinding("distance");
        EXPECT_EQ(g_ObjectRegistry().size(), before + 32);
        EXPECT_TRUE(IsLiveObject(binding));
    }
    // The pointer dangles by now, so it is only looked up in the registry and not followed.
    EXPECT_FALSE(IsLiveObject(binding));
    EXPECT_EQ(g_ObjectRegistry().size(), before);
}

TEST_F(Config, RegisteringKeysAgainReplacesTheBindings)
{
    CPConfig config;
    CPDator* first = config.GetBinding("screenWidth");
    config.RegisterKeys();
    CPDator* second = config.GetBinding("screenWidth");
    // Addresses can tell the two apart only if the new binding is made before the old one is
    // freed, since freed memory may be used again. The old pointer is not followed after this.
    EXPECT_NE(first, second);
    EXPECT_EQ(g_ConfigBindingHolders[0].Get(), second);
    EXPECT_EQ(config.KeyCount(), 32u);
    // The new binding must still write to the same global.
    config.ParseLine("screenWidth=800");
    EXPECT_EQ(g_ScreenWidth, 800);
}

TEST_F(Config, RegisterReplacesAndReleasesTheEarlierBinding)
{
    CPConfig config;
    CPDator* const earlier = config.GetBinding("screenWidth");
    earlier->AddRef();
    std::int32_t other = 5;
    // Bound to a local variable, so the later line changes other from 5 to 77 and leaves
    // g_ScreenWidth at 640.
    CPIntDator replacement(other);
    config.Register("screenWidth", &replacement);
    EXPECT_EQ(config.GetBinding("screenWidth"), &replacement);
    EXPECT_EQ(earlier->GetRefCount(), 0);
    EXPECT_EQ(replacement.GetRefCount(), 1);
    config.ParseLine("screenWidth=77");
    EXPECT_EQ(other, 77);
    EXPECT_EQ(g_ScreenWidth, 640);
    // A key may be registered with no binding; a line for it then does nothing.
    config.Register("newKey", nullptr);
    config.ParseLine("newKey=1");
    // replacement is a local declared after config and so is destroyed first. Config has to let go
    // of it here, or it would be left holding a dead object.
    config.Register("screenWidth", nullptr);
}

TEST_F(Config, LastLineWins)
{
    LoadText("screenWidth=1024\nscreenWidth=800\n");
    EXPECT_EQ(g_ScreenWidth, 800);
}

TEST_F(Config, LoadsEveryKey)
{
    // Each value differs from its default, so a line that was not applied shows up as a failure. A
    // new key should be given such a value as well.
    LoadText("screenWidth=1280\nscreenHeight=1024\nscreenBPP=32\nfullScreen=1\nweight_div=10\n"
             "static=1\nrolling=1\ntexlod=2\nquadlevels=4\nbboxes=1\nchannels=1\n"
             "frequency=44100\nbitrate=16\nsoundVolume=0.8\nmusicVolume=0.3\nmouse=1.5\n"
             "plane=0.7\ncam_speed=2\ndistance=500\nstartmenu=0\nfriction=0.9\n"
             "restitution=0.1\nshadows=0\nbloom=0\nlensflare=0\ndust=0\nwheel=0\n"
             "psystems=10\nweather=0\nblur=0\ncontrast=0\naniso=4\n");
    EXPECT_EQ(g_ScreenWidth, 1280);
    EXPECT_EQ(g_ScreenHeight, 1024);
    EXPECT_EQ(g_ScreenBPP, 32);
    EXPECT_EQ(g_FullScreen, 1);
    EXPECT_EQ(g_WeightDiv, 10);
    EXPECT_EQ(g_Static, 1);
    EXPECT_EQ(g_Rolling, 1);
    EXPECT_EQ(g_TexLod, 2);
    EXPECT_EQ(g_QuadLevels, 4);
    EXPECT_EQ(g_BBoxes, 1);
    EXPECT_EQ(g_Channels, 1);
    EXPECT_EQ(g_Frequency, 44100);
    EXPECT_EQ(g_BitRate, 16);
    EXPECT_EQ(g_SoundVolume, 0.8f);
    EXPECT_EQ(g_MusicVolume, 0.3f);
    EXPECT_EQ(g_Mouse, 1.5f);
    EXPECT_EQ(g_Plane, 0.7f);
    EXPECT_EQ(g_CamSpeed, 2);
    EXPECT_EQ(g_Distance, 500);
    EXPECT_EQ(g_StartMenu, 0);
    EXPECT_EQ(g_Friction, 0.9f);
    EXPECT_EQ(g_Restitution, 0.1f);
    EXPECT_EQ(g_Shadows, 0);
    EXPECT_EQ(g_Bloom, 0);
    EXPECT_EQ(g_LensFlare, 0);
    EXPECT_EQ(g_Dust, 0);
    EXPECT_EQ(g_Wheel, 0);
    EXPECT_EQ(g_PSystems, 10);
    EXPECT_EQ(g_Weather, 0);
    EXPECT_EQ(g_Blur, 0);
    EXPECT_EQ(g_Contrast, 0);
    EXPECT_EQ(g_Aniso, 4.0f);
}

TEST_F(Config, KeyAloneSetsOneWithPlusAndZeroOtherwise)
{
    // The bare key sets 0 and the later + sets 1, so the result also shows that the second line
    // won.
    LoadText("bboxes\n+bboxes\n");
    EXPECT_EQ(g_BBoxes, 1);
    LoadText("+shadows\n");
    EXPECT_EQ(g_Shadows, 1);
    LoadText("-shadows\n");
    EXPECT_EQ(g_Shadows, 0);
    // Set back by hand because the load before left 0, which would hide whether the bare key did
    // anything.
    g_Shadows = 1;
    LoadText("shadows\n");
    EXPECT_EQ(g_Shadows, 0);
    // A float setting takes the plus form too and becomes 1.
    LoadText("+soundVolume\n");
    EXPECT_EQ(g_SoundVolume, 1.0f);
}

TEST_F(Config, PrefixDoesNotChangeAnAssignment)
{
    LoadText("+screenWidth=800\n");
    EXPECT_EQ(g_ScreenWidth, 800);
    LoadText("-screenHeight=600\n");
    EXPECT_EQ(g_ScreenHeight, 600);
    // Blanks are dropped between the prefix and the name as well.
    LoadText("+ distance = 300\n");
    EXPECT_EQ(g_Distance, 300);
}

TEST_F(Config, KeysAreCaseSensitive)
{
    LoadText("ScreenWidth=1024\nSCREENWIDTH=1024\nscreenwidth=1024\n+Shadows\n");
    EXPECT_EQ(g_ScreenWidth, 640);
    EXPECT_EQ(g_Shadows, 1);
}

TEST_F(Config, SoundVolumeQuarterShowsAsQuarter)
{
    m_folder.WriteFile("config.cfg", "soundVolume=0.25\n");
    CPConfig config;
    config.Load("config.cfg");
    EXPECT_EQ(g_SoundVolume, 0.25f);
    CPDator* binding = config.GetBinding("soundVolume");
    EXPECT_EQ(binding->ToString(), "0.25");
    EXPECT_TRUE(binding->Equals("0.25"));
    // Equals compares text and not numbers, so 0.250 does not match 0.25.
    EXPECT_FALSE(binding->Equals("0.250"));
}

TEST_F(Config, BlanksAroundNameAndValueAreDropped)
{
    // Tabs and the carriage return count as blanks here.
    LoadText("  soundVolume  =  0.8  \n\t musicVolume\t=\t0.125\t\r\n");
    EXPECT_EQ(g_SoundVolume, 0.8f);
    EXPECT_EQ(g_MusicVolume, 0.125f);
}

TEST_F(Config, LinesWithoutANameChangeNothing)
{
    // Covers blank lines, values with no name, prefixes with nothing after them and bare equals
    // signs.
    LoadText("\n   \n\t\n=5\n = 5\n+\n-\n+=1\n=\n==\n\r\n");
    ExpectAllDefaults();
}

TEST_F(Config, ValueMayHoldFurtherEqualsSigns)
{
    // The line is split at its first equals sign. The first value is "800=3", read as 800 up to
    // the sign; the second is "=5", which does not start with a number, so distance stays at 200.
    LoadText("screenWidth=800=3\ndistance==5\n");
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(g_Distance, 200);
}

TEST_F(Config, UnknownKeysAndCommentsAreIgnored)
{
    // Blanks are dropped only around a name, so "screen Width" is not joined into a known key.
    LoadText("# screenWidth=5\n// screenHeight=5\n; distance=5\nunknown=7\nscreen Width=5\n");
    ExpectAllDefaults();
}

TEST_F(Config, WindowsLineEndingsAndAMissingFinalLineFeed)
{
    // The last line has no line feed and must still be applied, which turns fullScreen from 0 to
    // 1.
    LoadText("screenWidth=800\r\nscreenHeight=600\r\n+shadows\r\nfullScreen=1");
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(g_ScreenHeight, 600);
    EXPECT_EQ(g_FullScreen, 1);
    EXPECT_EQ(g_Shadows, 1);
}

TEST_F(Config, FileNameIsFoundWithoutRegardToCase)
{
    // The file is written in capitals and loaded in small letters, which on a case-sensitive file
    // system takes more than opening the name as given.
    m_folder.WriteFile("CONFIG.CFG", "screenWidth=1024\n");
    CPConfig config;
    config.Load("config.cfg");
    EXPECT_EQ(g_ScreenWidth, 1024);
}

TEST_F(Config, ReadsTheFirst1023CharactersOfALongLineAndSkipsTheRest)
{
    // The rest of the line would set "screenHeight" if it were read as a line of its own.
    const std::string head = "screenWidth=800";
    // The head has 15 characters and 1008 blanks follow, so "screenHeight=1" begins at character
    // 1024, just past the part that is read. Distance on the next line shows that reading resumes
    // after the line feed.
    const std::string longLine = head + std::string(1023 - head.size(), ' ') + "screenHeight=1";
    LoadText(longLine + "\ndistance=300\n");
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(g_ScreenHeight, 480);
    EXPECT_EQ(g_Distance, 300);
}

TEST_F(Config, CutsALongValueAt1023Characters)
{
    // "screenWidth=" and 1011 digits fill the line: the number is too big and changes nothing.
    LoadText("screenWidth=" + std::string(1011, '1') + "\nscreenHeight=" + std::string(1100, '0') +
             "7\n");
    EXPECT_EQ(g_ScreenWidth, 640);
    // The zeros fill the line; the 7 after them is skipped.
    EXPECT_EQ(g_ScreenHeight, 0);
}

TEST_F(Config, LineOfExactly1023CharactersIsReadWhole)
{
    const std::string head = "distance=";
    // 9 characters of head, 1011 blanks and 3 digits make 1023. A limit one shorter would lose the
    // last digit and give 32.
    LoadText(head + std::string(1023 - head.size() - 3, ' ') + "321\nscreenWidth=800\n");
    EXPECT_EQ(g_Distance, 321);
    EXPECT_EQ(g_ScreenWidth, 800);
}

TEST_F(Config, HugeLineWithoutLineFeedEnds)
{
    // Over four million characters with no line feed: the load has to finish, and the value still
    // stops at the first x.
    LoadText("screenWidth=900" + std::string(4 * 1024 * 1024, 'x'));
    EXPECT_EQ(g_ScreenWidth, 900);
}

TEST_F(Config, StrayBytesNeverMatchAKey)
{
    // The s suffix keeps the zero bytes inside the text; a plain literal turned into a string
    // would end at the first one.
    LoadText("scr\0eenWidth=5\n"s + "\xff\xfe screenWidth=5\n" + "screenWidth\xc3\x28=5\n" +
             "\0\0\0\n"s + "\x80\n");
    ExpectAllDefaults();
}

TEST_F(Config, NumberStopsAtAStrayByte)
{
    // The literals are split on purpose. Joined, "\0" and "00" would form one octal escape, and
    // "\xff" and "5" one longer hex escape. The suffix on the last piece covers the whole joined
    // text.
    LoadText("screenWidth=8\0"
             "00\n"
             "distance=3\xff"
             "5\n"s);
    EXPECT_EQ(g_ScreenWidth, 8);
    EXPECT_EQ(g_Distance, 3);
}

TEST_F(Config, GarbageValues)
{
    struct Case
    {
        std::string line;
        std::int32_t screenWidth;
        float soundVolume;
    };
    // A value that does not start with a number, or is out of range, leaves the setting alone:
    // 99999999999 keeps 640 and is not held to the largest integer as TextToInt does. Otherwise
    // the leading number counts, so "0x400" gives 0 and "0,8" gives 0. An e with no digits after
    // it is not an exponent, so "1e" gives 1. Both settings are listed in each case to show that
    // the other one stays put.
    const Case cases[] = {
        {"screenWidth=abc", 640, 0.5f},          {"screenWidth=", 640, 0.5f},
        {"screenWidth=12abc", 12, 0.5f},         {"screenWidth=-12", -12, 0.5f},
        {"screenWidth=+12", 12, 0.5f},           {"screenWidth=1.9", 1, 0.5f},
        {"screenWidth=0x400", 0, 0.5f},          {"screenWidth=99999999999", 640, 0.5f},
        {"screenWidth=-99999999999", 640, 0.5f}, {"screenWidth=2147483647", 2147483647, 0.5f},
        {"screenWidth=- 5", 640, 0.5f},          {"soundVolume=abc", 640, 0.5f},
        {"soundVolume=0,8", 640, 0.0f},          {"soundVolume=.75x", 640, 0.75f},
        {"soundVolume=1e39", 640, 0.5f},         {"soundVolume=inf", 640, 0.5f},
        {"soundVolume=nan", 640, 0.5f},          {"soundVolume=1e", 640, 1.0f},
        {"soundVolume=-0.5", 640, -0.5f},        {"soundVolume=0.25east", 640, 0.25f},
        {"soundVolume=0.8e", 640, 0.8f},         {"soundVolume=e", 640, 0.5f},
    };
    for (const Case& c : cases)
    {
        // Without this, an ignored value would show the result of an earlier case: "- 5" would
        // find 2147483647 in place of 640.
        ResetConfigSettings();
        LoadText(c.line + "\n");
        EXPECT_EQ(g_ScreenWidth, c.screenWidth) << c.line;
        EXPECT_EQ(g_SoundVolume, c.soundVolume) << c.line;
    }
}

TEST_F(Config, NumbersUseAPointWhateverTheProcessLocale)
{
    // Must exist before the file is read; its destructor restores the locale when the test ends or
    // is skipped.
    CommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no locale with a decimal comma is available";
    m_folder.WriteFile("config.cfg", "soundVolume=0.25\nmusicVolume=0,75\nfrequency=44100\n");
    CPConfig config;
    config.Load("config.cfg");
    // A parser that followed the locale would stop at the point and give 0 here, and would read
    // 0,75 below as 0.75.
    EXPECT_EQ(g_SoundVolume, 0.25f);
    EXPECT_EQ(g_MusicVolume, 0.0f);
    EXPECT_EQ(g_Frequency, 44100);
    EXPECT_EQ(config.GetBinding("soundVolume")->ToString(), "0.25");
    // No grouping mark may appear either; German style would write 44.100.
    EXPECT_EQ(config.GetBinding("frequency")->ToString(), "44100");
}

TEST_F(Config, ParseLineAndApplyDirectly)
{
    CPConfig config;
    config.ParseLine("");
    config.ParseLine("distance = 250");
    EXPECT_EQ(g_Distance, 250);
    // The third argument makes no difference when a value is given: -1 and 1 both store the
    // number.
    config.Apply("distance", "260", -1);
    EXPECT_EQ(g_Distance, 260);
    config.Apply("distance", "270", 1);
    EXPECT_EQ(g_Distance, 270);
    // Apply needs the exact key, so a capital letter or an empty name leaves 270 in place.
    config.Apply("Distance", "280", 0);
    EXPECT_EQ(g_Distance, 270);
    config.Apply("", "280", 0);
    EXPECT_EQ(g_Distance, 270);
}

TEST_F(Config, WeightDivisorStaysZeroWithoutALine)
{
    // Loading some other key must not touch this one.
    LoadText("screenWidth=800\n");
    EXPECT_EQ(g_WeightDiv, 0);
}

// Runs without the fixture, so nothing resets the globals around it; its own reset is what leaves
// the defaults for later tests.
TEST(ConfigSettings, ResetRestoresTheDefaults)
{
    // Two integers and two floats, each moved off its default, so both kinds of setting must be
    // restored.
    g_ScreenWidth = 1;
    g_TexLod = 5;
    g_Friction = 7.0f;
    g_Aniso = 3.0f;
    ResetConfigSettings();
    ExpectAllDefaults();
}
