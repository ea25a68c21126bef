/*
 * Checks the Win32-style file search on files written to a temporary folder. FindAll runs a whole
 * search from first match to close and returns the names, which the first test compares for
 * several patterns. The other tests call the search functions directly to look at the size, the
 * attributes and the answers to invalid handles.
 */
#include "platform/win32/FileSearch.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> FindAll(const char* pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern, &data);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // The opening call has already filled in the first match, so the name is taken before the next
    // one is asked for.
    do
        names.emplace_back(data.cFileName);
    while (FindNextFileA(search, &data));
    EXPECT_TRUE(FindClose(search));
    return names;
}

} // namespace

TEST(FileSearch, FindsMatchesInNameOrderThroughTheResolver)
{
    TempFolder folder;
    folder.WriteFile("Data/Saves/save1.sav", "1");
    folder.WriteFile("Data/Saves/SAVE0.SAV", "00");
    folder.WriteFile("Data/Saves/notes.txt", "");

    EXPECT_EQ(FindAll("DATA\\saves\\save?.sav"),
              (std::vector<std::string>{"SAVE0.SAV", "save1.sav"}));
    // The order goes by byte value: 'S' (0x53) comes before 'n' (0x6e) and 's' (0x73). An order
    // ignoring case would put notes.txt first. No "." or ".." entries are expected.
    EXPECT_EQ(FindAll("data\\SAVES\\*"),
              (std::vector<std::string>{"SAVE0.SAV", "notes.txt", "save1.sav"}));
    EXPECT_TRUE(FindAll("Data\\Saves\\*.dat").empty());
    EXPECT_TRUE(FindAll("Missing\\*").empty());
}

TEST(FileSearch, ReportsSizeAndKind)
{
    TempFolder folder;
    folder.WriteFile("a/file.bin", "12345");
    folder.WriteFile("a/sub/x", "");
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA("A\\FILE.BIN", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The result carries the spelling on disk, not that of the pattern.
    EXPECT_STREQ(data.cFileName, "file.bin");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    // A pattern without wildcards has one match, so the search is already at its end.
    EXPECT_FALSE(FindNextFileA(search, &data));
    FindClose(search);

    search = FindFirstFileA("a\\SUB", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(search);
}

TEST(FileSearch, RejectsBadHandles)
{
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}
