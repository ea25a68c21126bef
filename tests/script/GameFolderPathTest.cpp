/*
 * Runs IsGameFolderPath over a table of relative, climbing, absolute, drive and URL-like paths and
 * compares each answer with the expected one.
 */
#include "core/GameFolderPath.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

struct PathCase
{
    std::string text;
    bool accepted;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << '[' << c.text << ']';
}

class GameFolderPaths : public testing::TestWithParam<PathCase>
{
};

} // namespace

TEST_P(GameFolderPaths, AreAcceptedOnlyInsideTheGameFolder)
{
    EXPECT_EQ(IsGameFolderPath(GetParam().text), GetParam().accepted);
}

// Two dots are refused only as a whole component: "..hidden" and "./notes..txt" pass, while
// "Data/.." fails although it climbs no higher than the game folder. The last case gives its
// length, 7, because a plain literal would end at the embedded null and test just "ok".
INSTANTIATE_TEST_SUITE_P(
    Cases, GameFolderPaths,
    testing::Values(PathCase{"Actions.cfg", true}, PathCase{"Data\\Interface\\menu.tga", true},
                    PathCase{"data/readme.txt", true}, PathCase{"./notes..txt", true},
                    PathCase{"..hidden", true}, PathCase{"", false}, PathCase{"..", false},
                    PathCase{"../Actions.cfg", false}, PathCase{"Data\\..\\..\\x", false},
                    PathCase{"Data/..", false}, PathCase{"/etc/passwd", false},
                    PathCase{"\\Windows\\win.ini", false}, PathCase{"C:\\autoexec.bat", false},
                    PathCase{"c:relative", false}, PathCase{"file:///etc/passwd", false},
                    PathCase{"http://example.org", false}, PathCase{"Data/a:b", false},
                    PathCase{std::string("ok\0.txt", 7), false}));
