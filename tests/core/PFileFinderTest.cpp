/*
 * Checks that CPFileFinder turns a game path with wildcards into the name of the first matching
 * file, whatever the case of the pattern. FindFirst does the search and GetFileName holds the
 * result, which is empty before a search and after a failed one.
 */
#include "core/PFileFinder.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(PFileFinder, FindsTheFirstMatchByNameWithoutItsFolder)
{
    TempFolder folder;
    folder.WriteFile("Data/Saves/save3.sav", "3");
    // Created after save3, so the expected save1 shows that names decide and not the order of
    // creation.
    folder.WriteFile("Data/Saves/save1.sav", "1");
    folder.WriteFile("Data/Saves/notes.txt", "");

    CPFileFinder finder("DATA\\saves\\SAVE*.sav");
    EXPECT_EQ(finder.GetFileName(), "");
    ASSERT_EQ(finder.FindFirst(), S_OK);
    EXPECT_EQ(finder.GetFileName(), "save1.sav");
}

TEST(PFileFinder, NoMatchFailsAndLeavesTheNameEmpty)
{
    TempFolder folder;
    folder.WriteFile("Data/Saves/save1.sav", "1");
    for (const char* pattern : {"Data\\Saves\\*.dat", "Missing\\*", ""})
    {
        CPFileFinder finder(pattern);
        EXPECT_EQ(finder.FindFirst(), E_FAIL) << pattern;
        EXPECT_EQ(finder.GetFileName(), "") << pattern;
    }
}

TEST(PFileFinder, SearchingAgainReportsTheCurrentState)
{
    TempFolder folder;
    folder.WriteFile("only.txt", "x");
    CPFileFinder finder("*.txt");
    ASSERT_EQ(finder.FindFirst(), S_OK);
    EXPECT_EQ(finder.GetFileName(), "only.txt");
    std::filesystem::remove("only.txt");
    // The failed search must also clear the name found before.
    EXPECT_EQ(finder.FindFirst(), E_FAIL);
    EXPECT_EQ(finder.GetFileName(), "");
}

// A pattern that leaves the game folder finds nothing, even a file that is
// there.
TEST(PFileFinder, PatternsThatLeaveTheGameFolderFindNothing)
{
    TempFolder folder;
    folder.WriteFile("game/Data/Textures/inside.tga", "x");
    folder.WriteFile("outside.tga", "x");
    // The outside file exists one level up, so finding nothing is a refusal and not a miss.
    std::filesystem::current_path(folder.Path() / "game");
    const std::string absolute = (folder.Path() / "outside.tga").string();
    // The third pattern climbs three levels from a folder two deep; the last two start at a drive
    // and at a root.
    for (const std::string& pattern :
         {std::string("..\\outside.tga"), std::string("Data\\..\\..\\outside.tga"),
          std::string("Data\\Textures\\..\\..\\..\\outside*"), absolute,
          std::string("C:\\outside.tga"), std::string("\\outside.tga")})
    {
        CPFileFinder finder(pattern);
        EXPECT_EQ(finder.FindFirst(), E_FAIL) << pattern;
        EXPECT_EQ(finder.GetFileName(), "") << pattern;
    }
    CPFileFinder inside("Data\\Textures\\inside.tga");
    EXPECT_EQ(inside.FindFirst(), S_OK);
}
