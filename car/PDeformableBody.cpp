/*
 * Prepares a car's visual for denting and applies the dents. Build flattens the visual and its
 * parts other than wheels into one numbered vertex list, then runs the same grouping twice: over
 * the vertices, and over the first points of the resulting groups to form part boxes. Deform finds
 * the boxes a contact meets, adds to their weight and tilts their members' normals through those
 * numbers. The numbers live in the visual's part boxes and the list lives here, so both must come
 * from the same Build.
 */
#include "car/PDeformableBody.h"

#include "core/PGameObject.h"
#include "core/POrientedBox.h"
#include "core/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

namespace
{
constexpr std::array<std::string_view, 8> kWheelNames = {"w0", "w0d", "w1", "w1d",
                                                         "w2", "w2d", "w3", "w3d"};
// Cell coordinates are clamped to this, so far-off or huge positions still
// hash; the distance test keeps the grouping exact.
constexpr double kCellLimit = 1099511627776.0;

struct CellKey
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;

    bool operator==(const CellKey&) const = default;
};

struct CellKeyHash
{
    std::size_t operator()(const CellKey& key) const
    {
        // Multiplying between the axes makes their order count, so swapped coordinates do not
        // simply add up to the same hash. The unsigned arithmetic may wrap.
        std::size_t hash = std::hash<std::int64_t>{}(key.x);
        hash = hash * 0x9E3779B97F4A7C15ull + std::hash<std::int64_t>{}(key.y);
        return hash * 0x9E3779B97F4A7C15ull + std::hash<std::int64_t>{}(key.z);
    }
};

bool IsFinite(const D3DXVECTOR3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

std::int64_t CellOf(float coordinate, float size)
{
    // Floor keeps cells equally wide across zero: with size 0.1, -0.05 falls in cell -1 and 0.05
    // in cell 0, where truncation would put both in 0. The coordinate must be finite, since
    // converting NaN to an integer is undefined.
    const double cell = std::floor(static_cast<double>(coordinate) / size);
    return static_cast<std::int64_t>(std::clamp(cell, -kCellLimit, kCellLimit));
}

CellKey KeyOf(const D3DXVECTOR3& p, float size)
{
    return {CellOf(p.x, size), CellOf(p.y, size), CellOf(p.z, size)};
}

float SquaredDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

using CellMap = std::unordered_map<CellKey, std::vector<int>, CellKeyHash>;

// Each point with finite coordinates under its cell, in the points' order.
CellMap FileByCell(const std::vector<D3DXVECTOR3>& points, float size)
{
    CellMap cells;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (IsFinite(points[i]))
            cells[KeyOf(points[i], size)].push_back(static_cast<int>(i));
    }
    return cells;
}

// Appends every point not yet taken closer than `distance` to the group's
// first point, found in the 27 cells around that point's cell.
void GatherNeighbours(const CellMap& cells, const std::vector<D3DXVECTOR3>& points,
                      const std::vector<bool>& taken, float distance, std::vector<int>& group)
{
    // This refers into the point list, not into the group, so it stays valid while the group grows
    // below.
    const D3DXVECTOR3& start = points[static_cast<std::size_t>(group.front())];
    const CellKey centre = KeyOf(start, distance);
    // One cell each way is enough because cells are as wide as the distance; the map must have
    // been filed with that same size.
    for (std::int64_t dx = -1; dx <= 1; ++dx)
    {
        for (std::int64_t dy = -1; dy <= 1; ++dy)
        {
            for (std::int64_t dz = -1; dz <= 1; ++dz)
            {
                const auto cell = cells.find({centre.x + dx, centre.y + dy, centre.z + dz});
                if (cell == cells.end())
                    continue;
                for (const int j : cell->second)
                {
                    const auto index = static_cast<std::size_t>(j);
                    // The distance is measured from the starting point, so groups do not chain.
                    // With points at 0, 0.08 and 0.16 and a distance of 0.1, the first two form a
                    // group and the third starts its own. A point at exactly the distance stays
                    // out.
                    if (!taken[index] &&
                        std::sqrt(SquaredDistance(points[index], start)) < distance)
                        group.push_back(j);
                }
            }
        }
    }
}

// Walks the points in order; each point not yet taken starts a group, which
// every point not yet taken closer than `distance` to the starting point joins,
// in the points' order. A spatial hash of cells `distance` wide finds the
// neighbours, so the walk is not quadratic in the point count. A point with a
// non-finite coordinate is near nothing.
std::vector<std::vector<int>> GroupNearby(const std::vector<D3DXVECTOR3>& points, float distance)
{
    const CellMap cells = FileByCell(points, distance);
    std::vector<bool> taken(points.size(), false);
    std::vector<std::vector<int>> groups;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (taken[i])
            continue;
        // Marked before the search, or the point would be found as its own neighbour and listed
        // twice.
        taken[i] = true;
        std::vector<int> group{static_cast<int>(i)};
        if (IsFinite(points[i]))
            GatherNeighbours(cells, points, taken, distance, group);
        // Neighbours arrive in cell order, and sorting restores the points' order. The starting
        // point stays in front, where callers take it as the group's representative.
        std::sort(group.begin() + 1, group.end());
        for (const int j : group)
            taken[static_cast<std::size_t>(j)] = true;
        groups.push_back(std::move(group));
    }
    return groups;
}

// The normal turned by roll about z, then pitch about x, then yaw about y, each
// angle drawn in that order from -/+ kMaximumTilt, and normalised.
D3DXVECTOR3 TiltedNormal(const D3DXVECTOR3& normal)
{
    constexpr float kSpan = 2.0f * CPDeformableBody::kMaximumTilt;
    // Separate statements fix the order of the draws, which function arguments would leave
    // unspecified. A fraction of 0 gives +0.05, 0.5 gives 0 and 1 gives -0.05.
    const float roll = CPDeformableBody::kMaximumTilt - kSpan * RandomFraction();
    const float pitch = CPDeformableBody::kMaximumTilt - kSpan * RandomFraction();
    const float yaw = CPDeformableBody::kMaximumTilt - kSpan * RandomFraction();
    D3DXMATRIX rotation;
    D3DXMatrixRotationYawPitchRoll(&rotation, yaw, pitch, roll);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &normal, &rotation);
    // A zero normal has no direction to normalise and is returned as zero.
    if (SquaredDistance(turned, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) == 0.0f)
        return turned;
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &turned);
    return unit;
}
} // namespace

// The match is exact and case-sensitive, so "W0" or "w4" counts as a body part.
bool CPDeformableBody::IsWheelName(std::string_view name)
{
    return std::find(kWheelNames.begin(), kWheelNames.end(), name) != kWheelNames.end();
}

void CPDeformableBody::Build(CPRenderObject& visual)
{
    m_visual = &visual;
    // Entries are numbered from 0 again on a repeated Build. The list must be complete before the
    // part boxes are made, because they store positions in it.
    m_vertices.clear();
    visual.SetBoxesFollow(true);
    ListVertices(visual);
    MakePartBoxes(visual);
}

void CPDeformableBody::ListVertices(CPRenderObject& visual)
{
    ListVerticesOf(visual);
    CPGameObject* owner = visual.GetOwner();
    // Without an owner the visual's own vertices make up the whole list.
    if (owner == nullptr)
        return;
    CPGameObject::ObjectList tree;
    owner->CollectTree(tree);
    for (const CPRefPtrT<CPGameObject>& part : tree)
    {
        CPRenderObject* partVisual = part.Get() != nullptr ? part->GetRenderObject() : nullptr;
        if (partVisual != nullptr && !IsWheelName(part->GetName()))
            ListVerticesOf(*partVisual);
    }
}

void CPDeformableBody::ListVerticesOf(CPRenderObject& visual)
{
    std::vector<CPRenderVertex>& vertices = visual.GetVertices();
    for (std::size_t i = 0; i < vertices.size(); ++i)
    {
        // A repeated Build thus wipes the colour of earlier dents, while the normals stay as they
        // are.
        vertices[i].diffuse = kPlainColour;
        m_vertices.push_back({&visual, static_cast<int>(i)});
    }
}

void CPDeformableBody::MakePartBoxes(CPRenderObject& visual)
{
    std::vector<D3DXVECTOR3> positions;
    positions.reserve(m_vertices.size());
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
        positions.push_back(PositionOf(static_cast<int>(i)));
    const std::vector<std::vector<int>> groups = GroupNearby(positions, kGroupDistance);

    std::vector<D3DXVECTOR3> groupPositions;
    groupPositions.reserve(groups.size());
    // Position i here stands for group i, so the numbers from the second grouping index the
    // groups, not the vertices.
    for (const std::vector<int>& group : groups)
        groupPositions.push_back(positions[static_cast<std::size_t>(group.front())]);
    std::vector<CPPartBox>& parts = visual.GetPartBoxes();
    parts.clear();
    CPGameObject* owner = visual.GetOwner();
    for (const std::vector<int>& members : GroupNearby(groupPositions, kPartDistance))
    {
        std::vector<std::vector<int>> partGroups;
        for (const int member : members)
            partGroups.push_back(groups[static_cast<std::size_t>(member)]);
        CPPartBox part = MakePartBox(std::move(partGroups));
        // Row-vector order: the box's local placement first, then the owner's. Without an owner
        // the box keeps the placement it was constructed with.
        if (owner != nullptr)
            part.box.SetWorldMatrix(part.box.GetLocalMatrix() * owner->GetWorldMatrix());
        part.box.Update();
        parts.push_back(std::move(part));
    }
}

// Needs at least one group and no empty ones, which GroupNearby guarantees. The bounds cover each
// group's first vertex; other members may lie up to kGroupDistance outside them.
CPPartBox CPDeformableBody::MakePartBox(std::vector<std::vector<int>> groups) const
{
    D3DXVECTOR3 minimum = PositionOf(groups.front().front());
    D3DXVECTOR3 maximum = minimum;
    for (const std::vector<int>& group : groups)
    {
        const D3DXVECTOR3 p = PositionOf(group.front());
        minimum = D3DXVECTOR3(std::min(minimum.x, p.x), std::min(minimum.y, p.y),
                              std::min(minimum.z, p.z));
        maximum = D3DXVECTOR3(std::max(maximum.x, p.x), std::max(maximum.y, p.y),
                              std::max(maximum.z, p.z));
    }
    // The span is the diagonal. Extents of 0.3, 0.2 and 0 give about 0.36, so the part gets the
    // cube; 0.5, 0.2 and 0 give about 0.54 and half extents of 0.25, 0.1 and 0. The negated
    // comparison sends a NaN span to the cube as well.
    const bool small = !(SquaredDistance(minimum, maximum) >= kSmallPartSpan * kSmallPartSpan);
    const D3DXVECTOR3 half = small
                                 ? D3DXVECTOR3(kSmallHalfExtent, kSmallHalfExtent, kSmallHalfExtent)
                                 : (maximum - minimum) * 0.5f;
    const D3DXVECTOR3 centre = small ? (minimum + maximum) * 0.5f : minimum + half;
    CPPartBox part;
    part.vertexGroups = std::move(groups);
    part.box = CPOrientedBox(centre, half);
    part.weight = 0.0f;
    return part;
}

// A contact point on the car's surface lies inside the part boxes around the
// surface's vertices, and a ray starting inside a box meets none of its
// faces: such a box counts as met, or a car pressed against a wall would
// never dent.
bool CPDeformableBody::IsMet(const CPOrientedBox& box, const D3DXVECTOR3& point,
                             const D3DXVECTOR3& direction)
{
    // Strictly behind each plane means inside; a point lying on a face is left to the ray test.
    const auto behind = [&point](const D3DXPLANE& plane)
    { return D3DXPlaneDotCoord(&plane, &point) < 0.0f; };
    if (std::all_of(box.GetPlanes().begin(), box.GetPlanes().end(), behind))
        return true;
    float length = kRayLength;
    D3DXPLANE hitPlane;
    return box.IntersectRay(point, direction, length, hitPlane);
}

void CPDeformableBody::Deform(const D3DXVECTOR3& point, const D3DXVECTOR3& direction,
                              float strength)
{
    CPRenderObject* visual = m_visual.Get();
    // The negated comparison also turns away a NaN strength, which would make a weight NaN and so
    // never reach the full mark.
    if (visual == nullptr || !visual->DoBoxesFollow() || !(strength > kMinimumStrength))
        return;
    for (CPPartBox& part : visual->GetPartBoxes())
    {
        // Tested before the hit is added, so the last hit may overshoot: with strengths of 0.6 the
        // weight goes to 0.6, then 1.2, and the third hit is skipped. Each box met takes the full
        // strength, not a share.
        if (part.weight >= kFullWeight)
            continue;
        if (!IsMet(part.box, point, direction))
            continue;
        part.weight += strength;
        Dent(part);
    }
}

void CPDeformableBody::Dent(const CPPartBox& part) const
{
    for (const std::vector<int>& group : part.vertexGroups)
    {
        for (const int entry : group)
        {
            // The part boxes belong to the visual and can be reached from outside this class, so
            // their numbers are checked against the list.
            if (entry < 0 || static_cast<std::size_t>(entry) >= m_vertices.size())
                continue;
            CPRenderVertex* vertex = VertexOf(m_vertices[static_cast<std::size_t>(entry)]);
            // The angles are drawn even when the vertex is gone, so the count of random draws does
            // not depend on which visuals still live. Each vertex draws its own, so coincident
            // vertices may drift apart in normal, and repeated hits tilt the already tilted one.
            const D3DXVECTOR3 normal =
                TiltedNormal(vertex != nullptr ? vertex->normal : D3DXVECTOR3(0, 0, 0));
            if (vertex == nullptr)
                continue;
            vertex->normal = normal;
            vertex->diffuse = kDentColour;
        }
    }
}

// The pointer goes straight into the visual's vertex array, so use it at once and do not keep it
// across a change of that array.
CPRenderVertex* CPDeformableBody::VertexOf(const VertexRef& ref) const
{
    CPRenderObject* visual = ref.visual.Get();
    if (visual == nullptr || ref.index < 0 ||
        static_cast<std::size_t>(ref.index) >= visual->GetVertices().size())
        return nullptr;
    return &visual->GetVertices()[static_cast<std::size_t>(ref.index)];
}

// The entry is not range-checked here; callers pass numbers made from the list itself. A vertex
// that can no longer be reached counts as lying at the origin.
D3DXVECTOR3 CPDeformableBody::PositionOf(int entry) const
{
    const CPRenderVertex* vertex = VertexOf(m_vertices[static_cast<std::size_t>(entry)]);
    return vertex != nullptr ? vertex->position : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}
