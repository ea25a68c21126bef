#pragma once
// The level's binary tree of placed scene objects. Built once at level load by
// splitting the objects at the middle of their bounds-box centres along the
// axis (x, y or z) whose two halves use the fewest distinct static-mesh
// materials, the axis along which the centres spread farthest on a tie; the
// first child holds the upper half. A branch's box holds its objects' bounds
// and parts boxes. Every frame the tree is
// culled against the camera and the objects of the visible leaves are queued,
// static ones with a level of detail chosen by their distance to the eye.
// Rays are cast through it and the objects near a point collected from it.
//
// The build is bounded: a branch at depth kMaxDepth stays a leaf, so any
// spread of centres builds in time proportional to objects times depth.
// Objects are held by serial: one that has ended reads as gone and is never
// returned, drawn or deactivated, even when a new object takes its address.
// Objects whose box centre is not finite never move the split points and
// never grow a box, so they cannot hide the rest of the tree.

#include "core/PAABox.h"
#include "core/PGameObject.h"
#include "core/PHeldRef.h"
#include "core/PObject.h"
#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CPPerspectiveCamera;
class CPQuadNodeSink;
class CPRayQuery;

class CPLevelBranch : public CPObject
{
public:
    // The deepest branch; one there stays a leaf whatever its objects.
    static constexpr int kMaxDepth = 32;

    CPLevelBranch();
    ~CPLevelBranch() override;
    CPLevelBranch(const CPLevelBranch&) = delete;
    CPLevelBranch& operator=(const CPLevelBranch&) = delete;

    unsigned int GetInstanceSize() const override;
    // "CPLevelBranch".
    std::string GetTypeName() const override;

    // Gives the branch its top-level objects (null entries are skipped): the
    // box grows to their bounds boxes, the distinct materials of their trees
    // are counted and each lands in the static or dynamic list by its static
    // flag. With "static" not 0 the static objects' trees also go into the
    // renderer's static batch. Children of an earlier build are dropped. An
    // empty list leaves the box as it was.
    void SetObjects(std::span<const CPRefPtrT<CPGameObject>> objects);
    // Splits the branch recursively; children of an earlier build are dropped.
    void Build();

    // Queues the objects of the leaves whose box the camera sees
    // (CPPerspectiveCamera::IsBoxVisible). A branch wholly inside the frustum
    // queues all its objects at once, dynamic ones first, without testing the
    // branches below it. Returns the number of branch boxes tested.
    int Cull(const CPPerspectiveCamera& camera, CPQuadNodeSink& sink) const;
    // The same into the renderer's render queue; nothing without one.
    int Cull(const CPPerspectiveCamera& camera) const;
    // Queues this branch's objects, counting them in the renderer's object
    // counter: dynamic objects always, static ones by their level-of-detail
    // records (each {object, distance} after the first) against the eye and
    // "distance". Squared distances are compared in 64-bit integers and
    // doubles, so no distance overflows; a non-finite distance draws nothing.
    void Draw(const D3DXVECTOR3& eye, CPQuadNodeSink& sink) const;
    // True when an object of the tree was hit; the query holds the nearest
    // hit.
    bool PickRay(CPRayQuery& query) const;
    // Appends the objects whose parts box touches the sphere around `point`.
    // A negative or non-finite radius finds nothing.
    void CollectNearbyObjects(const D3DXVECTOR3& point, float radius,
                              CPGameObject::ObjectList& out) const;
    // Deactivates the live dynamic objects of this branch (not its
    // children's).
    void DeactivateObjects();

    const CPAABox& GetBox() const { return m_box; }
    int GetMaterialCount() const { return m_materialCount; }
    const CPLevelBranch* GetFirstChild() const { return m_first.Get(); }
    const CPLevelBranch* GetSecondChild() const { return m_second.Get(); }
    // A branch whose children were ended elsewhere acts as a leaf.
    bool IsLeaf() const { return m_first.Get() == nullptr || m_second.Get() == nullptr; }
    // The live objects, in order.
    std::vector<CPGameObject*> GetObjects() const;
    std::vector<CPGameObject*> GetStaticObjects() const;
    std::vector<CPGameObject*> GetDynamicObjects() const;
    // This branch and all below it.
    int CountBranches() const;
    // 0 for a leaf.
    int GetDepth() const;

private:
    using HeldObjects = std::vector<CPHeldRef<CPGameObject>>;
    using ObjectSpan = std::span<const CPRefPtrT<CPGameObject>>;
    // What the build reads of each object once: its centre, box, static
    // flag and the materials of its tree.
    class BuildTable;
    using Indices = std::vector<std::size_t>;

    void Assign(ObjectSpan objects, bool addToBatch);
    void BuildAt(BuildTable& table, const Indices& indices, int depth);
    void AssignFrom(const BuildTable& table, const Indices& indices, int materials);
    // One bit for each frustum plane.
    using PlaneMask = unsigned int;

    void CullWithin(const CPPerspectiveCamera& camera, PlaneMask inside, CPQuadNodeSink& sink,
                    int& tests) const;
    void DeleteChildren();
    // Both live children, or both null.
    std::pair<CPLevelBranch*, CPLevelBranch*> LiveChildren() const;
    void DrawStatic(CPGameObject& object, const D3DXVECTOR3& eye, CPQuadNodeSink& sink) const;

    int m_materialCount = 0;
    CPAABox m_box;
    // Owned; held by serial, as any engine object may be ended elsewhere.
    CPWeakRef<CPLevelBranch> m_first;
    CPWeakRef<CPLevelBranch> m_second;
    HeldObjects m_objects;
    HeldObjects m_dynamicObjects;
    HeldObjects m_staticObjects;
};
