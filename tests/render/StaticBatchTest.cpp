/*
 * Tests how meshes are merged into a ring of vertex and index buffers, first on CPIVertexBuffer
 * and then on CPStaticBatch above it. Lock opens one slot, AddRenderNode appends a node's vertices
 * and its indices, moved by the vertices already placed, and Unlock closes the slot and moves the
 * ring on. The host's buffers expose their lock state, flags and contents, which is how the tests
 * see that a refused call left nothing locked. CPStaticBatch adds whole object trees and starts a
 * fresh merge at each successful lock.
 */
#include "Render/PIVertexBuffer.h"
#include "Render/PStaticBatch.h"
#include "core/PLog.h"
#include "platform/d3d9/D3DIndexBuffer.h"
#include "platform/d3d9/D3DVertexBuffer.h"
#include "tests/render/BatchTestNodes.h"
#include "tests/render/NodeTestObjects.h"
#include "tests/support/RenderTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class StaticBatchTest : public NodeTest
{
protected:
    // A ring of `slots` managed pairs, as the host makes the static batch's.
    void MakeRing(int slots, int vertices, int indices)
    {
        // The setting goes in before Create. A failed ASSERT here leaves just this helper, not the
        // test that called it.
        ring.SetKeepContents(true);
        ASSERT_TRUE(ring.Create(&host.Device(), slots, vertices, indices, D3DUSAGE_WRITEONLY,
                                D3DPOOL_MANAGED));
    }

    const D3DBufferMemory& VertexMemory(int slot) const
    {
        return D3DVertexBuffer::From(ring.GetVertexBuffer(slot))->Memory();
    }
    const D3DBufferMemory& IndexMemory(int slot) const
    {
        return D3DIndexBuffer::From(ring.GetIndexBuffer(slot))->Memory();
    }
    const CPRenderIndex* Indices(int slot) const
    {
        return reinterpret_cast<const CPRenderIndex*>(IndexMemory(slot).Data());
    }
    const CPRenderVertex* Vertices(int slot) const
    {
        return reinterpret_cast<const CPRenderVertex*>(VertexMemory(slot).Data());
    }

    static bool LogHas(const std::string& text)
    {
        // Finds the text anywhere in a report. Earlier reports would match too, so tests clear the
        // log before the call they want to check.
        for (const CPLogReport& report : GetLog().Reports())
        {
            if (report.text.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Declared before the ring so that it is destroyed after it: the ring's buffers were made by
    // the host's device.
    RenderTestHost host;
    CPIVertexBuffer ring;
};

TEST_F(StaticBatchTest, UnlockMovesTheRingOn)
{
    MakeRing(2, 16, 16);
    std::vector<int> filled;
    for (int frame = 0; frame < 3; ++frame)
    {
        // Slot -1 means the current slot. With two slots the frames fill 0, 1 and 0 again, and the
        // ring then stands at 1.
        ASSERT_TRUE(ring.Lock(3, 3, true, -1));
        ASSERT_TRUE(ring.Unlock(true));
        filled.push_back(ring.GetFilledSlot());
    }
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(ring.GetCurrentSlot(), 1);
}

TEST_F(StaticBatchTest, ASecondLockWithoutUnlockIsRefusedAndChangesNothing)
{
    MakeRing(2, 16, 16);
    CountedNode node(3, 3);
    ASSERT_TRUE(ring.Lock(0, 0, true, 0));
    ASSERT_TRUE(ring.AddRenderNode(&node));

    // Asks for the other slot, so a lock that went through would show in the current slot, the
    // counts or slot 1's memory.
    EXPECT_FALSE(ring.Lock(0, 0, true, 1));
    EXPECT_TRUE(ring.IsLocked());
    EXPECT_EQ(ring.GetCurrentSlot(), 0);
    EXPECT_EQ(ring.GetVertexCount(), 3);
    EXPECT_EQ(ring.GetIndexCount(), 3);
    EXPECT_EQ(VertexMemory(0).LockCount(), 1u);
    EXPECT_FALSE(VertexMemory(1).IsLocked());
    EXPECT_TRUE(ring.Unlock(true));
    EXPECT_FALSE(ring.Unlock(true)) << "nothing left to unlock";
}

struct LockFlagCase
{
    const char* name;
    DWORD usage;
    D3DPOOL pool;
    bool keepContents;
    DWORD flags;
};

class LockFlags : public StaticBatchTest, public testing::WithParamInterface<LockFlagCase>
{
};

TEST_P(LockFlags, DiscardOnlyDynamicBuffersThatNeedNotKeepTheirContents)
{
    const LockFlagCase& c = GetParam();
    ring.SetKeepContents(c.keepContents);
    ASSERT_TRUE(ring.Create(&host.Device(), 1, 8, 8, c.usage, c.pool));
    ASSERT_TRUE(ring.Lock(0, 0, true, -1)) << "the stand-in refuses a discard it may not do";
    EXPECT_EQ(VertexMemory(0).LastLockFlags(), c.flags);
    EXPECT_EQ(IndexMemory(0).LastLockFlags(), c.flags);
    EXPECT_TRUE(ring.Unlock(true));
}

// 0x2800 is the plain 0x800 with the discard bit 0x2000 added. Direct3D 9 allows a discard on
// dynamic buffers alone, and it throws the old contents away, so a dynamic buffer that must keep
// them is locked like a static one.
INSTANTIATE_TEST_SUITE_P(
    Buffers, LockFlags,
    testing::Values(LockFlagCase{"Managed", D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, false, 0x800},
                    LockFlagCase{"ManagedKept", D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, true, 0x800},
                    LockFlagCase{"Dynamic", D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT,
                                 false, 0x2800},
                    LockFlagCase{"DynamicKept", D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, true, 0x800},
                    LockFlagCase{"StaticDefault", D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false,
                                 0x800}),
    [](const testing::TestParamInfo<LockFlagCase>& info) { return info.param.name; });

TEST_F(StaticBatchTest, UnlockReleasesWhatTheLockTook)
{
    MakeRing(1, 8, 8);
    ASSERT_TRUE(ring.Lock(0, 0, true, -1));
    ASSERT_TRUE(ring.Unlock(false));
    EXPECT_FALSE(VertexMemory(0).IsLocked()) << "locked vertices are unlocked whatever was asked";
    EXPECT_FALSE(IndexMemory(0).IsLocked());

    CountedNode node(3, 3);
    // This lock leaves the vertices out. AddRenderNode then refuses before the node's Fill runs,
    // and Unlock(true) succeeds though there are no vertices to unlock.
    ASSERT_TRUE(ring.Lock(0, 0, false, -1));
    EXPECT_FALSE(VertexMemory(0).IsLocked());
    EXPECT_FALSE(ring.AddRenderNode(&node)) << "no vertex memory to write to";
    EXPECT_EQ(node.fills, 0);
    ASSERT_TRUE(ring.Unlock(true));
    EXPECT_FALSE(IndexMemory(0).IsLocked());
}

TEST_F(StaticBatchTest, AFailedVertexLockLocksNoIndices)
{
    MakeRing(1, 8, 8);
    void* data = nullptr;
    // Holds the vertex buffer from outside the ring, so the ring's own lock on it must fail. Once
    // it is released by hand further down, the same ring lock works.
    ASSERT_EQ(ring.GetVertexBuffer(0)->Lock(0, 0, &data, 0), D3D_OK);
    GetLog().ClearReports();

    EXPECT_FALSE(ring.Lock(0, 0, true, -1));
    EXPECT_FALSE(ring.IsLocked());
    EXPECT_FALSE(IndexMemory(0).IsLocked());
    EXPECT_TRUE(LogHas("DXError if Render\\PIVertexBuffer"));
    ring.GetVertexBuffer(0)->Unlock();
    EXPECT_TRUE(ring.Lock(0, 0, true, -1)) << "nothing was left locked";
    EXPECT_TRUE(ring.Unlock(true));
}

TEST_F(StaticBatchTest, AFailedIndexLockUnlocksTheVertices)
{
    MakeRing(1, 8, 8);
    void* data = nullptr;
    // The ring locks vertices before indices, so with the index buffer held it gets half way and
    // has to give the vertices back.
    ASSERT_EQ(ring.GetIndexBuffer(0)->Lock(0, 0, &data, 0), D3D_OK);
    GetLog().ClearReports();

    EXPECT_FALSE(ring.Lock(0, 0, true, -1));
    EXPECT_FALSE(ring.IsLocked());
    EXPECT_FALSE(VertexMemory(0).IsLocked());
    EXPECT_TRUE(LogHas("DXError if Render\\PIVertexBuffer"));
    EXPECT_EQ(ring.GetCurrentSlot(), 0) << "a failed lock does not move the ring";
    ring.GetIndexBuffer(0)->Unlock();
}

struct BadLockCase
{
    const char* name;
    int vertices;
    int indices;
    int slot;
};

class BadLocks : public StaticBatchTest, public testing::WithParamInterface<BadLockCase>
{
};

TEST_P(BadLocks, AreRefusedWithNothingLocked)
{
    const BadLockCase& c = GetParam();
    MakeRing(2, 8, 8);
    EXPECT_FALSE(ring.Lock(c.vertices, c.indices, true, c.slot));
    EXPECT_FALSE(ring.IsLocked());
    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_FALSE(VertexMemory(slot).IsLocked());
        EXPECT_FALSE(IndexMemory(slot).IsLocked());
    }
}

// The ring has slots 0 and 1 and holds 8 vertices and 8 indices in each. The negative slot is -2
// because -1 is valid and means the current slot; 2 and 9 are the first values past the limits.
INSTANTIATE_TEST_SUITE_P(Ring, BadLocks,
                         testing::Values(BadLockCase{"SlotPastTheRing", 0, 0, 2},
                                         BadLockCase{"NegativeSlot", 0, 0, -2},
                                         BadLockCase{"NegativeCount", -1, 0, 0},
                                         BadLockCase{"MoreVerticesThanHeld", 9, 0, 0},
                                         BadLockCase{"MoreIndicesThanHeld", 0, 9, 0}),
                         [](const testing::TestParamInfo<BadLockCase>& info)
                         { return info.param.name; });

TEST_F(StaticBatchTest, ARingWithoutBuffersLocksNothing)
{
    EXPECT_FALSE(ring.Lock(0, 0, true, -1));
    // No slots, no vertices and a refusal by the device each make Create fail. The ring must still
    // count as having no buffers afterwards, so that a lock is turned away.
    EXPECT_FALSE(ring.Create(&host.Device(), 0, 8, 8, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED));
    EXPECT_FALSE(ring.Create(&host.Device(), 1, 0, 8, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED));
    EXPECT_FALSE(ring.Create(&host.Device(), 1, 8, 8, D3DUSAGE_DYNAMIC, D3DPOOL_MANAGED))
        << "the device refuses a dynamic managed buffer";
    EXPECT_FALSE(ring.HasBuffers());
    EXPECT_FALSE(ring.Lock(0, 0, true, -1));
}

TEST_F(StaticBatchTest, NodesArePlacedOnceWithIndicesOffsetByTheVertexTotal)
{
    MakeRing(1, 16, 16);
    // FindPlaced gives a node's first vertex. The second node starts at 3, so its own indices 0,
    // 1, 2, 3, 0, 1 become 3, 4, 5, 6, 3, 4, and its run covers indices 3 to 8.
    CountedNode first(3, 3);
    CountedNode second(4, 6);
    ASSERT_TRUE(ring.Lock(0, 0, true, -1));
    EXPECT_TRUE(ring.AddRenderNode(&first));
    EXPECT_TRUE(ring.AddRenderNode(&second));
    EXPECT_FALSE(ring.AddRenderNode(&first)) << "placed once";
    ASSERT_TRUE(ring.Unlock(true));

    EXPECT_EQ(first.fills, 1);
    EXPECT_EQ(ring.GetVertexTotal(), 7);
    EXPECT_EQ(ring.FindPlaced(&first), 0);
    EXPECT_EQ(ring.FindPlaced(&second), 3);
    const std::vector<CPRenderIndex> written(Indices(0), Indices(0) + 9);
    EXPECT_EQ(written, (std::vector<CPRenderIndex>{0, 1, 2, 3, 4, 5, 6, 3, 4}));
    EXPECT_EQ(Vertices(0)[4].position.x, 1.0f) << "the second node's vertices follow the first's";
    ASSERT_EQ(ring.GetPlacedRuns().size(), 2u);
    EXPECT_EQ(ring.GetPlacedRuns()[1].firstIndex, 3);
    EXPECT_EQ(ring.GetPlacedRuns()[1].indexCount, 6);
}

TEST_F(StaticBatchTest, NodesThatCannotBePlacedWriteNothing)
{
    MakeRing(1, 8, 8);
    // Each of these nodes breaks one rule: shared, no vertices, or one more vertex or index than
    // the 8 the ring holds. Refusal comes before Fill and the counts stay at 0, so a refused node
    // uses up no space.
    CountedNode shared(3, 3);
    shared.shared = true;
    CountedNode empty(0, 3);
    CountedNode tooManyVertices(9, 3);
    CountedNode tooManyIndices(3, 9);
    CountedNode notLocked(3, 3);

    EXPECT_FALSE(ring.AddRenderNode(&notLocked)) << "not locked";
    ASSERT_TRUE(ring.Lock(0, 0, true, -1));
    for (CountedNode* node : {&shared, &empty, &tooManyVertices, &tooManyIndices})
    {
        EXPECT_FALSE(ring.AddRenderNode(node));
        EXPECT_EQ(node->fills, 0);
        EXPECT_EQ(ring.FindPlaced(node), -1);
    }
    EXPECT_FALSE(ring.AddRenderNode(nullptr));
    EXPECT_EQ(ring.GetVertexTotal(), 0);
    EXPECT_EQ(ring.GetVertexCount(), 0);
    EXPECT_EQ(ring.GetIndexCount(), 0);
    ASSERT_TRUE(ring.Unlock(true));
    EXPECT_EQ(notLocked.fills, 0);
}

TEST_F(StaticBatchTest, NoNodeIsPlacedWhereSixteenBitIndicesWouldWrap)
{
    // The ring has room for 40,000 + 30,000 vertices, so `past` is refused for its index range and
    // not for lack of space.
    MakeRing(1, 70000, 16);
    CountedNode large(40000, 3);
    CountedNode past(30000, 3);
    CountedNode exact(25536, 3);
    // This is the node's last own vertex: 40,000 + 25,535 is 65,535, the highest 16-bit index. It
    // turns up at index 5 because the refused node took no indices.
    exact.forcedIndex = 25535;
    ASSERT_TRUE(ring.Lock(0, 0, true, -1));
    EXPECT_TRUE(ring.AddRenderNode(&large));
    EXPECT_FALSE(ring.AddRenderNode(&past)) << "its last vertex would be 69,999";
    EXPECT_TRUE(ring.AddRenderNode(&exact)) << "its last vertex is 65,535";
    ASSERT_TRUE(ring.Unlock(true));
    EXPECT_EQ(past.fills, 0);
    EXPECT_EQ(ring.GetVertexTotal(), 65536);
    EXPECT_EQ(Indices(0)[5], 65535) << "the last vertex, indexed without wrapping";
}

TEST_F(StaticBatchTest, IndicesOutsideTheNodesVerticesBecomeItsFirstVertex)
{
    MakeRing(1, 16, 16);
    CountedNode before(5, 3);
    CountedNode stray(3, 6);
    // The node has vertices 0 to 2, so 7 is out of range. Moved by 5 it would be 12, inside the
    // buffer but not a vertex of this node; its six indices become 5, the node's first vertex.
    stray.forcedIndex = 7;
    ASSERT_TRUE(ring.Lock(0, 0, true, -1));
    ASSERT_TRUE(ring.AddRenderNode(&before));
    ASSERT_TRUE(ring.AddRenderNode(&stray));
    ASSERT_TRUE(ring.Unlock(true));
    const std::vector<CPRenderIndex> written(Indices(0) + 3, Indices(0) + 9);
    EXPECT_EQ(written, std::vector<CPRenderIndex>(6, 5));
}

TEST_F(StaticBatchTest, ATreeMergesVisibleStaticMeshesOfChildrenAndFollowers)
{
    CPStaticBatch& batch = host.StaticBatch();
    CPMaterial* material = new CPMaterial(1, nullptr, nullptr);
    // Made first so that it ends last: the root's record refers to it.
    CPGameObject* follower = MakeMeshObject(material, 3, "follower");
    CPGameObject* root = MakeMeshObject(material, 1, "root");
    CPGameObject* child = MakeMeshObject(material, 2, "child");
    CPGameObject* moving = MakeMeshObject(material, 1, "moving");
    CPGameObject* hidden = MakeMeshObject(material, 1, "hidden");
    CPGameObject* underHidden = MakeMeshObject(material, 1, "underHidden");
    CPGameObject* sprite = MakeObjectWith(new CountedNode(4, 6), CPGameObject::kSprite, "sprite");
    ASSERT_TRUE(root->AddChild(child));
    ASSERT_TRUE(root->AddChild(moving));
    ASSERT_TRUE(root->AddChild(hidden));
    ASSERT_TRUE(root->AddChild(sprite));
    ASSERT_TRUE(hidden->AddChild(underHidden));
    ASSERT_TRUE(root->AddLod(root, 0));
    // The follower is not a child of the root; the merge reaches it through this attachment.
    ASSERT_TRUE(root->AddAttachedObject(follower, 0));
    // A moving object is left out here. A hidden one takes its child with it, so underHidden stays
    // out though it was not hidden itself.
    moving->SetStatic(false);
    hidden->SetVisible(false);

    ASSERT_TRUE(batch.LockBuffer());
    batch.AddTree(root);
    // Adding the tree again changes nothing, since its nodes are already placed.
    batch.AddTree(root);
    ASSERT_TRUE(batch.UnlockBuffer());

    const CPIVertexBuffer& merged = batch.GetBuffer();
    // Each unit of the count passed to MakeMeshObject gives three vertices: 3 for the root, 6 for
    // the child and 9 for the follower, which puts them at 0, 3 and 9.
    EXPECT_EQ(merged.FindPlaced(root->GetRenderObject()), 0);
    EXPECT_EQ(merged.FindPlaced(child->GetRenderObject()), 3);
    EXPECT_EQ(merged.FindPlaced(follower->GetRenderObject()), 9) << "after the children";
    for (CPGameObject* left : {moving, hidden, underHidden, sprite})
        EXPECT_EQ(merged.FindPlaced(left->GetRenderNode()), -1) << left->GetName();
    EXPECT_EQ(merged.GetVertexTotal(), 18);
    EXPECT_EQ(merged.GetPlacedRuns().size(), 3u);
}

TEST_F(StaticBatchTest, EachLevelMergesAfresh)
{
    CPStaticBatch& batch = host.StaticBatch();
    CPGameObject* first = MakeMeshObject(nullptr, 2, "first");
    CPGameObject* second = MakeMeshObject(nullptr, 1, "second");
    ASSERT_TRUE(batch.LockBuffer());
    batch.AddObject(first);
    ASSERT_TRUE(batch.UnlockBuffer());

    ASSERT_TRUE(batch.LockBuffer());
    EXPECT_EQ(batch.GetBuffer().FindPlaced(first->GetRenderObject()), -1);
    EXPECT_EQ(batch.GetBuffer().GetVertexTotal(), 0);
    batch.AddObject(second);
    // Were the merge started over here, `second` would lose its place at 0. It keeps its 3
    // vertices, and `first` follows at 3 with 6 more, 9 in all.
    EXPECT_FALSE(batch.LockBuffer()) << "a second lock keeps the open merge";
    batch.AddObject(first);
    ASSERT_TRUE(batch.UnlockBuffer());
    EXPECT_FALSE(batch.UnlockBuffer());

    EXPECT_EQ(batch.GetBuffer().FindPlaced(second->GetRenderObject()), 0);
    EXPECT_EQ(batch.GetBuffer().FindPlaced(first->GetRenderObject()), 3);
    EXPECT_EQ(batch.GetBuffer().GetVertexTotal(), 9);
    batch.Reset();
    EXPECT_EQ(batch.GetBuffer().FindPlaced(second->GetRenderObject()), -1);
    EXPECT_TRUE(batch.GetBuffer().GetPlacedRuns().empty());
}

TEST_F(StaticBatchTest, AnEndedNodeIsNoLongerPlaced)
{
    MakeRing(1, 16, 16);
    auto* node = new CountedNode(3, 3);
    ASSERT_TRUE(ring.Lock(0, 0, true, -1));
    ASSERT_TRUE(ring.AddRenderNode(node));
    // Ends the node while the ring still has a run for it. The run stays in the list with a null
    // node, so a new node at the same address isn't taken for the old one and can be placed.
    delete node;
    auto* later = new CountedNode(3, 3);
    EXPECT_EQ(ring.FindPlaced(later), -1) << "even when made at the same address";
    EXPECT_TRUE(ring.AddRenderNode(later));
    ASSERT_TRUE(ring.Unlock(true));
    EXPECT_EQ(ring.GetPlacedRuns()[0].node.Get(), nullptr);
    delete later;
}

} // namespace
