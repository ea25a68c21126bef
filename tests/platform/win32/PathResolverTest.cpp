/*
 * Checks the widths and signs of the Win32 types, the translation of Windows paths to the real
 * spelling on disk, and wildcard matching. The path tests first create files in a temporary folder
 * and then resolve names written in another case or with backslashes; the wildcard test works on
 * strings alone.
 */
#include "platform/win32/PathResolver.h"
#include "platform/win32/Win32Types.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

TEST(Win32Types, StatusCodesKeepTheirWidthsAndSigns)
{
    static_assert(sizeof(HRESULT) == 4 && sizeof(LONG) == 4 && sizeof(DWORD) == 4);
    static_assert(sizeof(BOOL) == 4 && sizeof(WCHAR) == 2);
    EXPECT_LT(E_FAIL, 0);
    // The code has its top bit set, so it is negative as a signed 32-bit HRESULT, and that sign is
    // what FAILED and SUCCEEDED test.
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(SUCCEEDED(S_OK));
    // S_FALSE is 1, a success code despite its name.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_FALSE(SUCCEEDED(E_NOINTERFACE));
}

TEST(PathResolver, MatchesExistingComponentsWithoutRegardToCase)
{
    TempFolder folder;
    folder.WriteFile("Data/Meshes/car.rdf", "x");

    struct Case
    {
        const char* written;
        const char* resolved;
    };
    // Components that exist take their spelling from disk; from the first missing one on, the text
    // stays as written, as with Saves and New. Doubled separators shrink to one, and a trailing
    // one is kept.
    const Case cases[] = {
        {"Data\\Meshes\\Car.rdf", "Data/Meshes/car.rdf"},
        {"DATA\\MESHES\\CAR.RDF", "Data/Meshes/car.rdf"},
        {"data/meshes/car.rdf", "Data/Meshes/car.rdf"},
        {"Data\\\\Meshes\\car.rdf", "Data/Meshes/car.rdf"},
        {"DATA\\Saves\\save0.sav", "Data/Saves/save0.sav"},
        {"Data\\Meshes\\New\\x.bin", "Data/Meshes/New/x.bin"},
        {"DATA\\Meshes\\", "Data/Meshes/"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(c.written), c.resolved) << c.written;
}

TEST(PathResolver, WritesLandInsideExistingFoldersOfOtherCase)
{
    TempFolder folder;
    folder.WriteFile("Data/saves/keep.txt", "");
    // The existing folder "saves" wins over the written "Saves", so a new file does not end up in
    // a second folder beside it.
    EXPECT_EQ(ResolvePath("DATA\\Saves\\save0.sav"), "Data/saves/save0.sav");
}

TEST(PathResolver, KeepsAbsolutePathsAbsolute)
{
    TempFolder folder;
    folder.WriteFile("Sub/File.TXT", "x");
    // The folder's own path is already spelled correctly; just the part below it differs in case.
    const std::string upper = folder.Path().string() + "/sub/file.txt";
    EXPECT_EQ(ResolvePath(upper), folder.Path().string() + "/Sub/File.TXT");
}

TEST(Wildcard, MatchesStarAndQuestionMarkIgnoringCase)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // "*.*" also matches a name without a dot, as on Windows. '?' takes exactly one character, so
    // save10 fails and an empty name does too, while '*' may match nothing.
    const Case cases[] = {
        {"*.sav", "save0.sav", true},
        {"*.SAV", "save0.sav", true},
        {"save?.sav", "save1.sav", true},
        {"save?.sav", "save10.sav", false},
        {"*", "", true},
        {"*.*", "readme", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"", "x", false},
        {"x", "", false},
        {"**a", "bba", true},
        {"?", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}
