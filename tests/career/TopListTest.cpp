/*
 * Checks a score list with a size limit, first through AddToTopList on plain vectors and then
 * through CPGameState, which keeps a list for each level. Lower numbers rank better. Below the
 * limit a record is simply appended; at the limit the list is put in order, and a newcomer must
 * beat the worst record to push it out.
 */
#include "career/TopList.h"
#include "career/PGameState.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Returns a list that is already full for a limit of 7 and deliberately out of order, with r4
// last, so tests can see whether adding sorts it.
std::vector<PScoreRecord> SevenRecords()
{
    std::vector<PScoreRecord> list;
    for (int p : {5, 2, 7, 1, 3, 6, 4})
        list.push_back({"r" + std::to_string(p), p, 0, 0});
    return list;
}

std::vector<std::string> Names(const std::vector<PScoreRecord>& list)
{
    std::vector<std::string> names;
    for (const PScoreRecord& record : list)
        names.push_back(record.name);
    return names;
}

} // namespace

TEST(TopList, ShortListsTakeEveryRecordAtTheEndEvenTheBest)
{
    std::vector<PScoreRecord> list;
    for (int p : {5, 4, 3, 2, 1})
        ASSERT_TRUE(AddToTopList(list, {"r" + std::to_string(p), p, 0, 0}, 7));
    // With five records and a limit of 7 nothing is sorted, so even the lowest numbers go last.
    EXPECT_TRUE(AddToTopList(list, {"best", 0, 0, 0}, 7));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"r5", "r4", "r3", "r2", "r1", "best"}));
}

TEST(TopList, AFullListTakesARecordAfterEqualOnesAndDropsTheWorst)
{
    std::vector<PScoreRecord> list = SevenRecords();
    // The tie with r3 places the new record behind it, and r7 falls off the end.
    EXPECT_TRUE(AddToTopList(list, {"new", 3, 0, 0}, 7));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"r1", "r2", "r3", "new", "r4", "r5", "r6"}));
}

TEST(TopList, AFullListRefusesARecordNoBetterThanItsWorst)
{
    std::vector<PScoreRecord> list = SevenRecords();
    EXPECT_FALSE(AddToTopList(list, {"new", 8, 0, 0}, 7));
    // Equal to the worst is not enough to get in.
    EXPECT_FALSE(AddToTopList(list, {"new", 7, 0, 0}, 7));
    EXPECT_EQ(list.size(), 7u);
    // The list started with r4 at the back, so finding r7 there shows that a refused record still
    // leaves the list sorted.
    EXPECT_EQ(list.back().name, "r7");
}

TEST(TopList, RecordsCompareByPThenQThenR)
{
    std::vector<PScoreRecord> list;
    for (int i = 0; i < 7; ++i)
        list.push_back({"old", 1, 30, 50});
    EXPECT_FALSE(AddToTopList(list, {"slower", 1, 30, 51}, 7));
    EXPECT_TRUE(AddToTopList(list, {"faster", 1, 30, 49}, 7));
    EXPECT_EQ(list.front().name, "faster");
    // The second number decides before the third: 29 beats 30 although 99 is worse than 49.
    EXPECT_TRUE(AddToTopList(list, {"fastest", 1, 29, 99}, 7));
    EXPECT_EQ(list.front().name, "fastest");
    EXPECT_EQ(list.size(), 7u);
}

TEST(TopList, GameStateKeepsOneListPerLevel)
{
    CPGameState state;
    EXPECT_TRUE(state.AddRecord(1, {"a", 1, 0, 0}));
    // Levels count from 1, and kLevelCount itself is a valid level.
    EXPECT_TRUE(state.AddRecord(CPGameState::kLevelCount, {"b", 2, 0, 0}));
    EXPECT_EQ(state.GetScoreTable(1)->size(), 1u);
    EXPECT_EQ(state.GetScoreTable(2)->size(), 0u);
    EXPECT_EQ(state.GetScoreTable(CPGameState::kLevelCount)->front().name, "b");
    // Six of these fill the list, the seventh pushes out "a", and the last three are worse than
    // those held.
    for (int i = 1; i <= 10; ++i)
        state.AddRecord(1, {"c", 0, 0, i});
    EXPECT_EQ(state.GetScoreTable(1)->size(), 7u);
}

TEST(TopList, ARecordOfNoTimeNeverEnters)
{
    CPGameState state;
    // The refusal comes from AddRecord: AddToTopList accepts the same three zeros in the
    // short-list test above.
    EXPECT_FALSE(state.AddRecord(1, {"zero", 0, 0, 0}));
    EXPECT_TRUE(state.GetScoreTable(1)->empty());
    EXPECT_TRUE(state.AddRecord(1, {"fast", 0, 0, 1}));
}
