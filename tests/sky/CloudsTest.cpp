/*
 * Checks how clouds and sets of clouds are loaded from text files and how they fade. The fixture
 * writes files below Data/Clouds, and Load is given names relative to that folder, so each file is
 * written before the Load that reads it. A set file names cloud files and gives each a place,
 * scale, angle and weight; the set owns the resulting clouds and passes fades on to them.
 * Transparency runs from 0 for a shown cloud to 255 for a hidden one. Several tests feed oversized
 * counts, cut files or names outside the folder, where loading should end early or give an empty
 * result.
 */
#include "DynamicSky/PCloud.h"
#include "DynamicSky/PCloudSet.h"
#include "DynamicSky/SkyTextLines.h"
#include "tests/sky/SkyFolderText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Pi as a float; half of it gives the quarter turn used for the rotation test.
constexpr float kHalfTurn = 3.14159265f;

// A tolerance is needed because the cosine of a rounded quarter turn is about 4e-8 in size, not
// zero, and EXPECT_FLOAT_EQ against 0 would fail on that.
void ExpectVector(const D3DXVECTOR3& actual, float x, float y, float z)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
    EXPECT_NEAR(actual.z, z, 1e-4f);
}

// GoogleTest builds a new fixture for each test, so the folder and its files are not shared
// between tests.
class CloudsTest : public ::testing::Test
{
protected:
    void Write(const std::string& name, const std::string& text) const
    {
        folder.WriteFile("Data/Clouds/" + name, text);
    }

    TempFolder folder;
};

TEST_F(CloudsTest, ACloudScalesAndTurnsItsPointsAndPuffsAndReadsItsValues)
{
    CloudFileText text;
    text.points = {"1 0 0", "0 1 5"};
    text.puffs = {{"2 0 1", "3 4", "0.5", "1", "1.5 2.5"}};
    Write("cloud.txt", text.Text());
    CPCloud cloud;

    cloud.Load("cloud.txt", 2.0f, kHalfTurn / 2.0f);

    EXPECT_FLOAT_EQ(cloud.GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(cloud.GetAngle(), kHalfTurn / 2.0f);
    ASSERT_EQ(cloud.GetPoints().size(), 2u);
    ExpectVector(cloud.GetPoints()[0], 0.0f, 2.0f, 0.0f);
    ExpectVector(cloud.GetPoints()[1], -2.0f, 0.0f, 10.0f);
    ASSERT_EQ(cloud.GetPuffs().size(), 1u);
    const PCloudPuff& puff = cloud.GetPuffs()[0];
    ExpectVector(puff.position, 0.0f, 4.0f, 2.0f);
    EXPECT_EQ(puff.value1, 3);
    EXPECT_EQ(puff.value2, 4);
    EXPECT_FLOAT_EQ(puff.value, 0.5f);
    EXPECT_EQ(puff.point, 1);
    EXPECT_FLOAT_EQ(puff.width, 3.0f);
    EXPECT_FLOAT_EQ(puff.height, 5.0f);
    EXPECT_FLOAT_EQ(cloud.GetValue2(), 2.0f);
    EXPECT_FLOAT_EQ(cloud.GetValue1(), 1.0f);
    EXPECT_EQ(cloud.GetColours(), (std::array<float, 6>{10, 20, 30, 40, 50, 60}));
}

// Scale and angle come from the call and are kept even without a file; the remaining values must
// be the defaults, which other tests use to see that a file's values were not reached.
TEST_F(CloudsTest, AMissingCloudFileLeavesAnEmptyCloudWithItsDefaults)
{
    CPCloud cloud;
    cloud.Load("missing.txt", 3.0f, 0.5f);

    EXPECT_TRUE(cloud.GetPoints().empty());
    EXPECT_TRUE(cloud.GetPuffs().empty());
    EXPECT_FLOAT_EQ(cloud.GetScale(), 3.0f);
    EXPECT_FLOAT_EQ(cloud.GetAngle(), 0.5f);
    EXPECT_FLOAT_EQ(cloud.GetValue1(), 20.0f);
    EXPECT_FLOAT_EQ(cloud.GetValue2(), 20.0f);
    EXPECT_EQ(cloud.GetColours(), (std::array<float, 6>{128, 128, 128, 128, 128, 128}));
    EXPECT_FLOAT_EQ(cloud.GetTargetTransparency(), 255.0f);
}

TEST_F(CloudsTest, APuffIndexOutsideThePointsNamesNoPoint)
{
    CloudFileText text;
    text.points = {"0 0 0", "1 1 1"};
    // With two points only 0 and 1 are valid indices. Just below, just above and the largest
    // 32-bit int must all turn into -1, the mark for no point.
    for (const char* point : {"-1", "2", "1", "0", "2147483647"})
        text.puffs.push_back({"0 0 0", "0 0", "0", point, "1 1"});
    Write("cloud.txt", text.Text());
    CPCloud cloud;

    cloud.Load("cloud.txt", 1.0f, 0.0f);

    ASSERT_EQ(cloud.GetPuffs().size(), 5u);
    const int expected[] = {-1, -1, 1, 0, -1};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(cloud.GetPuffs()[i].point, expected[i]) << "puff " << i;
}

// Entries past the bound must still be read and thrown away. If reading stopped at the bound, the
// lines after them would be taken for the wrong fields, which the checks of the second value and
// the last colour would show.
TEST_F(CloudsTest, PointsAndPuffsBeyondTheBoundsAreSkippedAndTheRestReadsInPlace)
{
    CloudFileText text;
    // Each point carries its own index as x, so the last one kept shows that the first kMaxPoints
    // were stored and the extra ones dropped.
    for (std::size_t i = 0; i < CPCloud::kMaxPoints + 3; ++i)
        text.points.push_back(std::to_string(i) + " 0 0");
    for (std::size_t i = 0; i < CPCloud::kMaxPuffs + 2; ++i)
        text.puffs.push_back({"0 0 0", std::to_string(i) + " 0", "0", "0", "1 1"});
    Write("cloud.txt", text.Text());
    CPCloud cloud;

    cloud.Load("cloud.txt", 1.0f, 0.0f);

    ASSERT_EQ(cloud.GetPoints().size(), CPCloud::kMaxPoints);
    EXPECT_FLOAT_EQ(cloud.GetPoints().back().x, static_cast<float>(CPCloud::kMaxPoints - 1));
    ASSERT_EQ(cloud.GetPuffs().size(), CPCloud::kMaxPuffs);
    EXPECT_EQ(cloud.GetPuffs().back().value1, static_cast<int>(CPCloud::kMaxPuffs - 1));
    EXPECT_FLOAT_EQ(cloud.GetValue2(), 2.0f);
    EXPECT_EQ(cloud.GetColours()[5], 60.0f);
}

// A count is only an upper limit: reading has to stop at the end of the file, not loop or reserve
// memory for two billion entries. The second puff in puffs.txt has a position but no further
// lines, so only the first, whole one is kept.
TEST_F(CloudsTest, CountsBeyondTheFileEndWithTheFile)
{
    Write("points.txt", "points 2147483647\np 1 2 3\n");
    Write("puffs.txt", "points 0\npuffs 2147483647\npos 1 1 1\nvals 1 2\nval 1\npoint 0\n"
                       "size 1 1\npos 2 2 2\n");
    CPCloud points;
    CPCloud puffs;

    points.Load("points.txt", 1.0f, 0.0f);
    puffs.Load("puffs.txt", 1.0f, 0.0f);

    EXPECT_EQ(points.GetPoints().size(), 1u);
    EXPECT_TRUE(points.GetPuffs().empty());
    EXPECT_EQ(puffs.GetPuffs().size(), 1u);
    EXPECT_FLOAT_EQ(puffs.GetValue1(), 20.0f);
}

TEST_F(CloudsTest, NamesThatClimbOutOfTheSkyFolderAreNotRead)
{
    CloudFileText text;
    text.points = {"1 2 3"};
    // This file exists and holds one point, so a size of 0 below means the name was refused, not
    // that the file was absent. The file in sub shows that subfolders work with both kinds of
    // slash.
    folder.WriteFile("Data/outside.txt", text.Text());
    folder.WriteFile("Data/Clouds/sub/inside.txt", text.Text());
    const struct
    {
        const char* name;
        std::size_t points;
    } cases[] = {{"..\\outside.txt", 0},       {"../outside.txt", 0},
                 {"sub/../../outside.txt", 0}, {"sub\\..\\..\\outside.txt", 0},
                 {"sub\\inside.txt", 1},       {"sub/inside.txt", 1}};
    for (const auto& c : cases)
    {
        CPCloud cloud;
        cloud.Load(c.name, 1.0f, 0.0f);
        EXPECT_EQ(cloud.GetPoints().size(), c.points) << c.name;
    }
}

// The bound is inclusive: padding with newlines brings one file to exactly kMaxFileBytes, which
// loads, and the other to one byte more, which is refused as a whole instead of being read up to
// the bound.
TEST_F(CloudsTest, FilesLargerThanTheBoundAreNotRead)
{
    CloudFileText text;
    text.points = {"1 2 3"};
    const std::string body = text.Text();
    const std::size_t limit = static_cast<std::size_t>(SkyTextLines::kMaxFileBytes);
    Write("at_limit.txt", body + std::string(limit - body.size(), '\n'));
    Write("over_limit.txt", body + std::string(limit - body.size() + 1, '\n'));
    CPCloud atLimit;
    CPCloud overLimit;

    atLimit.Load("at_limit.txt", 1.0f, 0.0f);
    overLimit.Load("over_limit.txt", 1.0f, 0.0f);

    EXPECT_EQ(atLimit.GetPoints().size(), 1u);
    EXPECT_TRUE(overLimit.GetPoints().empty());
}

// World position is base plus local position, (10, 0, 0) + (1, 2, 3) = (11, 2, 3). The cloud's
// scale of 2 changes its points but not its local position. A cloud whose file is missing still
// takes its slot, with its place and weight, so later indices don't shift.
TEST_F(CloudsTest, ASetPlacesItsCloudsAtTheirLocalPositionPlusTheBase)
{
    CloudFileText cloudText;
    cloudText.points = {"1 0 0"};
    Write("cloud.txt", cloudText.Text());
    CloudSetText setText;
    setText.base = "10 0 0";
    setText.clouds = {{"cloud.txt", "1 2 3", "2", "0", "0.25"},
                      {"missing.txt", "-1 0 4", "1", "0", "0.75"}};
    Write("set.txt", setText.Text());
    CPCloudSet set;

    set.Load("set.txt");

    ExpectVector(set.GetBasePosition(), 10.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(set.GetValue1(), 1.5f);
    EXPECT_EQ(set.GetValue2(), 7);
    ExpectVector(set.GetVector(), 0.25f, 0.5f, 0.75f);
    EXPECT_FLOAT_EQ(set.GetValue3(), 2.5f);
    ASSERT_EQ(set.GetClouds().size(), 2u);
    ASSERT_EQ(set.GetCloudPointers().size(), 2u);
    const CPCloud& first = *set.GetClouds()[0].cloud;
    // The pointer list refers to the very objects the set holds, not to copies, so a fade started
    // through a pointer acts on the set's own cloud.
    EXPECT_EQ(set.GetCloudPointers()[0], &first);
    EXPECT_FLOAT_EQ(set.GetClouds()[0].weight, 0.25f);
    ExpectVector(first.GetLocalPosition(), 1.0f, 2.0f, 3.0f);
    ExpectVector(first.GetWorldPosition(), 11.0f, 2.0f, 3.0f);
    ASSERT_EQ(first.GetPoints().size(), 1u);
    ExpectVector(first.GetPoints()[0], 2.0f, 0.0f, 0.0f);
    const CPCloud& second = *set.GetClouds()[1].cloud;
    EXPECT_TRUE(second.GetPoints().empty());
    ExpectVector(second.GetWorldPosition(), 9.0f, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(set.GetClouds()[1].weight, 0.75f);
}

TEST_F(CloudsTest, ASetKeepsOnlyWholeCloudBlocksUpToItsBound)
{
    CloudSetText many;
    for (std::size_t i = 0; i < CPCloudSet::kMaxClouds + 4; ++i)
        many.clouds.push_back({"missing.txt"});
    Write("many.txt", many.Text());
    CloudSetText cut;
    cut.clouds = {{"a.txt"}, {"b.txt"}};
    std::string cutText = cut.Text();
    // Cuts the text just before the last "angle", which leaves the second block incomplete; that
    // block is dropped and the first one stays.
    cutText.resize(cutText.rfind("angle"));
    Write("cut.txt", cutText);
    CPCloudSet manySet;
    CPCloudSet cutSet;
    CPCloudSet missingSet;

    manySet.Load("many.txt");
    cutSet.Load("cut.txt");
    missingSet.Load("missing.txt");

    EXPECT_EQ(manySet.GetClouds().size(), CPCloudSet::kMaxClouds);
    EXPECT_EQ(cutSet.GetClouds().size(), 1u);
    EXPECT_TRUE(missingSet.GetClouds().empty());
}

// One call of SetVisible with the transparency right after it and the value the fade then heads
// for.
struct VisibleCase
{
    bool show;
    bool restart;
    float transparency; // after the call, from 100
    float target;
};

class CloudSetVisibleTest : public CloudsTest, public ::testing::WithParamInterface<VisibleCase>
{
};

TEST_P(CloudSetVisibleTest, SetsTheFadeOfEveryCloud)
{
    const VisibleCase& c = GetParam();
    CloudSetText text;
    text.clouds = {{"a.txt"}, {"b.txt"}};
    Write("set.txt", text.Text());
    CPCloudSet set;
    set.Load("set.txt");
    for (CPCloud* cloud : set.GetCloudPointers())
    {
        // Brings the clouds to 100, between both ends, so that a restart, which jumps to 255 or 0,
        // can be told from a fade that carries on from where it stands. The change marks are
        // cleared last, so those seen after SetVisible come from that call.
        cloud->StartFade(false, false);
        cloud->UpdateFade(100.0f);
        cloud->ClearChangeMarks();
        ASSERT_FLOAT_EQ(cloud->GetTransparency(), 100.0f);
    }

    set.SetVisible(c.show, c.restart);

    EXPECT_EQ(set.IsShown(), c.show);
    EXPECT_EQ(set.IsHidden(), !c.show);
    for (const CPCloud* cloud : set.GetCloudPointers())
    {
        EXPECT_EQ(cloud->IsFadingIn(), c.show);
        EXPECT_EQ(cloud->IsFadingOut(), !c.show);
        EXPECT_FLOAT_EQ(cloud->GetTransparency(), c.transparency);
        EXPECT_FLOAT_EQ(cloud->GetTargetTransparency(), c.target);
        EXPECT_TRUE(cloud->IsFadeChanged());
        EXPECT_TRUE(cloud->IsPlaceChanged());
    }
}

// Showing heads for 0 and hiding for 255. With restart the fade begins at the opposite end;
// without it the transparency stays at 100.
INSTANTIATE_TEST_SUITE_P(Fades, CloudSetVisibleTest,
                         ::testing::Values(VisibleCase{true, true, 255.0f, 0.0f},
                                           VisibleCase{true, false, 100.0f, 0.0f},
                                           VisibleCase{false, true, 0.0f, 255.0f},
                                           VisibleCase{false, false, 100.0f, 255.0f}));

// A step is 255 times the elapsed time over the fade time: 1 of 4 gives 63.75, so showing goes
// from 255 to 191.25. The step of 10 would overshoot and must stop at 0.
TEST_F(CloudsTest, ASetFadesAtTheFadeTimeAndIsMarkedOnceHiddenAndClear)
{
    CloudSetText text;
    text.clouds = {{"a.txt"}};
    Write("set.txt", text.Text());
    CPCloudSet set;
    set.Load("set.txt");
    const CPCloud& cloud = *set.GetCloudPointers()[0];

    set.SetVisible(true, true);
    set.Update(1.0f, 4.0f);
    EXPECT_FLOAT_EQ(cloud.GetTransparency(), 255.0f - 63.75f);
    set.Update(10.0f, 4.0f);
    EXPECT_FLOAT_EQ(cloud.GetTransparency(), 0.0f);
    EXPECT_FALSE(cloud.IsFadingIn());

    set.SetVisible(false, false);
    // Half the fade time reaches 127.5 and sets no mark yet; the second half reaches 255, which
    // ends the fade and sets it.
    set.Update(2.0f, 4.0f);
    EXPECT_FLOAT_EQ(cloud.GetTransparency(), 127.5f);
    EXPECT_FALSE(set.HasFadeMark());
    set.Update(2.0f, 4.0f);
    EXPECT_FLOAT_EQ(cloud.GetTransparency(), 255.0f);
    EXPECT_FALSE(cloud.IsFadingOut());
    EXPECT_TRUE(set.HasFadeMark());

    // Fading in again takes the mark away at once, before the next update.
    set.StartFadeIn();
    EXPECT_FALSE(set.HasFadeMark());
    // A fade time of 0 must not be divided by; the fade reaches its target in one update, however
    // short the elapsed time.
    set.Update(0.001f, 0.0f);
    EXPECT_FLOAT_EQ(cloud.GetTransparency(), 0.0f);
}

} // namespace
