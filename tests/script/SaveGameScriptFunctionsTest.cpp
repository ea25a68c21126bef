/*
 * Runs the save functions that scripts call and compares three views of the outcome: the values
 * Lua gets back, the career state and the bytes in the slot files. Helpers encode a known save
 * into a slot file of the test folder, a script chunk then saves, loads, lists or deletes, and the
 * slot is decoded again from disk. The script functions and the checks share one career state,
 * whose current slot decides where the next save goes. An absent or empty slot file counts as
 * free, while a damaged one counts as taken.
 */
#include "career/PSaveSlot.h"
#include "core/PLog.h"
#include "platform/win32/FileMove.h"
#include "tests/career/SaveSlotFixtures.h"
#include "tests/script/CareerScriptTest.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{

// The values differ from those of StartCareer, 77 points against 123 and player "bmw" against
// "uaz", so a check can tell a loaded career from an untouched one. The default time gives saves
// an equal age unless a test passes its own.
CPSaveSlot Save(const std::string& profile,
                const SYSTEMTIME& time = MakeSaveTime(2026, 1, 1, 0, 0, 0))
{
    CPSaveSlot save;
    save.profileName = profile;
    save.playerName = "bmw";
    save.saveTime = time;
    save.racesPassed = 3;
    save.points = 77;
    // The array counts from zero but GetLevelRecord counts from one, so this entry comes back as
    // level 1.
    save.levels[0] = {50.5f, 2, "bmw", {{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0.05f}}};
    // A record with a time and mark but no car name and no run, used to show that loading also
    // clears what the career held before.
    save.levels[1] = {40.0f, 4, "", {}};
    return save;
}

// A string lets tests cut, patch and extend the encoded save. It is built from a range, so zero
// bytes inside the data do not end it.
std::string Bytes(const CPSaveSlot& save)
{
    const std::vector<char> bytes = save.Encode();
    return {bytes.begin(), bytes.end()};
}

// The path is relative to the test folder. Scripts pass the bare file name instead, such as
// 'save4.sav'.
std::string SlotFile(int slot)
{
    return "DATA/Saves/save" + std::to_string(slot) + ".sav";
}

class SaveGameScriptFunctionsTest : public CareerScriptTest
{
protected:
    void WriteSlot(int slot, const CPSaveSlot& save) const
    {
        folder.WriteFile(SlotFile(slot), Bytes(save));
    }

    // Decodes what is really on disk, not what the career state claims. The result is empty when
    // Decode rejects the bytes, so it may be dereferenced only where a whole save is expected.
    std::optional<CPSaveSlot> SlotContent(int slot) const
    {
        const std::string bytes = folder.ReadFile(SlotFile(slot));
        return CPSaveSlot::Decode(bytes.data(), bytes.size());
    }

    // A career in progress, different from every save of the tests.
    void StartCareer()
    {
        // The save slot is left alone here. It stays at -1, meaning no slot yet, until a test sets
        // it or a script saves or loads.
        state.SetProfileName("current");
        state.SetPlayerName("uaz");
        state.SetRacesPassed(9);
        state.SetPoints(123);
        state.SetCurrentMission(6);
        *state.GetLevelRecord(2) = {33.0f, 1, "uaz", {{{9.0f, 9.0f, 9.0f}, {}, 0.1f}}};
    }

    // Fits only tests that called StartCareer first and expect no successful save or load since,
    // because it also demands slot -1.
    void ExpectCareerUnchanged()
    {
        EXPECT_EQ(state.GetProfileName(), "current");
        EXPECT_EQ(state.GetPlayerName(), "uaz");
        EXPECT_EQ(state.GetRacesPassed(), 9);
        EXPECT_EQ(state.GetPoints(), 123);
        EXPECT_EQ(state.GetCurrentMission(), 6);
        EXPECT_EQ(state.GetSaveSlot(), -1);
        EXPECT_EQ(state.GetLevelRecord(2)->carName, "uaz");
        EXPECT_EQ(state.GetLevelRecord(2)->run.size(), 1u);
    }
};

} // namespace

// The career's level 2 record must arrive in levels[1] of the file, which checks the shift between
// the two ways of counting.
TEST_F(SaveGameScriptFunctionsTest, FirstSaveGoesToSlotZero)
{
    StartCareer();
    Run("saved = SaveGame()");
    EXPECT_TRUE(runner.Global<bool>("saved"));
    EXPECT_EQ(state.GetSaveSlot(), 0);
    const std::optional<CPSaveSlot> save = SlotContent(0);
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->profileName, "current");
    EXPECT_EQ(save->playerName, "uaz");
    EXPECT_EQ(save->racesPassed, 9);
    EXPECT_EQ(save->points, 123);
    EXPECT_EQ(save->levels[1].carName, "uaz");
    // The test does not choose the save time, so it can only ask for a plausible year.
    EXPECT_GE(save->saveTime.wYear, 2000);
}

TEST_F(SaveGameScriptFunctionsTest, SaveTakesTheFirstFreeSlot)
{
    // With slots 0 to 2 filled and no current slot, the search has to stop at 3.
    for (int slot : {0, 1, 2})
        WriteSlot(slot, Save("p" + std::to_string(slot)));
    Run("SaveGame()");
    EXPECT_EQ(state.GetSaveSlot(), 3);
    EXPECT_TRUE(SlotContent(3).has_value());
}

// Slot 0 is free here, yet the career already owns slot 4. The owned slot must win over the search
// for a free one, and no second file may appear.
TEST_F(SaveGameScriptFunctionsTest, SaveWritesTheCurrentSlotAgain)
{
    StartCareer();
    WriteSlot(4, Save("old"));
    state.SetSaveSlot(4);
    Run("SaveGame()");
    EXPECT_EQ(state.GetSaveSlot(), 4);
    EXPECT_EQ(SlotContent(4)->profileName, "current");
    EXPECT_FALSE(folder.Exists(SlotFile(0)));
}

// The times defeat a comparison that skips or misorders a field: slot 4 has the smallest month but
// the latest year, slot 2 has the smallest hour but lies in April, and slot 3 is one second
// younger than slot 0.
TEST_F(SaveGameScriptFunctionsTest, FullSlotsGiveWayToTheOneSavedLongestAgo)
{
    // Slot 5 is the oldest as a whole date although its hour, minute and
    // second lie after slot 0's.
    const SYSTEMTIME times[] = {
        MakeSaveTime(2026, 3, 2, 8, 0, 0), MakeSaveTime(2026, 3, 3, 8, 0, 0),
        MakeSaveTime(2026, 4, 1, 0, 0, 0), MakeSaveTime(2026, 3, 2, 8, 0, 1),
        MakeSaveTime(2027, 1, 1, 0, 0, 0), MakeSaveTime(2026, 3, 1, 23, 59, 59)};
    for (int slot = 0; slot < 6; ++slot)
        WriteSlot(slot, Save("p" + std::to_string(slot), times[slot]));
    StartCareer();
    Run("SaveGame()");
    EXPECT_EQ(state.GetSaveSlot(), 5);
    EXPECT_EQ(SlotContent(5)->profileName, "current");
    EXPECT_EQ(SlotContent(0)->profileName, "p0");
}

TEST_F(SaveGameScriptFunctionsTest, SaveThatCannotBeWrittenReportsFailureAndKeepsTheSlot)
{
    StartCareer();
    WriteSlot(2, Save("kept"));
    state.SetSaveSlot(2);
    // A folder that is not empty takes the name of the temporary file, so that file can be neither
    // opened nor simply removed. The save therefore fails before it reaches the slot itself.
    std::filesystem::create_directories(folder.Path() / (SlotFile(2) + ".tmp") / "x");
    Run("saved = SaveGame()");
    // The type is checked as well, since a nil result would also count as false in a script.
    EXPECT_EQ(runner.GlobalType("saved"), LUA_TBOOLEAN);
    EXPECT_FALSE(runner.Global<bool>("saved"));
    EXPECT_EQ(SlotContent(2)->profileName, "kept");
}

// The slot number may be taken over only after the write succeeded. Otherwise the career would
// claim slot 0 without having a save there.
TEST_F(SaveGameScriptFunctionsTest, FailedFirstSaveLeavesTheCareerWithoutSlot)
{
    StartCareer();
    std::filesystem::create_directories(folder.Path() / (SlotFile(0) + ".tmp") / "x");
    Run("saved = SaveGame()");
    EXPECT_FALSE(runner.Global<bool>("saved"));
    EXPECT_EQ(state.GetSaveSlot(), -1);
}

TEST_F(SaveGameScriptFunctionsTest, LeftoverTemporaryFileOfAKilledSaveChangesNothing)
{
    WriteSlot(0, Save("kept"));
    // Eleven bytes hold the length and text of "half", 4 + 4, and three of the four length bytes
    // of the next name, like a write stopped midway.
    folder.WriteFile(SlotFile(0) + ".tmp", Bytes(Save("half")).substr(0, 11));
    Run("count, names = GetSaves() loaded = LoadGame('save0.sav')");
    EXPECT_EQ(runner.GlobalList("names"), (Texts{"kept", "", "", "", "", ""}));
    EXPECT_TRUE(runner.Global<bool>("loaded"));
    EXPECT_EQ(state.GetProfileName(), "kept");
    // The load made slot 0 current, so this save goes there and has to replace the leftover on its
    // way.
    Run("SaveGame()");
    EXPECT_EQ(SlotContent(0)->profileName, "kept");
    EXPECT_FALSE(folder.Exists(SlotFile(0) + ".tmp"));
}

TEST_F(SaveGameScriptFunctionsTest, LoadingASlotOfAnotherProfileReplacesTheCareer)
{
    StartCareer();
    WriteSlot(4, Save("other"));
    Run("loaded = LoadGame('save4.sav')");
    EXPECT_TRUE(runner.Global<bool>("loaded"));
    EXPECT_EQ(state.GetProfileName(), "other");
    EXPECT_EQ(state.GetPlayerName(), "bmw");
    EXPECT_EQ(state.GetSaveSlot(), 4);
    // A save of another profile puts the mission back from 6 to 1. A save of the same profile, as
    // in the next test, leaves it at 6.
    EXPECT_EQ(state.GetCurrentMission(), 1);
    EXPECT_EQ(state.GetRacesPassed(), 3);
    EXPECT_EQ(state.GetPoints(), 77);
    const PLevelRecord& first = *state.GetLevelRecord(1);
    EXPECT_EQ(first.bestTime, 50.5f);
    EXPECT_EQ(first.mark, 2);
    EXPECT_EQ(first.carName, "bmw");
    ASSERT_EQ(first.run.size(), 1u);
    EXPECT_EQ(first.run[0].position.z, 3.0f);
    EXPECT_EQ(first.run[0].time, 0.05f);
}

// The career starts with one run sample on level 2 and the save has none there. Loading must
// replace the whole record, or the old run would stand beside the new best time.
TEST_F(SaveGameScriptFunctionsTest, LoadedRecordWithoutRunLeavesNoOldRunBehind)
{
    StartCareer();
    CPSaveSlot save = Save("current");
    WriteSlot(1, save);
    // The upper case name must reach slot 1 too, so slot names are matched without regard to case.
    Run("LoadGame('SAVE1.SAV')");
    EXPECT_EQ(state.GetSaveSlot(), 1);
    EXPECT_EQ(state.GetCurrentMission(), 6);
    const PLevelRecord& second = *state.GetLevelRecord(2);
    EXPECT_EQ(second.bestTime, 40.0f);
    EXPECT_EQ(second.mark, 4);
    EXPECT_EQ(second.carName, "");
    EXPECT_TRUE(second.run.empty());
}

TEST_F(SaveGameScriptFunctionsTest, TruncatedSlotChangesNothing)
{
    StartCareer();
    const std::string bytes = Bytes(Save("other"));
    // Starts at 1 because an empty file is a free slot, which has its own test. The full length is
    // left out because that save would load.
    for (std::size_t length = 1; length < bytes.size(); ++length)
    {
        folder.WriteFile(SlotFile(3), bytes.substr(0, length));
        Run("loaded = LoadGame('save3.sav')");
        EXPECT_FALSE(runner.Global<bool>("loaded")) << length;
    }
    // One check after the loop is enough, since nothing inside it would put the career's values
    // back after a wrong load.
    ExpectCareerUnchanged();
}

TEST_F(SaveGameScriptFunctionsTest, CorruptSlotChangesNothing)
{
    StartCareer();
    std::string bytes = Bytes(Save("other"));
    bytes[bytes.size() - 33] = '\x7f'; // a sample count of level 10 far beyond the file
    // The extra text adds a few bytes but not nearly enough for the claimed samples, so the load
    // must still be refused.
    folder.WriteFile(SlotFile(3), bytes + "trailing");
    Run("loaded = LoadGame('save3.sav')");
    EXPECT_FALSE(runner.Global<bool>("loaded"));
    ExpectCareerUnchanged();
}

TEST_F(SaveGameScriptFunctionsTest, FreeSlotsLoadNothing)
{
    StartCareer();
    // Slot 1 is an empty file and slot 2 has no file. Both must give false and leave the career as
    // it is.
    folder.WriteFile(SlotFile(1), "");
    Run("empty = LoadGame('save1.sav') missing = LoadGame('save2.sav')");
    EXPECT_FALSE(runner.Global<bool>("empty"));
    EXPECT_FALSE(runner.Global<bool>("missing"));
    ExpectCareerUnchanged();
}

TEST_F(SaveGameScriptFunctionsTest, NamesOtherThanSlotFilesAreRefused)
{
    StartCareer();
    const std::string save = Bytes(Save("forged"));
    // Real, loadable saves lie where the refused names would lead. A name that slipped through
    // would thus show up as a loaded career or a changed file.
    folder.WriteFile("save1.sav", save);
    folder.WriteFile("DATA/save1.sav", save);
    folder.WriteFile("DATA/Saves/save6.sav", save);
    folder.WriteFile("DATA/Saves/save01.sav", save);
    folder.WriteFile("DATA/Saves/other.sav", save);
    folder.WriteFile(SlotFile(1), Bytes(Save("real")));
    // The entries are Lua source, which is why nil, a table and a number can stand among them.
    // Backslashes pass through two languages: four in C++ become two in Lua and one in the name,
    // so the first entry means ..\..\save1.sav.
    for (const char* name :
         {"'..\\\\..\\\\save1.sav'", "'../save1.sav'", "'..\\\\save1.sav'", "'save6.sav'",
          "'save01.sav'", "'save-1.sav'", "'other.sav'", "'/etc/passwd'", "'C:\\\\save1.sav'",
          "'save1.sav/'", "''", "nil", "{}", "1"})
    {
        Run(std::string("loaded = LoadGame(") + name + ") deleted = DeleteSave(" + name + ")");
        EXPECT_FALSE(runner.Global<bool>("loaded")) << name;
        EXPECT_FALSE(runner.Global<bool>("deleted")) << name;
    }
    ExpectCareerUnchanged();
    // Deleting empties a file, so comparing the full content shows that no refused name deleted or
    // rewrote one of these.
    for (const char* path : {"save1.sav", "DATA/save1.sav", "DATA/Saves/save6.sav",
                             "DATA/Saves/save01.sav", "DATA/Saves/other.sav"})
        EXPECT_EQ(folder.ReadFile(path), save) << path;
    EXPECT_EQ(SlotContent(1)->profileName, "real");
}

TEST_F(SaveGameScriptFunctionsTest, SavesListTheProfileOfEachSlot)
{
    WriteSlot(0, Save("alice"));
    folder.WriteFile(SlotFile(1), "");
    // Thirty bytes cover both names with their lengths, 4 + 3 + 4 + 3, and the 16 bytes of the
    // time. The levels are gone but the profile name is still readable.
    folder.WriteFile(SlotFile(2), Bytes(Save("cut")).substr(0, 30));
    WriteSlot(5, Save("bob"));
    Run("count, names = GetSaves()");
    // The count is the number of slots, not of filled ones: only three slots here have a name to
    // show.
    EXPECT_EQ(runner.Global<int>("count"), 6);
    EXPECT_EQ(runner.GlobalList("names"), (Texts{"alice", "", "cut", "", "", "bob"}))
        << "a damaged slot is listed with the profile name it still shows";
}

// Deleting keeps the file but cuts it to no bytes, which the list and the search for a free slot
// both treat as empty.
TEST_F(SaveGameScriptFunctionsTest, DeletedSlotIsEmptyAndFree)
{
    WriteSlot(2, Save("alice"));
    WriteSlot(3, Save("bob"));
    Run("deleted = DeleteSave('save2.sav') count, names = GetSaves()");
    EXPECT_TRUE(runner.Global<bool>("deleted"));
    EXPECT_TRUE(folder.Exists(SlotFile(2)));
    EXPECT_EQ(folder.ReadFile(SlotFile(2)), "");
    EXPECT_EQ(runner.GlobalList("names"), (Texts{"", "", "", "bob", "", ""}));
    // Slot 2 is free again, but slot 0 is free as well and comes first.
    Run("SaveGame()");
    EXPECT_EQ(state.GetSaveSlot(), 0);
}

TEST_F(SaveGameScriptFunctionsTest, NewPlayerTakesAFreeSlotBeforeSlotZero)
{
    WriteSlot(0, Save("alice"));
    WriteSlot(1, Save("bob"));
    // The profile comes from the state and the player name from the argument. NewPlayer has to
    // write both at once, without a separate SaveGame.
    state.SetProfileName("carol");
    Run("saved = NewPlayer('viper')");
    EXPECT_TRUE(runner.Global<bool>("saved"));
    EXPECT_EQ(state.GetPlayerName(), "viper");
    EXPECT_EQ(state.GetSaveSlot(), 2);
    EXPECT_EQ(SlotContent(0)->profileName, "alice");
    EXPECT_EQ(SlotContent(1)->profileName, "bob");
    ASSERT_TRUE(SlotContent(2).has_value());
    EXPECT_EQ(SlotContent(2)->profileName, "carol");
    EXPECT_EQ(SlotContent(2)->playerName, "viper");
}

TEST_F(SaveGameScriptFunctionsTest, NewPlayerOverwritesSlotZeroOnlyWhenAllAreTaken)
{
    // The six saves share the default time, so none is older than another and slot 0 is the one
    // given up.
    for (int slot = 0; slot < 6; ++slot)
        WriteSlot(slot, Save("p" + std::to_string(slot)));
    state.SetProfileName("carol");
    Run("NewPlayer('tvr')");
    EXPECT_EQ(SlotContent(0)->profileName, "carol");
    EXPECT_EQ(SlotContent(1)->profileName, "p1");
}

TEST_F(SaveGameScriptFunctionsTest, EveryNewCareerFillsOneSlot)
{
    // The oldest date makes this save the first candidate for overwriting if a free slot were
    // missed.
    WriteSlot(0, Save("real", MakeSaveTime(2020, 1, 1, 0, 0, 0)));
    const std::string real = folder.ReadFile(SlotFile(0));
    const Texts profiles = {"anna", "boris", "clara", "dmitri"};
    for (const std::string& profile : profiles)
    {
        // From the second round on, the state still holds the slot of the previous career when the
        // new one begins. NewPlayer must move to a free slot and SaveGame must then stay in it, so
        // four careers fill slots 1 to 4.
        Run("SetProfileName('" + profile + "') NewPlayer('uaz') SetPoints(5) SaveGame()");
        SCOPED_TRACE(profile);
        EXPECT_EQ(SlotContent(state.GetSaveSlot())->points, 5) << "the new career's slot";
    }
    Run("count, names = GetSaves()");
    EXPECT_EQ(runner.GlobalList("names"), (Texts{"real", "anna", "boris", "clara", "dmitri", ""}));
    EXPECT_EQ(folder.ReadFile(SlotFile(0)), real);
}

TEST_F(SaveGameScriptFunctionsTest, DamagedSlotsAreListedReportedAndKept)
{
    const std::string whole = Bytes(Save("alice"));
    // The first level's best time, after the names, the time and two counts.
    const std::size_t bestTime = 4 + 5 + 4 + 3 + 16 + 4 + 4;
    std::string nan = whole;
    // The offset is 40, and the four bytes are a float NaN in little-endian order. The explicit
    // length is needed because the text starts with a zero byte.
    nan.replace(bestTime, 4, std::string("\0\0\xC0\x7F", 4));
    ASSERT_FALSE(CPSaveSlot::Decode(nan.data(), nan.size()).has_value());
    folder.WriteFile(SlotFile(0), nan);
    folder.WriteFile(SlotFile(1), whole + "xy");
    // Read as a name length this is 2147483647 with nothing behind it, so no name can be recovered
    // and the list shows "?".
    folder.WriteFile(SlotFile(2), std::string("\xFF\xFF\xFF\x7F", 4));
    // Reports of earlier tests would otherwise be counted below.
    GetLog().ClearReports();
    StartCareer();
    Run("count, names = GetSaves() loaded = LoadGame('save1.sav') saved = SaveGame()");
    EXPECT_EQ(runner.GlobalList("names"), (Texts{"alice", "alice", "?", "", "", ""}));
    EXPECT_FALSE(runner.Global<bool>("loaded"));
    EXPECT_TRUE(runner.Global<bool>("saved"));
    // The three damaged slots count as taken, so the save goes past them to the first free slot
    // and their bytes stay for a later rescue.
    EXPECT_EQ(state.GetSaveSlot(), 3);
    EXPECT_EQ(folder.ReadFile(SlotFile(0)), nan);
    EXPECT_EQ(folder.ReadFile(SlotFile(1)), whole + "xy");
    int reports = 0;
    for (const auto& report : GetLog().Reports())
        reports += report.text.find("holds no whole save") != std::string::npos;
    EXPECT_EQ(reports, 4) << "three listed, one refused load";
}

TEST_F(SaveGameScriptFunctionsTest, ReadOnlySlotIsNotWritten)
{
    WriteSlot(2, Save("kept"));
    std::filesystem::permissions(folder.Path() / SlotFile(2), std::filesystem::perms::owner_read);
    // Loading makes slot 2 current, so the save aims at the protected file. It must fail there
    // instead of moving to a free slot, and the file keeps 77 points, not 999.
    Run("loaded = LoadGame('save2.sav') SetPoints(999) saved = SaveGame() deleted = "
        "DeleteSave('save2.sav')");
    EXPECT_TRUE(runner.Global<bool>("loaded"));
    EXPECT_FALSE(runner.Global<bool>("saved"));
    EXPECT_FALSE(runner.Global<bool>("deleted"));
    EXPECT_EQ(SlotContent(2)->points, 77);
    EXPECT_EQ(state.GetSaveSlot(), 2);
    EXPECT_FALSE(folder.Exists(SlotFile(2) + ".tmp"));
}

TEST_F(SaveGameScriptFunctionsTest, SavesReachTheDiskBeforeTheyReplaceASlot)
{
    StartCareer();
    // The counters are compared with a reading taken just before the save, so flushes from earlier
    // saves do not matter. One save should flush one file and one folder.
    const DiskFlushCounts before = GetDiskFlushCounts();
    Run("saved = SaveGame()");
    ASSERT_TRUE(runner.Global<bool>("saved"));
    const DiskFlushCounts after = GetDiskFlushCounts();
    EXPECT_EQ(after.files, before.files + 1);
    EXPECT_EQ(after.folders, before.folders + 1);
    EXPECT_FALSE(folder.Exists(SlotFile(0) + ".tmp"));
}

TEST_F(SaveGameScriptFunctionsTest, NewPlayerWithoutANameDoesNothing)
{
    Run("a = NewPlayer() b = NewPlayer({})");
    EXPECT_FALSE(runner.Global<bool>("a"));
    EXPECT_FALSE(runner.Global<bool>("b"));
    // The missing name has to be noticed before the save folder is created, not just before the
    // file is written.
    EXPECT_FALSE(folder.Exists("DATA"));
}

TEST_F(SaveGameScriptFunctionsTest, InitPlayerReadsTheProfileFile)
{
    folder.WriteFile("DATA/player.dat",
                     "mgun\nnone\nnone\nspike\nplate\nbump\nv8\nbomb\n2\nnitro\nnone\n");
    Run("InitPlayer()");
    EXPECT_EQ(state.GetCarSetup().weapon1, "mgun");
    EXPECT_EQ(state.GetCarSetup().superWeaponCount, 2);
    EXPECT_EQ(state.GetCommittedCarSetup().engine, "v8");
}

TEST_F(SaveGameScriptFunctionsTest, WithoutGameStateNothingIsSavedOrLoaded)
{
    WriteSlot(0, Save("alice"));
    // Without a state there is no career to write or fill, but listing needs only the files and
    // must still work.
    g_GameState = nullptr;
    Run(R"(
        saved = SaveGame()
        loaded = LoadGame('save0.sav')
        created = NewPlayer('x')
        InitPlayer()
        count, names = GetSaves()
    )");
    EXPECT_FALSE(runner.Global<bool>("saved"));
    EXPECT_FALSE(runner.Global<bool>("loaded"));
    EXPECT_FALSE(runner.Global<bool>("created"));
    EXPECT_EQ(runner.GlobalList("names"), (Texts{"alice", "", "", "", "", ""}));
    EXPECT_FALSE(folder.Exists(SlotFile(1)));
}

TEST_F(SaveGameScriptFunctionsTest, CareerIsPlayedSavedListedLoadedAndDeletedFromScripts)
{
    Run(R"(
        SetProfileName('anna')
        SetPlayerName('bmw')
        SetCurrentMission(4)
        SetNumRacesPassed(3)
        SetPoints(250)
    )");
    // The race: two timed laps and the level's new best lap with its run.
    state.SetLapCount(2);
    state.SetCurrentLap(1);
    state.SetCurrentLapTime(70.5f);
    state.SetCurrentLap(2);
    state.SetCurrentLapTime(65.25f);
    ASSERT_TRUE(state.OfferBestLap(3, 65.25f, "bmw", {{{1.0f, 2.0f, 3.0f}, {}, 0.5f}}));
    // Changing the profile must also part the career from slot 0, so the second save lands in slot
    // 1 and "anna" is still there to load.
    Run(R"(
        entered = CheckPlayerRecords(3)
        saved = SaveGame()
        SetProfileName('boris')
        savedOther = SaveGame()
        count, names = GetSaves()
        loaded = LoadGame('save0.sav')
        profile, player = GetProfileName(), GetPlayerName()
        races, points = GetNumRacesPassed(), GetPoints()
        records = GetRecords(3)
        first = records[1]
        deleted = DeleteSave('save1.sav')
        count, namesAfter = GetSaves()
    )");
    EXPECT_TRUE(runner.Global<bool>("entered"));
    EXPECT_TRUE(runner.Global<bool>("saved"));
    EXPECT_TRUE(runner.Global<bool>("savedOther"));
    EXPECT_EQ(runner.GlobalList("names"), (Texts{"anna", "boris", "", "", "", ""}));
    EXPECT_TRUE(runner.Global<bool>("loaded"));
    EXPECT_EQ(state.GetSaveSlot(), 0);
    EXPECT_EQ(runner.Global<std::string>("profile"), "anna");
    EXPECT_EQ(runner.Global<std::string>("player"), "bmw");
    EXPECT_EQ(runner.Global<int>("races"), 3);
    EXPECT_EQ(runner.Global<int>("points"), 250);
    // The lap of 65.25 seconds is shown as minutes, seconds and hundredths: 1, 5 and 25.
    EXPECT_EQ(runner.GlobalList("first"), (Texts{"anna", "01:05:25"}));
    const PLevelRecord& record = *state.GetLevelRecord(3);
    EXPECT_EQ(record.bestTime, 65.25f);
    EXPECT_EQ(record.carName, "bmw");
    ASSERT_EQ(record.run.size(), 1u);
    EXPECT_EQ(record.run[0].time, 0.5f);
    EXPECT_TRUE(runner.Global<bool>("deleted"));
    EXPECT_EQ(runner.GlobalList("namesAfter"), (Texts{"anna", "", "", "", "", ""}));
}
