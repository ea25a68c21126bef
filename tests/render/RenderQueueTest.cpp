/*
 * Checks how game objects are sorted into batches for a frame. The queue takes an object or a
 * whole tree, skips what is invisible or filtered out, and hands each node to the batch of its
 * material, which lists it and adds up its vertices and indices within fixed bounds. Lights go to
 * the renderer's light table instead. EndFrame empties the batches but keeps them for reuse,
 * except those whose material has ended, so tests that span frames depend on when it is called.
 */
#include "Render/PIVBlock.h"
#include "Render/PRenderQueue.h"
#include "core/PLog.h"
#include "tests/render/BatchTestNodes.h"
#include "tests/render/NodeTestObjects.h"
#include "tests/support/RenderTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class RenderQueueTest : public NodeTest
{
protected:
    CPRenderQueue& Queue() { return host.Queue(); }

    static CPMaterial* NewMaterial(int id) { return new CPMaterial(id, nullptr, nullptr); }

    // Lists the nodes in the order they were added, so comparisons check order as well as
    // membership. A node that has ended appears as null.
    static std::vector<CPRenderNode*> NodesOf(const CPIVBlock& batch)
    {
        std::vector<CPRenderNode*> nodes;
        for (std::size_t index = 0; index < batch.GetNodeCount(); ++index)
            nodes.push_back(batch.GetNode(index));
        return nodes;
    }

    // Holds the queue, the renderer and the static batch that the tests share; gtest builds a new
    // fixture for each test, so nothing queued carries over.
    RenderTestHost host;
};

TEST_F(RenderQueueTest, NamesItsTypes)
{
    EXPECT_EQ(Queue().GetTypeName(), "CPRenderQueue");
    CPIVBlock batch;
    EXPECT_EQ(batch.GetTypeName(), "CPIVBlock");
    EXPECT_EQ(batch.GetInstanceSize(), sizeof(CPIVBlock));
    EXPECT_EQ(host.StaticBatch().GetTypeName(), "CPStaticBatch");
    // The renderer must refer to the very objects the host hands out, or tests would fill one
    // queue and inspect another.
    EXPECT_EQ(host.Render().GetRenderQueue().Get(), &Queue());
    EXPECT_EQ(host.Render().GetStaticBatch().Get(), &host.StaticBatch());
}

TEST_F(RenderQueueTest, ObjectsOfOneMaterialShareABatchInCallOrder)
{
    CPMaterial* stone = NewMaterial(1);
    CPMaterial* grass = NewMaterial(2);
    CPGameObject* first = MakeMeshObject(stone, 1);
    CPGameObject* second = MakeMeshObject(grass, 2);
    CPGameObject* third = MakeMeshObject(stone, 3);

    Queue().AddObject(first);
    Queue().AddObject(second);
    Queue().AddObject(third);

    CPIVBlock* stoneBatch = Queue().FindBatch(stone);
    CPIVBlock* grassBatch = Queue().FindBatch(grass);
    ASSERT_NE(stoneBatch, nullptr);
    ASSERT_NE(grassBatch, nullptr);
    // Batches stand in order of first use: stone comes before grass, and the third object joins
    // the existing stone batch instead of opening another.
    EXPECT_EQ(Queue().GetFrameBatches(), (std::vector<CPIVBlock*>{stoneBatch, grassBatch}));
    EXPECT_EQ(NodesOf(*stoneBatch),
              (std::vector<CPRenderNode*>{first->GetRenderNode(), third->GetRenderNode()}));
    // The stone objects have 1 and 3 triangles, so 4 * 3 = 12 vertices and as many indices; grass
    // has 2 * 3 = 6.
    EXPECT_EQ(stoneBatch->GetVertexTotal(), 12);
    EXPECT_EQ(stoneBatch->GetIndexTotal(), 12);
    EXPECT_EQ(grassBatch->GetVertexTotal(), 6);
    EXPECT_EQ(stoneBatch->GetMaterial(), stone);
    EXPECT_EQ(Queue().GetBatchCount(), 2u);
}

TEST_F(RenderQueueTest, BatchesOutliveTheFrameAndAreReused)
{
    CPMaterial* stone = NewMaterial(1);
    CPGameObject* object = MakeMeshObject(stone, 1);
    Queue().AddObject(object);
    CPIVBlock* batch = Queue().FindBatch(stone);

    // The batch is emptied but not destroyed, which is why the pointer taken above may still be
    // used below.
    Queue().EndFrame();
    EXPECT_TRUE(Queue().GetFrameBatches().empty());
    EXPECT_EQ(batch->GetNodeCount(), 0u);
    EXPECT_EQ(batch->GetVertexTotal(), 0);
    EXPECT_EQ(batch->GetIndexTotal(), 0);

    Queue().AddObject(object);
    EXPECT_EQ(Queue().FindBatch(stone), batch);
    EXPECT_EQ(Queue().GetFrameBatches(), std::vector<CPIVBlock*>{batch});
    // Only this frame's 3 vertices count; a total carried over from the last frame would read 6.
    EXPECT_EQ(batch->GetVertexTotal(), 3);
}

TEST_F(RenderQueueTest, TheBatchOfAnEndedMaterialEndsWithTheFrame)
{
    CPMaterial* stone = NewMaterial(1);
    Queue().AddObject(MakeMeshObject(stone, 1));
    ASSERT_EQ(Queue().GetBatchCount(), 1u);
    // A weak reference is needed because the batch is destroyed in EndFrame, where a plain pointer
    // would dangle.
    const CPWeakRef<CPIVBlock> batch = Queue().FindBatch(stone);
    delete stone;

    Queue().EndFrame();
    EXPECT_EQ(Queue().GetBatchCount(), 0u);
    EXPECT_EQ(batch.Get(), nullptr);
    // A new material can land at the address of the deleted one. The count of 1 below shows that
    // it does not inherit the old batch's entries.
    CPMaterial* later = NewMaterial(1);
    Queue().AddObject(MakeMeshObject(later, 1));
    EXPECT_EQ(Queue().FindBatch(later)->GetNodeCount(), 1u) << "a fresh batch";
}

TEST_F(RenderQueueTest, NodesWithoutAMaterialShareOneBatch)
{
    Queue().AddObject(MakeMeshObject(nullptr, 1));
    Queue().AddObject(MakeMeshObject(nullptr, 1));
    // Null is a valid key: it finds the batch of all nodes that have no material.
    ASSERT_NE(Queue().FindBatch(nullptr), nullptr);
    EXPECT_EQ(Queue().FindBatch(nullptr)->GetNodeCount(), 2u);
}

TEST_F(RenderQueueTest, AnInvisibleObjectIsNotQueuedAndHidesItsSubtree)
{
    CPMaterial* stone = NewMaterial(1);
    CPGameObject* root = MakeMeshObject(stone, 1, "root");
    CPGameObject* hidden = MakeMeshObject(stone, 1, "hidden");
    CPGameObject* underHidden = MakeMeshObject(stone, 1, "underHidden");
    CPGameObject* shown = MakeMeshObject(stone, 1, "shown");
    ASSERT_TRUE(root->AddChild(hidden));
    ASSERT_TRUE(root->AddChild(shown));
    ASSERT_TRUE(hidden->AddChild(underHidden));
    // Only this object is hidden. Its child is still visible itself and is left out because the
    // walk does not go below an invisible object.
    hidden->SetVisible(false);

    EXPECT_TRUE(Queue().AddTree(root));
    EXPECT_EQ(NodesOf(*Queue().FindBatch(stone)),
              (std::vector<CPRenderNode*>{root->GetRenderNode(), shown->GetRenderNode()}));

    Queue().EndFrame();
    // The result tells whether the root of the call was accepted. Above it was true although part
    // of the tree was skipped.
    EXPECT_FALSE(Queue().AddTree(hidden));
    Queue().AddObject(hidden);
    EXPECT_TRUE(Queue().GetFrameBatches().empty());
}

TEST_F(RenderQueueTest, StaticOnlySkipsObjectsNotMarkedStaticWithTheirSubtrees)
{
    CPMaterial* stone = NewMaterial(1);
    CPGameObject* root = MakeMeshObject(stone, 1, "root");
    CPGameObject* moving = MakeMeshObject(stone, 1, "moving");
    CPGameObject* underMoving = MakeMeshObject(stone, 1, "underMoving");
    ASSERT_TRUE(root->AddChild(moving));
    ASSERT_TRUE(moving->AddChild(underMoving));
    moving->SetStatic(false);
    Queue().SetStaticOnly(true);

    // The filter works like visibility: the object not marked static is skipped, and so is its
    // child, which is marked static.
    EXPECT_TRUE(Queue().AddTree(root));
    EXPECT_FALSE(Queue().AddTree(moving));
    EXPECT_EQ(NodesOf(*Queue().FindBatch(stone)),
              std::vector<CPRenderNode*>{root->GetRenderNode()});

    Queue().SetStaticOnly(false);
    EXPECT_TRUE(Queue().AddTree(moving));
    // No frame has ended in between, so the root queued earlier still counts: 1 + 2 = 3 nodes.
    EXPECT_EQ(Queue().FindBatch(stone)->GetNodeCount(), 3u);
}

TEST_F(RenderQueueTest, DeepTreesAreQueuedWithoutRecursion)
{
    // Deep enough that one nested call per level could exhaust the stack.
    constexpr int kDepth = 20000;
    CPMaterial* stone = NewMaterial(1);
    CPGameObject* root = MakeMeshObject(stone, 1, "root");
    CPGameObject* parent = root;
    for (int level = 0; level < kDepth; ++level)
    {
        // The links carry no mesh, so just the root and the leaf are listed. The walk has to pass
        // through objects that have nothing to draw.
        auto* child = new CPGameObject("link");
        ASSERT_TRUE(parent->AddChild(child));
        parent = child;
    }
    ASSERT_TRUE(parent->AddChild(MakeMeshObject(stone, 1, "leaf")));
    EXPECT_TRUE(Queue().AddTree(root));
    EXPECT_EQ(Queue().FindBatch(stone)->GetNodeCount(), 2u);
}

TEST_F(RenderQueueTest, ASharedNodeIsListedButReservesNothing)
{
    CPMaterial* stone = NewMaterial(1);
    auto* shared = new CountedNode(3, 3, stone);
    // A shared node is drawn from its own buffer, so the batch lists it without asking for its
    // counts. The totals of 3 come from the other object alone.
    shared->shared = true;
    CPGameObject* object = MakeMeshObject(stone, 1);
    Queue().AddObject(MakeObjectWith(shared, CPGameObject::kStaticMesh));
    Queue().AddObject(object);

    const CPIVBlock& batch = *Queue().FindBatch(stone);
    EXPECT_EQ(batch.GetNodeCount(), 2u);
    EXPECT_EQ(batch.GetVertexTotal(), 3);
    EXPECT_EQ(batch.GetIndexTotal(), 3);
    EXPECT_EQ(shared->countCalls, 0);
}

TEST_F(RenderQueueTest, EachNodeIsAskedForItsCountsOnce)
{
    auto* node = new CountedNode(4, 6);
    Queue().AddObject(MakeObjectWith(node, CPGameObject::kSprite));
    // Two calls in all, one for the vertices and one for the indices. The batch works with the
    // numbers it got then, so a node cannot reserve one size and be checked with another.
    EXPECT_EQ(node->countCalls, 2);
    EXPECT_EQ(Queue().FindBatch(nullptr)->GetVertexTotal(), 4);
}

struct RefusedNodeCase
{
    // Becomes the end of the generated test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int vertices;
    int indices;
};

class RefusedNodes : public RenderQueueTest, public testing::WithParamInterface<RefusedNodeCase>
{
};

TEST_P(RefusedNodes, AreNeitherListedNorCounted)
{
    const RefusedNodeCase& c = GetParam();
    CPIVBlock batch;
    // An accepted node comes first, so the checks show that a refusal leaves earlier entries and
    // totals as they were.
    ASSERT_TRUE(batch.AddNode(new CountedNode(3, 3)));
    EXPECT_FALSE(batch.AddNode(new CountedNode(c.vertices, c.indices)));
    EXPECT_EQ(batch.GetNodeCount(), 1u);
    EXPECT_EQ(batch.GetVertexTotal(), 3);
    EXPECT_EQ(batch.GetIndexTotal(), 3);
}

// A 16-bit index reaches 65535, enough for 65536 vertices, so 65537 is the first count that is too
// large. The last case is over the bound because the batch already holds 3 indices.
INSTANTIATE_TEST_SUITE_P(Batch, RefusedNodes,
                         testing::Values(RefusedNodeCase{"PastSixteenBitIndices", 65537, 3},
                                         RefusedNodeCase{"NegativeVertices", -1, 3},
                                         RefusedNodeCase{"NegativeIndices", 3, -3},
                                         RefusedNodeCase{"IndicesPastTheFrameBound", 3,
                                                         CPIVBlock::kMaxIndexTotal}),
                         [](const testing::TestParamInfo<RefusedNodeCase>& info)
                         { return info.param.name; });

TEST_F(RenderQueueTest, FrameTotalsAreBounded)
{
    CPIVBlock batch;
    int listed = 0;
    // Ends at the first refusal. The total then equals the bound exactly, so a node that just
    // fills the batch is still accepted.
    while (batch.AddNode(new CountedNode(CPIVertexBuffer::kMaxIndexedVertices, 3)))
        ++listed;
    EXPECT_EQ(listed, CPIVBlock::kMaxVertexTotal / CPIVertexBuffer::kMaxIndexedVertices);
    EXPECT_EQ(batch.GetVertexTotal(), CPIVBlock::kMaxVertexTotal);
}

TEST_F(RenderQueueTest, IndicesAreReservedInWholeTriangles)
{
    CPIVBlock batch;
    // Four indices are rounded up to two whole triangles, 6. The second node is accepted too, but
    // reserves nothing because it has no vertices.
    ASSERT_TRUE(batch.AddNode(new CountedNode(4, 4)));
    ASSERT_TRUE(batch.AddNode(new CountedNode(0, 6)));
    EXPECT_EQ(batch.GetIndexTotal(), 6) << "no vertices, nothing to index";
    EXPECT_EQ(batch.GetVertexTotal(), 4);
}

TEST_F(RenderQueueTest, LightsFillTheTableUpToThirty)
{
    // Queues one light more than the table holds. Light n has range n + 1 and x position n, so
    // each slot shows which light filled it.
    for (int light = 0; light < CPRender::kMaxLights + 1; ++light)
    {
        CPGameObject* object = MakeLightObject(static_cast<float>(light + 1));
        object->SetPosition(static_cast<float>(light), 2.0f, 3.0f);
        object->UpdateTransforms();
        Queue().AddObject(object);
    }
    ASSERT_EQ(host.Render().GetLightCount(), CPRender::kMaxLights);
    // Slot 29 is the last of thirty and keeps the range 30; the extra light neither replaces an
    // entry nor raises the count.
    EXPECT_EQ(host.Render().GetLight(29).Range, 30.0f) << "the 31st is dropped";
    EXPECT_EQ(host.Render().GetLight(4).Position.x, 4.0f);
    EXPECT_EQ(host.Render().GetLight(4).Position.y, 2.0f);
    EXPECT_TRUE(Queue().GetFrameBatches().empty()) << "lights are not drawn";
}

TEST_F(RenderQueueTest, InvisibleLightsAndEmptyKindsQueueNothing)
{
    CPGameObject* light = MakeLightObject(5.0f);
    light->SetVisible(false);
    Queue().AddObject(light);
    // This node has vertices to offer, but the kind of its object decides, and an empty root is
    // not drawn.
    Queue().AddObject(MakeObjectWith(new CountedNode(3, 3), CPGameObject::kEmptyRoot));
    Queue().AddObject(new CPGameObject("bare"));
    // A null object is accepted and ignored, as is the bare object without a node.
    Queue().AddObject(nullptr);
    EXPECT_EQ(host.Render().GetLightCount(), 0);
    EXPECT_TRUE(Queue().GetFrameBatches().empty());
}

TEST_F(RenderQueueTest, ABatchHoldsItsNodesByIdentity)
{
    auto* node = new CountedNode(3, 3);
    CPGameObject* object = MakeObjectWith(node, CPGameObject::kStaticMesh);
    Queue().AddObject(object);
    delete node;
    // The batch does not keep its nodes alive: the slot remains but reads null. An index past the
    // end gives null as well, so callers have to test what they get.
    EXPECT_EQ(Queue().FindBatch(nullptr)->GetNode(0), nullptr);
    EXPECT_EQ(Queue().FindBatch(nullptr)->GetNode(7), nullptr);
}

TEST_F(RenderQueueTest, NewBatchesGetTheQueuesSharedReference)
{
    CPMaterial* shared = NewMaterial(9);
    // A separate queue, since the shared reference is given at construction and passed on to each
    // batch the queue opens.
    CPRenderQueue queue(shared);
    queue.AddObject(MakeMeshObject(nullptr, 1));
    EXPECT_EQ(queue.FindBatch(nullptr)->GetSharedReference(), shared);
}

} // namespace

// The queue reports the first node of a frame that its batch has no room for,
// and again in a later frame that drops one.
TEST_F(RenderQueueTest, TheFirstDroppedNodeOfAFrameIsReported)
{
    // The log outlives single tests, so reports left by earlier ones would spoil the counts below.
    GetLog().ClearReports();
    const int perNode = CPIVertexBuffer::kMaxIndexedVertices;
    const int fitting = CPIVBlock::kMaxVertexTotal / perNode;
    // Queues nodes of the largest size a batch accepts. They have no material, so all land in the
    // same batch.
    const auto queueFrame = [this, perNode](int nodes)
    {
        for (int i = 0; i < nodes; ++i)
        {
            Queue().AddObject(
                MakeObjectWith(new CountedNode(perNode, 3), CPGameObject::kSprite, "heavy"));
        }
    };

    queueFrame(fitting);
    EXPECT_TRUE(GetLog().Reports().empty()) << "every node fitted";
    // The batch is exactly full by now, so all three are dropped, and only the first is reported.
    queueFrame(3);
    ASSERT_EQ(GetLog().Reports().size(), 1u) << "one report for the frame's three drops";
    EXPECT_NE(GetLog().Reports().front().text.find("heavy"), std::string::npos);
    Queue().EndFrame();

    // EndFrame made room again and reset the reporting. All but the last node fit, and that one
    // adds the second report.
    queueFrame(fitting + 1);
    EXPECT_EQ(GetLog().Reports().size(), 2u) << "a new frame reports its first drop";
    Queue().EndFrame();
}
