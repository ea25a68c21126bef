#pragma once
// The level's quadtree of static objects over x and y (z is not split). Built
// once at level load to the depth "quadlevels"; every frame the walk skips
// cells outside the camera's frustum and leaves farther than "distance" from
// the eye, and hands the objects of the visible leaves to a sink.
//
// Every object given to Build lands in exactly one leaf: an object on a
// dividing line goes to the higher side, one outside the node's box to the
// quadrant on its side. A leaf's bounds grow to its objects' boxes, so the
// culling boxes always cover what a cell draws. Objects are held by serial:
// one that has ended is skipped.

#include "core/PAABox.h"
#include "core/PGameObject.h"
#include "core/PHeldRef.h"
#include "platform/d3dx/D3DX9Math.h"

#include <array>
#include <memory>
#include <vector>

class CPPerspectiveCamera;
class CPQuadNodeSink;

class CPQuadNode
{
public:
    static constexpr int kChildCount = 4;
    // The deepest tree built whatever "quadlevels" says (4^8 leaves).
    static constexpr int kMaxLevels = 8;

    CPQuadNode() = default;
    virtual ~CPQuadNode() = default;
    CPQuadNode(const CPQuadNode&) = delete;
    CPQuadNode& operator=(const CPQuadNode&) = delete;

    // "quadlevels" bounded to 0..kMaxLevels: a negative depth builds a single
    // leaf.
    static int DepthLimit();

    // Replaces the bounds with the box of the centre and half extents.
    void SetBounds(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents);
    // Null until bounds are set or built.
    const CPAABox* GetBounds() const { return m_bounds.get(); }
    // Objects queued with their children; a null object is ignored.
    void AddObject(CPGameObject* object);
    // Objects queued alone; a null object is ignored.
    void AddSingleObject(CPGameObject* object);
    // The live objects, in order.
    std::vector<CPGameObject*> GetObjects() const;
    // Replaces (and deletes) the child at the index; with an index outside
    // 0..3 the node is deleted and nothing changes.
    void SetChild(int index, std::unique_ptr<CPQuadNode> node);
    const CPQuadNode* GetChild(int index) const;
    bool HasChildren() const;

    // Builds the subtree of this node: at the depth limit it is a leaf that
    // holds the objects, otherwise it splits into four quadrants, each built
    // one level deeper. A node without bounds stays a leaf. Children and
    // objects of an earlier build are dropped first.
    void Build(const CPGameObject::ObjectList& objects, int level);
    // Walks the tree with the camera and hands the objects of each visible
    // leaf within "distance" of its centre to the sink, counting them in the
    // renderer's object counter. The root is not tested against the frustum.
    void Render(const CPPerspectiveCamera& camera, CPQuadNodeSink& sink) const;
    // The same walk into the renderer's render queue; nothing without a
    // renderer or a queue.
    void Render(const CPPerspectiveCamera& camera) const;

private:
    using HeldObjects = std::vector<CPHeldRef<CPGameObject>>;

    void BuildLeaf(const CPGameObject::ObjectList& objects);
    void Split(const CPGameObject::ObjectList& objects, int level);
    int QuadrantOf(const D3DXVECTOR3& position) const;
    bool HasAnythingToDraw() const;
    bool IsWithinViewDistance(const D3DXVECTOR3& eye) const;
    void DrawObjects(CPQuadNodeSink& sink) const;

    std::array<std::unique_ptr<CPQuadNode>, kChildCount> m_children;
    HeldObjects m_objects;
    HeldObjects m_singleObjects;
    std::unique_ptr<CPAABox> m_bounds;
};
