/*
 * Checks how mission text becomes checkpoints, name bands and enemy sources. The first tests feed
 * single lines and fields to the parsing functions; the later ones write a mission into a
 * TempFolder and load it through CPGameState::LoadMissionInfo, which looks the name up under
 * Data/Levels. FixtureLevel plays the current level by setting two globals, so a test that expects
 * sources has to keep one alive during the load. Without it a load yields checkpoints only.
 */
#include "career/MissionFile.h"
#include "career/PGameState.h"
#include "core/Globals.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

// Holds the level the reader was last called with, so a test can prove that the load passed the
// current one.
const CPLevel* g_levelAsked = nullptr;

SourcePointMap FixtureSourcePoints(const CPLevel& level)
{
    g_levelAsked = &level;
    return {{"src1", D3DXVECTOR3(1.0f, 2.0f, 3.0f)}, {"src2", D3DXVECTOR3(-4.0f, 5.5f, 0.0f)}};
}

// Plays a current level whose source points are FixtureSourcePoints.
class FixtureLevel
{
public:
    FixtureLevel()
    {
        // The storage never becomes a constructed CPLevel. Its address serves as an identity only,
        // so nothing may read members through this pointer while the fixture lives.
        g_CurrentLevel = reinterpret_cast<CPLevel*>(&m_storage);
        SetLevelSourcePointReader(FixtureSourcePoints);
    }
    ~FixtureLevel()
    {
        // The globals outlive the test, and a pointer left here would dangle into the next one.
        g_CurrentLevel = nullptr;
        SetLevelSourcePointReader(nullptr);
        g_levelAsked = nullptr;
    }
    // The destructor of a copy would clear the globals while the first fixture still relies on
    // them.
    FixtureLevel(const FixtureLevel&) = delete;
    FixtureLevel& operator=(const FixtureLevel&) = delete;

    const CPLevel* Level() const { return g_CurrentLevel; }

private:
    alignas(16) unsigned char m_storage[16] = {};
};

// Turns a braced list into a vector inside EXPECT_EQ, where a bare braced list would be split at
// its commas by the macro.
std::vector<PBand> Bands(std::initializer_list<PBand> bands)
{
    return bands;
}

// Two checkpoint lines, with a comment and a blank line between them that add nothing, then the
// line that switches to sources. A source line gives the point name, group, flag, value and bands.
constexpr const char* kMission = "12.5 100 200 0 k1,30;k2,70 50 k3,20;k4,80\r\n"
                                 "// a comment line\r\n"
                                 "\r\n"
                                 "-1.25 -7 8 9 tank,100 0 repair,50\r\n"
                                 "sources\r\n"
                                 "src1 north 1 2.5 tank,40;jeep,60\r\n"
                                 "src2 north 0 1 jeep,100\r\n"
                                 "nowhere south 1 3 tank,100\r\n";

} // namespace

TEST(MissionFile, CheckpointLineGivesItsValuePositionAndBands)
{
    const PCheckpoint checkpoint = ParseCheckpointLine("12.5 100 200 0 k1,30;k2,70 50 k3,20;k4,80");
    EXPECT_EQ(checkpoint.value, 12.5f);
    EXPECT_EQ(checkpoint.x, 100);
    EXPECT_EQ(checkpoint.y, 200);
    EXPECT_EQ(checkpoint.z, 0);
    // Weights become running ranges: k1 covers 0 to 30, then k2 starts at 30 and ends at 30 + 70 =
    // 100.
    EXPECT_EQ(checkpoint.enemyBands, Bands({{"k1", 0, 30}, {"k2", 30, 100}}));
    EXPECT_EQ(checkpoint.bonusChance, 50);
    EXPECT_EQ(checkpoint.bonusBands, Bands({{"k3", 0, 20}, {"k4", 20, 100}}));
}

TEST(MissionFile, ShortLinesLeaveTheMissingFieldsEmpty)
{
    struct Case
    {
        const char* line;
        float value;
        std::int32_t z;
        std::size_t enemyBands;
    };
    for (const Case& c : {Case{"", 0.0f, 0, 0}, Case{"3.5", 3.5f, 0, 0},
                          Case{"3.5 1 2", 3.5f, 0, 0}, Case{"3.5 1 2 3 k1,10", 3.5f, 3, 1}})
    {
        const PCheckpoint checkpoint = ParseCheckpointLine(c.line);
        EXPECT_EQ(checkpoint.value, c.value) << c.line;
        EXPECT_EQ(checkpoint.z, c.z) << c.line;
        EXPECT_EQ(checkpoint.enemyBands.size(), c.enemyBands) << c.line;
        EXPECT_EQ(checkpoint.bonusChance, 0) << c.line;
        EXPECT_TRUE(checkpoint.bonusBands.empty()) << c.line;
    }
    const PSourceLine source = ParseSourceLine("src1", {});
    EXPECT_EQ(source.group, "");
    EXPECT_FALSE(source.source.flag);
    EXPECT_TRUE(source.source.enemyBands.empty());
}

TEST(MissionFile, BandListsCopeWithOddItems)
{
    struct Case
    {
        const char* field;
        std::vector<PBand> bands;
    };
    // A missing, unreadable or negative number gives a band of zero width, and an empty item gives
    // no band. In "a,10;;b,5;" b runs from 10 to 10 + 5 = 15. Numbers and sums stop at 2147483647
    // instead of overflowing.
    const Case cases[] = {
        {"", {}},
        {"tank", {{"tank", 0, 0}}},
        {"tank;jeep,30", {{"tank", 0, 0}, {"jeep", 0, 30}}},
        {"a,10;;b,5;", {{"a", 0, 10}, {"b", 10, 15}}},
        {"a,-20;b,30", {{"a", 0, 0}, {"b", 0, 30}}},
        {"a,x;b,7", {{"a", 0, 0}, {"b", 0, 7}}},
        {",5", {{"", 0, 5}}},
        {"a,2147483647;b,10", {{"a", 0, 2147483647}, {"b", 2147483647, 2147483647}}},
        {"a,99999999999", {{"a", 0, 2147483647}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBandList(c.field), c.bands) << c.field;
}

TEST(MissionFile, BandsMatchDrawsFromTheirStartUpToTheirEnd)
{
    const std::vector<PBand> bands = ParseBandList("a,30;b,70");
    EXPECT_EQ(FindBandName(bands, 0), "a");
    EXPECT_EQ(FindBandName(bands, 29), "a");
    // Ranges are half open, so 30 belongs to b although a ends there, and 100 is already past b.
    EXPECT_EQ(FindBandName(bands, 30), "b");
    EXPECT_EQ(FindBandName(bands, 99), "b");
    EXPECT_EQ(FindBandName(bands, 100), "");
    EXPECT_EQ(FindBandName(bands, -1), "");
}

TEST(MissionFile, LoadReadsCheckpointsAndSourcesOfTheCurrentLevel)
{
    TempFolder folder;
    folder.WriteFile("Data/Levels/mission1.txt", kMission);
    FixtureLevel level;
    CPGameState state;

    // The letter case differs from the file written above, so the lookup has to ignore case.
    state.LoadMissionInfo("MISSION1.TXT");

    EXPECT_EQ(g_levelAsked, level.Level());
    ASSERT_EQ(state.GetCheckpoints().size(), 2u);
    EXPECT_EQ(state.GetCheckpoints()[0].value, 12.5f);
    EXPECT_EQ(state.GetCheckpoints()[1].value, -1.25f);
    EXPECT_EQ(state.GetCheckpoints()[1].x, -7);
    EXPECT_EQ(state.GetCheckpoints()[1].bonusBands, Bands({{"repair", 0, 50}}));

    // Sources are grouped by their second field and keep the file's order within a group: src1
    // first, then src2.
    const std::vector<PEnemySource>* north = state.FindEnemySources("north");
    ASSERT_NE(north, nullptr);
    ASSERT_EQ(north->size(), 2u);
    EXPECT_EQ((*north)[0].position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE((*north)[0].flag);
    EXPECT_EQ((*north)[0].value, 2.5f);
    EXPECT_EQ((*north)[0].enemyBands, Bands({{"tank", 0, 40}, {"jeep", 40, 100}}));
    EXPECT_EQ((*north)[1].position, D3DXVECTOR3(-4.0f, 5.5f, 0.0f));
    EXPECT_FALSE((*north)[1].flag);
    const std::vector<PEnemySource>* south = state.FindEnemySources("south");
    ASSERT_NE(south, nullptr);
    // The level has no point called nowhere, yet the source is kept, at the origin.
    EXPECT_EQ((*south)[0].position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST(MissionFile, WithoutALevelOnlyTheCheckpointsAreRead)
{
    TempFolder folder;
    folder.WriteFile("Data/Levels/m", kMission);
    CPGameState state;
    {
        // The fixture ends with this block, so the second load runs without a current level and
        // has to drop the sources of the first.
        FixtureLevel level;
        state.LoadMissionInfo("m");
    }
    ASSERT_NE(state.FindEnemySources("north"), nullptr);

    state.LoadMissionInfo("m");

    EXPECT_EQ(state.GetCheckpoints().size(), 2u);
    EXPECT_TRUE(state.GetEnemySources().empty());
}

TEST(MissionFile, AMissingFileLeavesNoCheckpointsAndKeepsTheSources)
{
    TempFolder folder;
    folder.WriteFile("Data/Levels/m", kMission);
    FixtureLevel level;
    CPGameState state;
    state.LoadMissionInfo("m");

    state.LoadMissionInfo("other");

    EXPECT_TRUE(state.GetCheckpoints().empty());
    // Two counts the groups north and south, not the three source lines.
    EXPECT_EQ(state.GetEnemySources().size(), 2u);
}

TEST(MissionFile, NamesThatLeaveTheGameFolderReadNothing)
{
    TempFolder folder;
    folder.WriteFile("Data/Levels/m", kMission);
    folder.WriteFile("Data/secret", kMission);
    folder.WriteFile("secret", kMission);
    CPGameState state;
    const std::string absolute = (folder.Path() / "Data/Levels/m").string();
    // Both files named secret exist, so a name that climbed out of the levels folder would load
    // two checkpoints. The length of 3 keeps the zero byte in "m\0x"; cut there, it would name the
    // existing file m.
    for (const std::string& name :
         {std::string("..\\secret"), std::string("../secret"), std::string("..\\..\\secret"),
          std::string("sub\\..\\..\\secret"), absolute, std::string("\\m"), std::string("C:m"),
          std::string(""), std::string("m\0x", 3), std::string(300, 'a')})
    {
        // A good load comes first each time, as checkpoints that were already empty would prove
        // nothing.
        state.LoadMissionInfo("m");
        ASSERT_EQ(state.GetCheckpoints().size(), 2u);
        state.LoadMissionInfo(name);
        EXPECT_TRUE(state.GetCheckpoints().empty()) << name;
    }
}

TEST(MissionFile, AFileWithoutSourcesIsAllCheckpoints)
{
    TempFolder folder;
    folder.WriteFile("Data/Levels/m", "1 1 1 1\n2 2 2 2\n");
    FixtureLevel level;
    CPGameState state;
    state.LoadMissionInfo("m");
    EXPECT_EQ(state.GetCheckpoints().size(), 2u);
    // A level is set here, so the empty result comes from the missing sources line.
    EXPECT_TRUE(state.GetEnemySources().empty());
}
