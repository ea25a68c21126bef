#pragma once
// A road spline of a level: cubic Bezier segments read from the level file
// and, built from them at load, a ring of straight lines 10.5 units apart
// along the spline. The race logic, the respawn and the opponents find the
// line nearest to a point, read its heading and signed distance, and walk
// along the ring. The spline owns its segments, its lines and the debug mesh
// that draws the lines.
//
// Every line made is linked after the one before it; the last completed line
// links to the first, so the ring holds every completed line. One more,
// unfilled record stays at the end of the line list. A spline with no
// completed line keeps its first (unfilled) line with empty links.
//
// Read bounds everything it takes from the file: the segment count by the
// bytes left and by kMaxSegments, the number of lines by kMaxLineSteps (the debug mesh's 16-bit
// indices reach 3 x kMaxLineSteps vertices). A segment whose measure is 0 is never divided by.

#include "core/PGameObject.h"
#include "core/PRenderVertex.h"
#include "level/PLine.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class CPDataFile;
class CPPhysicsWorld;
class CPRenderObject;

// A cubic Bezier segment from p0 to p3 with control points p1 and p2.
struct CPSplineSegment
{
    D3DXVECTOR3 p0;
    D3DXVECTOR3 p1;
    D3DXVECTOR3 p2;
    D3DXVECTOR3 p3;
    // The straight distance from p0 to the curve at t of about 0.9.
    float measure = 0.0f;
};

// A point of a segment and the difference to the point 0.1 further in t.
struct CPSplinePoint
{
    D3DXVECTOR3 point;
    D3DXVECTOR3 difference;
};

class CPSpline : public CPGameObject
{
public:
    static constexpr float kLineSpacing = 10.5f;
    static constexpr int kSegmentBytes = 48;
    static constexpr int kMaxLineSteps = 21845;
    static constexpr int kMaxSegments = 4096;
    static constexpr int kDebugMaterialId = 10;

    CPSpline();
    ~CPSpline() override;
    CPSpline(const CPSpline&) = delete;
    CPSpline& operator=(const CPSpline&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;
    void Activate(int) override {}
    void Deactivate() override {}
    virtual void DoNothing() {}
    // Releases the object given (nothing for null).
    virtual void ReleaseObject(CPObject* object);

    // Reads one spline record (name, closed flag, segment count, segments) at
    // the file's read position and builds the lines and the debug mesh. False,
    // with a log report, when the record is cut short or its segment count is
    // negative, above kMaxSegments or beyond the bytes left; the spline then
    // has no segments and no completed line. A spline already read is cleared
    // first.
    bool Read(CPDataFile& file);
    // Sets the z of every line's start, end and centre to the ground height
    // below it.
    void LayOnTerrain(const CPPhysicsWorld& world);

    // Starting from `line` (the first line when null or not one of this
    // spline's), finds the line nearest to p among the runs of lines whose
    // ends lie within `radius` in x and y, walking both ways along the ring.
    // `line` receives the nearest line (also kept as the last found line);
    // then the answer steps `steps` times along the previous links, `radius`
    // receives p's signed distance from that line and its heading is
    // returned. The fifth argument is not used.
    float FindClosestLine(const D3DXVECTOR3& p, float& radius, int steps, CPLine*& line, int);
    // True (and `best` lowered) when the line's centre is nearer to p than
    // the square root of `best`.
    static bool IsCloserLine(const CPLine& line, const D3DXVECTOR3& p, float& best);

    static D3DXVECTOR3 EvaluateSegment(const CPSplineSegment& segment, float t);
    // The point at t = s / measure (t = 0 for a measure of 0).
    static CPSplinePoint EvaluateAtDistance(const CPSplineSegment& segment, float s);
    // The point at distance s along the spline, as the line building takes it.
    D3DXVECTOR3 PointAtDistance(float s) const;

    const std::string& GetSplineName() const { return m_splineName; }
    bool IsClosed() const { return m_closed; }
    float GetTotalLength() const { return m_totalLength; }
    const std::vector<CPSplineSegment>& GetSegments() const { return m_segments; }
    // Completed lines, in ring order from the first.
    int GetLineCount() const;
    // The completed line i (0 .. GetLineCount() - 1), else null.
    CPLine* GetLine(int i) const;
    CPLine* GetFirstLine() const { return m_firstLine; }
    CPLine* GetLastFoundLine() const { return m_lastFoundLine; }
    bool ContainsLine(const CPLine* line) const { return m_lineSet.contains(line); }
    // Every record made, the unfilled last one included.
    std::size_t GetLineRecordCount() const { return m_lines.size(); }
    CPRenderObject* GetDebugMesh() const { return m_debugMesh.get(); }

private:
    // Where a walk along the spline stands: the segment it is in and the
    // distance at which that segment starts. Walking forward is linear in the
    // segments passed; a step back starts the walk over.
    struct SegmentWalk
    {
        std::size_t index = 0;
        double start = 0.0;
    };

    D3DXVECTOR3 PointAtDistance(float s, SegmentWalk& walk) const;
    void Clear();
    bool ReadSegments(CPDataFile& file, std::int32_t count);
    void BuildLines();
    CPLine* NewLine();
    void AddDebugLine(const CPLine& line);
    void FinishDebugMesh();

    std::vector<CPSplineSegment> m_segments;
    bool m_closed = false;
    float m_totalLength = 0.0f;
    std::string m_splineName;
    CPLine* m_lastFoundLine = nullptr;
    std::vector<std::unique_ptr<CPLine>> m_lines;
    std::unordered_set<const CPLine*> m_lineSet;
    CPLine* m_firstLine = nullptr;
    std::unique_ptr<CPRenderObject> m_debugMesh;
    std::vector<CPRenderVertex> m_debugVertices;
    std::vector<CPRenderIndex> m_debugIndices;
};
