/*
 * Checks that FileView gives exactly the bytes of a file or of a range in it, and that PageBuffer
 * owns memory of any tested size and hands it over on a move. The view tests write a known byte
 * pattern to a temporary file, open it and compare the contents. Open takes either a path and a
 * size limit, or a path, an offset and a length. The buffer tests fill the memory and read it
 * back, then follow one pointer through two moves.
 */
#include "platform/win32/FileView.h"
#include "platform/win32/PageBuffer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace
{

std::string Pattern(std::size_t length)
{
    std::string bytes(length, '\0');
    // The bytes run 7, 38, 69 and so on, modulo 256. As 31 is odd, all 256 values occur before the
    // pattern repeats, so data shifted by a few bytes does not compare equal.
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i * 31 + 7);
    return bytes;
}

} // namespace

TEST(FileView, MapsTheWholeFile)
{
    TempFolder folder;
    const std::string bytes = Pattern(10000);
    const auto path = folder.WriteFile("data.bin", bytes).string();

    FileView view;
    // The second argument is the largest size accepted, here 1 MiB for a file of 10000 bytes.
    ASSERT_TRUE(view.Open(path, 1 << 20));
    ASSERT_EQ(view.Size(), bytes.size());
    EXPECT_EQ(std::string(view.Data(), view.Size()), bytes);
}

TEST(FileView, MapsARangeThatStartsInsideAPage)
{
    TempFolder folder;
    const std::string bytes = Pattern(3 * 4096 + 100);
    const auto path = folder.WriteFile("data.bin", bytes).string();

    struct Range
    {
        std::int64_t offset;
        std::int64_t length;
    };
    // With pages of 4096 bytes, {1, 4095} ends exactly at a page boundary, {4095, 2} has one byte
    // on each side of it, and {5000, 7000} starts 904 bytes into the second page. The last two
    // ranges are the whole file and its final byte.
    for (const Range range : {Range{0, 1}, Range{1, 4095}, Range{4095, 2}, Range{5000, 7000},
                              Range{0, static_cast<std::int64_t>(bytes.size())},
                              Range{static_cast<std::int64_t>(bytes.size()) - 1, 1}})
    {
        FileView view;
        ASSERT_TRUE(view.Open(path, range.offset, range.length)) << range.offset;
        ASSERT_EQ(view.Size(), static_cast<std::size_t>(range.length));
        EXPECT_EQ(std::memcmp(view.Data(), bytes.data() + range.offset, view.Size()), 0)
            << range.offset;
    }
}

// Ranges up to the copy limit are read, longer ones mapped; both give the
// file's bytes, from any offset.
TEST(FileView, ReadsShortRangesAndMapsLongOnesWithTheSameBytes)
{
    TempFolder folder;
    constexpr auto kLimit = static_cast<std::int64_t>(FileView::kCopyLimit);
    // The longest range, three times the limit from offset 4095, still fits because of the extra
    // 5000 bytes.
    const std::string bytes = Pattern(3 * FileView::kCopyLimit + 5000);
    const auto path = folder.WriteFile("data.bin", bytes).string();

    // One byte below, at and above the limit, so both ways of loading are compared right where
    // they change over.
    for (const std::int64_t length : {kLimit - 1, kLimit, kLimit + 1, 3 * kLimit})
    {
        for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{4095}})
        {
            FileView view;
            ASSERT_TRUE(view.Open(path, offset, length)) << length << " at " << offset;
            ASSERT_EQ(view.Size(), static_cast<std::size_t>(length));
            EXPECT_EQ(std::memcmp(view.Data(), bytes.data() + offset, view.Size()), 0)
                << length << " at " << offset;
        }
    }
    FileView whole;
    ASSERT_TRUE(whole.Open(path, 1 << 20));
    EXPECT_EQ(std::string(whole.Data(), whole.Size()), bytes);
}

TEST(FileView, RefusesWhatItCannotMapWhole)
{
    TempFolder folder;
    const auto path = folder.WriteFile("data.bin", Pattern(100)).string();
    std::filesystem::create_directory(folder.Path() / "folder");

    FileView view;
    // 50 + 51 = 101 passes the end of the 100 bytes by one. A range is refused whole, not
    // shortened.
    EXPECT_FALSE(view.Open(path, 50, 51));
    // An offset beyond the end fails even for no bytes, while an empty range exactly at the end is
    // accepted, as the next test shows.
    EXPECT_FALSE(view.Open(path, 101, 0));
    EXPECT_FALSE(view.Open(path, -1, 10));
    EXPECT_FALSE(view.Open(path, 0, -1));
    // The file is one byte larger than this limit.
    EXPECT_FALSE(view.Open(path, 99));
    EXPECT_FALSE(view.Open((folder.Path() / "missing.bin").string(), 100));
    EXPECT_FALSE(view.Open((folder.Path() / "folder").string(), 100));
    // After the failed calls the view is still empty.
    EXPECT_EQ(view.Data(), nullptr);
    EXPECT_EQ(view.Size(), 0u);
}

TEST(FileView, AnEmptyFileOrRangeOpensWithNoBytes)
{
    TempFolder folder;
    const auto empty = folder.WriteFile("empty.bin", "").string();
    const auto full = folder.WriteFile("full.bin", Pattern(10)).string();

    FileView view;
    EXPECT_TRUE(view.Open(empty, 100));
    EXPECT_EQ(view.Size(), 0u);
    EXPECT_TRUE(view.Open(full, 10, 0));
    EXPECT_EQ(view.Size(), 0u);
}

TEST(PageBuffer, SmallAndLargeBuffersHoldEveryByte)
{
    // The sizes run from nothing over one page to 2 MiB and an odd size just above 3 MiB. Even the
    // empty buffer must have a pointer that is not null.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096},
                                   std::size_t{2} << 20, (std::size_t{3} << 20) + 17})
    {
        PageBuffer buffer(size);
        ASSERT_EQ(buffer.Size(), size);
        ASSERT_NE(buffer.Data(), nullptr);
        const std::string bytes = Pattern(size);
        if (size > 0)
            std::memcpy(buffer.Data(), bytes.data(), size);
        EXPECT_EQ(std::string(buffer.Data(), buffer.Size()), bytes) << size;
    }
}

TEST(PageBuffer, MovesHandOverTheMemory)
{
    PageBuffer large(std::size_t{4} << 20);
    large.Data()[0] = 'x';
    char* memory = large.Data();

    PageBuffer moved(std::move(large));
    // Reading the moved-from buffer is intended: it has to be left empty, so that just one object
    // owns the memory.
    EXPECT_EQ(large.Data(), nullptr);
    EXPECT_EQ(large.Size(), 0u);
    EXPECT_EQ(moved.Data(), memory);

    PageBuffer assigned(16);
    assigned = std::move(moved);
    // The same address after both moves shows that the block itself changed owner and was not
    // copied.
    EXPECT_EQ(assigned.Data(), memory);
    EXPECT_EQ(assigned.Data()[0], 'x');
    EXPECT_EQ(assigned.Size(), std::size_t{4} << 20);
}
