/*
 * Checks that CPPartAnimationReader turns the bytes of a part animation file into named tracks of
 * key times and matrices, and that it refuses damaged files as a whole. PartAnimationFileBuilder
 * writes the bytes, with counts and lengths that can be forced to wrong values, and ReadBytes runs
 * the reader over them in memory. Two outcomes with an empty list must be told apart by the
 * result: a track count below one is a success, a broken file is a failure.
 */
#include "Render/PPartAnimationReader.h"
#include "tests/support/PartAnimationFileBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using Track = PartAnimationFileBuilder::Track;

bool ReadBytes(const std::string& bytes, std::vector<CPPartAnimationTrack>& tracks)
{
    CPPartAnimationReader reader(
        CPMeshRecordReader(bytes.data(), static_cast<int>(bytes.size()), 0));
    return reader.Read(tracks);
}

// The starting point of most tests: a track of three keys, then one of a single key. Tests that
// break something add to it or override its track count.
PartAnimationFileBuilder TwoTracks()
{
    PartAnimationFileBuilder builder;
    builder.Add(PartAnimationFileBuilder::Sample("Door_Left", 3));
    builder.Add(PartAnimationFileBuilder::Sample("hatch", 1));
    return builder;
}

} // namespace

TEST(PartAnimationReaderTest, ReadsTracksWithLowerCaseNamesAndColumnMatrices)
{
    std::vector<CPPartAnimationTrack> tracks;
    ASSERT_TRUE(ReadBytes(TwoTracks().Bytes(), tracks));
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].name, "door_left");
    EXPECT_EQ(tracks[1].name, "hatch");
    const Track expected = PartAnimationFileBuilder::Sample("Door_Left", 3);
    ASSERT_EQ(tracks[0].times.size(), 3u);
    ASSERT_EQ(tracks[0].matrices.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(tracks[0].times[k], expected.keys[k].time);
        // The file gives four rows of three columns per key. The reader has to supply the fourth
        // column itself, which the checks below expect as 0, 0, 0, 1, so that the matrix can move
        // and turn points.
        for (unsigned row = 0; row < 4; ++row)
            for (unsigned column = 0; column < 3; ++column)
                EXPECT_EQ(tracks[0].matrices[k](row, column), expected.keys[k].matrix(row, column))
                    << k << ": " << row << "," << column;
        EXPECT_EQ(tracks[0].matrices[k](0, 3), 0.0f);
        EXPECT_EQ(tracks[0].matrices[k](1, 3), 0.0f);
        EXPECT_EQ(tracks[0].matrices[k](2, 3), 0.0f);
        EXPECT_EQ(tracks[0].matrices[k](3, 3), 1.0f);
    }
    EXPECT_EQ(tracks[0].matrices[2](3, 1), 4.0f); // m42 of key 2: the translation's y
}

TEST(PartAnimationReaderTest, ATrackCountBelowOneGivesNoTracks)
{
    // The last value is the smallest 32-bit integer, written as a difference because 2147483648
    // alone does not fit an int.
    for (std::int32_t count : {0, -1, -2147483647 - 1})
    {
        // Starts with one track, so an empty list afterwards shows that the reader cleared it.
        std::vector<CPPartAnimationTrack> tracks(1);
        EXPECT_TRUE(ReadBytes(TwoTracks().ForceTrackCount(count).Bytes(), tracks)) << count;
        EXPECT_TRUE(tracks.empty()) << count;
    }
}

// A file of zero bytes counts as cut short, unlike a file whose track count is zero. The failure
// leaves no tracks behind, not even those read in full before the cut.
TEST(PartAnimationReaderTest, RefusesTheFileCutShortAtEveryLength)
{
    const std::string bytes = TwoTracks().Bytes();
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        std::vector<CPPartAnimationTrack> tracks(1);
        EXPECT_FALSE(ReadBytes(bytes.substr(0, length), tracks)) << "length " << length;
        EXPECT_TRUE(tracks.empty()) << "length " << length;
    }
}

// The forced values cover the track count, the key count and the name length, each too large or
// negative. "Tracks one more" is the closest miss: 3 announced and 2 present.
TEST(PartAnimationReaderTest, RefusesCountsTheFileCannotHold)
{
    const std::vector<std::pair<const char*, std::function<void(PartAnimationFileBuilder&)>>>
        cases = {
            {"tracks", [](PartAnimationFileBuilder& b) { b.ForceTrackCount(0x7FFFFFFF); }},
            {"tracks one more", [](PartAnimationFileBuilder& b) { b.ForceTrackCount(3); }},
            {"keys",
             [](PartAnimationFileBuilder& b)
             {
                 Track track = PartAnimationFileBuilder::Sample("t", 1);
                 // In the key and name cases the broken track comes third, after two good ones, so
                 // the reader has already read valid tracks when it meets the fault.
                 track.forcedKeyCount = 0x40000000;
                 b.Add(track);
             }},
            {"keys negative",
             [](PartAnimationFileBuilder& b)
             {
                 Track track = PartAnimationFileBuilder::Sample("t", 1);
                 track.forcedKeyCount = -1;
                 b.Add(track);
             }},
            {"name length",
             [](PartAnimationFileBuilder& b)
             {
                 Track track = PartAnimationFileBuilder::Sample("t", 1);
                 track.forcedNameLength = 0x7FFFFFFF;
                 b.Add(track);
             }},
            {"name length negative",
             [](PartAnimationFileBuilder& b)
             {
                 Track track = PartAnimationFileBuilder::Sample("t", 1);
                 track.forcedNameLength = -5;
                 b.Add(track);
             }},
        };
    for (const auto& [name, change] : cases)
    {
        PartAnimationFileBuilder builder = TwoTracks();
        change(builder);
        std::vector<CPPartAnimationTrack> tracks;
        EXPECT_FALSE(ReadBytes(builder.Bytes(), tracks)) << name;
        // The good tracks in front of the broken one must be dropped too.
        EXPECT_TRUE(tracks.empty()) << name;
    }
}

TEST(PartAnimationReaderTest, ANameIsCutAtItsFirstZero)
{
    PartAnimationFileBuilder builder;
    // The length of 8 is given because the text holds a zero: 3 letters, the zero and 4 more. All
    // 8 belong to the name field, and the single key time checked below shows that reading went on
    // behind them.
    builder.Add(PartAnimationFileBuilder::Sample(std::string("Arm\0junk", 8), 1));
    std::vector<CPPartAnimationTrack> tracks;
    ASSERT_TRUE(ReadBytes(builder.Bytes(), tracks));
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].name, "arm");
    EXPECT_EQ(tracks[0].times.size(), 1u);
}
