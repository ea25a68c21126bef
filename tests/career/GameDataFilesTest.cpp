/*
 * Checks how the player profile, the difficulty coefficients and the score lists are read, and how
 * the scores are saved. Most tests put files into a temporary folder, let a game state load or
 * save them, and compare the state or the bytes; two hand text straight to the reading functions.
 * Expected score files are put together byte by byte with the helpers here, so the format is
 * checked apart from the code that writes it. The difficulty also depends on a global setting,
 * which those tests fix for their own duration.
 */
#include "career/GameDataFiles.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/LittleEndian.h"
#include "core/Scramble.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Holds eleven values; the comment line in the middle does not count as one.
constexpr const char* kProfile = "mgun\n"
                                 "none\n"
                                 "rlauncher\n"
                                 "mine1\n"
                                 "armor2\n"
                                 "// the bumper\n"
                                 "bumper1\n"
                                 "engine3\n"
                                 "bomb\n"
                                 "2\n"
                                 "nitro\n"
                                 "none\n";

// Sets the global for one scope and puts the old value back at its end, even when an assertion
// leaves the test early. Copying is barred because a copy would restore the value a second time.
class DifficultySetting
{
public:
    explicit DifficultySetting(std::int32_t value) : m_previous(g_CamSpeed) { g_CamSpeed = value; }
    ~DifficultySetting() { g_CamSpeed = m_previous; }
    DifficultySetting(const DifficultySetting&) = delete;
    DifficultySetting& operator=(const DifficultySetting&) = delete;

private:
    std::int32_t m_previous;
};

std::array<float, 4> Coefficients(const CPGameState& state)
{
    return {state.GetDifficultyCoefficient(1), state.GetDifficultyCoefficient(2),
            state.GetDifficultyCoefficient(3), state.GetDifficultyCoefficient(4)};
}

std::string Unscrambled(std::string bytes)
{
    UnscrambleBuffer(bytes);
    return bytes;
}

std::string Scrambled(std::string bytes)
{
    ScrambleBuffer(bytes);
    return bytes;
}

std::string Int32Bytes(std::int32_t value)
{
    std::vector<char> bytes;
    AppendInt32(bytes, value);
    return {bytes.begin(), bytes.end()};
}

// A record is the level counted from 0, the name's length, the name without a terminator, and
// three numbers. That makes 20 bytes plus the name, so 24 for "anna".
std::string RecordBytes(std::int32_t level, const std::string& name, std::int32_t p, std::int32_t q,
                        std::int32_t r)
{
    return Int32Bytes(level) + Int32Bytes(static_cast<std::int32_t>(name.size())) + name +
           Int32Bytes(p) + Int32Bytes(q) + Int32Bytes(r);
}

} // namespace

TEST(PlayerProfile, LinesFillTheSetupInFileOrderAndNoneIsEmpty)
{
    TempFolder folder;
    folder.WriteFile("Data/player.dat", kProfile);
    CPGameState state;
    state.LoadPlayerProfile();
    // The order of the fields differs from that of the file: the fourth value, "mine1", comes last
    // here, and the tenth, "nitro", comes fourth.
    const CPCarSetup expected{"mgun",    "",       "rlauncher", "nitro", "",     "bumper1",
                              "engine3", "armor2", "bomb",      2,       "mine1"};
    EXPECT_EQ(state.GetCarSetup(), expected);
    EXPECT_EQ(state.GetCommittedCarSetup(), expected);
}

TEST(PlayerProfile, MissingOrShortFilesChangeNothing)
{
    TempFolder folder;
    CPGameState state;
    const CPCarSetup setup{"a", "b", "c", "d", "e", "f", "g", "h", "i", 1, "j"};
    state.SetCarSetup(setup);
    state.LoadPlayerProfile();
    EXPECT_EQ(state.GetCarSetup(), setup);

    // Three values are too few, and even those three must not be taken over.
    folder.WriteFile("DATA/player.dat", "mgun\nnone\nrlauncher\n");
    state.LoadPlayerProfile();
    EXPECT_EQ(state.GetCarSetup(), setup);
    EXPECT_EQ(state.GetCommittedCarSetup(), CPCarSetup());
}

TEST(PlayerProfile, CountIsAnIntegerFromZeroToThree)
{
    struct Case
    {
        const char* line;
        std::int32_t count;
    };
    for (const Case& c : {Case{"3", 3}, Case{"none", 0}, Case{"-4", 0}, Case{"2.9", 2},
                          Case{"4", 3}, Case{"99999999999", 3}, Case{"x", 0}})
    {
        // The count is the ninth value, so eight lines stand before it and two after it.
        const std::string text = std::string("a\nb\nc\nd\ne\nf\ng\nh\n") + c.line + "\ni\nj\n";
        const std::optional<CPCarSetup> setup =
            ReadPlayerProfile(text.data(), static_cast<int>(text.size()));
        ASSERT_TRUE(setup) << c.line;
        EXPECT_EQ(setup->superWeaponCount, c.count) << c.line;
    }
}

TEST(Difficulty, LinesFillCoefficientsOneThreeTwoFour)
{
    TempFolder folder;
    // The second line goes to coefficient 3 and the third to coefficient 2; the fifth line is
    // ignored.
    folder.WriteFile("data/COEFF.dat", "1.5\n3.5\n2.5\n4.5\n9\n");
    DifficultySetting setting(0);
    CPGameState state;
    // The easy flag alone has no effect while the setting is 0, so the file still counts.
    state.SetEasy(true);
    state.LoadDifficulty();
    EXPECT_EQ(Coefficients(state), (std::array<float, 4>{1.5f, 2.5f, 3.5f, 4.5f}));
}

TEST(Difficulty, EasyFlagWithTheSettingOnGivesOnesWithoutReadingTheFile)
{
    TempFolder folder;
    folder.WriteFile("Data/coeff.dat", "2\n2\n2\n2\n");
    DifficultySetting setting(1);
    CPGameState state;
    // With the setting on but the flag off, the file's twos are loaded. They would show again
    // below if the file were still used.
    state.LoadDifficulty();
    EXPECT_EQ(Coefficients(state), (std::array<float, 4>{2.0f, 2.0f, 2.0f, 2.0f}));
    state.SetEasy(true);
    state.LoadDifficulty();
    EXPECT_EQ(Coefficients(state), (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST(Difficulty, FilesWithoutFourFiniteNumbersChangeNothing)
{
    TempFolder folder;
    DifficultySetting setting(0);
    CPGameState state;
    state.SetDifficultyCoefficient(3, 0.75f);
    const std::array<float, 4> before = Coefficients(state);
    state.LoadDifficulty();
    EXPECT_EQ(Coefficients(state), before);
    // The commented line leaves only three numbers, and 1e39 is beyond the range of a float. One
    // state serves all the texts, so none of them may leave a trace.
    for (const char* text : {"", "1\n2\n3\n", "1\n2\n// 3\n4\n", "1\nnan\n3\n4\n", "1\n2\ninf\n4\n",
                             "1\n2\n1e39\n4\n", "1\n2\nabc\n4\n"})
    {
        folder.WriteFile("Data/coeff.dat", text);
        state.LoadDifficulty();
        EXPECT_EQ(Coefficients(state), before) << text;
    }
}

TEST(Difficulty, NumbersAreReadInTheCLocaleWithTheirTrailingTextIgnored)
{
    // The third line, 3.25, becomes coefficient 2 and the second, -2, coefficient 3. A leading
    // plus sign and spaces around the number are accepted.
    const std::string text = "0.5x\n-2\n+3.25\n  7e-1 \n";
    const auto coefficients =
        ReadDifficultyCoefficients(text.data(), static_cast<int>(text.size()));
    ASSERT_TRUE(coefficients);
    EXPECT_EQ(*coefficients, (std::array<float, 4>{0.5f, 3.25f, -2.0f, 0.7f}));
}

TEST(Scores, SavedFileHoldsEveryRecordOfEveryLevelScrambled)
{
    TempFolder folder;
    folder.WriteFile("Data/scores.dat", "old");
    CPGameState state;
    state.AddRecord(1, {"anna", 1, 2, 3});
    state.AddRecord(1, {"", 4, 5, 6});
    state.AddRecord(3, {"boris", -1, 0, 99});

    ASSERT_EQ(state.SaveScores(), S_OK);

    // Levels count from 1 in the state but from 0 in the file, so level 3 is written as 2.
    const std::string expected = RecordBytes(0, "anna", 1, 2, 3) + RecordBytes(0, "", 4, 5, 6) +
                                 RecordBytes(2, "boris", -1, 0, 99);
    EXPECT_EQ(Unscrambled(folder.ReadFile("Data/scores.dat")), expected);
    EXPECT_FALSE(folder.Exists("Data/scores.dat.tmp"));
}

TEST(Scores, SavedListsReadBackTheSame)
{
    TempFolder folder;
    // Saving does not create the folder, so it must exist beforehand; here its name is in
    // capitals.
    std::filesystem::create_directory(folder.Path() / "DATA");
    CPGameState saved;
    for (int level = 1; level <= CPGameState::kLevelCount; level += 2)
    {
        // Odd levels get level % 8 records, at most the seven that a list keeps, and even levels
        // stay empty.
        for (int i = 0; i < level % 8; ++i)
            saved.AddRecord(level, {"p" + std::to_string(level * 10 + i), i, level, 7});
    }
    ASSERT_EQ(saved.SaveScores(), S_OK);

    CPGameState loaded;
    // Level 2 has no records in the file, so this one disappears only if loading replaces every
    // list.
    loaded.AddRecord(2, {"stale", 0, 0, 0});
    loaded.LoadScores();
    for (int level = 1; level <= CPGameState::kLevelCount; ++level)
        EXPECT_EQ(*loaded.GetScoreTable(level), *saved.GetScoreTable(level)) << level;
}

TEST(Scores, AnEmptyListSetSavesAnEmptyFile)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "Data");
    CPGameState state;
    ASSERT_EQ(state.SaveScores(), S_OK);
    EXPECT_EQ(folder.ReadFile("Data/scores.dat"), "");
}

TEST(Scores, AWriteThatFailsReportsFailureAndKeepsTheOldFile)
{
    TempFolder folder;
    folder.WriteFile("Data/scores.dat", "old scores");
    // On Linux /dev/full can be opened, but writes to it fail for lack of space. The link sits at
    // the temporary file's name, so the save fails while writing and not while opening.
    std::filesystem::create_symlink("/dev/full", folder.Path() / "Data/scores.dat.tmp");
    CPGameState state;
    state.AddRecord(1, {"anna", 1, 2, 3});

    EXPECT_EQ(state.SaveScores(), E_FAIL);

    EXPECT_EQ(folder.ReadFile("Data/scores.dat"), "old scores");
    // symlink_status looks at the link itself, whereas a plain exists would follow it to /dev/full
    // and find that.
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(folder.Path() / "Data/scores.dat.tmp")));
}

TEST(Scores, AFolderThatCannotBeWrittenReportsFailure)
{
    TempFolder folder;
    CPGameState state;
    EXPECT_EQ(state.SaveScores(), E_FAIL);
    EXPECT_FALSE(folder.Exists("Data"));
}

TEST(Scores, ReadingStopsAtTheEndOfTheFileAndSkipsWhatDoesNotFit)
{
    TempFolder folder;
    // The levels 10 and -1 are out of range. Their records are skipped whole, so "b" after them is
    // still read.
    std::string bytes = RecordBytes(0, "a", 1, 1, 1) + RecordBytes(10, "outside", 0, 0, 0) +
                        RecordBytes(-1, "negative", 0, 0, 0) + RecordBytes(1, "b", 2, 2, 2);
    for (int i = 0; i < 9; ++i)
        bytes += RecordBytes(4, "many", i, 0, 0);
    // The full record has 23 bytes; 18 of them end inside the second number, so nothing is added
    // to level 6.
    bytes += RecordBytes(5, "cut", 1, 2, 3).substr(0, 18);
    folder.WriteFile("Data/scores.dat", Scrambled(bytes));

    CPGameState state;
    state.LoadScores();

    ASSERT_EQ(state.GetScoreTable(1)->size(), 1u);
    EXPECT_EQ(state.GetScoreTable(1)->front(), (PScoreRecord{"a", 1, 1, 1}));
    EXPECT_EQ(state.GetScoreTable(2)->front(), (PScoreRecord{"b", 2, 2, 2}));
    // Nine records were written for index 4, which is level 5, and the list stops at seven.
    EXPECT_EQ(state.GetScoreTable(5)->size(), 7u);
    EXPECT_TRUE(state.GetScoreTable(6)->empty());
}

TEST(Scores, ANameLongerThanTheFileEndsTheReading)
{
    TempFolder folder;
    // The claimed length is the largest 32-bit integer, so adding it to a 32-bit position would
    // overflow. With the name's end unknown the next record cannot be found, and "b" stays unread.
    const std::string bytes = RecordBytes(0, "a", 1, 1, 1) + Int32Bytes(0) +
                              Int32Bytes(0x7fffffff) + "xy" + RecordBytes(1, "b", 2, 2, 2);
    folder.WriteFile("Data/scores.dat", Scrambled(bytes));
    CPGameState state;
    state.LoadScores();
    EXPECT_EQ(state.GetScoreTable(1)->size(), 1u);
    EXPECT_TRUE(state.GetScoreTable(2)->empty());
}

TEST(Scores, AMissingFileChangesNothing)
{
    TempFolder folder;
    CPGameState state;
    state.AddRecord(1, {"kept", 1, 1, 1});
    state.LoadScores();
    EXPECT_EQ(state.GetScoreTable(1)->size(), 1u);
}
