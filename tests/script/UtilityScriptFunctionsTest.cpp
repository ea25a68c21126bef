/*
 * Checks the general helper functions scripts can call: file lookups, image sizes, opening files
 * and web addresses, string splitting and number conversion. Each test writes files into a
 * temporary folder, runs Lua code in a ScriptRunner and reads back globals, result lists or the
 * recorded program starts. The current directory serves as the game folder, so tests about paths
 * outside it first move into a Game subfolder. Two parameterized suites cover the image formats
 * and the splitting rules with one body each.
 */
#include "tests/script/ImageFixtures.h"
#include "tests/support/ScriptRunner.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

class UtilityScriptFunctionsTest : public testing::Test
{
protected:
    void Run(const std::string& code) { ASSERT_TRUE(runner.Run(code)) << runner.Error(); }
    // Runs code that must fail with Lua's standard argument error.
    void ExpectArgumentError(const std::string& code)
    {
        // The error text is checked as well, so a script that fails for another reason, such as a
        // misspelt function, does not pass.
        EXPECT_FALSE(runner.Run(code)) << code;
        EXPECT_NE(runner.Error().find("bad argument #"), std::string::npos) << runner.Error();
    }
    // The results of a call, as strings, collected in a table.
    Texts Results(const std::string& call)
    {
        // The table constructor keeps all results of the last call in the list but only the first
        // of each call before it.
        EXPECT_TRUE(runner.Run("results = {" + call + "}")) << runner.Error();
        return runner.GlobalList("results");
    }

    // Declared before the runner, so the folder exists when the runner is built and outlives it.
    TempFolder folder;
    ScriptRunner runner;
};

// One image file and the width and height the script should see, as strings.
struct ImageFile
{
    const char* name;
    std::string bytes;
    Texts size;
};

// GoogleTest finds this by argument type and prints the name instead of the raw image bytes.
void PrintTo(const ImageFile& file, std::ostream* out)
{
    *out << file.name;
}

class TextureSizes : public UtilityScriptFunctionsTest,
                     public testing::WithParamInterface<ImageFile>
{
};

struct SplitCase
{
    const char* call;
    Texts tokens;
};

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.call;
}

class SplitCases : public UtilityScriptFunctionsTest, public testing::WithParamInterface<SplitCase>
{
};

} // namespace

TEST_F(UtilityScriptFunctionsTest, IsFileExistsFindsReadableFilesOfTheGameFolder)
{
    // The script asks for data\README.TXT, so both the letter case and the slash differ from the
    // name on disk.
    folder.WriteFile("Data/Readme.txt", "text");
    // A number is accepted as a name through Lua's usual conversion, so 123 finds this file.
    folder.WriteFile("123", "named by a number");
    Run(R"(
        found = IsFileExists('data\\README.TXT')
        number = IsFileExists(123)
        missing = IsFileExists('Data\\none.txt')
        folder = IsFileExists('Data')
    )");
    EXPECT_TRUE(runner.Global<bool>("found"));
    EXPECT_TRUE(runner.Global<bool>("number"));
    EXPECT_FALSE(runner.Global<bool>("missing"));
    EXPECT_FALSE(runner.Global<bool>("folder"));
    // A missing file gives a real false, not nil.
    EXPECT_EQ(runner.GlobalType("missing"), LUA_TBOOLEAN);
}

TEST_F(UtilityScriptFunctionsTest, IsFileExistsDoesNotLookOutsideTheGameFolder)
{
    folder.WriteFile("secret.txt", "outside");
    folder.WriteFile("Game/inside.txt", "inside");
    // The game folder is now the subfolder, so secret.txt exists but lies outside it. Both ways of
    // naming it, through the parent and by its full path, have to answer false.
    std::filesystem::current_path(folder.Path() / "Game");
    const std::string absolute = (folder.Path() / "secret.txt").string();
    Run("parent = IsFileExists('../secret.txt'); absolute = IsFileExists('" + absolute +
        "'); inside = IsFileExists('inside.txt')");
    EXPECT_FALSE(runner.Global<bool>("parent"));
    EXPECT_FALSE(runner.Global<bool>("absolute"));
    EXPECT_TRUE(runner.Global<bool>("inside"));
}

TEST_F(UtilityScriptFunctionsTest, CheckedNamesRaiseTheStandardArgumentError)
{
    for (const char* call :
         {"IsFileExists({})", "IsFileExists()", "GetTextureSize(nil)", "GoURL(true)",
          "GoURLlink({})", "CheckString({})", "SplitString('a', nil)", "SplitString()"})
        ExpectArgumentError(call);
    // The argument check comes before anything is opened, so the failing GoURL calls leave no
    // program start behind.
    EXPECT_TRUE(runner.ShellStarts().empty());
}

TEST_P(TextureSizes, AreReadFromTheImageHeader)
{
    folder.WriteFile(std::string("Data/") + GetParam().name, GetParam().bytes);
    // The backslashes are halved twice, by C++ and then by Lua, so the function receives
    // DATA\a.dds for the file Data/a.dds.
    EXPECT_EQ(Results(std::string("GetTextureSize('DATA\\\\") + GetParam().name + "')"),
              GetParam().size);
}

// The last three files hold no readable size and give two zeros instead of an error. The cut PNG
// ends after 12 bytes, while the width in a PNG header starts at byte 16.
INSTANTIATE_TEST_SUITE_P(Kinds, TextureSizes,
                         testing::Values(ImageFile{"a.dds", DdsImage(256, 64), {"256", "64"}},
                                         ImageFile{"a.png", PngImage(640, 480), {"640", "480"}},
                                         ImageFile{"a.jpg", JpegImage(320, 200), {"320", "200"}},
                                         ImageFile{"a.bmp", BmpImage(64, 32), {"64", "32"}},
                                         ImageFile{"a.tga", TgaImage(512, 256), {"512", "256"}},
                                         ImageFile{"a.txt", "not an image", {"0", "0"}},
                                         ImageFile{
                                             "cut.png", PngImage(8, 8).substr(0, 12), {"0", "0"}},
                                         ImageFile{"empty.png", "", {"0", "0"}}));

TEST_F(UtilityScriptFunctionsTest, TextureSizeOfMissingOrOutsideFilesIsZero)
{
    // This is a valid 8 by 8 image, so the zeros below come from its place outside the game
    // folder, not from its content.
    folder.WriteFile("outside.png", PngImage(8, 8));
    // Writing a file is what creates the Game folder.
    folder.WriteFile("Game/keep", "");
    std::filesystem::current_path(folder.Path() / "Game");
    EXPECT_EQ(Results("GetTextureSize('missing.png')"), (Texts{"0", "0"}));
    EXPECT_EQ(Results("GetTextureSize('../outside.png')"), (Texts{"0", "0"}));
}

TEST_F(UtilityScriptFunctionsTest, GoURLOpensOnlyExistingFilesOfTheGameFolder)
{
    folder.WriteFile("Readme.txt", "text");
    folder.WriteFile("Game/Manual.txt", "text");
    std::filesystem::current_path(folder.Path() / "Game");
    const std::string absolute = (folder.Path() / "Readme.txt").string();
    // GoURL takes file names only: the web address is ignored here, though GoURLlink accepts such
    // addresses.
    Run("GoURL('missing.txt'); GoURL('../Readme.txt'); GoURL('" + absolute +
        "'); GoURL('https://example.org/')");
    EXPECT_TRUE(runner.ShellStarts().empty());
    Run("GoURL('manual.TXT')");
    ASSERT_EQ(runner.ShellStarts().size(), 1u);
    EXPECT_EQ(runner.ShellStarts()[0].program, "xdg-open");
    // The viewer gets the name as it is on disk, not in the letter case the script used.
    EXPECT_EQ(runner.ShellStarts()[0].arguments, Texts{"./Manual.txt"});
}

TEST_F(UtilityScriptFunctionsTest, GoURLlinkOpensWebAddressesAndGameFiles)
{
    folder.WriteFile("Readme.txt", "text");
    // None of these starts anything: other schemes, an address with no host, one with a space, and
    // paths that lead out of the game folder.
    Run(R"(
        GoURLlink('javascript:alert(1)'); GoURLlink('file:///etc/passwd')
        GoURLlink('http://'); GoURLlink('http://a b'); GoURLlink('../Readme.txt')
        GoURLlink('/etc/passwd')
    )");
    EXPECT_TRUE(runner.ShellStarts().empty());
    Run("GoURLlink('HTTPS://example.org/stats?id=7'); GoURLlink('Readme.txt')");
    ASSERT_EQ(runner.ShellStarts().size(), 2u);
    // The scheme matches in any letter case, and the address is passed on unchanged.
    EXPECT_EQ(runner.ShellStarts()[0].arguments, Texts{"HTTPS://example.org/stats?id=7"});
    EXPECT_EQ(runner.ShellStarts()[1].arguments, Texts{"./Readme.txt"});
}

TEST_F(UtilityScriptFunctionsTest, GoURLAndGoURLlinkStartNoProgramOfTheGameFolder)
{
    for (const char* name : {"Tool.exe", "setup.bat", "run.cmd", "old.com"})
    {
        folder.WriteFile(name, "#!/bin/sh\n");
        // With the execute bit set, the files could really be run, so a missing permission cannot
        // be why nothing starts.
        std::filesystem::permissions(folder.Path() / name, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
    }
    // Windows drops trailing dots and spaces from file names, so 'Tool.exe. ' would name Tool.exe
    // there and is refused as well.
    Run(R"(
        GoURL('Tool.exe'); GoURL('tool.EXE'); GoURL('Tool.exe. '); GoURL('setup.bat')
        GoURLlink('Tool.exe'); GoURLlink('run.cmd'); GoURLlink('old.com')
    )");
    EXPECT_TRUE(runner.ShellStarts().empty());
}

TEST_F(UtilityScriptFunctionsTest, CheckStringHandsBackItsArgumentAsAString)
{
    // Only the first argument is turned into a string. CheckString(5) has a single value, so that
    // one is converted and returned; with ('a', 7) the 7 comes back still a number.
    Run("s = CheckString(5); kind = type(s); last = CheckString('a', 'b'); n = "
        "select('#', CheckString('a', 'b')); number = CheckString('a', 7)");
    EXPECT_EQ(runner.Global<std::string>("s"), "5");
    EXPECT_EQ(runner.Global<std::string>("kind"), "string");
    // The topmost value of the call comes back, untouched.
    EXPECT_EQ(runner.Global<std::string>("last"), "b");
    EXPECT_EQ(runner.Global<int>("n"), 1);
    EXPECT_EQ(runner.GlobalType("number"), LUA_TNUMBER);
}

TEST_P(SplitCases, GiveOneResultPerToken)
{
    EXPECT_EQ(Results(GetParam().call), GetParam().tokens);
}

// Empty tokens between separators are kept, but an empty text gives no token at all. Quotes hold a
// separator inside a token and are removed. The separator may be longer than one character, and
// the number 12.5 is split as its text.
INSTANTIATE_TEST_SUITE_P(Texts, SplitCases,
                         testing::Values(SplitCase{"SplitString('a,,b', ',')", {"a", "", "b"}},
                                         SplitCase{"SplitString('', ',')", {}},
                                         SplitCase{"SplitString('one', ',')", {"one"}},
                                         SplitCase{"SplitString('x::y::z', '::')", {"x", "y", "z"}},
                                         SplitCase{"SplitString('\"a,b\",c', ',')", {"a,b", "c"}},
                                         SplitCase{"SplitString(12.5, '.')", {"12", "5"}}));

TEST_F(UtilityScriptFunctionsTest, SplitStringStopsWhenTheStackIsFull)
{
    // The text holds 20000 tokens, more than the Lua stack takes as results. The test fixes only a
    // range, because the exact number depends on the stack limit.
    Run("n = select('#', SplitString(string.rep('a,', 20000), ','))");
    EXPECT_GT(runner.Global<int>("n"), 1000);
    EXPECT_LT(runner.Global<int>("n"), 20000);
}

TEST_F(UtilityScriptFunctionsTest, ToIntTruncatesTowardZeroWithinThirtyTwoBits)
{
    // Values beyond 32 bits stop at the nearest limit, so 1e12 gives 2147483647. NaN, nil and
    // tables give 0, while numeric strings are converted first.
    EXPECT_EQ(Results("ToInt(-2.7), ToInt(2.7), ToInt('12.9'), ToInt(1e12), ToInt(-1e12), "
                      "ToInt(0/0), ToInt(nil), ToInt({})"),
              (Texts{"-2", "2", "12", "2147483647", "-2147483648", "0", "0", "0"}));
}

TEST_F(UtilityScriptFunctionsTest, SaveLogReturnsNothing)
{
    // select('#') counts results, so a returned nil would also raise the sum above 0.
    Run("n = select('#', SaveLog('text')) + select('#', SaveLog()) + select('#', SaveLog({}))");
    EXPECT_EQ(runner.Global<int>("n"), 0);
}
