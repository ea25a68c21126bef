/*
 * Turns a spline record into a ring of linked straight lines and finds the line of that ring
 * nearest to a point. Read empties the object, loads the segments with their measures, samples
 * points along them to build the lines, and hands the collected vertices to the debug mesh.
 * LayOnTerrain can then move the finished lines to ground height. FindClosestLine walks the links
 * both ways from a given line. Each line has its own allocation, so the raw pointers in the links
 * and the lookup set stay valid while the list grows.
 */
#include "level/PSpline.h"

#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PLog.h"
#include "world/PPhysicsWorld.h"

#include <cmath>

namespace
{

constexpr char kObjectName[] = "CPSpline";
constexpr std::uint32_t kDebugColour = 0xFFFFFFFF;
constexpr char kDebugEffect[] = "test.fx";
constexpr char kDebugTexture[] = "error.tga";
// The name, closed flag and segment count that follow the name.
constexpr int kHeaderBytes = 8;

int BytesLeft(const CPDataFile& file)
{
    return file.GetLength() - file.GetPosition();
}

D3DXVECTOR3 ReadPoint(CPDataFile& file)
{
    // Separate statements fix the order x, y, z; as arguments of one constructor call the reads
    // could run in any order.
    const float x = file.ReadFloat();
    const float y = file.ReadFloat();
    const float z = file.ReadFloat();
    return D3DXVECTOR3(x, y, z);
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The last of the distances from p0 to the curve at t = 0.1, 0.2, ... while
// t, summed in single precision, stays at most 1 (the last t is about 0.9).
float Measure(const CPSplineSegment& segment)
{
    float measure = 0.0f;
    for (float t = 0.1f; t <= 1.0f; t += 0.1f)
        measure = Distance(CPSpline::EvaluateSegment(segment, t), segment.p0);
    return measure;
}

// A square test that ignores z: with radius 5 a point 4 away in x and 4 in y is near, though it
// lies about 5.7 away.
bool IsNear(const D3DXVECTOR3& p, const D3DXVECTOR3& point, float radius)
{
    return std::fabs(p.x - point.x) <= radius && std::fabs(p.y - point.y) <= radius;
}

bool IsNear(const D3DXVECTOR3& p, const CPLine& line, float radius)
{
    return IsNear(p, line.start, radius) || IsNear(p, line.end, radius);
}

// One of the two cursors of the closest-line walk.
struct Cursor
{
    enum State
    {
        kSearching,
        kInNearRun,
        kDone,
    };

    CPLine* line;
    State state = kSearching;

    // Enters the near run at the first near line; inside it every near line
    // is a candidate and the first line that is not near ends the run.
    void Visit(const D3DXVECTOR3& p, float radius, float& best, CPLine*& answer)
    {
        if (line == nullptr)
        {
            state = kDone;
            return;
        }
        // For lines that are far, near, near, far, near, the second and third compete for the
        // answer, the fourth ends the search and the fifth is not considered.
        const bool near = IsNear(p, *line, radius);
        if (state == kSearching && near)
            state = kInNearRun;
        if (state != kInNearRun)
            return;
        if (!near)
            state = kDone;
        else if (CPSpline::IsCloserLine(*line, p, best))
            answer = line;
    }
};

} // namespace

CPSpline::CPSpline() : CPGameObject(kObjectName)
{
    // A first line must exist before any Read, since FindClosestLine starts from it and reads its
    // links without a null test.
    NewLine();
}

CPSpline::~CPSpline()
{
    SetVisual(nullptr, kStaticMesh);
}

unsigned int CPSpline::GetInstanceSize() const
{
    return sizeof(CPSpline);
}

std::string CPSpline::GetTypeName() const
{
    return kObjectName;
}

void CPSpline::ReleaseObject(CPObject* object)
{
    if (object != nullptr)
        object->Release();
}

void CPSpline::Clear()
{
    // The visual is detached before the mesh is destroyed, so it is not left pointing at freed
    // memory.
    SetVisual(nullptr, kStaticMesh);
    m_debugMesh.reset();
    m_debugVertices.clear();
    m_debugIndices.clear();
    m_segments.clear();
    m_lines.clear();
    m_lineSet.clear();
    m_firstLine = nullptr;
    m_lastFoundLine = nullptr;
    m_totalLength = 0.0f;
    m_closed = false;
    m_splineName.clear();
}

CPLine* CPSpline::NewLine()
{
    m_lines.push_back(std::make_unique<CPLine>());
    CPLine* line = m_lines.back().get();
    m_lineSet.insert(line);
    if (m_firstLine == nullptr)
        m_firstLine = line;
    return line;
}

bool CPSpline::Read(CPDataFile& file)
{
    Clear();
    // Made before the record is checked, because a refused record still reaches FinishDebugMesh,
    // which needs it.
    m_debugMesh = std::make_unique<CPRenderObject>(this);
    SetVisual(m_debugMesh.get(), kStaticMesh);
    m_splineName = file.ReadString();
    const bool complete = BytesLeft(file) >= kHeaderBytes;
    m_closed = file.ReadInt() != 0;
    const std::int32_t count = file.ReadInt();
    const bool read = complete && ReadSegments(file, count);
    if (!read)
    {
        GetLog().Print(0, "Spline \"%s\": %d segments in %d bytes left; not read\n",
                       m_splineName.c_str(), count, BytesLeft(file));
        m_segments.clear();
        m_totalLength = 0.0f;
    }
    NewLine();
    BuildLines();
    FinishDebugMesh();
    return read;
}

bool CPSpline::ReadSegments(CPDataFile& file, std::int32_t count)
{
    // Dividing the bytes left avoids an overflow of count * 48, and the test runs before memory is
    // reserved: 100 bytes left allow 2 segments.
    if (count < 0 || count > kMaxSegments || count > BytesLeft(file) / kSegmentBytes)
        return false;
    m_segments.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        CPSplineSegment segment;
        segment.p0 = ReadPoint(file);
        segment.p3 = ReadPoint(file);
        segment.p1 = ReadPoint(file);
        segment.p2 = ReadPoint(file);
        // A straight segment 100 long with evenly spaced control points measures about 90, so the
        // total length is a sum of such chords and not the length of the curve.
        segment.measure = Measure(segment);
        m_totalLength += segment.measure;
        m_segments.push_back(segment);
    }
    return true;
}

D3DXVECTOR3 CPSpline::EvaluateSegment(const CPSplineSegment& segment, float t)
{
    const float u = 1.0f - t;
    return segment.p0 * (u * u * u) + segment.p1 * (3.0f * t * u * u) +
           segment.p2 * (3.0f * t * t * u) + segment.p3 * (t * t * t);
}

CPSplinePoint CPSpline::EvaluateAtDistance(const CPSplineSegment& segment, float s)
{
    // Distances are scaled so that s equal to the measure gives t = 1. On a straight, evenly
    // spaced segment 100 long with measure 90, a step of 10.5 moves about 11.7 units.
    const float t = segment.measure > 0.0f ? s / segment.measure : 0.0f;
    const D3DXVECTOR3 point = EvaluateSegment(segment, t);
    return {point, EvaluateSegment(segment, t + 0.1f) - point};
}

D3DXVECTOR3 CPSpline::PointAtDistance(float s) const
{
    SegmentWalk walk;
    return PointAtDistance(s, walk);
}

D3DXVECTOR3 CPSpline::PointAtDistance(float s, SegmentWalk& walk) const
{
    if (m_segments.empty())
        return D3DXVECTOR3();
    // A closed spline wraps: with a total of 100, s = 105 becomes 5, and the walk starts over if
    // its segment begins beyond that.
    if (m_closed && m_totalLength > 0.0f && s >= m_totalLength)
        s = std::fmod(s, m_totalLength);
    if (s < walk.start)
        walk = SegmentWalk();
    for (; walk.index < m_segments.size(); ++walk.index)
    {
        const CPSplineSegment& segment = m_segments[walk.index];
        const double local = s - walk.start;
        if (segment.measure > 0.0f && local <= segment.measure)
            return EvaluateAtDistance(segment, static_cast<float>(local)).point;
        walk.start += segment.measure;
    }
    return m_segments.back().p3;
}

// Lines start every kLineSpacing; the current record is filled, and when it
// made a line a new current record follows it. On an open spline a line
// whose end lies beyond the total length ends where it starts and is not
// made.
void CPSpline::BuildLines()
{
    CPLine* current = m_firstLine;
    SegmentWalk startWalk;
    SegmentWalk endWalk;
    int steps = 0;
    float s = 0.0f;
    for (; s < m_totalLength && steps < kMaxLineSteps; s += kLineSpacing, ++steps)
    {
        const D3DXVECTOR3 start = PointAtDistance(s, startWalk);
        // With a total of 25 the starts are 0, 10.5 and 21. The last would end at 31.5: an open
        // spline makes no line of it, a closed one ends it at 6.5.
        const bool endOnSpline = m_closed || s + kLineSpacing <= m_totalLength;
        const D3DXVECTOR3 end = endOnSpline ? PointAtDistance(s + kLineSpacing, endWalk) : start;
        if (!current->SetEnds(start, end))
            continue;
        AddDebugLine(*current);
        CPLine* next = NewLine();
        current->next = next;
        next->previous = current;
        current = next;
    }
    if (s < m_totalLength)
        GetLog().Print(0, "Spline \"%s\": lines end after %d steps\n", m_splineName.c_str(),
                       kMaxLineSteps);
    // The current record is unfilled, and its previous link names the last completed line, or is
    // null when none was made. An open spline is joined into a ring too.
    if (CPLine* last = current->previous)
    {
        last->next = m_firstLine;
        m_firstLine->previous = last;
    }
}

void CPSpline::AddDebugLine(const CPLine& line)
{
    // The end point is used twice, giving a triangle without area. At most 21845 lines make 65535
    // vertices, so the highest index is 65534 and fits 16 bits.
    const auto first = static_cast<CPRenderIndex>(m_debugVertices.size());
    for (const D3DXVECTOR3& point : {line.start, line.end, line.end})
    {
        CPRenderVertex vertex;
        vertex.position = point;
        vertex.diffuse = kDebugColour;
        m_debugVertices.push_back(vertex);
    }
    for (CPRenderIndex i = 0; i < 3; ++i)
        m_debugIndices.push_back(static_cast<CPRenderIndex>(first + i));
}

void CPSpline::FinishDebugMesh()
{
    if (g_MaterialManager != nullptr)
        m_debugMesh->SetMaterial(
            g_MaterialManager->GetMaterial(kDebugMaterialId, kDebugEffect, {kDebugTexture}));
    m_debugMesh->SetGeometry(std::move(m_debugVertices), std::move(m_debugIndices));
    m_debugVertices.clear();
    m_debugIndices.clear();
}

void CPSpline::LayOnTerrain(const CPPhysicsWorld& world)
{
    for (int i = 0; i < GetLineCount(); ++i)
    {
        CPLine& line = *m_lines[static_cast<std::size_t>(i)];
        for (D3DXVECTOR3* point : {&line.start, &line.end, &line.centre})
            point->z = world.GetGroundHeight(D3DXVECTOR3(point->x, point->y, 0.0f));
    }
}

int CPSpline::GetLineCount() const
{
    return static_cast<int>(m_lines.size()) - 1;
}

CPLine* CPSpline::GetLine(int i) const
{
    if (i < 0 || i >= GetLineCount())
        return nullptr;
    return m_lines[static_cast<std::size_t>(i)].get();
}

bool CPSpline::IsCloserLine(const CPLine& line, const D3DXVECTOR3& p, float& best)
{
    const float distance = line.SquaredCentreDistance(p);
    if (distance >= best)
        return false;
    best = distance;
    return true;
}

float CPSpline::FindClosestLine(const D3DXVECTOR3& p, float& radius, int steps, CPLine*& line, int)
{
    // The caller's pointer is looked up by address before it is followed, so null or another
    // spline's line falls back to the first line.
    CPLine* answer = ContainsLine(line) ? line : m_firstLine;
    // Until the search ends this holds the starting line, so that a meeting there can be told from
    // one on an unseen line. In a ring of four the cursors meet on the unseen line opposite; in a
    // ring of five they cross and meet on the start, which is not judged twice.
    m_lastFoundLine = answer;
    // Squared distances are compared: a radius of 25 sets the limit at 2500, so a centre must be
    // within 50 units to win.
    float best = 100.0f * radius;
    if (IsNear(p, *answer, radius))
        IsCloserLine(*answer, p, best);
    Cursor forward{answer->next};
    Cursor backward{answer->previous};
    // Each line is visited at most once by each cursor.
    for (int visits = 0; visits < GetLineCount() &&
                         !(forward.state == Cursor::kDone && backward.state == Cursor::kDone) &&
                         forward.line != backward.line;
         ++visits)
    {
        backward.Visit(p, radius, best, answer);
        forward.Visit(p, radius, best, answer);
        forward.line = forward.line != nullptr ? forward.line->next : nullptr;
        backward.line = backward.line != nullptr ? backward.line->previous : nullptr;
    }
    // Where the cursors meet, the line between them is still unseen.
    if (forward.line != nullptr && forward.line == backward.line &&
        forward.line != m_lastFoundLine &&
        !(forward.state == Cursor::kDone && backward.state == Cursor::kDone))
        (forward.state != Cursor::kDone ? forward : backward).Visit(p, radius, best, answer);
    m_lastFoundLine = answer;
    line = answer;
    const CPLine* result = answer;
    // The steps move only the line that is measured; `line` keeps the nearest one.
    for (int i = 0; i < steps && result->previous != nullptr; ++i)
        result = result->previous;
    // The search radius is overwritten here, so a caller has to set it again before the next call.
    radius = result->SignedDistance(p);
    return result->heading;
}
