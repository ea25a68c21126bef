/*
 * Checks how a spline record becomes segments, then a ring of linked lines, and how that ring is
 * searched, drawn and laid on terrain. Most tests build the bytes with SplineRecord, write them to
 * a temporary file and read them back through CPDataFile, so parsing and line building are tested
 * together. The expected counts rest on two numbers: a straight segment measures 0.9 of its
 * length, and lines are laid every 10.5 of measure. An open spline stops before a line that would
 * pass its end, a closed one wraps round.
 */
#include "level/PSpline.h"

#include "Render/PRenderObject.h"
#include "core/PDataFile.h"
#include "core/PLog.h"
#include "tests/support/SplineRecordBuilder.h"
#include "tests/support/TempFolder.h"
#include "tests/world/PhysicsTestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr float kPi = 3.1415927f;

// A straight segment along x whose measure is `measure` (0.9 of its length).
SplineSegmentPoints SegmentOfMeasure(float measure)
{
    // A measure of 25 gives a segment about 27.8 units long.
    return StraightSegment({0.0f, 0.0f, 0.0f}, {measure / 0.9f, 0.0f, 0.0f});
}

class SplineTest : public testing::Test
{
protected:
    // The log is shared, so reports left by an earlier test would otherwise satisfy a check that a
    // bad record is reported.
    SplineTest() { GetLog().ClearReports(); }

    // Reads one record (and what follows it) as the level loader would.
    bool Read(CPSpline& spline, const std::string& bytes)
    {
        folder.WriteFile("spline.bin", bytes);
        CPDataFile file("spline.bin");
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_EQ(file.Load(), S_OK);
        return spline.Read(file);
    }
    std::unique_ptr<CPSpline> ReadNew(bool closed, const std::vector<SplineSegmentPoints>& segments)
    {
        auto spline = std::make_unique<CPSpline>();
        // For records that must be accepted. On a failure the test is marked as failed, but the
        // spline is still returned, so callers need no null check.
        EXPECT_TRUE(Read(*spline, SplineRecord("c_path", closed, segments)));
        return spline;
    }

    TempFolder folder;
};

void ExpectRingOf(const CPSpline& spline, int count)
{
    // Stops before the walk if the count is wrong, as the links of a spline without lines are
    // null.
    ASSERT_EQ(spline.GetLineCount(), count);
    const CPLine* line = spline.GetFirstLine();
    // Following next must visit the lines in index order, each linked back by its neighbour, and
    // return to the first after exactly count steps. A ring of one passes too, being its own
    // neighbour.
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(line, spline.GetLine(i));
        EXPECT_EQ(line->next->previous, line);
        line = line->next;
    }
    EXPECT_EQ(line, spline.GetFirstLine());
}

} // namespace

TEST_F(SplineTest, IsAGameObjectNamedCPSplineThatStaysInactive)
{
    CPSpline spline;
    EXPECT_EQ(spline.GetTypeName(), "CPSpline");
    EXPECT_EQ(spline.GetName(), "CPSpline");
    EXPECT_EQ(CPLine().GetTypeName(), "CPLine");
    // Even an explicit activation has no effect on a spline.
    spline.Activate(500);
    EXPECT_FALSE(spline.IsActive());
    EXPECT_EQ(spline.GetLineCount(), 0);
}

TEST_F(SplineTest, MeasureIsTheDistanceToTheCurveAtAboutNineTenths)
{
    const auto spline = ReadNew(false, {StraightSegment({0, 0, 0}, {30, 0, 0})});
    ASSERT_EQ(spline->GetSegments().size(), 1u);
    // 30 * 0.9 = 27, and with a single segment the total is the same.
    EXPECT_NEAR(spline->GetSegments()[0].measure, 27.0f, 1e-4f);
    EXPECT_NEAR(spline->GetTotalLength(), 27.0f, 1e-4f);
    EXPECT_EQ(spline->GetSplineName(), "c_path");
    const CPSplineSegment& segment = spline->GetSegments()[0];
    // The inner control points lie at thirds of the segment, which makes the curve advance evenly
    // along it.
    EXPECT_EQ(segment.p1, D3DXVECTOR3(10, 0, 0));
    EXPECT_EQ(segment.p2, D3DXVECTOR3(20, 0, 0));
    EXPECT_EQ(segment.p3, D3DXVECTOR3(30, 0, 0));
}

TEST_F(SplineTest, AnOpenSplineMakesNoLineThatWouldEndBeyondIt)
{
    const auto spline = ReadNew(false, {SegmentOfMeasure(25.0f)});
    // Lines cover 0 to 10.5 and 10.5 to 21. A third would end at 31.5, past the 25 available.
    ExpectRingOf(*spline, 2);
    EXPECT_NEAR(spline->GetLine(0)->start.x, 0.0f, 1e-4f);
    EXPECT_NEAR(spline->GetLine(1)->start.x, spline->PointAtDistance(10.5f).x, 1e-4f);
    EXPECT_NEAR(spline->GetLine(1)->end.x, spline->PointAtDistance(21.0f).x, 1e-4f);
    // The record for the third line had been added before its end was found to be out of reach. It
    // is left out of the ring and of GetLineCount, so the two counts differ.
    EXPECT_EQ(spline->GetLineRecordCount(), 3u) << "the unfilled record stays";
}

TEST_F(SplineTest, AClosedSplineWrapsPastItsEnd)
{
    const auto spline = ReadNew(true, {SegmentOfMeasure(25.0f)});
    // The same 25 units as in the open case, but now the third line is completed: it starts at 21
    // and ends at 31.5 - 25 = 6.5, overlapping the first line.
    ExpectRingOf(*spline, 3);
    const CPLine& last = *spline->GetLine(2);
    EXPECT_NEAR(last.start.x, spline->PointAtDistance(21.0f).x, 1e-4f);
    EXPECT_NEAR(last.end.x, spline->PointAtDistance(6.5f).x, 1e-4f);
    EXPECT_NEAR(last.end.x, 6.5f / 0.9f, 1e-3f);
}

TEST_F(SplineTest, ALinesEquationHeadingAndExtent)
{
    CPLine line;
    ASSERT_TRUE(line.SetEnds({0, 0, 0}, {10, 0, 0}));
    EXPECT_FLOAT_EQ(line.normal.x, 0.0f);
    // For a line along +x the normal points to -y, so points on the +y side have a negative
    // distance, as the -3 below shows.
    EXPECT_FLOAT_EQ(line.normal.y, -1.0f);
    EXPECT_FLOAT_EQ(line.offset, 0.0f);
    EXPECT_FLOAT_EQ(line.heading, kPi);
    EXPECT_FLOAT_EQ(line.SignedDistance({5, 3, 0}), -3.0f);
    EXPECT_FLOAT_EQ(line.normal.x * 5 + line.normal.y * 3 + line.offset, -3.0f);
    const struct
    {
        D3DXVECTOR3 start;
        D3DXVECTOR3 end;
        // The heading is the angle from start to end plus pi. Straight along -x the angle counts
        // as -pi, so the result is 0 and not two pi.
        float heading;
    } cases[] = {{{0, 0, 0}, {0, 10, 0}, kPi / 2 + kPi},
                 {{0, 0, 0}, {0, -10, 0}, -kPi / 2 + kPi},
                 {{0, 0, 0}, {-10, 0, 0}, -kPi + kPi},
                 {{1, 1, 0}, {2, 2, 0}, kPi / 4 + kPi}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(line.SetEnds(c.start, c.end));
        EXPECT_NEAR(line.heading, c.heading, 1e-5f) << c.end.x << "," << c.end.y;
    }
    // The ends are given high to low, so the extent has to be sorted. Heights are dropped:
    // minimum, maximum and centre all have z = 0.
    ASSERT_TRUE(line.SetEnds({4, 8, 1}, {2, 6, 3}));
    EXPECT_EQ(line.minimum, D3DXVECTOR3(2, 6, 0));
    EXPECT_EQ(line.maximum, D3DXVECTOR3(4, 8, 0));
    EXPECT_EQ(line.centre, D3DXVECTOR3(3, 7, 0));
    // A line needs a length in the xy plane; a difference in height alone gives no direction for
    // the normal.
    EXPECT_FALSE(line.SetEnds({4, 8, 1}, {4, 8, 9})) << "same x and y";
}

TEST_F(SplineTest, TheDebugMeshDrawsEachLineAsAWhiteTriangle)
{
    const auto spline = ReadNew(true, {SegmentOfMeasure(25.0f)});
    const CPRenderObject* mesh = spline->GetDebugMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(spline->GetVisual(), mesh);
    EXPECT_EQ(spline->GetVisualKind(), CPGameObject::kStaticMesh);
    ASSERT_EQ(mesh->GetVertices().size(), 9u);
    ASSERT_EQ(mesh->GetIndices().size(), 9u);
    for (CPRenderIndex i = 0; i < 9; ++i)
        EXPECT_EQ(mesh->GetIndices()[i], i);
    EXPECT_EQ(mesh->GetVertices()[3].position, spline->GetLine(1)->start);
    EXPECT_EQ(mesh->GetVertices()[5].position, spline->GetLine(1)->end);
    EXPECT_EQ(mesh->GetVertices()[4].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(mesh->GetWorldVertices().size(), 9u);
}

TEST_F(SplineTest, TheClosestLineAndItsPreviousNeighboursHeading)
{
    // 40 x 21 rectangle: 122 / 0.9 units of measure, lines every 10.5.
    const auto spline = ReadNew(true, RectangleLoop(40.0f, 21.0f));
    const int count = spline->GetLineCount();
    ASSERT_GT(count, 8);
    for (int target = 0; target < count; ++target)
    {
        SCOPED_TRACE(target);
        const CPLine& expected = *spline->GetLine(target);
        const D3DXVECTOR3 p(expected.centre.x, expected.centre.y, 0.0f);
        // Starting one line past the target makes the search move, where starting on the target
        // could succeed without searching.
        CPLine* line = spline->GetLine((target + 1) % count);
        float radius = 40.0f;
        // The 1 asks for the line one step back from the closest. The closest line is still what
        // comes back in `line`, while the returned heading and the distance in `radius` belong to
        // its previous neighbour.
        const float heading = spline->FindClosestLine(p, radius, 1, line, 0);
        EXPECT_EQ(line, &expected);
        EXPECT_EQ(spline->GetLastFoundLine(), &expected);
        EXPECT_EQ(heading, expected.previous->heading);
        EXPECT_FLOAT_EQ(radius, expected.previous->SignedDistance(p));
        // The call above overwrote radius with a signed distance, so it must be set again before
        // the next search.
        radius = 40.0f;
        EXPECT_EQ(spline->FindClosestLine(p, radius, 0, line, 0), expected.heading);
        EXPECT_NEAR(radius, 0.0f, 1e-3f);
    }
}

TEST_F(SplineTest, TheLineWhereBothWalksMeetIsSeenToo)
{
    // The sides add up to 130, a measure of 117, or 11.1 steps, which the closed ring completes to
    // 12 lines.
    const auto spline = ReadNew(true, RectangleLoop(40.0f, 25.0f));
    const int count = spline->GetLineCount();
    ASSERT_EQ(count % 2, 0) << "the walks meet on a line only in an even ring";
    for (int start = 0; start < count; ++start)
    {
        SCOPED_TRACE(start);
        const CPLine& target = *spline->GetLine((start + count / 2) % count);
        CPLine* line = spline->GetLine(start);
        float radius = 6.0f;
        spline->FindClosestLine(target.centre, radius, 0, line, 0);
        EXPECT_EQ(line, &target) << "found line " << line->centre.x << "," << line->centre.y;
    }
}

TEST_F(SplineTest, ALineNotOfTheSplineStartsTheSearchAtTheFirstLine)
{
    const auto spline = ReadNew(true, RectangleLoop(40.0f, 21.0f));
    // Its links do not lead into this spline's ring, so it cannot be walked from. The search has
    // to notice this and begin at the first line, as it does for null below.
    CPLine stranger;
    CPLine* line = &stranger;
    float radius = 40.0f;
    spline->FindClosestLine(spline->GetLine(2)->centre, radius, 0, line, 0);
    EXPECT_EQ(line, spline->GetLine(2));
    line = nullptr;
    radius = 40.0f;
    spline->FindClosestLine(spline->GetLine(1)->centre, radius, 0, line, 0);
    EXPECT_EQ(line, spline->GetLine(1));
}

TEST_F(SplineTest, SplinesWithoutLinesAreSafeToSearch)
{
    // No segment at all, a segment of no length, and a vertical one. The last has a measure but no
    // extent in x and y, so no line can be made from it.
    const std::vector<SplineSegmentPoints> cases[] = {
        {},
        {StraightSegment({5, 5, 5}, {5, 5, 5})},
        {StraightSegment({0, 0, 0}, {0, 0, 40})},
    };
    for (const auto& segments : cases)
    {
        for (const bool closed : {false, true})
        {
            SCOPED_TRACE(segments.size());
            const auto spline = ReadNew(closed, segments);
            EXPECT_EQ(spline->GetLineCount(), 0);
            const CPLine* first = spline->GetFirstLine();
            // Even without lines there is a first line object to return, with null links. Callers
            // can use the pointer, but must not follow next or previous without a check.
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->next, nullptr);
            EXPECT_EQ(first->previous, nullptr);
            CPLine* line = nullptr;
            float radius = 40.0f;
            // Asks for five steps back although there is no previous line. The search must stop at
            // the first line and report distance and heading as 0.
            const float heading = spline->FindClosestLine({1, 2, 3}, radius, 5, line, 0);
            EXPECT_EQ(line, first);
            EXPECT_EQ(radius, 0.0f);
            EXPECT_EQ(heading, 0.0f);
            EXPECT_TRUE(spline->GetDebugMesh()->GetVertices().empty());
        }
    }
}

TEST_F(SplineTest, OneCompletedLineIsARingOfItself)
{
    // The line ends at 10.5, and a second one would need 21 of the 12 available.
    const auto spline = ReadNew(false, {SegmentOfMeasure(12.0f)});
    ExpectRingOf(*spline, 1);
    CPLine* line = nullptr;
    float radius = 40.0f;
    // Three steps back in a ring of one lead to the same line. It runs along +x, so its heading is
    // 0 + pi.
    EXPECT_EQ(spline->FindClosestLine({3, 1, 0}, radius, 3, line, 0), kPi);
    EXPECT_EQ(line, spline->GetFirstLine());
}

TEST_F(SplineTest, ZeroMeasureSegmentsAreSteppedOverWithoutDividingByZero)
{
    // Three segments: a point at the origin, 25 units along x, 30 along y.
    const D3DXVECTOR3 origin(0, 0, 0);
    const D3DXVECTOR3 corner(25 / 0.9f, 0, 0);
    const auto spline = ReadNew(true, {{origin, origin, origin, origin},
                                       SegmentOfMeasure(25.0f),
                                       StraightSegment(corner, corner + D3DXVECTOR3(0, 30, 0))});
    EXPECT_EQ(spline->GetSegments()[0].measure, 0.0f);
    // Asks for a distance inside a segment that has none. Dividing 3 by the zero measure would
    // give an infinite position on the curve and spread to the lines.
    const CPSplinePoint point = CPSpline::EvaluateAtDistance(spline->GetSegments()[0], 3.0f);
    EXPECT_TRUE(std::isfinite(point.point.x) && std::isfinite(point.difference.x));
    // The measures are 0, 25 and 27, together 52, enough for more than three lines of 10.5. The
    // empty segment in front must not end the laying.
    ASSERT_GT(spline->GetLineCount(), 3);
    for (int i = 0; i < spline->GetLineCount(); ++i)
    {
        const CPLine& line = *spline->GetLine(i);
        EXPECT_TRUE(std::isfinite(line.heading) && std::isfinite(line.offset)) << i;
        EXPECT_TRUE(std::isfinite(line.start.x) && std::isfinite(line.end.y)) << i;
    }
}

TEST_F(SplineTest, SegmentCountsBeyondTheBytesLeftAreRefused)
{
    const std::vector<SplineSegmentPoints> two = {SegmentOfMeasure(25.0f), SegmentOfMeasure(5.0f)};
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one more than written", SplineRecord("left", true, two, 3)},
        {"huge", SplineRecord("left", true, two, 0x7FFFFFFF)},
        {"negative", SplineRecord("left", true, two, -1)},
        {"cut in a segment", SplineRecord("left", true, two).substr(0, 4 + 4 + 8 + 60)},
        {"cut in the header", SplineRecord("left", true, two).substr(0, 4 + 4 + 2)},
        {"name beyond the end", std::string("\xFF\xFF\x00\x00", 4) + "left"},
        {"more segments than a spline holds",
         SplineRecord(
             "left", true,
             std::vector<SplineSegmentPoints>(CPSpline::kMaxSegments + 1, SegmentOfMeasure(1.0f)))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GetLog().ClearReports();
        CPSpline spline;
        EXPECT_FALSE(Read(spline, c.bytes));
        // A refused record leaves the spline empty, with no segments kept from the part that could
        // be read.
        EXPECT_TRUE(spline.GetSegments().empty());
        EXPECT_EQ(spline.GetLineCount(), 0);
        EXPECT_EQ(spline.GetTotalLength(), 0.0f);
        EXPECT_FALSE(GetLog().Reports().empty());
    }
}

TEST_F(SplineTest, RecordsFollowEachOtherInTheStream)
{
    folder.WriteFile("splines.bin", SplineRecord("left", false, {SegmentOfMeasure(25.0f)}) +
                                        SplineRecord("right", true, RectangleLoop(40, 21)));
    CPDataFile file("splines.bin");
    ASSERT_EQ(file.Load(), S_OK);
    CPSpline left;
    CPSpline right;
    ASSERT_TRUE(left.Read(file));
    ASSERT_TRUE(right.Read(file));
    EXPECT_EQ(left.GetSplineName(), "left");
    EXPECT_EQ(right.GetSplineName(), "right");
    EXPECT_TRUE(right.IsClosed());
    EXPECT_EQ(right.GetSegments().size(), 4u);
    // Each read must consume exactly its own record. A byte too many or too few in the first would
    // also spoil the second, which starts where it stopped.
    EXPECT_EQ(file.GetPosition(), file.GetLength());
}

TEST_F(SplineTest, HugeAndTinySplinesAreBounded)
{
    const auto huge = ReadNew(false, {SegmentOfMeasure(1e9f)});
    // Laying 1e9 units in steps of 10.5 would take about 95 million lines, so the number of steps
    // is capped.
    EXPECT_EQ(huge->GetLineCount(), CPSpline::kMaxLineSteps);
    // With three indices per line, the last index is 3 * lines - 1.
    EXPECT_EQ(huge->GetDebugMesh()->GetIndices().back(), 3 * CPSpline::kMaxLineSteps - 1);
    // Exactly the maximum is accepted; one more is refused in the test above.
    const auto most = ReadNew(
        true, std::vector<SplineSegmentPoints>(CPSpline::kMaxSegments, SegmentOfMeasure(1.0f)));
    EXPECT_EQ(most->GetSegments().size(), static_cast<std::size_t>(CPSpline::kMaxSegments));
    // One step of 10.5 goes round this spline about 1e31 times, so wrapping must not be done by
    // taking off one round at a time.
    const auto tiny = ReadNew(true, {SegmentOfMeasure(1e-30f)});
    EXPECT_LE(tiny->GetLineCount(), 1);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float bad : {inf, nan})
    {
        // The read itself succeeds, as ReadNew checks. The measure is not a finite number, and no
        // lines are laid from it.
        const auto spline = ReadNew(true, {StraightSegment({0, 0, 0}, {bad, 0, 0})});
        EXPECT_EQ(spline->GetLineCount(), 0);
    }
}

TEST_F(SplineTest, LayingOnTheTerrainTakesTheGroundHeights)
{
    CPPhysicsWorld world;
    TestMesh ground;
    // Flat ground at height 2.5, reaching beyond the 40 x 21 loop on each side, so every point has
    // terrain below it.
    ground.Square(-10.0f, -10.0f, 60.0f, 40.0f, 2.5f);
    BuildTerrain(world, ground);
    const auto spline = ReadNew(true, RectangleLoop(40.0f, 21.0f));
    spline->LayOnTerrain(world);
    for (int i = 0; i < spline->GetLineCount(); ++i)
    {
        const CPLine& line = *spline->GetLine(i);
        // Start, centre and end are each looked up at their own x and y; the centre's height is
        // not derived from the ends.
        EXPECT_FLOAT_EQ(line.start.z, world.GetGroundHeight({line.start.x, line.start.y, 0}));
        EXPECT_FLOAT_EQ(line.centre.z, world.GetGroundHeight({line.centre.x, line.centre.y, 0}));
        EXPECT_FLOAT_EQ(line.end.z, world.GetGroundHeight({line.end.x, line.end.y, 0}));
    }
    // A fixed number in addition to the comparisons above, which would also pass if the ground and
    // the lines were both at 0.
    EXPECT_FLOAT_EQ(spline->GetLine(0)->centre.z, 2.5f);
}
