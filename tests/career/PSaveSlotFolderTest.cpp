/*
 * Exercises the six save slot files on a real file system: reading, writing, clearing and choosing
 * the slot for a new save. The fixture's TempFolder serves as the game folder, and tests plant
 * files there directly to get whole, damaged, empty or read-only slots. New bytes go to a .tmp
 * file beside the slot first, and the slot changes only once they are whole. Many tests therefore
 * look both at the slot's bytes and at what is left of the .tmp file.
 */
#include "career/PSaveSlotFolder.h"

#include "tests/career/SaveSlotFixtures.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{

using SlotState = CPSaveSlotFolder::SlotState;

// Gives the encoded save as a string, which compares directly with what ReadFile returns.
std::string Bytes(const CPSaveSlot& save)
{
    const std::vector<char> bytes = save.Encode();
    return {bytes.begin(), bytes.end()};
}

// The path is relative to the temporary folder and uses forward slashes, whereas SlotPath joins
// its parts with backslashes.
std::string SlotFile(int slot)
{
    return "DATA/Saves/save" + std::to_string(slot) + ".sav";
}

class PSaveSlotFolderTest : public testing::Test
{
protected:
    // Plants the file without going through CPSaveSlotFolder::Write, so tests of reading do not
    // depend on it.
    void WriteSlot(int slot, const CPSaveSlot& save) const
    {
        folder.WriteFile(SlotFile(slot), Bytes(save));
    }

    // GoogleTest builds a new fixture for each test, so no slot file survives into the next.
    TempFolder folder;
};

struct NamedSlot
{
    const char* name;
    // Empty when the name is not that of a slot file.
    std::optional<int> slot;
};

// GoogleTest finds this overload through the argument's namespace and prints the file name when a
// case fails.
void PrintTo(const NamedSlot& named, std::ostream* out)
{
    *out << '"' << named.name << '"';
}

class SlotFileNames : public testing::TestWithParam<NamedSlot>
{
};

// A name has to be exactly save, one digit from 0 to 5 and .sav, in any letter case. A leading
// zero, a further ending, a folder in front or a slash behind makes it no slot file.
INSTANTIATE_TEST_SUITE_P(
    Names, SlotFileNames,
    testing::Values(
        NamedSlot{"save0.sav", 0}, NamedSlot{"save5.sav", 5}, NamedSlot{"SAVE3.Sav", 3},
        NamedSlot{"save6.sav", std::nullopt}, NamedSlot{"save-1.sav", std::nullopt},
        NamedSlot{"save04.sav", std::nullopt}, NamedSlot{"save.sav", std::nullopt},
        NamedSlot{"save0.sav.tmp", std::nullopt}, NamedSlot{"", std::nullopt},
        NamedSlot{"../save0.sav", std::nullopt}, NamedSlot{"..\\..\\save1.sav", std::nullopt},
        NamedSlot{"/tmp/save0.sav", std::nullopt}, NamedSlot{"C:\\save0.sav", std::nullopt},
        NamedSlot{"Data\\Saves\\save0.sav", std::nullopt}, NamedSlot{"save1.sav/", std::nullopt}));

TEST_P(SlotFileNames, NameOnlyTheSixSlotFiles)
{
    EXPECT_EQ(CPSaveSlotFolder::SlotOfFileName(GetParam().name), GetParam().slot);
}

TEST(SlotFileNamesTest, AreSaveNumberDotSav)
{
    EXPECT_EQ(CPSaveSlotFolder::FileName(4), "save4.sav");
    EXPECT_EQ(CPSaveSlotFolder::SlotPath(4), "DATA\\Saves\\save4.sav");
    // The length of 11 keeps the zero byte and the x behind the 9 characters of save1.sav. A
    // comparison that stopped at the zero would answer slot 1.
    EXPECT_EQ(CPSaveSlotFolder::SlotOfFileName(std::string("save1.sav\0x", 11)), std::nullopt);
}

} // namespace

TEST_F(PSaveSlotFolderTest, WrittenSlotReadsBack)
{
    const CPSaveSlot save = MakeSave("alice");
    ASSERT_TRUE(CPSaveSlotFolder::Write(2, save));
    EXPECT_EQ(folder.ReadFile(SlotFile(2)), Bytes(save));
    EXPECT_FALSE(folder.Exists(SlotFile(2) + ".tmp"));
    CPSaveSlot read;
    ASSERT_EQ(CPSaveSlotFolder::Read(2, read), SlotState::Saved);
    ExpectSameSave(read, save);
}

TEST_F(PSaveSlotFolderTest, MissingAndEmptySlotsAreFreeDamagedOnesAreKept)
{
    folder.WriteFile(SlotFile(1), "");
    // The name takes 4 bytes of length and 3 letters, so 20 bytes are too few for a save but
    // enough to read bob from. In slot 3 a single extra byte does the damage.
    folder.WriteFile(SlotFile(2), Bytes(MakeSave("bob")).substr(0, 20));
    folder.WriteFile(SlotFile(3), Bytes(MakeSave("carol")) + "x");
    CPSaveSlot read;
    EXPECT_EQ(CPSaveSlotFolder::Read(0, read), SlotState::Free);
    // An empty file counts as free like a missing one, which is how a cleared slot becomes
    // available again.
    EXPECT_EQ(CPSaveSlotFolder::Read(1, read), SlotState::Free);
    EXPECT_EQ(CPSaveSlotFolder::Read(2, read), SlotState::Damaged);
    EXPECT_EQ(CPSaveSlotFolder::Read(3, read), SlotState::Damaged);
    EXPECT_TRUE(CPSaveSlotFolder::IsFree(0));
    EXPECT_TRUE(CPSaveSlotFolder::IsFree(1));
    EXPECT_FALSE(CPSaveSlotFolder::IsFree(2));
    EXPECT_FALSE(CPSaveSlotFolder::IsFree(3));
    EXPECT_EQ(CPSaveSlotFolder::LegibleProfileName(2), "bob");
    EXPECT_EQ(CPSaveSlotFolder::LegibleProfileName(3), "carol");
}

TEST_F(PSaveSlotFolderTest, DamagedAndReadOnlySlotsAreNeverTakenForANewSave)
{
    // Slots 0 and 1 are the oldest saves, but slot 0 is damaged and slot 1 read-only.
    folder.WriteFile(SlotFile(0), Bytes(MakeSave("old", MakeSaveTime(2020, 1, 1, 0, 0, 0))) + "x");
    WriteSlot(1, MakeSave("old", MakeSaveTime(2020, 1, 1, 0, 0, 0)));
    ASSERT_TRUE(std::filesystem::exists(folder.Path() / SlotFile(1)));
    // Only the file loses its write permission. On Linux a file can still be replaced by a rename
    // while its folder is writable, so Write and Clear have to test for read-only themselves.
    std::filesystem::permissions(folder.Path() / SlotFile(1),
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read);
    for (int slot = 2; slot < CPSaveSlotFolder::kSlotCount; ++slot)
        WriteSlot(slot, MakeSave("p", MakeSaveTime(2026, 1, 1, 0, 0, slot)));
    EXPECT_TRUE(CPSaveSlotFolder::IsReadOnly(1));
    EXPECT_EQ(CPSaveSlotFolder::FirstFreeSlot(), std::nullopt);
    // The other four saves are a second apart, and slot 2 is the oldest of them.
    EXPECT_EQ(CPSaveSlotFolder::SlotForNewSave(), 2);

    const std::string readOnlyBytes = folder.ReadFile(SlotFile(1));
    EXPECT_FALSE(CPSaveSlotFolder::Write(1, MakeSave("new")));
    EXPECT_FALSE(CPSaveSlotFolder::Clear(1));
    EXPECT_EQ(folder.ReadFile(SlotFile(1)), readOnlyBytes);
    EXPECT_FALSE(folder.Exists(SlotFile(1) + ".tmp"));
}

TEST_F(PSaveSlotFolderTest, SlotsOutsideZeroToFiveAreRefused)
{
    for (int slot : {-1, 6, 1000})
    {
        EXPECT_FALSE(CPSaveSlotFolder::Write(slot, MakeSave("x"))) << slot;
        EXPECT_FALSE(CPSaveSlotFolder::Clear(slot)) << slot;
        CPSaveSlot read;
        // Free does not mean usable here, as Write and Clear refuse the same numbers.
        EXPECT_EQ(CPSaveSlotFolder::Read(slot, read), SlotState::Free) << slot;
    }
    // The refusal has to come before the saves folder is made.
    EXPECT_FALSE(folder.Exists("DATA"));
}

TEST_F(PSaveSlotFolderTest, ClearLeavesAnEmptyFile)
{
    WriteSlot(3, MakeSave("carol"));
    ASSERT_TRUE(CPSaveSlotFolder::Clear(3));
    EXPECT_TRUE(folder.Exists(SlotFile(3)));
    EXPECT_EQ(folder.ReadFile(SlotFile(3)), "");
    EXPECT_TRUE(CPSaveSlotFolder::IsFree(3));
}

TEST_F(PSaveSlotFolderTest, SaveCutShortLeavesTheOldSlot)
{
    const CPSaveSlot old = MakeSave("old");
    WriteSlot(1, old);
    const std::string newBytes = Bytes(MakeSave("new"));
    // The process ended after a part of the temporary file was written.
    folder.WriteFile(SlotFile(1) + ".tmp", newBytes.substr(0, 9));
    CPSaveSlot read;
    ASSERT_EQ(CPSaveSlotFolder::Read(1, read), SlotState::Saved);
    ExpectSameSave(read, old);
    // The next save goes through whole.
    ASSERT_TRUE(CPSaveSlotFolder::Write(1, MakeSave("new")));
    // Comparing all the bytes shows that the 9 stale ones were replaced and not added to.
    EXPECT_EQ(folder.ReadFile(SlotFile(1)), newBytes);
    EXPECT_FALSE(folder.Exists(SlotFile(1) + ".tmp"));
}

TEST_F(PSaveSlotFolderTest, SaveThatCannotBeWrittenFailsAndKeepsTheSlot)
{
    WriteSlot(4, MakeSave("kept"));
    // A folder that is not empty takes the temporary file's name, so it can neither be opened for
    // writing nor removed by a plain delete.
    std::filesystem::create_directories(folder.Path() / (SlotFile(4) + ".tmp") / "blocker");
    EXPECT_FALSE(CPSaveSlotFolder::Write(4, MakeSave("lost")));
    // Clear fails for the same reason, so it depends on the temporary file too.
    EXPECT_FALSE(CPSaveSlotFolder::Clear(4));
    EXPECT_EQ(folder.ReadFile(SlotFile(4)), Bytes(MakeSave("kept")));
}

TEST_F(PSaveSlotFolderTest, SaveCutShortByAFullDiskFailsAndKeepsTheSlot)
{
    WriteSlot(4, MakeSave("kept"));
    // Every write to the temporary file fails as on a full disk.
    std::filesystem::create_symlink("/dev/full", folder.Path() / (SlotFile(4) + ".tmp"));
    EXPECT_FALSE(CPSaveSlotFolder::Write(4, MakeSave("lost")));
    EXPECT_EQ(folder.ReadFile(SlotFile(4)), Bytes(MakeSave("kept")));
    // symlink_status asks about the link itself and not its target. The link has to be gone, or
    // the next save would go to the device again.
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(folder.Path() / (SlotFile(4) + ".tmp"))));
    EXPECT_TRUE(CPSaveSlotFolder::Write(4, MakeSave("next")));
    EXPECT_EQ(folder.ReadFile(SlotFile(4)), Bytes(MakeSave("next")));
}

TEST_F(PSaveSlotFolderTest, MissingSavesFolderIsMade)
{
    // The temporary folder starts without DATA, so both folder levels have to be made before the
    // file can be opened.
    ASSERT_TRUE(CPSaveSlotFolder::Write(0, MakeSave("first")));
    EXPECT_EQ(folder.ReadFile(SlotFile(0)), Bytes(MakeSave("first")));
}

TEST_F(PSaveSlotFolderTest, SlotFilesAreFoundInAnyLetterCase)
{
    // Linux tells letter cases apart, so the slot has to be found by comparing names without case.
    // The later write must reuse the path it found; building DATA/Saves anew would leave two files
    // for slot 2.
    folder.WriteFile("data/saves/SAVE2.SAV", Bytes(MakeSave("upper")));
    CPSaveSlot read;
    ASSERT_EQ(CPSaveSlotFolder::Read(2, read), SlotState::Saved);
    EXPECT_EQ(read.profileName, "upper");
    ASSERT_TRUE(CPSaveSlotFolder::Write(2, MakeSave("replaced")));
    EXPECT_EQ(folder.ReadFile("data/saves/SAVE2.SAV"), Bytes(MakeSave("replaced")));
    EXPECT_FALSE(folder.Exists("DATA"));
}

TEST_F(PSaveSlotFolderTest, NewSaveTakesTheFirstFreeSlot)
{
    EXPECT_EQ(CPSaveSlotFolder::SlotForNewSave(), 0);
    for (int slot : {0, 1, 2})
        WriteSlot(slot, MakeSave("p" + std::to_string(slot)));
    EXPECT_EQ(CPSaveSlotFolder::SlotForNewSave(), 3);
    EXPECT_EQ(CPSaveSlotFolder::FirstFreeSlot(), 3);
    folder.WriteFile(SlotFile(1), "");
    // An emptied lower slot comes before slot 3, which was never used.
    EXPECT_EQ(CPSaveSlotFolder::SlotForNewSave(), 1);
}

TEST_F(PSaveSlotFolderTest, NewSaveOverwritesTheSlotSavedLongestAgo)
{
    // Slot 4 is the oldest only when the dates are compared as a whole: its
    // minute and second lie after slot 0's.
    const SYSTEMTIME times[] = {
        MakeSaveTime(2026, 6, 1, 10, 0, 0),    MakeSaveTime(2026, 6, 2, 10, 0, 0),
        MakeSaveTime(2026, 6, 1, 12, 30, 30),  MakeSaveTime(2027, 1, 1, 0, 0, 0),
        MakeSaveTime(2026, 5, 31, 23, 59, 59), MakeSaveTime(2026, 6, 1, 10, 0, 0, 1),
    };
    for (int slot = 0; slot < CPSaveSlotFolder::kSlotCount; ++slot)
        WriteSlot(slot, MakeSave("p", times[slot]));
    EXPECT_EQ(CPSaveSlotFolder::FirstFreeSlot(), std::nullopt);
    // Slot 4 was saved on 31 May at 23:59:59, before slot 0 on 1 June at 10:00:00. Slot 5 is a
    // single millisecond later than slot 0.
    EXPECT_EQ(CPSaveSlotFolder::SlotForNewSave(), 4);
}

TEST_F(PSaveSlotFolderTest, EqualTimesGoToTheLowerSlot)
{
    for (int slot = 0; slot < CPSaveSlotFolder::kSlotCount; ++slot)
        WriteSlot(slot, MakeSave("p", MakeSaveTime(2026, 1, 1, 0, 0, slot < 2 ? 5 : 1)));
    // Slots 0 and 1 have second 5 and the rest second 1, so slots 2 to 5 tie as the oldest and the
    // lowest of them is taken.
    EXPECT_EQ(CPSaveSlotFolder::SlotForNewSave(), 2);
}
