/*
 * Checks how game settings are read from a text file of key lines and written back to it. Tests
 * that touch files make a TempFolder first and then use relative names such as setup.ini, so the
 * folder has to exist before SetupFile runs. Load hands back an optional, which is empty when the
 * file can't be read or a value is refused; Save hands back an error text, which is empty on
 * success. Saving writes the whole new text to a temporary file and then rewrites the settings
 * file, and two tests make one of these steps fail by pointing it at a system path.
 */
#include "settings/SetupFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace
{

// The argument order is lighting, post processing, log files, texture, which differs from the
// order of the lines in most of the test files below. A key that a file lacks is expected as 0, or
// as no texture selection.
GameSettings Settings(unsigned lighting, unsigned bloom, unsigned log, TextureQuality texture)
{
    GameSettings settings;
    settings.dynamicLighting = lighting;
    settings.postProcessing = bloom;
    settings.logFiles = log;
    settings.texture = texture;
    return settings;
}

// ASSERT_EQ leaves only this helper, not the calling test, so the loop goes on to its next case.
// It also keeps the lines below from reading an empty optional when just one side has a value.
void ExpectSettings(const std::optional<GameSettings>& actual,
                    const std::optional<GameSettings>& expected, const std::string& name)
{
    ASSERT_EQ(actual.has_value(), expected.has_value()) << name;
    if (!expected)
        return;
    EXPECT_EQ(actual->dynamicLighting, expected->dynamicLighting) << name;
    EXPECT_EQ(actual->postProcessing, expected->postProcessing) << name;
    EXPECT_EQ(actual->logFiles, expected->logFiles) << name;
    EXPECT_EQ(actual->texture, expected->texture) << name;
}

constexpr TextureQuality kNone = TextureQuality::None;
constexpr TextureQuality kHigh = TextureQuality::High;
constexpr TextureQuality kMedium = TextureQuality::Medium;
constexpr TextureQuality kLow = TextureQuality::Low;

} // namespace

// The value is the last character of the line, whatever stands between it and the key:
// "dynamiclightingEnabled=1" gives 1, while "dynamiclighting=1 " ends in a blank and makes the
// whole load fail.
TEST(SetupFile, LoadTakesTheLastCharacterOfEachKeyLine)
{
    struct Case
    {
        const char* name;
        std::string ini;
        std::optional<GameSettings> expected;
    };
    // Texture digits 0, 2 and 4 select high, medium and low; 3 and 9 select none, but a letter
    // fails. With a repeated key the later line wins, so 2 followed by 9 ends as none. The other
    // keys refuse a digit outside their range, as with lighting 5 or log 3.
    const Case cases[] = {
        {"all four",
         "dynamiclighting=1\r\ndividetexturesize=2\r\nproducelogfiles=0\r\npostprocessing=1\r\n",
         Settings(1, 1, 0, kMedium)},
        {"high and grey", "dividetexturesize=0\r\ndynamiclighting=2\r\n", Settings(2, 0, 0, kHigh)},
        {"low", "dividetexturesize=4", Settings(0, 0, 0, kLow)},
        {"texture 3 selects none", "dividetexturesize=3\r\n", Settings(0, 0, 0, kNone)},
        {"texture 9 selects none", "dividetexturesize=2\r\ndividetexturesize=9\r\n",
         Settings(0, 0, 0, kNone)},
        {"key followed by letters", "dynamiclightingEnabled=1\r\npostprocessingx=2\r\n",
         Settings(1, 2, 0, kNone)},
        {"leading blanks", "   dynamiclighting=1\r\n\t producelogfiles=1\r\n",
         Settings(1, 0, 1, kNone)},
        {"keys are case-sensitive", "DynamicLighting=7\r\nPOSTPROCESSING=x\r\n",
         Settings(0, 0, 0, kNone)},
        {"LF, CR and no end", "dynamiclighting=1\npostprocessing=1\rproducelogfiles=1",
         Settings(1, 1, 1, kNone)},
        {"blank, comma and quote lines", "\r\n   \r\nname=\"a, b\"\r\n,,,\r\n",
         Settings(0, 0, 0, kNone)},
        {"empty file", "", Settings(0, 0, 0, kNone)},
        {"lighting 5", "dynamiclighting=5\r\n", std::nullopt},
        {"post processing letter", "postprocessing=x\r\n", std::nullopt},
        {"log 3", "producelogfiles=3\r\n", std::nullopt},
        {"texture letter", "dividetexturesize=a\r\n", std::nullopt},
        {"key alone", "postprocessing\r\n", std::nullopt},
        {"trailing blank after the value", "dynamiclighting=1 \r\n", std::nullopt},
    };
    for (const Case& c : cases)
    {
        // A new folder for each case keeps one case's setup.ini from reaching the next.
        TempFolder folder;
        folder.WriteFile("setup.ini", c.ini);
        ExpectSettings(SetupFile().Load(), c.expected, c.name);
    }
}

TEST(SetupFile, LoadFailsWithoutAReadableFile)
{
    TempFolder folder;
    EXPECT_FALSE(SetupFile().Load().has_value());
    // A directory with the right name exists but has no text to read, so Load must fail here just
    // as it does for the absent file above.
    std::filesystem::create_directory("setup.ini");
    EXPECT_FALSE(SetupFile().Load().has_value());
}

TEST(SetupFile, SaveRewritesKeyLinesAndCopiesEveryOtherLineInOrder)
{
    // Far longer than a usual line buffer, so a reader that splits or cuts long lines would change
    // the saved text.
    const std::string longLine(100000, 'x');
    struct Case
    {
        const char* name;
        std::string ini;
        GameSettings settings;
        std::string saved;
    };
    // A key line is rebuilt from the bare key, "=" and the digit, which drops leading blanks and
    // any letters after the key. The texture line is the exception: with no selection it is copied
    // unchanged, trailing blank included. Line ends of each kind come out as CR LF, and a last
    // line without one gains it, yet an empty file stays empty.
    const Case cases[] = {
        {"unchanged values",
         "[game]\r\ndynamiclighting=1\r\ndividetexturesize=2\r\nproducelogfiles=0\r\n"
         "postprocessing=1\r\n",
         Settings(1, 1, 0, kMedium),
         "[game]\r\ndynamiclighting=1\r\ndividetexturesize=2\r\nproducelogfiles=0\r\n"
         "postprocessing=1\r\n"},
        {"new values",
         "dynamiclighting=1\r\ndividetexturesize=2\r\nproducelogfiles=0\r\npostprocessing=1\r\n",
         Settings(0, 2, 1, kLow),
         "dynamiclighting=0\r\ndividetexturesize=4\r\nproducelogfiles=1\r\npostprocessing=2\r\n"},
        {"texture line kept without a selection", "dividetexturesize=3 \r\n",
         Settings(0, 0, 0, kNone), "dividetexturesize=3 \r\n"},
        {"texture 3 replaced by a selection", "dividetexturesize=3\r\n", Settings(0, 0, 0, kHigh),
         "dividetexturesize=0\r\n"},
        {"key followed by letters and leading blanks",
         "  dynamiclightingEnabled = 0\r\n\tpostprocessing_on=1\r\n", Settings(1, 0, 0, kNone),
         "dynamiclighting=1\r\npostprocessing=0\r\n"},
        {"commas, quotes and blank lines",
         "name=\"Tesk, Zelkrin\"\r\n\r\n  \r\n\"dynamiclighting=1\",x\r\n",
         Settings(1, 0, 0, kNone),
         "name=\"Tesk, Zelkrin\"\r\n\r\n  \r\n\"dynamiclighting=1\",x\r\n"},
        {"LF and CR line ends and a last line without one", "a=1\nb=2\rc=3\r\ndynamiclighting=0",
         Settings(1, 0, 0, kNone), "a=1\r\nb=2\r\nc=3\r\ndynamiclighting=1\r\n"},
        {"a very long line", longLine + "\n" + "producelogfiles=0\n", Settings(0, 0, 1, kNone),
         longLine + "\r\nproducelogfiles=1\r\n"},
        {"empty file", "", Settings(1, 1, 1, kHigh), ""},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        folder.WriteFile("setup.ini", c.ini);
        EXPECT_EQ(SetupFile().Save(c.settings), "") << c.name;
        EXPECT_EQ(folder.ReadFile("setup.ini"), c.saved) << c.name;
        // The temporary file stays behind after a successful save and holds the same bytes as the
        // settings file.
        EXPECT_EQ(folder.ReadFile("setup.tmp"), c.saved) << c.name;
    }
}

TEST(SetupFile, SaveReportsAMissingFileAndCreatesNothing)
{
    TempFolder folder;
    const std::string error = SetupFile().Save(GameSettings());
    EXPECT_NE(error.find("setup.ini"), std::string::npos) << error;
    EXPECT_FALSE(folder.Exists("setup.tmp"));
    EXPECT_FALSE(folder.Exists("setup.ini"));
}

TEST(SetupFile, SaveReportsAFailedWriteOfTheTemporaryFileAndKeepsTheSettingsFile)
{
    TempFolder folder;
    folder.WriteFile("setup.ini", "dynamiclighting=0\r\nother\r\n");
    // On Linux /dev/full opens normally but refuses writes with a "no space" error, so the failure
    // comes while writing, not on opening. The settings file must still hold its old text
    // afterwards.
    const std::string error = SetupFile("setup.ini", "/dev/full").Save(Settings(1, 0, 0, kNone));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    EXPECT_EQ(folder.ReadFile("setup.ini"), "dynamiclighting=0\r\nother\r\n");
}

// The temporary file has to be complete before the settings file is opened for writing, so that
// the new text survives when the rewrite fails.
TEST(SetupFile, SaveReportsAFailedRewriteAndLeavesTheCompleteTemporaryFile)
{
    // A file that can be read but never written, whoever runs the test.
    const std::string readOnly = "/proc/version";
    TempFolder folder;
    std::string expected;
    {
        std::FILE* file = std::fopen(readOnly.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // Builds the text Save should produce: the same lines with LF turned into CR LF. The
        // character is held as an int so that EOF stays distinct from each byte value.
        for (int c = std::getc(file); c != EOF; c = std::getc(file))
            expected += c == '\n' ? std::string("\r\n") : std::string(1, static_cast<char>(c));
        std::fclose(file);
    }
    const std::string error = SetupFile(readOnly, "setup.tmp").Save(GameSettings());
    EXPECT_NE(error.find(readOnly), std::string::npos) << error;
    EXPECT_EQ(folder.ReadFile("setup.tmp"), expected);
}

TEST(SetupFile, SavedLineReplacesOnlyKeyLines)
{
    const GameSettings settings = Settings(2, 1, 0, kMedium);
    struct Case
    {
        const char* line;
        const char* saved;
    };
    // The key must stand at the start of the line in lower case, but needs no "=": a bare
    // "postprocessing" becomes "postprocessing=1". Lines go in and come out without a line end.
    const Case cases[] = {
        {"dynamiclighting=0", "dynamiclighting=2"},
        {"dividetexturesize=4", "dividetexturesize=2"},
        {"producelogfiles=1", "producelogfiles=0"},
        {"postprocessing", "postprocessing=1"},
        {"Postprocessing=0", "Postprocessing=0"},
        {"xdynamiclighting=0", "xdynamiclighting=0"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetupFile::SavedLine(c.line, settings), c.saved) << c.line;
}
