/*
 * Covers pack archives from writing and registering them to reading their entries through
 * CPDataFile. Well-formed archives come from WritePackArchive, while damaged ones are put together
 * byte by byte with Int32, Directory and Archive. AddPackArchive appends to the global list
 * g_PackArchives, which CPDataFile searches in order once no loose file is found. Entries are
 * stored scrambled and come back in clear text.
 */
#include "core/PDataFile.h"
#include "core/PPackArchive.h"
#include "core/PackArchiveFile.h"
#include "core/Scramble.h"

#include "tests/support/TempFolder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Writes the low byte first: 400, which is 0x190, becomes 90 01 00 00. The shifts work on the
// unsigned value, so -1 gives four FF bytes.
std::string Int32(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
            static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
}

struct RawEntry
{
    std::string path;
    std::int32_t offset;
    std::int32_t length;
};

// The directory is a count followed by path length, path, offset and length for each entry. A
// one-letter path therefore takes 4 + 1 + 4 + 4 = 13 bytes.
std::string Directory(const std::vector<RawEntry>& entries)
{
    std::string directory = Int32(static_cast<std::int32_t>(entries.size()));
    for (const RawEntry& entry : entries)
        directory += Int32(static_cast<std::int32_t>(entry.path.size())) + entry.path +
                     Int32(entry.offset) + Int32(entry.length);
    return directory;
}

// An archive image built by hand: header, directory, then `contents` as given.
std::string Archive(const std::vector<RawEntry>& entries, const std::string& contents)
{
    // The header holds the directory's size, so the directory is built first. The contents begin
    // at 8 plus that size, and entry offsets count from the start of the archive.
    const std::string directory = Directory(entries);
    return "PPAK" + Int32(static_cast<std::int32_t>(directory.size())) + directory + contents;
}

// The key starts at its first byte here, whatever offset the text later gets in the archive.
std::string Scrambled(const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    ScrambleBuffer(bytes);
    return std::string(bytes.begin(), bytes.end());
}

std::string Contents(const CPDataFile& file)
{
    return std::string(file.GetData(), static_cast<size_t>(file.GetLength()));
}

// The archive list is global, so it is emptied on both sides of a test to keep archives from
// leaking into the next one. The destructor body runs before m_folder is destroyed, so the list is
// cleared while the folder still exists.
class PackArchive : public testing::Test
{
protected:
    PackArchive() { g_PackArchives().clear(); }
    ~PackArchive() override { g_PackArchives().clear(); }

    TempFolder m_folder;
};

} // namespace

TEST_F(PackArchive, FileMissingOnDiskIsReadUnscrambledFromTheArchive)
{
    // 2500 bytes run past the point at which the scramble key starts over.
    const std::string mesh(2500, 'm');
    ASSERT_EQ(WritePackArchive("data.pak", {{"data\\meshes\\car.rdf", mesh},
                                            {"data\\levels\\one.lvl", "track layout"}}),
              S_OK);
    // The stored bytes must not contain the text in clear, which shows that the later match comes
    // from unscrambling.
    EXPECT_EQ(m_folder.ReadFile("data.pak").find("track layout"), std::string::npos);
    ASSERT_EQ(AddPackArchive("DATA.PAK"), S_OK);
    ASSERT_EQ(g_PackArchives().size(), 1u);
    EXPECT_EQ(g_PackArchives()[0].GetEntries().size(), 2u);

    CPDataFile car("Data\\Meshes\\CAR.RDF");
    ASSERT_EQ(car.Load(), S_OK);
    EXPECT_EQ(Contents(car), mesh);
    CPDataFile level("data\\levels\\one.lvl", true);
    ASSERT_EQ(level.Load(), S_OK);
    EXPECT_EQ(Contents(level), "track layout");
}

TEST_F(PackArchive, EntriesOfManyMegabytesAtAnyOffsetReadBackWhole)
{
    // Megabyte-sized files take the large-buffer path; the odd lengths put
    // the second entry's first byte inside a page of the archive.
    std::string large((3 << 20) + 4099, '\0');
    // The product alone repeats every 256 bytes, which would make all 4096-byte blocks equal. The
    // shifted term adds one per block, so data read from a wrong block shows up as a difference.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 131 + (i >> 12));
    const std::string small(4097, 's');
    ASSERT_EQ(WritePackArchive("data.pak", {{"small.bin", small}, {"large.bin", large}}), S_OK);
    ASSERT_EQ(AddPackArchive("data.pak"), S_OK);

    CPDataFile file("large.bin");
    ASSERT_EQ(file.Load(), S_OK);
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of bytes.
    EXPECT_TRUE(Contents(file) == large);
    CPDataFile first("small.bin");
    ASSERT_EQ(first.Load(), S_OK);
    EXPECT_EQ(Contents(first), small);
}

TEST_F(PackArchive, DirectoryPathsAreMatchedLowerCased)
{
    // The path is given in mixed case and asked for in lower case, so a match depends on the
    // stored path being folded.
    ASSERT_EQ(WritePackArchive("a.pak", {{"Data\\Interface\\MENU.INT", "menu"}}), S_OK);
    ASSERT_EQ(AddPackArchive("a.pak"), S_OK);
    CPDataFile file("data\\interface\\menu.int");
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(Contents(file), "menu");
}

TEST_F(PackArchive, LooseFileComesBeforeTheArchive)
{
    m_folder.WriteFile("Data/config.txt", "loose");
    ASSERT_EQ(WritePackArchive("a.pak", {{"data\\config.txt", "packed"}}), S_OK);
    ASSERT_EQ(AddPackArchive("a.pak"), S_OK);
    CPDataFile file("Data\\config.txt");
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(Contents(file), "loose");
}

TEST_F(PackArchive, ArchivesAreSearchedInRegistrationOrder)
{
    ASSERT_EQ(WritePackArchive("first.pak", {{"shared.txt", "first"}}), S_OK);
    ASSERT_EQ(WritePackArchive("second.pak", {{"shared.txt", "second"}, {"only.txt", "only"}}),
              S_OK);
    ASSERT_EQ(AddPackArchive("first.pak"), S_OK);
    ASSERT_EQ(AddPackArchive("second.pak"), S_OK);

    // Both archives hold this path and the one registered first answers. A path found only in the
    // second is still reached, because the search goes on after a miss.
    CPDataFile shared("shared.txt");
    ASSERT_EQ(shared.Load(), S_OK);
    EXPECT_EQ(Contents(shared), "first");
    CPDataFile only("only.txt");
    ASSERT_EQ(only.Load(), S_OK);
    EXPECT_EQ(Contents(only), "only");
    EXPECT_TRUE(FAILED(CPDataFile("nowhere.txt").Load()));
}

TEST_F(PackArchive, ArchiveThatCannotBeOpenedIsPassedOver)
{
    ASSERT_EQ(WritePackArchive("gone.pak", {{"shared.txt", "gone"}}), S_OK);
    ASSERT_EQ(WritePackArchive("kept.pak", {{"shared.txt", "kept"}}), S_OK);
    ASSERT_EQ(AddPackArchive("gone.pak"), S_OK);
    ASSERT_EQ(AddPackArchive("kept.pak"), S_OK);
    // The archive goes away after its directory was read, so its entry is still found in memory
    // and only opening the file fails. The search must then go on to the next archive instead of
    // giving up.
    std::filesystem::remove("gone.pak");

    CPDataFile file("shared.txt");
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(Contents(file), "kept");
}

TEST_F(PackArchive, EmptyEntryLoadsWithLengthZero)
{
    ASSERT_EQ(WritePackArchive("a.pak", {{"empty.txt", ""}}), S_OK);
    ASSERT_EQ(AddPackArchive("a.pak"), S_OK);
    CPDataFile file("empty.txt");
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(file.GetLength(), 0);
}

TEST_F(PackArchive, EntriesOutsideTheArchiveAreMissingFiles)
{
    // The entries are judged one by one: those with a negative field or an end beyond the file are
    // left out, and the archive itself stays usable. The smallest 32-bit value is written as a
    // subtraction because its positive counterpart does not fit an int.
    std::vector<RawEntry> entries = {
        {"negative-offset", -1, 2},
        {"negative-length", 0, -1},
        {"past-the-end", 8, 2'000},
        {"huge", 0, 0x7FFFFFFF},
        {"most-negative", -2147483647 - 1, 4},
        {"good", 0, 4},
    };
    // The offset can be filled in afterwards because it takes four bytes whatever its value, so
    // the directory keeps its size. Here that is 139 bytes, which puts the contents at 147.
    entries.back().offset = static_cast<std::int32_t>(8 + Directory(entries).size());
    m_folder.WriteFile("bad.pak", Archive(entries, Scrambled("abcd")));
    ASSERT_EQ(AddPackArchive("bad.pak"), S_OK);
    EXPECT_EQ(g_PackArchives()[0].GetEntries().size(), 1u);

    CPDataFile good("good");
    ASSERT_EQ(good.Load(), S_OK);
    EXPECT_EQ(Contents(good), "abcd");
    for (const RawEntry& entry : entries)
    {
        if (entry.path == "good")
            continue;
        CPDataFile file(entry.path);
        EXPECT_TRUE(FAILED(file.Load())) << entry.path;
        EXPECT_EQ(file.GetLength(), 0) << entry.path;
    }
}

TEST_F(PackArchive, EntryBeyondAnArchiveThatShrankIsAMissingFile)
{
    ASSERT_EQ(WritePackArchive("a.pak", {{"x.txt", "x"}}), S_OK);
    CPPackArchive archive("a.pak");
    // AddEntry does not compare the range with the file, so a million bytes are accepted for a
    // tiny archive and the load has to fail instead. It does refuse a negative offset, and a path
    // that equals an existing one once lower-cased.
    ASSERT_TRUE(archive.AddEntry("big.txt", {0, 1'000'000}));
    EXPECT_FALSE(archive.AddEntry("neg.txt", {-5, 1}));
    EXPECT_FALSE(archive.AddEntry("BIG.TXT", {0, 1}));
    g_PackArchives().push_back(archive);

    CPDataFile file("big.txt");
    EXPECT_TRUE(FAILED(file.Load()));
    EXPECT_EQ(file.GetLength(), 0);
}

TEST_F(PackArchive, MalformedDirectoriesAreRejectedWhole)
{
    const std::string goodEntry = Int32(1) + "a" + Int32(0) + Int32(1);
    struct Case
    {
        const char* name;
        std::string image;
    };
    // The stated directory sizes match the bytes that follow except where the size is itself the
    // defect, so each image fails for its named reason. For example, 4 + 13 covers the count and
    // one whole entry while the count claims two, and the 13 of the cut entry ends just before its
    // length field.
    const Case cases[] = {
        {"too short", "PPA"},
        {"wrong magic", "PPAX" + Int32(4) + Int32(0)},
        {"negative directory size", "PPAK" + Int32(-4) + Int32(0)},
        {"directory past the end", "PPAK" + Int32(400) + Int32(0)},
        {"no count", "PPAK" + Int32(0)},
        {"negative count", "PPAK" + Int32(4) + Int32(-1)},
        {"count beyond the entries", "PPAK" + Int32(4 + 13) + Int32(2) + goodEntry},
        {"path length past the directory", "PPAK" + Int32(8) + Int32(1) + Int32(100)},
        {"negative path length",
         "PPAK" + Int32(17) + Int32(1) + Int32(-1) + "a" + Int32(0) + Int32(1)},
        {"entry cut short", "PPAK" + Int32(13) + Int32(1) + Int32(1) + "a" + Int32(0)},
    };
    for (const Case& c : cases)
    {
        CPPackArchive archive("x.pak");
        // An entry present beforehand shows that a failed parse neither removes nor adds anything.
        // This matters where a good entry comes before the defect, as in the case whose count is
        // too high.
        ASSERT_TRUE(archive.AddEntry("kept", {0, 0}));
        EXPECT_FALSE(ParsePackArchive(c.image, static_cast<std::int64_t>(c.image.size()), archive))
            << c.name;
        EXPECT_EQ(archive.GetEntries().size(), 1u) << c.name;
        EXPECT_NE(archive.FindEntry("kept"), nullptr) << c.name;

        m_folder.WriteFile("x.pak", c.image);
        EXPECT_EQ(AddPackArchive("x.pak"), E_FAIL) << c.name;
        EXPECT_TRUE(g_PackArchives().empty()) << c.name;
    }
}

TEST_F(PackArchive, ParsesADirectoryFromMemory)
{
    const std::string image = Archive({{"One.txt", 20, 3}, {"two.txt", 23, 0}}, "abc");
    CPPackArchive archive("mem.pak");
    // The archive size is passed apart from the image: ranges are checked against 100 although the
    // image has only 53 bytes. Offset 20 lies inside the directory and is accepted, since only the
    // bounds count.
    ASSERT_TRUE(ParsePackArchive(image, 100, archive));
    EXPECT_EQ(archive.GetPath(), "mem.pak");
    ASSERT_NE(archive.FindEntry("one.txt"), nullptr);
    EXPECT_EQ(archive.FindEntry("one.txt")->offset, 20);
    EXPECT_EQ(archive.FindEntry("one.txt")->length, 3);
    // FindEntry does not fold case itself, so callers must pass a lower-cased path.
    EXPECT_EQ(archive.FindEntry("One.txt"), nullptr);
    EXPECT_NE(archive.FindEntry("two.txt"), nullptr);
}

TEST_F(PackArchive, MissingArchiveCannotBeAdded)
{
    EXPECT_EQ(AddPackArchive("none.pak"), E_FAIL);
    EXPECT_TRUE(g_PackArchives().empty());
}
