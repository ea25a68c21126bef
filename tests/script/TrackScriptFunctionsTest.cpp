/*
 * Checks the Lua functions that ask about the loaded level: the lines of its path spline, the
 * player's angle to the track, the light, and rays cast from the player or the screen. Most tests
 * load the small level, call a function through the fixture's helpers, and compare the results
 * with the same values taken from the C++ objects. Other calls run with no level loaded, to pin
 * down what scripts get then. Extra level files have to be written before the level is loaded.
 */
#include "level/PCamera.h"
#include "level/PSpline.h"
#include "tests/script/LevelScriptFixture.h"
#include "tests/support/LittleEndianBytes.h"
#include "tests/support/MeshFileBuilder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

// Pi/2 and 2 pi carry float precision here. They differ from the exact values by less than 1e-6,
// within the tolerances used below.
constexpr double kQuarterTurn = 1.5707964;
constexpr double kFullTurn = 6.2831855;
const D3DXVECTOR3 kCrate(100.0f, 50.0f, 0.0f);

// A crate: a 2-unit cube of one part box around its position.
MeshFileBuilder::Node CrateNode()
{
    MeshFileBuilder::Node node = MeshFileBuilder::Triangle("crate");
    // These vertices replace the builder's own and span -1 to 1 on each axis, the same cube as the
    // part box.
    node.vertices = {FixtureVertex(-1.0f, -1.0f, -1.0f), FixtureVertex(1.0f, 1.0f, 1.0f),
                     FixtureVertex(1.0f, -1.0f, 0.0f)};
    node.partBoxes.push_back({D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f)});
    return node;
}

// Builds the Lua text of a call with four numbers. std::to_string writes six decimals, so
// coordinates reach the script rounded to a millionth.
std::string Call(const char* name, double a, double b, double c, double d)
{
    return std::string(name) + "(" + std::to_string(a) + ", " + std::to_string(b) + ", " +
           std::to_string(c) + ", " + std::to_string(d) + ")";
}

class TrackScriptFunctionsTest : public LevelScriptTest
{
protected:
    // Needs a loaded level, since it goes through g_CurrentLevel without a check.
    CPSpline& Path() const { return *g_CurrentLevel->GetPathSpline().Get(); }
    // The line reached by `steps` next links from the first line.
    CPLine* LineAfterFirst(int steps) const
    {
        // The links form a ring, so the walk has no end to check for. Zero steps gives the first
        // line itself.
        CPLine* line = Path().GetFirstLine();
        for (int i = 0; i < steps; ++i)
            line = line->next;
        return line;
    }
    std::vector<double> Centre(const CPLine& line) const
    {
        return {line.centre.x, line.centre.y, line.centre.z};
    }
    // Adds a crate to the small level's files. Call it before LoadLevel, which would otherwise
    // load a level without the crate.
    void WriteLevelWithCrate()
    {
        LevelFileBuilder file = LevelFileBuilder::SmallLevel();
        file.Add({"crate1", kCrate});
        LevelFileBuilder::WriteSmallLevel(folder, file);
        folder.WriteFile(
            "Data/Meshes/crate.msh",
            MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(CrateNode()).Bytes());
        folder.WriteFile("Data/Meshes/crate.rdf", "type=crate.msh\n");
    }
};

} // namespace

TEST_F(TrackScriptFunctionsTest, WithoutALevelTrackFunctionsReturnNothing)
{
    // The line count still answers 1 without a level, while the calls below give no results at
    // all, not even nil.
    EXPECT_EQ(Results("GetSplineLineCount()"), Texts({"1"}));
    for (const char* call : {"GetSplineLinePoint(0)", "GetClosestLineCenter(0, 0, 0, 0)",
                             "GetPlayerSplineAngle()", "GetLight()"})
        EXPECT_EQ(ResultCount(call), 0) << call;
    Run("SetLight(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)");
}

TEST_F(TrackScriptFunctionsTest, SplineLinePointWalksTheRingOnceAtMost)
{
    LoadLevel();
    const int count = Path().GetLineCount();
    // More than ten lines are needed so that the small step counts in these tests stay within one
    // round of the ring.
    ASSERT_GT(count, 10);
    EXPECT_EQ(Numbers("GetSplineLinePoint(0)"), Centre(*Path().GetFirstLine()));
    EXPECT_EQ(Numbers("GetSplineLinePoint(-5)"), Centre(*Path().GetFirstLine()));
    EXPECT_EQ(Numbers("GetSplineLinePoint(3)"), Centre(*LineAfterFirst(3)));
    EXPECT_EQ(Numbers("GetSplineLinePoint(" + std::to_string(count + 3) + ")"),
              Centre(*LineAfterFirst(3)));
    const int huge = 2147483647;
    EXPECT_EQ(Numbers("GetSplineLinePoint(1e300)"), Centre(*LineAfterFirst(huge % count)));
}

TEST_F(TrackScriptFunctionsTest, ClosestLineCenterIsTheFirstNearLineThenStepsAlongTheRing)
{
    LoadLevel();
    const int count = Path().GetLineCount();
    const CPLine& target = *LineAfterFirst(5);
    // The first line after the first one whose centre lies within 20 units.
    CPLine* near = LineAfterFirst(1);
    // 400 is the square of 20 units. The search ends at the target at the latest, because its
    // distance to itself is 0. It takes the first line in ring order that is near enough, which
    // need not be the closest one.
    while (near->SquaredCentreDistance(target.centre) >= 400.0f)
        near = near->next;
    // Checks that a call returns the centre of the given line, a fixed height of 0.5, and the
    // line's heading less a quarter turn. The expected heading comes from a search at the line's
    // own centre that starts from that line.
    const auto expect = [this](const CPLine& line, const std::string& call)
    {
        float radius = 20.0f;
        CPLine* start = const_cast<CPLine*>(&line);
        const double heading = Path().FindClosestLine(line.centre, radius, 0, start, -1);
        const std::vector<double> results = Numbers(call);
        ASSERT_EQ(results.size(), 4u) << call;
        EXPECT_DOUBLE_EQ(results[0], line.centre.x) << call;
        EXPECT_DOUBLE_EQ(results[1], line.centre.y) << call;
        EXPECT_DOUBLE_EQ(results[2], 0.5) << call;
        EXPECT_NEAR(results[3], heading - kQuarterTurn, 1e-6) << call;
    };
    const D3DXVECTOR3& p = target.centre;
    // The 99 passed as height does not show in the result, which stays at 0.5.
    expect(*near, Call("GetClosestLineCenter", p.x, p.y, 99.0, 0));
    // A positive last argument steps back along the ring and a negative one forward: 1 gives the
    // previous line, -2 the second next.
    expect(*near->previous, Call("GetClosestLineCenter", p.x, p.y, 0.0, 1));
    expect(*near->next->next, Call("GetClosestLineCenter", p.x, p.y, 0.0, -2));
    CPLine* far = near;
    // Such a large step count wraps, so walking the remainder reaches the same line.
    for (int i = 0; i < 2147483647 % count; ++i)
        far = far->next;
    expect(*far, Call("GetClosestLineCenter", p.x, p.y, 0.0, -2147483647.0));
    // No line is near this point, so the call returns nothing.
    EXPECT_EQ(ResultCount(Call("GetClosestLineCenter", 1000.0, 1000.0, 0.0, 0)), 0);
}

TEST_F(TrackScriptFunctionsTest, PlayerSplineAngleHintBelongsToTheLevelsTrackLine)
{
    // The second round loads a fresh level in the same script state, which would expose a hint
    // left over from the first one.
    for (int round = 0; round < 2; ++round)
    {
        CPLevel& level = LoadLevel();
        const CPVehicle& car = *level.GetCameraTarget();
        float radius = 20.0f;
        CPLine* hint = Path().GetLastFoundLine();
        double expected = Path().FindClosestLine(car.GetPosition(), radius, 0, hint, -1);
        // Brings the angle into the range from 0 up to a full turn, as the script function does:
        // -1 becomes about 5.28.
        while (expected < 0.0)
            expected += kFullTurn;
        // No reset: the hint of the level before must not be taken.
        const std::vector<double> results = Numbers("GetPlayerSplineAngle()");
        ASSERT_EQ(results.size(), 2u) << round;
        EXPECT_DOUBLE_EQ(results[0], level.GetPlayerHeading());
        EXPECT_NEAR(results[1], expected, 1e-5) << round;
        EXPECT_GE(results[1], 0.0);
        EXPECT_LT(results[1], kFullTurn);
        // Passing true must give the same angle here, as the car has not moved.
        const std::vector<double> again = Numbers("GetPlayerSplineAngle(true)");
        ASSERT_EQ(again.size(), 2u);
        EXPECT_NEAR(again[1], expected, 1e-5);
        // The next level's track line starts from its own last found line.
        Run("DeleteLevel()");
    }
    EXPECT_EQ(ResultCount("GetPlayerSplineAngle()"), 0);
}

TEST_F(TrackScriptFunctionsTest, LightRoundTripsAndKeepsItsPosition)
{
    CPLevel& level = LoadLevel();
    D3DLIGHT9 light = level.GetLight();
    // The script passes neither position nor type. A position other than zero makes it visible if
    // SetLight builds a new light instead of changing the level's.
    light.Position = D3DXVECTOR3(7.0f, 8.0f, 9.0f);
    level.SetLight(light);
    Run("SetLight(0.5, 0.25, 1, 0, 0.125, 0.75, 1, 1, 0.1, 0.2, 0.3, 0.4, 0, 0.6, -0.8)");
    const std::vector<double> values = Numbers("GetLight()");
    const std::vector<float> expected = {0.5f, 0.25f, 1.0f, 0.0f, 0.125f, 0.75f, 1.0f, 1.0f,
                                         0.1f, 0.2f,  0.3f, 0.4f, 0.0f,   0.6f,  -0.8f};
    ASSERT_EQ(values.size(), expected.size());
    // Lua holds doubles, so each value is cast back to float: 0.1f widened to double is not the
    // double 0.1.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(values[i]), expected[i]) << i;
    EXPECT_EQ(level.GetLight().Position, D3DXVECTOR3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(level.GetLight().Type, light.Type);
}

TEST_F(TrackScriptFunctionsTest, PlayerRayReportsTheHitOrItsUnitDirection)
{
    // A miss returns false and the direction scaled to length 1, so (0, 0, -2) becomes (0, 0, -1).
    // This holds without a level too.
    EXPECT_EQ(Results("CrossPlayerRay(0, 0, 0, 0, 0, -2)"), Texts({"false", "0", "0", "-1"}));
    WriteLevelWithCrate();
    LoadLevel();
    // A hit is returned as the offset from the ray's start. The crate's top lies at height 1, so a
    // ray down from 6 meets it after -5.
    const std::vector<double> hit = Numbers("CrossPlayerRay(100, 50, 6, 0, 0, -10)");
    ASSERT_EQ(hit.size(), 4u);
    EXPECT_EQ(hit[0], 1.0);
    EXPECT_NEAR(hit[1], 0.0, 1e-5);
    EXPECT_NEAR(hit[2], 0.0, 1e-5);
    EXPECT_NEAR(hit[3], -5.0, 1e-4);
    EXPECT_EQ(Results("CrossPlayerRay(100, 50, 6, 0, 0, 3)"), Texts({"false", "0", "0", "1"}));
}

// The small level's road is flat at height 0 wherever a car drives; rays
// meet it straight down, slanted, and not beyond their length.
TEST_F(TrackScriptFunctionsTest, PlayerRayMeetsTheRoad)
{
    LoadLevel();
    // The slanted ray drops 4 from height 2, so it meets the road halfway, at (1.5, 0, -2). The
    // ray of length 4 from height 5 ends at height 1 and misses, as does the one that starts below
    // the road. Both misses return the unit direction.
    const struct
    {
        const char* call;
        std::vector<double> expected;
    } cases[] = {
        {"CrossPlayerRay(0, 0, 5, 0, 0, -10)", {1.0, 0.0, 0.0, -5.0}},
        {"CrossPlayerRay(-150, 70, 2, 3, 0, -4)", {1.0, 1.5, 0.0, -2.0}},
        {"CrossPlayerRay(0, 0, 5, 0, 0, -4)", {0.0, 0.0, 0.0, -1.0}},
        {"CrossPlayerRay(0, 0, -1, 0, 0, -10)", {0.0, 0.0, 0.0, -1.0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        const std::vector<double> hit = Numbers(c.call);
        ASSERT_EQ(hit.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(hit[i], c.expected[i], 1e-4) << i;
    }
}

TEST_F(TrackScriptFunctionsTest, PlayerRayOfNoDirectionCastsNothing)
{
    LoadLevel();
    // Missing and NaN components count as 0. A zero direction has no unit vector, so zeros come
    // back.
    for (const char* call : {"CrossPlayerRay(100, 50, 6, 0, 0, 0)", "CrossPlayerRay(1, 2, 3)",
                             "CrossPlayerRay(1, 2, 3, 0/0, 0/0, 0/0)"})
        EXPECT_EQ(Results(call), Texts({"false", "0", "0", "0"})) << call;
    // 1e300 does not fit a float, yet the results have to stay finite.
    const std::vector<double> huge = Numbers("CrossPlayerRay(0, 0, 0, 1e300, 1e300, 1e300)");
    ASSERT_EQ(huge.size(), 4u);
    for (double value : huge)
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(TrackScriptFunctionsTest, InterfaceRayMeetsTheGroundBelowTheMainView)
{
    Run("hit, owner, x, y, z = CrossInterfaceRay(0.5, 0.5)");
    EXPECT_FALSE(runner.Global<bool>("hit"));
    // Without a hit the owner is a null light userdata and not nil, so the call keeps its five
    // results.
    EXPECT_EQ(runner.GlobalType("owner"), LUA_TLIGHTUSERDATA);
    EXPECT_EQ(runner.Global<void*>("owner"), nullptr);
    EXPECT_EQ(Results("x, y, z"), Texts({"0", "0", "0"}));
    CPLevel& level = LoadLevel();
    CPPerspectiveCamera& view = level.GetCamera()->GetMainView();
    // The camera looks straight down from height 50 at (3, 4, 0). Up is the y axis because the
    // view runs along z, and an up vector parallel to the view would give no valid orientation.
    view.SetEye(D3DXVECTOR3(3.0f, 4.0f, 50.0f));
    view.SetTarget(D3DXVECTOR3(3.0f, 4.0f, 0.0f));
    view.SetUp(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    view.SetFieldOfView(1.0f);
    view.SetNear(1.0f);
    view.SetFar(1000.0f);
    // Both parts are marked dirty before Update, so that the rays use the values set above.
    view.MarkViewDirty();
    view.MarkProjectionDirty();
    view.Update();
    const std::vector<std::string> centre = Results("CrossInterfaceRay(0.5, 0.5)");
    ASSERT_EQ(centre.size(), 5u);
    EXPECT_NEAR(std::stod(centre[2]), 3.0, 1e-3);
    EXPECT_NEAR(std::stod(centre[3]), 4.0, 1e-3);
    EXPECT_EQ(centre[4], "0");
    const std::vector<std::string> right = Results("CrossInterfaceRay(1, 0.5)");
    ASSERT_EQ(right.size(), 5u);
    // The right edge moves the point along x only. The check accepts either sign, so it does not
    // fix which way x runs on the screen.
    EXPECT_GT(std::fabs(std::stod(right[2]) - 3.0), 1.0);
    EXPECT_NEAR(std::stod(right[3]), 4.0, 1e-3);
}
