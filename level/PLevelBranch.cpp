#include "level/PLevelBranch.h"

#include "Render/PMaterial.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PQuadNodeSink.h"
#include "Render/PRender.h"
#include "Render/PRenderNode.h"
#include "Render/PRenderQueue.h"
#include "Render/PRenderQueueSink.h"
#include "Render/PStaticBatch.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PRayQuery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace
{

constexpr int kAxes = 3;

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Coordinate(const D3DXVECTOR3& v, int axis)
{
    const std::array<float, kAxes> values{v.x, v.y, v.z};
    return values[static_cast<std::size_t>(axis)];
}

// The materials an object's tree draws with: each static mesh's visual
// material and, for a shadow caster, its shadow material.
template <class Add> void ForEachMaterial(CPGameObject& object, Add add)
{
    CPGameObject::ObjectList tree;
    object.CollectTree(tree);
    for (const CPRefPtrT<CPGameObject>& part : tree)
    {
        if (part->GetVisualKind() != CPGameObject::kStaticMesh || !part->IsStatic())
            continue;
        if (const CPRenderNode* node = part->GetRenderNode())
            if (const CPRefPtrT<CPMaterial> material = node->GetMaterial(); material.IsSet())
                add(material.Get());
        if (part->CastsShadow() && part->GetShadowMaterial() != nullptr)
            add(part->GetShadowMaterial());
    }
}

// The distinct materials of the objects' trees.
int CountMaterials(std::span<const CPRefPtrT<CPGameObject>> objects)
{
    std::unordered_set<const CPMaterial*> materials;
    for (const CPRefPtrT<CPGameObject>& object : objects)
        ForEachMaterial(*object,
                        [&materials](const CPMaterial* material) { materials.insert(material); });
    return static_cast<int>(materials.size());
}

bool IsFinite(const CPAABox& box)
{
    return IsFinite(box.minimum) && IsFinite(box.maximum);
}

// What a branch's box must hold of an object: the bounds box that culling
// tests and the parts box that rays and nearby searches test. False when the
// bounds box is not finite; a parts box that is empty or not finite adds
// nothing.
bool ReachOf(const CPGameObject& object, CPAABox& reach)
{
    reach = object.GetDrawnBox();
    if (!IsFinite(reach))
        return false;
    const CPAABox& parts = object.GetPartsBox();
    if (!parts.IsEmpty() && IsFinite(parts))
        reach.Merge(parts);
    return true;
}

std::vector<CPGameObject*> LiveObjects(const std::vector<CPHeldRef<CPGameObject>>& held)
{
    std::vector<CPGameObject*> objects;
    for (const CPHeldRef<CPGameObject>& reference : held)
        if (CPGameObject* object = reference.Get())
            objects.push_back(object);
    return objects;
}

// Calls `action` on each live object, in order, without a copy of the list.
template <class Action>
void ForEachLive(const std::vector<CPHeldRef<CPGameObject>>& held, Action action)
{
    for (const CPHeldRef<CPGameObject>& reference : held)
        if (CPGameObject* object = reference.Get())
            action(*object);
}

std::int64_t Squared(std::int32_t distance)
{
    return static_cast<std::int64_t>(distance) * distance;
}

} // namespace

// Read once per build, so that splitting a branch costs a pass over indices
// instead of walking every object's tree for every candidate axis. Nothing
// ends an object while the tree is built.
class CPLevelBranch::BuildTable
{
public:
    explicit BuildTable(const std::vector<CPGameObject*>& objects)
    {
        std::unordered_map<const CPMaterial*, std::size_t> ids;
        m_entries.reserve(objects.size());
        for (CPGameObject* object : objects)
        {
            Entry entry;
            entry.object = object;
            const CPAABox drawn = object->GetDrawnBox();
            entry.centre = (drawn.minimum + drawn.maximum) * 0.5f;
            entry.boxIsFinite = ReachOf(*object, entry.box);
            entry.isStatic = object->IsStatic();
            ForEachMaterial(*object,
                            [&ids, &entry](const CPMaterial* material)
                            {
                                const std::size_t id =
                                    ids.emplace(material, ids.size()).first->second;
                                if (std::find(entry.materials.begin(), entry.materials.end(), id) ==
                                    entry.materials.end())
                                    entry.materials.push_back(id);
                            });
            m_entries.push_back(std::move(entry));
        }
        m_marks.assign(ids.size(), 0);
    }

    CPGameObject& Object(std::size_t i) const { return *m_entries[i].object; }
    const D3DXVECTOR3& Centre(std::size_t i) const { return m_entries[i].centre; }
    bool IsStatic(std::size_t i) const { return m_entries[i].isStatic; }
    // The box, or null when a coordinate of it is not finite.
    const CPAABox* Box(std::size_t i) const
    {
        return m_entries[i].boxIsFinite ? &m_entries[i].box : nullptr;
    }

    // The distinct materials of the objects' trees.
    int CountMaterials(const Indices& indices)
    {
        ++m_mark;
        int count = 0;
        for (const std::size_t i : indices)
        {
            for (const std::size_t id : m_entries[i].materials)
            {
                if (m_marks[id] != m_mark)
                {
                    m_marks[id] = m_mark;
                    ++count;
                }
            }
        }
        return count;
    }

    // The middle of the finite centres and half their spread on each axis;
    // false when there are none.
    bool RangeOfCentres(const Indices& indices, D3DXVECTOR3& middle, D3DXVECTOR3& halfSpread) const
    {
        constexpr float kFar = std::numeric_limits<float>::max();
        D3DXVECTOR3 low(kFar, kFar, kFar);
        D3DXVECTOR3 high(-kFar, -kFar, -kFar);
        bool any = false;
        for (const std::size_t i : indices)
        {
            const D3DXVECTOR3& centre = Centre(i);
            if (!IsFinite(centre))
                continue;
            any = true;
            low = D3DXVECTOR3(std::min(low.x, centre.x), std::min(low.y, centre.y),
                              std::min(low.z, centre.z));
            high = D3DXVECTOR3(std::max(high.x, centre.x), std::max(high.y, centre.y),
                               std::max(high.z, centre.z));
        }
        // Halves first, so two centres near the float limit do not overflow.
        middle = low * 0.5f + high * 0.5f;
        halfSpread = high * 0.5f - low * 0.5f;
        return any;
    }

private:
    struct Entry
    {
        CPGameObject* object = nullptr;
        CPAABox box;
        D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
        bool boxIsFinite = false;
        bool isStatic = false;
        std::vector<std::size_t> materials;
    };

    std::vector<Entry> m_entries;
    // A material counts once per call: its mark is set to the call's.
    std::vector<std::uint32_t> m_marks;
    std::uint32_t m_mark = 0;
};

namespace
{

// One axis's split at the middle: upper holds the centres above it, lower the
// rest (equal and non-finite included), both in the objects' order.
struct Split
{
    std::vector<std::size_t> upper;
    std::vector<std::size_t> lower;
    int upperMaterials = 0;
    int lowerMaterials = 0;
    // How far the centres spread along the axis.
    float extent = 0.0f;

    bool IsPair() const { return !upper.empty() && !lower.empty(); }
    int Materials() const { return upperMaterials + lowerMaterials; }
    // Fewer materials first; on a tie the longer axis, so that the halves
    // come out as compact as the spread allows.
    bool IsBetterThan(const Split& other) const
    {
        if (!other.IsPair())
            return true;
        if (Materials() != other.Materials())
            return Materials() < other.Materials();
        return extent > other.extent;
    }
};

// Which planes of a frustum a box lies wholly in front of, one bit a plane.
constexpr unsigned int kAllPlanes = (1u << CPPerspectiveCamera::kPlaneCount) - 1u;

enum class Side
{
    kBehind, // every corner at or below the plane
    kStraddles,
    kInFront, // every corner above it
};

// The coordinate of the box corner whose term `factor` x coordinate is the
// greater (`farthest`) or the smaller.
float CornerCoordinate(float factor, float low, float high, bool farthest)
{
    const bool highIsGreater = factor * high >= factor * low;
    return highIsGreater == farthest ? high : low;
}

D3DXVECTOR3 ExtremeCorner(const D3DXPLANE& plane, const CPAABox& box, bool farthest)
{
    return {CornerCoordinate(plane.a, box.minimum.x, box.maximum.x, farthest),
            CornerCoordinate(plane.b, box.minimum.y, box.maximum.y, farthest),
            CornerCoordinate(plane.c, box.minimum.z, box.maximum.z, farthest)};
}

// The corner farthest along the plane's normal has the greatest value of all
// eight and the one farthest against it the least, so two corners decide
// what testing all eight would.
Side SideOf(const D3DXPLANE& plane, const CPAABox& box)
{
    const D3DXVECTOR3 farthest = ExtremeCorner(plane, box, true);
    if (D3DXPlaneDotCoord(&plane, &farthest) <= 0.0f)
        return Side::kBehind;
    const D3DXVECTOR3 nearest = ExtremeCorner(plane, box, false);
    return D3DXPlaneDotCoord(&plane, &nearest) > 0.0f ? Side::kInFront : Side::kStraddles;
}

} // namespace

CPLevelBranch::CPLevelBranch() : m_box(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0)) {}

CPLevelBranch::~CPLevelBranch()
{
    DeleteChildren();
}

void CPLevelBranch::DeleteChildren()
{
    delete m_first.Get();
    delete m_second.Get();
    m_first = nullptr;
    m_second = nullptr;
}

unsigned int CPLevelBranch::GetInstanceSize() const
{
    return sizeof(CPLevelBranch);
}

std::string CPLevelBranch::GetTypeName() const
{
    return "CPLevelBranch";
}

void CPLevelBranch::SetObjects(std::span<const CPRefPtrT<CPGameObject>> objects)
{
    CPGameObject::ObjectList set;
    for (const CPRefPtrT<CPGameObject>& object : objects)
        if (object.IsSet())
            set.push_back(object);
    DeleteChildren();
    Assign(set, g_Static != 0);
}

// The objects are all set.
void CPLevelBranch::Assign(ObjectSpan objects, bool addToBatch)
{
    m_objects.clear();
    m_dynamicObjects.clear();
    m_staticObjects.clear();
    m_materialCount = 0;
    if (objects.empty())
        return;
    CPAABox box;
    for (const CPRefPtrT<CPGameObject>& object : objects)
    {
        m_objects.emplace_back(object.Get());
        if (CPAABox reach; ReachOf(*object, reach))
            box.Merge(reach);
    }
    m_box = box;
    m_materialCount = CountMaterials(objects);
    const CPRefPtrT<CPStaticBatch> batch =
        addToBatch && g_Render != nullptr ? g_Render->GetStaticBatch() : nullptr;
    for (const CPRefPtrT<CPGameObject>& object : objects)
    {
        if (!object->IsStatic())
        {
            m_dynamicObjects.emplace_back(object.Get());
            continue;
        }
        if (batch.IsSet())
            batch->AddTree(object);
        m_staticObjects.emplace_back(object.Get());
    }
}

std::pair<CPLevelBranch*, CPLevelBranch*> CPLevelBranch::LiveChildren() const
{
    CPLevelBranch* first = m_first.Get();
    CPLevelBranch* second = first != nullptr ? m_second.Get() : nullptr;
    if (second == nullptr)
        return {nullptr, nullptr};
    return {first, second};
}

void CPLevelBranch::Build()
{
    const std::vector<CPGameObject*> objects = LiveObjects(m_objects);
    BuildTable table(objects);
    Indices all(objects.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    BuildAt(table, all, 0);
}

// Of the axes that split the objects, the one with the fewest materials in its
// two halves becomes the children, the longest of them on a tie; each child is
// built one level deeper.
void CPLevelBranch::BuildAt(BuildTable& table, const Indices& indices, int depth)
{
    DeleteChildren();
    D3DXVECTOR3 middle;
    D3DXVECTOR3 spread;
    if (depth >= kMaxDepth || indices.size() < 2 || !table.RangeOfCentres(indices, middle, spread))
        return;
    Split best;
    for (int axis = 0; axis < kAxes; ++axis)
    {
        Split candidate;
        const float cut = Coordinate(middle, axis);
        for (const std::size_t i : indices)
            (Coordinate(table.Centre(i), axis) > cut ? candidate.upper : candidate.lower)
                .push_back(i);
        if (!candidate.IsPair())
            continue;
        candidate.upperMaterials = table.CountMaterials(candidate.upper);
        candidate.lowerMaterials = table.CountMaterials(candidate.lower);
        candidate.extent = Coordinate(spread, axis);
        if (candidate.IsBetterThan(best))
            best = std::move(candidate);
    }
    if (!best.IsPair())
        return;
    auto* first = new CPLevelBranch;
    auto* second = new CPLevelBranch;
    m_first = first;
    m_second = second;
    first->AssignFrom(table, best.upper, best.upperMaterials);
    second->AssignFrom(table, best.lower, best.lowerMaterials);
    first->BuildAt(table, best.upper, depth + 1);
    second->BuildAt(table, best.lower, depth + 1);
}

// As Assign without the static batch, from what the table read.
void CPLevelBranch::AssignFrom(const BuildTable& table, const Indices& indices, int materials)
{
    m_objects.clear();
    m_dynamicObjects.clear();
    m_staticObjects.clear();
    CPAABox box;
    for (const std::size_t i : indices)
    {
        CPGameObject& object = table.Object(i);
        m_objects.emplace_back(&object);
        if (const CPAABox* drawn = table.Box(i))
            box.Merge(*drawn);
        (table.IsStatic(i) ? m_staticObjects : m_dynamicObjects).emplace_back(&object);
    }
    m_box = box;
    m_materialCount = materials;
}

int CPLevelBranch::Cull(const CPPerspectiveCamera& camera, CPQuadNodeSink& sink) const
{
    int tests = 0;
    CullWithin(camera, 0, sink, tests);
    return tests;
}

// `inside` holds the planes that an enclosing branch lies wholly in front
// of: every box below it does too, so they are not tested again. A branch in
// front of all six is seen whole: it queues the objects of all its leaves
// from its own lists, without a test below it.
void CPLevelBranch::CullWithin(const CPPerspectiveCamera& camera, PlaneMask inside,
                               CPQuadNodeSink& sink, int& tests) const
{
    ++tests;
    const CPPerspectiveCamera::Planes& planes = camera.GetFrustumPlanes();
    for (std::size_t i = 0; i < planes.size(); ++i)
    {
        const PlaneMask bit = 1u << i;
        if ((inside & bit) != 0)
            continue;
        const Side side = SideOf(planes[i], m_box);
        if (side == Side::kBehind)
            return;
        if (side == Side::kInFront)
            inside |= bit;
    }
    const auto [first, second] =
        inside == kAllPlanes ? std::pair<CPLevelBranch*, CPLevelBranch*>() : LiveChildren();
    if (first == nullptr)
    {
        Draw(camera.GetEye(), sink);
        return;
    }
    first->CullWithin(camera, inside, sink, tests);
    second->CullWithin(camera, inside, sink, tests);
}

int CPLevelBranch::Cull(const CPPerspectiveCamera& camera) const
{
    if (g_Render == nullptr)
        return 0;
    const CPRefPtrT<CPRenderQueue> queue = g_Render->GetRenderQueue();
    if (!queue.IsSet())
        return 0;
    CPRenderQueueSink sink(*queue);
    return Cull(camera, sink);
}

void CPLevelBranch::Draw(const D3DXVECTOR3& eye, CPQuadNodeSink& sink) const
{
    // The dynamic and static lists split the branch's objects, so counting
    // them as they are walked counts every live object once.
    CPRender* render = g_Render;
    ForEachLive(m_dynamicObjects,
                [render, &sink](CPGameObject& object)
                {
                    if (render != nullptr)
                        render->AddObjectCount();
                    sink.AddTree(object);
                });
    ForEachLive(m_staticObjects,
                [this, render, &eye, &sink](CPGameObject& object)
                {
                    if (render != nullptr)
                        render->AddObjectCount();
                    DrawStatic(object, eye, sink);
                });
}

// Records sorted by increasing distance: the object itself up to the second
// record's distance, each later record's object from its own distance to the
// next one's, the last one's up to "distance", nothing beyond.
void CPLevelBranch::DrawStatic(CPGameObject& object, const D3DXVECTOR3& eye,
                               CPQuadNodeSink& sink) const
{
    const std::vector<CPGameObject::AttachedRecord>& records = object.GetAttachedObjects();
    if (records.size() <= 1)
    {
        sink.AddTree(object);
        return;
    }
    const D3DXVECTOR3 offset = object.GetPosition() - eye;
    const double d2 = static_cast<double>(offset.x) * offset.x +
                      static_cast<double>(offset.y) * offset.y +
                      static_cast<double>(offset.z) * offset.z;
    double limit = static_cast<double>(Squared(g_Distance));
    if (!(d2 <= limit))
        return;
    for (std::size_t i = records.size() - 1; i >= 1; --i)
    {
        const double r2 = static_cast<double>(Squared(records[i].value));
        if (d2 <= limit && d2 > r2)
        {
            if (records[i].object.IsSet())
                sink.AddTree(*records[i].object);
            return;
        }
        limit = r2;
    }
    sink.AddTree(object);
}

bool CPLevelBranch::PickRay(CPRayQuery& query) const
{
    if (!m_box.IntersectsSegment(query.origin, query.direction, query.length))
        return false;
    if (const auto [first, second] = LiveChildren(); first != nullptr)
    {
        const bool firstHit = first->PickRay(query);
        const bool secondHit = second->PickRay(query);
        return firstHit || secondHit;
    }
    bool hit = false;
    ForEachLive(m_objects,
                [&query, &hit](CPGameObject& object) { hit = object.PickRay(query) || hit; });
    return hit;
}

void CPLevelBranch::CollectNearbyObjects(const D3DXVECTOR3& point, float radius,
                                         CPGameObject::ObjectList& out) const
{
    if (!std::isfinite(radius) || radius < 0.0f || !IsFinite(point) ||
        !m_box.IntersectsSphere(point, radius))
        return;
    if (const auto [first, second] = LiveChildren(); first != nullptr)
    {
        first->CollectNearbyObjects(point, radius, out);
        second->CollectNearbyObjects(point, radius, out);
        return;
    }
    ForEachLive(m_objects,
                [&point, radius, &out](CPGameObject& object)
                {
                    if (object.GetPartsBox().IntersectsSphere(point, radius))
                        out.emplace_back(&object);
                });
}

void CPLevelBranch::DeactivateObjects()
{
    ForEachLive(m_dynamicObjects, [](CPGameObject& object) { object.Deactivate(); });
}

std::vector<CPGameObject*> CPLevelBranch::GetObjects() const
{
    return LiveObjects(m_objects);
}

std::vector<CPGameObject*> CPLevelBranch::GetStaticObjects() const
{
    return LiveObjects(m_staticObjects);
}

std::vector<CPGameObject*> CPLevelBranch::GetDynamicObjects() const
{
    return LiveObjects(m_dynamicObjects);
}

int CPLevelBranch::CountBranches() const
{
    return IsLeaf() ? 1 : 1 + GetFirstChild()->CountBranches() + GetSecondChild()->CountBranches();
}

int CPLevelBranch::GetDepth() const
{
    return IsLeaf() ? 0 : 1 + std::max(GetFirstChild()->GetDepth(), GetSecondChild()->GetDepth());
}
