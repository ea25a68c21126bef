/*
 * Checks from Lua that calls taking a file name work just below MAX_PATH characters and refuse
 * names of that length or more without a script error. Each test writes a real file under the long
 * name first, so a refusal comes from the length and not from a missing file.
 */
#include "platform/win32/Win32Types.h"
#include "tests/script/ImageFixtures.h"
#include "tests/support/ScriptRunner.h"
#include "tests/support/TempFolder.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>

namespace
{

constexpr std::size_t kFolderLength = 200;
constexpr int kImageSide = 8;

struct NameCase
{
    std::size_t length;
    bool usable;
};

void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.length << " characters";
}

// Scripts name an existing file under a name of the case's length, split
// into components short enough for the file system.
class LongFileNames : public testing::TestWithParam<NameCase>
{
protected:
    // "Data/<a...>/<b...><extension>", `length` characters in all.
    static std::string NameOfLength(std::size_t length, const std::string& extension)
    {
        // The folder part takes 5 + 200 + 1 = 206 characters, so a 259-character ".tga" name gets
        // 49 letters b. A length below 210 would wrap the unsigned subtraction.
        const std::string folder = "Data/" + std::string(kFolderLength, 'a') + "/";
        return folder + std::string(length - folder.size() - extension.size(), 'b') + extension;
    }
    void Run(const std::string& code) { ASSERT_TRUE(runner.Run(code)) << runner.Error(); }

    TempFolder folder;
    ScriptRunner runner;
};

} // namespace

TEST_P(LongFileNames, NameFilesOnlyBelowMaxPath)
{
    const std::string image = NameOfLength(GetParam().length, ".tga");
    folder.WriteFile(image, TgaImage(kImageSide, kImageSide));
    Run("image = '" + image + "'");
    Run("found = IsFileExists(image); width, height = GetTextureSize(image)");
    Run("GoURL(image); GoURLlink(image)");
    EXPECT_EQ(runner.Global<bool>("found"), GetParam().usable);
    EXPECT_EQ(runner.Global<int>("width"), GetParam().usable ? kImageSide : 0);
    // One start each for GoURL and GoURLlink; a refused name must start nothing.
    EXPECT_EQ(runner.ShellStarts().size(), GetParam().usable ? 2u : 0u);
}

TEST_P(LongFileNames, LoadActionsOnlyBelowMaxPath)
{
    const std::string actions = NameOfLength(GetParam().length, ".cfg");
    folder.WriteFile(actions, "Long;Long label;Space;false\r\n");
    Run("LoadActions('" + actions + "')");
    EXPECT_EQ(runner.InputManager().GetActionMap().count("Long"), GetParam().usable ? 1u : 0u);
}

// MAX_PATH counts the terminating null, so MAX_PATH - 1 characters is the longest name that fits.
INSTANTIATE_TEST_SUITE_P(Lengths, LongFileNames,
                         testing::Values(NameCase{MAX_PATH - 1, true}, NameCase{MAX_PATH, false},
                                         NameCase{MAX_PATH + 100, false}));
