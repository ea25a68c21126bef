/*
 * Sorts objects by position into a tree of quadrants, then walks it with a camera to pass on what
 * may be seen. Build works downwards when it shares the objects out and upwards when it sizes the
 * boxes, so each parent's box is made from the finished boxes of its children. Render culls with
 * those boxes and draws from nodes without children. Both read global settings at the time of the
 * call: the depth in Build, the view distance in Render.
 */
#include "Render/PQuadNode.h"

#include "Render/PPerspectiveCamera.h"
#include "Render/PQuadNodeSink.h"
#include "Render/PRender.h"
#include "Render/PRenderQueue.h"
#include "Render/PRenderQueueSink.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"

#include <algorithm>
#include <utility>

namespace
{

void CountDrawnObject()
{
    if (g_Render != nullptr)
        g_Render->AddObjectCount();
}

} // namespace

int CPQuadNode::DepthLimit()
{
    return std::clamp(g_QuadLevels, 0, kMaxLevels);
}

void CPQuadNode::SetBounds(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents)
{
    // A new box replaces the old one, so a pointer taken earlier from GetBounds is no longer
    // valid.
    m_bounds = std::make_unique<CPAABox>();
    m_bounds->minimum = centre - halfExtents;
    m_bounds->maximum = centre + halfExtents;
    m_bounds->halfExtents = halfExtents;
    m_bounds->centre = centre;
}

void CPQuadNode::AddObject(CPGameObject* object)
{
    if (object != nullptr)
        m_objects.emplace_back(object);
}

void CPQuadNode::AddSingleObject(CPGameObject* object)
{
    if (object != nullptr)
        m_singleObjects.emplace_back(object);
}

std::vector<CPGameObject*> CPQuadNode::GetObjects() const
{
    std::vector<CPGameObject*> objects;
    for (const CPHeldRef<CPGameObject>& held : m_objects)
        if (CPGameObject* object = held.Get())
            objects.push_back(object);
    return objects;
}

void CPQuadNode::SetChild(int index, std::unique_ptr<CPQuadNode> node)
{
    if (index < 0 || index >= kChildCount)
        return;
    m_children[index] = std::move(node);
}

const CPQuadNode* CPQuadNode::GetChild(int index) const
{
    return index >= 0 && index < kChildCount ? m_children[index].get() : nullptr;
}

bool CPQuadNode::HasChildren() const
{
    return std::any_of(m_children.begin(), m_children.end(),
                       [](const auto& child) { return child != nullptr; });
}

void CPQuadNode::Build(const CPGameObject::ObjectList& objects, int level)
{
    // Objects added with AddSingleObject are kept. The bounds are kept too, so a second Build
    // splits around those the first one left unless SetBounds is called in between.
    m_objects.clear();
    for (std::unique_ptr<CPQuadNode>& child : m_children)
        child.reset();
    // With a depth limit of 2 the root is level 0, its children are level 1, and the 16 nodes at
    // level 2 become leaves. A negative level counts as 0.
    if (std::max(level, 0) >= DepthLimit() || m_bounds == nullptr)
        BuildLeaf(objects);
    else
        Split(objects, std::max(level, 0));
}

// The bounds become the union of the objects' boxes; with none they stay.
void CPQuadNode::BuildLeaf(const CPGameObject::ObjectList& objects)
{
    CPAABox covered;
    for (const CPRefPtrT<CPGameObject>& object : objects)
    {
        if (!object.IsSet())
            continue;
        AddObject(object.Get());
        covered.Merge(object->GetDrawnBox());
    }
    // A leaf without objects keeps its cell's box, so Split finds a box to merge from each child.
    if (!covered.IsEmpty())
        m_bounds = std::make_unique<CPAABox>(covered);
}

// Quadrants 0 (-x, -y), 1 (+x, +y), 2 (+x, -y), 3 (-x, +y); each keeps the
// objects' order. The bounds become the union of the children's.
void CPQuadNode::Split(const CPGameObject::ObjectList& objects, int level)
{
    const D3DXVECTOR3 centre = m_bounds->centre;
    // A node centred on (0, 0) with half extents (100, 100) gives quadrant 2 the centre (50, -50)
    // and the half extents (50, 50); z is passed on whole.
    const D3DXVECTOR3 half(m_bounds->halfExtents.x / 2.0f, m_bounds->halfExtents.y / 2.0f,
                           m_bounds->halfExtents.z);
    // The order has to match the numbers QuadrantOf returns, or children would get boxes away from
    // their objects.
    constexpr std::array<std::array<float, 2>, kChildCount> kSides{
        {{-1.0f, -1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}}};
    std::array<CPGameObject::ObjectList, kChildCount> quadrants;
    // QuadrantOf reads the centre from m_bounds, so the sorting has to be done before the bounds
    // are overwritten at the end.
    for (const CPRefPtrT<CPGameObject>& object : objects)
        if (object.IsSet())
            quadrants[QuadrantOf(object->GetPosition())].push_back(object);
    CPAABox covered;
    for (int i = 0; i < kChildCount; ++i)
    {
        auto child = std::make_unique<CPQuadNode>();
        child->SetBounds(D3DXVECTOR3(centre.x + kSides[i][0] * half.x,
                                     centre.y + kSides[i][1] * half.y, centre.z),
                         half);
        child->Build(quadrants[i], level + 1);
        // Merged after the child's Build, which may have changed its box from the plain cell to
        // what its objects cover.
        covered.Merge(*child->GetBounds());
        m_children[i] = std::move(child);
    }
    *m_bounds = covered;
}

// A point on a dividing line counts to the higher side.
int CPQuadNode::QuadrantOf(const D3DXVECTOR3& position) const
{
    const bool highX = position.x >= m_bounds->centre.x;
    const bool highY = position.y >= m_bounds->centre.y;
    if (highX)
        return highY ? 1 : 2;
    return highY ? 3 : 0;
}

void CPQuadNode::Render(const CPPerspectiveCamera& camera, CPQuadNodeSink& sink) const
{
    for (const std::unique_ptr<CPQuadNode>& child : m_children)
    {
        if (child == nullptr)
            continue;
        const CPAABox* box = child->GetBounds();
        if (box == nullptr || camera.IsBoxVisible(box->minimum, box->maximum))
            child->Render(camera, sink);
    }
    if (HasChildren() || !HasAnythingToDraw() || !IsWithinViewDistance(camera.GetEye()))
        return;
    DrawObjects(sink);
}

void CPQuadNode::Render(const CPPerspectiveCamera& camera) const
{
    if (g_Render == nullptr)
        return;
    const CPRefPtrT<CPRenderQueue> queue = g_Render->GetRenderQueue();
    if (!queue.IsSet())
        return;
    CPRenderQueueSink sink(*queue);
    Render(camera, sink);
}

bool CPQuadNode::HasAnythingToDraw() const
{
    return !m_objects.empty() || !m_singleObjects.empty();
}

// Squared lengths, so a negative view distance counts as its size; a leaf
// exactly at the view distance is beyond it, and a leaf without bounds has no
// centre to measure.
bool CPQuadNode::IsWithinViewDistance(const D3DXVECTOR3& eye) const
{
    if (m_bounds == nullptr)
        return false;
    const D3DXVECTOR3 offset = eye - m_bounds->centre;
    // With g_Distance at 300 the limit is 90000: a centre 299 away (89401) passes, one 300 away
    // does not.
    const auto distance = static_cast<float>(g_Distance);
    return D3DXVec3LengthSq(&offset) < distance * distance;
}

void CPQuadNode::DrawObjects(CPQuadNodeSink& sink) const
{
    for (const CPHeldRef<CPGameObject>& held : m_objects)
    {
        if (CPGameObject* object = held.Get())
        {
            // Counted once per entry; the children that a tree brings along are not counted here.
            CountDrawnObject();
            sink.AddTree(*object);
        }
    }
    for (const CPHeldRef<CPGameObject>& held : m_singleObjects)
    {
        if (CPGameObject* object = held.Get())
        {
            CountDrawnObject();
            sink.AddObject(*object);
        }
    }
}
