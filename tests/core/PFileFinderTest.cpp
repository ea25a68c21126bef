#include "core/PFileFinder.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

TEST(PFileFinder, FindsTheFirstMatchByNameWithoutItsFolder)
{
    TempFolder folder;
    folder.WriteFile("Data/Saves/save3.sav", "3");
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
    EXPECT_EQ(finder.FindFirst(), E_FAIL);
    EXPECT_EQ(finder.GetFileName(), "");
}
