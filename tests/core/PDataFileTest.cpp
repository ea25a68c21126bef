/*
 * Checks reading and writing of the game's binary files through CPDataFile and CPDataFileWriter. A
 * reader loads a whole file into a buffer and then moves a read position through it; short or
 * damaged data yields zeros and empty strings, and the position never passes the end. A writer
 * collects fields in memory and puts them on disk with Save, or with SaveReplacing, which goes
 * through a temporary file. Most tests work on real files in a TempFolder and compare exact bytes,
 * so they pin the stored format as well as the calls.
 */
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/Scramble.h"
#include "platform/win32/FileMove.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

std::string Contents(const CPDataFile& file)
{
    // The length is passed explicitly because the data may contain zero bytes, at which a plain C
    // string would end.
    return std::string(file.GetData(), static_cast<size_t>(file.GetLength()));
}

std::string Scrambled(const std::string& text)
{
    // Works on a copy, since ScrambleBuffer changes its buffer in place.
    std::vector<char> bytes(text.begin(), text.end());
    ScrambleBuffer(bytes);
    return std::string(bytes.begin(), bytes.end());
}

// A loaded data file over `bytes`, written to "data.bin" in the current folder.
CPDataFile LoadedFile(const TempFolder& folder, const std::string& bytes)
{
    folder.WriteFile("data.bin", bytes);
    CPDataFile file("data.bin");
    // An ASSERT cannot be used here, because it returns without a value and this function has to
    // return a file.
    EXPECT_EQ(file.Load(), S_OK);
    return file;
}

} // namespace

TEST(PDataFile, LoadsALooseFileThroughTheResolverWithALowerCasePath)
{
    TempFolder folder;
    // The length 9 covers four letters, the zero byte and four more letters; without it the string
    // would stop after "mesh".
    folder.WriteFile("Data/Meshes/Car.rdf", std::string("mesh\0data", 9));

    CPDataFile file("DATA\\meshes\\CAR.RDF");
    // The path is lower-cased on construction, yet Load must still find the file whose name on
    // disk has capitals.
    EXPECT_EQ(file.GetPath(), "data\\meshes\\car.rdf");
    EXPECT_EQ(file.GetLength(), 0);
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(Contents(file), std::string("mesh\0data", 9));
}

TEST(PDataFile, UnscramblesALooseFileOnlyWithTheScrambleFlag)
{
    TempFolder folder;
    folder.WriteFile("save.dat", Scrambled("player one"));

    CPDataFile scrambled("save.dat", true);
    ASSERT_EQ(scrambled.Load(), S_OK);
    EXPECT_EQ(Contents(scrambled), "player one");

    CPDataFile plain("save.dat");
    // Loading without the flag still succeeds and hands over the raw bytes, so the caller has to
    // know which files are scrambled.
    ASSERT_EQ(plain.Load(), S_OK);
    EXPECT_EQ(Contents(plain), Scrambled("player one"));
}

TEST(PDataFile, EmptyFileLoadsWithLengthZero)
{
    TempFolder folder;
    const CPDataFile file = LoadedFile(folder, "");
    EXPECT_EQ(file.GetLength(), 0);
}

TEST(PDataFile, MissingFileFailsWithAnEmptyBuffer)
{
    TempFolder folder;
    folder.WriteFile("present.txt", "abc");
    CPDataFile file("present.txt");
    ASSERT_EQ(file.Load(), S_OK);

    CPDataFile missing("missing.txt");
    EXPECT_TRUE(FAILED(missing.Load()));
    EXPECT_EQ(missing.GetLength(), 0);
}

// Names come from the game's files and scripts: none reaches a file outside
// the game folder, whichever way it is spelt.
TEST(PDataFile, NamesThatLeaveTheGameFolderOpenNothing)
{
    TempFolder folder;
    folder.WriteFile("outside.bin", "secret");
    const std::filesystem::path absolute = folder.WriteFile("game/Data/inside.bin", "data");
    // The game folder becomes the current one, with outside.bin one level above it. That file
    // exists, so a failure below comes from the refused name and not from a missing file.
    std::filesystem::current_path(folder.Path() / "game");

    // The list includes the absolute path of inside.bin: an absolute name is refused even when it
    // points into the game folder.
    for (const std::string& name :
         std::vector<std::string>{"..\\outside.bin", "../outside.bin", "Data/../../outside.bin",
                                  absolute.string(), (folder.Path() / "outside.bin").string()})
    {
        CPDataFile file(name);
        EXPECT_EQ(file.Load(), E_FAIL) << name;
        EXPECT_EQ(file.GetLength(), 0) << name;
    }
    // The same file opens by its relative name, which shows that the folder itself is readable.
    CPDataFile inside("Data\\inside.bin");
    ASSERT_EQ(inside.Load(), S_OK);
    EXPECT_EQ(Contents(inside), "data");
}

TEST(PDataFile, LoadReadsTheFileAgainAndKeepsTheReadPosition)
{
    TempFolder folder;
    folder.WriteFile("numbers.bin", std::string("\1\0\0\0\2\0\0\0", 8));
    CPDataFile file("numbers.bin");
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(file.ReadInt(), 1);

    // Holds 5, 6 and 7. The position stays at 4 across the second Load, so the next integer is 6
    // and not 5.
    folder.WriteFile("numbers.bin", std::string("\5\0\0\0\6\0\0\0\7\0\0\0", 12));
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(file.GetLength(), 12);
    EXPECT_EQ(file.GetPosition(), 4);
    EXPECT_EQ(file.ReadInt(), 6);
}

TEST(PDataFile, ReadsLittleEndianIntegersFloatsAndStrings)
{
    TempFolder folder;
    // Holds -2, 1.5 (0x3FC00000), a string of 3, a string of 4, an empty string and two loose
    // bytes: 4 + 4 + 7 + 8 + 4 + 2 = 29. The literal is cut before the letters because a, b and c
    // are hex digits and would otherwise join the escape in front of them.
    CPDataFile file = LoadedFile(folder, std::string("\xFE\xFF\xFF\xFF"
                                                     "\x00\x00\xC0\x3F"
                                                     "\x03\x00\x00\x00"
                                                     "abc"
                                                     "\x04\x00\x00\x00"
                                                     "ab\0c"
                                                     "\x00\x00\x00\x00"
                                                     "\x01\x02",
                                                     29));
    EXPECT_EQ(file.ReadInt(), -2);
    EXPECT_FLOAT_EQ(file.ReadFloat(), 1.5f);
    EXPECT_EQ(file.ReadString(), "abc");
    EXPECT_EQ(file.ReadString(), "ab");
    // The text ended at its zero byte, but all four stored bytes are consumed: 15 + 4 + 4 = 23.
    // Otherwise the next field would start in the wrong place.
    EXPECT_EQ(file.GetPosition(), 23);
    EXPECT_EQ(file.ReadString(), "");
    EXPECT_EQ(file.GetPosition(), 27);
    char bytes[2] = {};
    EXPECT_EQ(file.Read(bytes, 2), S_OK);
    EXPECT_EQ(std::string(bytes, 2), "\x01\x02");
    EXPECT_EQ(file.GetPosition(), file.GetLength());
}

TEST(PDataFile, ReadPastTheEndCopiesWhatIsLeftAndZeroFillsTheRest)
{
    TempFolder folder;
    CPDataFile file = LoadedFile(folder, "xyz");
    char bytes[6] = {'?', '?', '?', '?', '?', '?'};
    EXPECT_EQ(file.Read(bytes, 5), E_FAIL);
    // Five bytes were asked for and three exist: "xyz" is copied, two zeros follow, and the sixth
    // byte, outside the request, keeps its question mark.
    EXPECT_EQ(std::string(bytes, 6), std::string("xyz\0\0?", 6));
    EXPECT_EQ(file.GetPosition(), 3);
    EXPECT_EQ(file.Read(bytes, 1), E_FAIL);
    EXPECT_EQ(bytes[0], '\0');
    // Asking for nothing succeeds even at the end of the data and with a null buffer.
    EXPECT_EQ(file.Read(nullptr, 0), S_OK);
}

TEST(PDataFile, ReadWithNegativeCountFailsAndTouchesNothing)
{
    TempFolder folder;
    CPDataFile file = LoadedFile(folder, "xyz");
    char byte = '?';
    EXPECT_EQ(file.Read(&byte, -1), E_FAIL);
    EXPECT_EQ(byte, '?');
    EXPECT_EQ(file.GetPosition(), 0);
}

TEST(PDataFile, NumbersPastTheEndAreZeroAndConsumeTheRest)
{
    TempFolder folder;
    CPDataFile file = LoadedFile(folder, std::string("\x07\x00\x00\x00\x01\x02\x03", 7));
    EXPECT_EQ(file.ReadInt(), 7);
    // Three bytes are left, too few for an integer. The result is 0 rather than a number built
    // from 1, 2 and 3, and those bytes are used up.
    EXPECT_EQ(file.ReadInt(), 0);
    EXPECT_EQ(file.GetPosition(), 7);
    EXPECT_EQ(file.ReadFloat(), 0.0f);
    EXPECT_EQ(file.ReadInt(), 0);
    EXPECT_EQ(file.GetPosition(), 7);
}

TEST(PDataFile, IsAtEndOnceNoByteIsLeft)
{
    TempFolder folder;
    CPDataFile file = LoadedFile(folder, std::string("\x07\x00\x00\x00\x01", 5));
    EXPECT_FALSE(file.IsAtEnd());
    file.ReadInt();
    EXPECT_FALSE(file.IsAtEnd()) << "one byte left";
    char byte = 0;
    file.Read(&byte, 1);
    EXPECT_TRUE(file.IsAtEnd());
    // Reading past the end must not move the position away from the end.
    file.ReadInt();
    EXPECT_TRUE(file.IsAtEnd());

    CPDataFile empty = LoadedFile(folder, "");
    EXPECT_TRUE(empty.IsAtEnd());
}

TEST(PDataFile, StringWithABadLengthIsEmpty)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        int positionAfter;
        std::string next;
    };
    // A negative length consumes just its own four bytes, so the next read finds the string "z". A
    // length that is too large consumes everything that is left, and so does a length field cut
    // short.
    const Case cases[] = {
        {"negative length", std::string("\xFF\xFF\xFF\xFF\x01\x00\x00\x00z", 9), 4, "z"},
        {"most negative length", std::string("\x00\x00\x00\x80\x01\x00\x00\x00z", 9), 4, "z"},
        {"length beyond the end",
         std::string("\x05\x00\x00\x00"
                     "abcd",
                     8),
         8, ""},
        {"huge length",
         std::string("\xFF\xFF\xFF\x7F"
                     "abcd",
                     8),
         8, ""},
        {"cut length field", std::string("\x03\x00", 2), 2, ""},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh folder, so no data.bin from the case before is around.
        TempFolder folder;
        CPDataFile file = LoadedFile(folder, c.bytes);
        EXPECT_EQ(file.ReadString(), "") << c.name;
        EXPECT_EQ(file.GetPosition(), c.positionAfter) << c.name;
        EXPECT_EQ(file.ReadString(), c.next) << c.name;
    }
}

TEST(PDataFileWriter, WritesLittleEndianFieldsAndStringsWithoutTerminator)
{
    TempFolder folder;
    CPDataFileWriter writer("out.bin");
    EXPECT_EQ(writer.WriteString("abc"), S_OK);
    EXPECT_EQ(writer.WriteInt(-2), S_OK);
    EXPECT_EQ(writer.WriteInt(0x01020304), S_OK);
    EXPECT_EQ(writer.Write("xy", 2), S_OK);
    // Refused without adding anything: the file below has 4 + 3 + 4 + 4 + 2 = 17 bytes and none of
    // "ignored".
    EXPECT_EQ(writer.Write("ignored", -1), E_FAIL);
    ASSERT_EQ(writer.Save(), S_OK);
    EXPECT_EQ(folder.ReadFile("out.bin"), std::string("\x03\x00\x00\x00"
                                                      "abc"
                                                      "\xFE\xFF\xFF\xFF"
                                                      "\x04\x03\x02\x01"
                                                      "xy",
                                                      17));

    CPDataFile file("out.bin");
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(file.ReadString(), "abc");
    EXPECT_EQ(file.ReadInt(), -2);
    EXPECT_EQ(file.ReadInt(), 0x01020304);
}

TEST(PDataFileWriter, ScrambledFileReadsBackOnlyWithTheScrambleFlag)
{
    TempFolder folder;
    CPDataFileWriter writer("Save.sav", true);
    writer.WriteString("career");
    writer.WriteInt(12345);
    ASSERT_EQ(writer.Save(), S_OK);
    // The expected plain bytes: the length 6, the text, then 12345, which is 0x3039 and is stored
    // low byte first as 39 30 00 00.
    const std::string written =
        std::string("\x06\x00\x00\x00", 4) + "career" + std::string("\x39\x30\x00\x00", 4);

    // The scrambling covers the whole file, length fields included.
    EXPECT_EQ(folder.ReadFile("Save.sav"), Scrambled(written));
    CPDataFile scrambled("save.sav", true);
    ASSERT_EQ(scrambled.Load(), S_OK);
    EXPECT_EQ(Contents(scrambled), written);
    CPDataFile plain("save.sav");
    ASSERT_EQ(plain.Load(), S_OK);
    EXPECT_NE(Contents(plain), written);
}

TEST(PDataFileWriter, SavingAgainWritesTheSameBytes)
{
    TempFolder folder;
    CPDataFileWriter writer("twice.sav", true);
    writer.WriteString("same every time");
    ASSERT_EQ(writer.Save(), S_OK);
    const std::string first = folder.ReadFile("twice.sav");
    // Save must leave the collected bytes as they were; if it scrambled them in place, the second
    // file could differ from the first.
    ASSERT_EQ(writer.Save(), S_OK);
    EXPECT_EQ(folder.ReadFile("twice.sav"), first);
}

TEST(PDataFileWriter, SaveReplacesTheFileIntoAnExistingFolderOfAnyCase)
{
    TempFolder folder;
    // The old content is longer than the new four bytes, so a file that was not cut to size would
    // show leftovers.
    folder.WriteFile("Data/Saves/save0.sav", "a much longer old content");
    CPDataFileWriter writer("DATA\\SAVES\\save0.sav");
    writer.WriteInt(1);
    ASSERT_EQ(writer.Save(), S_OK);
    EXPECT_EQ(folder.ReadFile("Data/Saves/save0.sav"), std::string("\1\0\0\0", 4));
}

TEST(PDataFileWriter, SaveFailsWhenTheFileCannotBeWrittenWhole)
{
    TempFolder folder;
    // Save does not create missing folders; it reports failure.
    CPDataFileWriter missingFolder("no/such/folder/file.bin");
    missingFolder.WriteInt(1);
    EXPECT_EQ(missingFolder.Save(), E_FAIL);

    // On Linux this device can be opened but refuses written data as if the disk were full. Save
    // therefore has to notice a failing write and not just a failing open.
    CPDataFileWriter fullDevice("/dev/full");
    fullDevice.WriteString("does not fit");
    EXPECT_EQ(fullDevice.Save(), E_FAIL);
}

TEST(PDataFileWriter, SaveReplacingFlushesTheNewBytesAndRenamesThemIntoPlace)
{
    TempFolder folder;
    folder.WriteFile("Data/Saves/save0.sav", "a much longer old content");
    CPDataFileWriter writer("DATA\\SAVES\\save0.sav");
    writer.WriteInt(1);
    // The counters are running totals, so the test compares the difference and not absolute
    // values.
    const DiskFlushCounts before = GetDiskFlushCounts();
    ASSERT_EQ(writer.SaveReplacing(), S_OK);
    const DiskFlushCounts after = GetDiskFlushCounts();
    EXPECT_EQ(folder.ReadFile("Data/Saves/save0.sav"), std::string("\1\0\0\0", 4));
    // The temporary file was renamed and not copied, so nothing is left under its name.
    EXPECT_FALSE(folder.Exists("Data/Saves/save0.sav.tmp"));
    EXPECT_EQ(after.files, before.files + 1) << "the file's data before the rename";
    EXPECT_EQ(after.folders, before.folders + 1) << "the folder's entry after it";
}

TEST(PDataFileWriter, SaveReplacingKeepsTheOldFileWhenItCannotWriteTheNewOne)
{
    struct Case
    {
        const char* what;
        void (*prepare)(const TempFolder& folder);
        HRESULT result;
    };
    // Renaming over a read-only file is normally allowed on POSIX systems, so the first case needs
    // its own check in SaveReplacing. The other two spoil the temporary name: as a link to a full
    // device, and as a folder that is not empty.
    const Case cases[] = {
        {"read-only file",
         [](const TempFolder& folder) {
             std::filesystem::permissions(folder.Path() / "scores.dat",
                                          std::filesystem::perms::owner_read);
         },
         E_ACCESSDENIED},
        {"full disk",
         [](const TempFolder& folder)
         { std::filesystem::create_symlink("/dev/full", folder.Path() / "scores.dat.tmp"); },
         E_FAIL},
        {"temporary name taken by a folder",
         [](const TempFolder& folder)
         { std::filesystem::create_directories(folder.Path() / "scores.dat.tmp" / "x"); },
         E_FAIL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.WriteFile("scores.dat", "old");
        c.prepare(folder);
        CPDataFileWriter writer("scores.dat");
        writer.WriteString("new content");
        EXPECT_EQ(writer.SaveReplacing(), c.result);
        EXPECT_EQ(folder.ReadFile("scores.dat"), "old");
        // Looks at the entry itself without following links. The link or folder set up by the case
        // may remain, but no half-written regular file may.
        EXPECT_NE(std::filesystem::symlink_status(folder.Path() / "scores.dat.tmp").type(),
                  std::filesystem::file_type::regular);
    }
}
