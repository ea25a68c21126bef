#include "level/PLevelBranch.h"

#include "Render/PMaterial.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PQuadNodeSink.h"
#include "Render/PRender.h"
#include "Render/PRenderNode.h"
#include "Render/PRenderQueue.h"
#include "Render/PStaticBatch.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PRayQuery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace
{

constexpr int kAxes = 3;

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsEmpty(const CPAABox& box)
{
    return !(box.minimum.x <= box.maximum.x && box.minimum.y <= box.maximum.y &&
             box.minimum.z <= box.maximum.z);
}

// The object's bounds box, or the point of its position when it has none.
CPAABox DrawnBox(const CPGameObject& object)
{
    const CPAABox& box = object.GetBoundsBox();
    if (!IsEmpty(box))
        return box;
    return CPAABox(object.GetPosition(), object.GetPosition());
}

D3DXVECTOR3 CentreOf(const CPGameObject& object)
{
    const CPAABox box = DrawnBox(object);
    return (box.minimum + box.maximum) * 0.5f;
}

float Coordinate(const D3DXVECTOR3& v, int axis)
{
    const std::array<float, kAxes> values{v.x, v.y, v.z};
    return values[static_cast<std::size_t>(axis)];
}

// The distinct materials of the static meshes in the objects' trees: each
// one's visual material and, for a shadow caster, its shadow material.
int CountMaterials(std::span<const CPRefPtrT<CPGameObject>> objects)
{
    CPGameObject::ObjectList trees;
    for (const CPRefPtrT<CPGameObject>& object : objects)
        object->CollectTree(trees);
    std::unordered_set<const CPMaterial*> materials;
    for (const CPRefPtrT<CPGameObject>& object : trees)
    {
        if (object->GetVisualKind() != CPGameObject::kStaticMesh || !object->IsStatic())
            continue;
        if (const CPRenderNode* node = object->GetRenderNode())
            if (const CPRefPtrT<CPMaterial> material = node->GetMaterial(); material.IsSet())
                materials.insert(material.Get());
        if (object->CastsShadow() && object->GetShadowMaterial() != nullptr)
            materials.insert(object->GetShadowMaterial());
    }
    return static_cast<int>(materials.size());
}

// One axis's split at the middle: upper holds the centres above it, lower the
// rest (equal and non-finite included), both in the objects' order.
struct Split
{
    CPGameObject::ObjectList upper;
    CPGameObject::ObjectList lower;
    int materials = 0;

    bool IsPair() const { return !upper.empty() && !lower.empty(); }
};

Split SplitAlong(std::span<const CPRefPtrT<CPGameObject>> objects, int axis, float middle)
{
    Split split;
    for (const CPRefPtrT<CPGameObject>& object : objects)
    {
        if (Coordinate(CentreOf(*object), axis) > middle)
            split.upper.push_back(object);
        else
            split.lower.push_back(object);
    }
    if (split.IsPair())
        split.materials = CountMaterials(split.upper) + CountMaterials(split.lower);
    return split;
}

// The middle of the finite centres; false when there are none.
bool MiddleOfCentres(std::span<const CPRefPtrT<CPGameObject>> objects, D3DXVECTOR3& middle)
{
    constexpr float kFar = std::numeric_limits<float>::max();
    D3DXVECTOR3 low(kFar, kFar, kFar);
    D3DXVECTOR3 high(-kFar, -kFar, -kFar);
    bool any = false;
    for (const CPRefPtrT<CPGameObject>& object : objects)
    {
        const D3DXVECTOR3 centre = CentreOf(*object);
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
    return any;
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

CPGameObject::ObjectList LiveList(const std::vector<CPHeldRef<CPGameObject>>& held)
{
    CPGameObject::ObjectList list;
    for (CPGameObject* object : LiveObjects(held))
        list.emplace_back(object);
    return list;
}

// Hands the walk's objects to the render queue.
class QueueSink : public CPQuadNodeSink
{
public:
    explicit QueueSink(CPRenderQueue& queue) : m_queue(queue) {}
    void AddTree(CPGameObject& object) override { m_queue.AddTree(&object); }
    void AddObject(CPGameObject& object) override { m_queue.AddObject(&object); }

private:
    CPRenderQueue& m_queue;
};

std::int64_t Squared(std::int32_t distance)
{
    return static_cast<std::int64_t>(distance) * distance;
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
        const CPAABox drawn = DrawnBox(*object);
        if (IsFinite(drawn.minimum) && IsFinite(drawn.maximum))
            box.Merge(drawn);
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
    BuildAt(0);
}

// Of the axes that split the objects, the first with the fewest materials in
// its two halves becomes the children; each child is built one level deeper.
void CPLevelBranch::BuildAt(int depth)
{
    DeleteChildren();
    const CPGameObject::ObjectList objects = LiveList(m_objects);
    D3DXVECTOR3 middle;
    if (depth >= kMaxDepth || objects.size() < 2 || !MiddleOfCentres(objects, middle))
        return;
    Split best;
    for (int axis = 0; axis < kAxes; ++axis)
    {
        Split candidate = SplitAlong(objects, axis, Coordinate(middle, axis));
        if (candidate.IsPair() && (!best.IsPair() || candidate.materials < best.materials))
            best = std::move(candidate);
    }
    if (!best.IsPair())
        return;
    auto* first = new CPLevelBranch;
    auto* second = new CPLevelBranch;
    m_first = first;
    m_second = second;
    first->Assign(best.upper, false);
    second->Assign(best.lower, false);
    first->BuildAt(depth + 1);
    second->BuildAt(depth + 1);
}

void CPLevelBranch::Cull(const CPPerspectiveCamera& camera, CPQuadNodeSink& sink) const
{
    if (!camera.IsBoxVisible(m_box.minimum, m_box.maximum))
        return;
    const auto [first, second] = LiveChildren();
    if (first == nullptr)
    {
        Draw(camera.GetEye(), sink);
        return;
    }
    first->Cull(camera, sink);
    second->Cull(camera, sink);
}

void CPLevelBranch::Cull(const CPPerspectiveCamera& camera) const
{
    if (g_Render == nullptr)
        return;
    const CPRefPtrT<CPRenderQueue> queue = g_Render->GetRenderQueue();
    if (!queue.IsSet())
        return;
    QueueSink sink(*queue);
    Cull(camera, sink);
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
