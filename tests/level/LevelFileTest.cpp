/*
 * Checks the reader of .lvl level files: what a well-formed file yields, and that a damaged one is
 * refused as a whole. A builder or raw little-endian bytes make the file, Read() stores it in a
 * temporary folder and loads it, and the tests then look at the one `contents` object. A refusal
 * must return false, leave nothing behind and put a report in the log. The log is shared between
 * loads, so a report speaks for the present load only if the log was cleared before it.
 */
#include "level/PLevelFile.h"

#include "core/PDataFile.h"
#include "core/PLog.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/LittleEndianBytes.h"
#include "tests/support/SplineRecordBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

class LevelFileTest : public testing::Test
{
protected:
    LevelFileTest() { GetLog().ClearReports(); }

    // Every call overwrites the same file and loads into the same object, so a refused load must
    // also drop what an earlier one read.
    bool Read(const std::string& bytes)
    {
        folder.WriteFile("Data/Levels/test.lvl", bytes);
        return contents.Load("test");
    }
    void ExpectEmpty() const
    {
        EXPECT_TRUE(contents.GetObjects().empty());
        EXPECT_TRUE(contents.GetSplines().empty());
        EXPECT_EQ(contents.GetTransformCount(), 0);
        EXPECT_FALSE(GetLog().Reports().empty());
    }

    TempFolder folder;
    CPLevelFile contents;
};

} // namespace

TEST_F(LevelFileTest, PathIsTheLevelNameInTheLevelsFolder)
{
    EXPECT_EQ(CPLevelFile::PathOf("level4"), "Data\\Levels\\level4.lvl");
}

TEST_F(LevelFileTest, SmallLevelReadsEveryObjectAndSplineInFileOrder)
{
    const LevelFileBuilder level = LevelFileBuilder::SmallLevel();
    ASSERT_TRUE(Read(level.Bytes()));
    ASSERT_EQ(contents.GetObjects().size(), level.Objects().size());
    for (std::size_t i = 0; i < level.Objects().size(); ++i)
    {
        const CPLevelObjectRecord& read = contents.GetObjects()[i];
        const LevelFileBuilder::Object& written = level.Objects()[i];
        EXPECT_EQ(read.name, written.name);
        EXPECT_EQ(read.position, written.position);
        EXPECT_EQ(read.rotation, written.rotation);
        EXPECT_EQ(read.scale, written.scale);
    }
    std::vector<std::string> names;
    for (const auto& spline : contents.GetSplines())
        names.push_back(spline->GetSplineName());
    EXPECT_EQ(names, (std::vector<std::string>{"c_path", "left", "right", "unused"}));
    EXPECT_GT(contents.GetSplines()[0]->GetLineCount(), 50);
    EXPECT_FLOAT_EQ(contents.GetHalfWidth(), 500.0f);
}

TEST_F(LevelFileTest, FirstTransformIsReadColumnByColumnAndTheRestSkipped)
{
    // The twelve numbers all differ, so a matrix read with rows and columns swapped cannot compare
    // equal.
    const D3DXMATRIX first(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1);
    LevelFileBuilder level;
    // The object behind the three records shows that the other two were skipped by their exact
    // size: a reader off by some bytes would not arrive at "house1".
    level.Transforms(3, first).Add({"house1", {1.0f, 2.0f, 3.0f}});
    ASSERT_TRUE(Read(level.Bytes()));
    EXPECT_EQ(contents.GetTransformCount(), 3);
    EXPECT_EQ(contents.GetTransform(), first);
    ASSERT_EQ(contents.GetObjects().size(), 1u);
    EXPECT_EQ(contents.GetObjects()[0].name, "house1");
}

TEST_F(LevelFileTest, NoTransformRecordsGoStraightToTheObjectCount)
{
    LevelFileBuilder level;
    level.Add({"house1"});
    ASSERT_TRUE(Read(level.Bytes()));
    EXPECT_EQ(contents.GetTransformCount(), 0);
    ASSERT_EQ(contents.GetObjects().size(), 1u);
}

TEST_F(LevelFileTest, EveryCutOfTheFileIsRefusedWhole)
{
    const std::string bytes = LevelFileBuilder::SmallLevel().Bytes();
    // Tries prefixes of 0, 7, 14 and so on bytes. The whole file is not among them, as the loop
    // stops below bytes.size().
    for (std::size_t length = 0; length < bytes.size(); length += 7)
    {
        SCOPED_TRACE(length);
        // Otherwise the report of the previous cut would satisfy ExpectEmpty().
        GetLog().ClearReports();
        EXPECT_FALSE(Read(bytes.substr(0, length)));
        ExpectEmpty();
    }
}

TEST_F(LevelFileTest, ForgedCountsAreRefusedWhole)
{
    constexpr std::int32_t kHuge = std::numeric_limits<std::int32_t>::max();
    // The small level has four splines, so a count of 5 promises one more than the file holds. The
    // last entry leaves the file's own counts alone and gives the huge number to a spline record
    // instead.
    const std::vector<LevelFileBuilder> forged = {
        LevelFileBuilder::SmallLevel().ForceTransformCount(-1),
        LevelFileBuilder::SmallLevel().ForceTransformCount(kHuge),
        LevelFileBuilder::SmallLevel().ForceObjectCount(-1),
        LevelFileBuilder::SmallLevel().ForceObjectCount(kHuge),
        LevelFileBuilder::SmallLevel().ForceObjectCount(13),
        LevelFileBuilder::SmallLevel().ForceSplineCount(-1),
        LevelFileBuilder::SmallLevel().ForceSplineCount(kHuge),
        LevelFileBuilder::SmallLevel().ForceSplineCount(5),
        LevelFileBuilder::SmallLevel().AddSpline(
            SplineRecord("c_path", true, RectangleLoop(10.0f, 10.0f), kHuge)),
    };
    for (std::size_t i = 0; i < forged.size(); ++i)
    {
        SCOPED_TRACE(i);
        GetLog().ClearReports();
        EXPECT_FALSE(Read(forged[i].Bytes()));
        ExpectEmpty();
    }
}

// Every spline record makes a spline object: a file of more records than
// the bound is refused whole, one within it is read.
TEST_F(LevelFileTest, SplineRecordsBeyondTheBoundAreRefusedWhole)
{
    // The bound itself must still be read. That accepted file comes first, so the refusal after it
    // also shows that its splines are gone.
    for (const int splines : {CPLevelFile::kMaxSplines, CPLevelFile::kMaxSplines + 1, 200000})
    {
        SCOPED_TRACE(splines);
        LevelFileBuilder file;
        file.Add({"house1"});
        for (int i = 0; i < splines; ++i)
            file.AddSpline(SplineRecord("s" + std::to_string(i), false, {}));
        GetLog().ClearReports();
        const bool read = Read(file.Bytes());
        EXPECT_EQ(read, splines <= CPLevelFile::kMaxSplines);
        if (read)
        {
            EXPECT_EQ(contents.GetSplines().size(), static_cast<std::size_t>(splines));
        }
        else
        {
            ExpectEmpty();
            EXPECT_FALSE(GetLog().Reports().empty());
        }
    }
}

TEST_F(LevelFileTest, NameLengthBeyondTheFileIsRefused)
{
    // A negative length, one past the end of this short file, and one that would overflow a signed
    // 32-bit sum with an offset.
    for (const std::int32_t length : {-5, 1000, std::numeric_limits<std::int32_t>::max()})
    {
        SCOPED_TRACE(length);
        LittleEndianBytes bytes;
        // No transforms, one object, then the length of its name. Three name bytes, ten floats for
        // position, rotation and scale, and a spline count of 0 follow, which leaves the length as
        // the forged field.
        bytes.Float(0).Float(0).Float(0).Float(0).Int(0).Int(1).Int(length).Raw("abc");
        for (int i = 0; i < 10; ++i)
            bytes.Float(0.0f);
        bytes.Int(0);
        EXPECT_FALSE(Read(bytes.Bytes()));
        ExpectEmpty();
    }
}

TEST_F(LevelFileTest, MissingFileIsReported)
{
    EXPECT_FALSE(contents.Load("nowhere"));
    ExpectEmpty();
}
