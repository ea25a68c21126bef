/*
 * Draws whole frames through the test host and checks the draw calls that reach the device. A test
 * queues objects; DrawFrame fills one batch for each material, draws the batches for the view
 * slots that have a camera and returns the number of draws, while the recorder keeps the data and
 * state of each. A frame empties the queue, so a node must be queued again for the next one, but
 * static geometry stays in its own buffer from frame to frame. Records pile up over frames until
 * DropRecords.
 */
#include "Render/PBaseCamera.h"
#include "Render/PDeviceListener.h"
#include "Render/PIVBlock.h"
#include "Render/PRenderQueue.h"
#include "Render/PStaticBatch.h"
#include "Render/PTexture.h"
#include "Render/PTextureBlock.h"
#include "platform/d3d9/D3DVertexBuffer.h"
#include "tests/render/BatchTestNodes.h"
#include "tests/render/NodeTestObjects.h"
#include "tests/support/ComRef.h"
#include "tests/support/RenderTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kViewKey = 16;

// Frames drawn by the test host: a camera in one view slot, the draws recorded.
class BatchDrawTest : public NodeTest
{
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        D3DXMATRIX view;
        // Three different offsets, so that a recorded view matrix can be recognised by its _42 of
        // 2.
        D3DXMatrixTranslation(&view, 1.0f, 2.0f, 3.0f);
        camera->SetViewMatrix(view);
        host.Render().SetViewCamera(kViewKey, camera);
    }

    CPRenderQueue& Queue() { return host.Queue(); }

    // The record holds raw bytes, so the count is the size divided by the 48-byte vertex: 288
    // bytes give 6 vertices.
    static std::vector<CPRenderVertex> VerticesOf(const D3DDrawRecord& draw)
    {
        std::vector<CPRenderVertex> vertices(draw.vertices.size() / sizeof(CPRenderVertex));
        std::memcpy(vertices.data(), draw.vertices.data(), draw.vertices.size());
        return vertices;
    }
    // A record holds the indices of its own draw only: one that starts at index 12 of the buffer
    // still gives its first index as element 0.
    static std::vector<CPRenderIndex> IndicesOf(const D3DDrawRecord& draw)
    {
        std::vector<CPRenderIndex> indices(draw.indices.size() / sizeof(CPRenderIndex));
        std::memcpy(indices.data(), draw.indices.data(), draw.indices.size());
        return indices;
    }

    // The queue takes the node's counts during this call, so a test that wants them seen sets them
    // before it. Colour and forced index are read later, when the frame is filled.
    CPGameObject* QueueNode(CountedNode* node)
    {
        CPGameObject* object = MakeObjectWith(node, CPGameObject::kStaticMesh);
        Queue().AddObject(object);
        return object;
    }

    // Made before the sweep of the test's objects and ended after the host,
    // whose view slot holds it.
    std::unique_ptr<CPBaseCamera> cameraOwner = std::make_unique<CPBaseCamera>();
    CPBaseCamera* camera = cameraOwner.get();
    RenderTestHost host;
    // Bound from the host, so it must be declared after it; recording runs from here on.
    D3DDrawRecorder& recorder = host.RecordDraws();
};

TEST_F(BatchDrawTest, AFrameDrawsEachBatchOnceWithItsNodesInOrder)
{
    CPMaterial* stone = new CPMaterial(1, nullptr, nullptr);
    CPMaterial* grass = new CPMaterial(2, nullptr, nullptr);
    auto* first = new CountedNode(3, 3, stone);
    auto* second = new CountedNode(4, 6, grass);
    // Shares its material with the first node but is queued after the second, so batching has to
    // bring the two together.
    auto* third = new CountedNode(3, 3, stone);
    third->colour = 0xFFFF0000;
    QueueNode(first);
    QueueNode(second);
    QueueNode(third);

    // Three nodes, two materials, two draws.
    EXPECT_EQ(host.DrawFrame(), 2);
    ASSERT_EQ(recorder.Draws().size(), 2u);
    const D3DDrawRecord& stoneDraw = recorder.Draws()[0];
    EXPECT_EQ(stoneDraw.call, D3DDrawCall::IndexedPrimitive);
    EXPECT_EQ(stoneDraw.primitiveCount, 2u);
    EXPECT_EQ(stoneDraw.vertexStride, 48u);
    EXPECT_EQ(stoneDraw.indexFormat, D3DFMT_INDEX16);
    EXPECT_EQ(stoneDraw.state.fvf, CPRenderVertex::kFVF);
    // The third node starts at vertex 3 of the batch, so its own 0, 1, 2 become 3, 4, 5.
    EXPECT_EQ(IndicesOf(stoneDraw), (std::vector<CPRenderIndex>{0, 1, 2, 3, 4, 5}));
    const std::vector<CPRenderVertex> vertices = VerticesOf(stoneDraw);
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_EQ(vertices[2].diffuse, 0xFF00FF00u);
    EXPECT_EQ(vertices[3].diffuse, 0xFFFF0000u) << "the third node follows the first";
    // Vertex 4 is the third node's vertex 1, and a CountedNode writes the vertex's own index as x.
    EXPECT_EQ(vertices[4].position.x, 1.0f);
    // Six indices over four vertices wrap round to 0 and 1. The base is 0 because another material
    // starts another batch.
    EXPECT_EQ(IndicesOf(recorder.Draws()[1]), (std::vector<CPRenderIndex>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(stoneDraw.state.Transform(D3DTS_VIEW)._42, 2.0f) << "the slot's camera";

    EXPECT_TRUE(Queue().GetFrameBatches().empty()) << "the frame is over";
    // Ends the record that stoneDraw refers to, so this comes after its last use.
    recorder.DropRecords();
    EXPECT_EQ(host.DrawFrame(), 0);
    EXPECT_TRUE(recorder.Draws().empty());
}

TEST_F(BatchDrawTest, EachBatchIsDrawnWithItsMaterialsTextures)
{
    ComRef<IDirect3DTexture9> image;
    ASSERT_EQ(host.Device().CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, image.Out(),
                                          nullptr),
              D3D_OK);
    auto* texture = new CPTexture();
    texture->SetTexture(image.Get());
    auto* block = new CPTextureBlock({texture});
    CPMaterial* textured = new CPMaterial(1, nullptr, block);
    QueueNode(new CountedNode(3, 3, textured));
    // Drawn after the textured batch, so its draw must clear the texture the first one set.
    QueueNode(new CountedNode(3, 3));

    ASSERT_EQ(host.DrawFrame(), 2);
    EXPECT_EQ(recorder.Draws()[0].state.textures[0], image.Get());
    EXPECT_EQ(recorder.Draws()[1].state.textures[0], nullptr) << "no material, no texture";
}

// Three slots hold the camera: the fixture's, 40 and the screen slot. One batch drawn for the
// first two makes 2 draws.
TEST_F(BatchDrawTest, EveryViewSlotWithACameraDrawsTheFrameButTheScreenSlot)
{
    host.Render().SetViewCamera(40, camera);
    host.Render().SetViewCamera(CPRender::kScreenCameraKey, camera);
    QueueNode(new CountedNode(3, 3));
    EXPECT_EQ(host.DrawFrame(), 2);
}

TEST_F(BatchDrawTest, ASharedNodeWritesAndTakesNothing)
{
    auto* shared = new CountedNode(3, 3);
    shared->shared = true;
    // Red would show up in the batch if the shared node were written after all.
    shared->colour = 0xFFFF0000;
    QueueNode(shared);
    QueueNode(new CountedNode(3, 3));

    ASSERT_EQ(host.DrawFrame(), 1);
    EXPECT_EQ(shared->fills, 0);
    // Three vertices, starting with the green node's: the shared one takes no room and shifts no
    // index.
    const std::vector<CPRenderVertex> vertices = VerticesOf(recorder.Draws()[0]);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0].diffuse, 0xFF00FF00u);
    EXPECT_EQ(IndicesOf(recorder.Draws()[0]), (std::vector<CPRenderIndex>{0, 1, 2}));
}

// 16-bit indices reach 65536 vertices. Two nodes of 30000 fit; a third would reach vertex 89999,
// so it goes into a second draw that starts at base vertex 60000 and index 12. Within that draw
// the indices count from 0 again.
TEST_F(BatchDrawTest, GeometryPastSixteenBitIndicesGoesIntoAFurtherDraw)
{
    for (int node = 0; node < 3; ++node)
        QueueNode(new CountedNode(30000, 6));
    // One vertex too many for any draw: its last index would be 65536, which 16 bits cannot hold.
    auto* tooLarge = new CountedNode(65537, 3);
    QueueNode(tooLarge);

    ASSERT_EQ(host.DrawFrame(), 2) << "the device accepted every draw";
    const D3DDrawRecord& first = recorder.Draws()[0];
    const D3DDrawRecord& second = recorder.Draws()[1];
    EXPECT_EQ(first.baseVertexIndex, 0);
    EXPECT_EQ(first.numVertices, 60000u);
    EXPECT_EQ(first.primitiveCount, 4u);
    // The second node's first index, moved up by the 30000 vertices before it.
    EXPECT_EQ(IndicesOf(first)[6], 30000);
    EXPECT_EQ(second.baseVertexIndex, 60000);
    EXPECT_EQ(second.numVertices, 30000u);
    EXPECT_EQ(second.startIndex, 12u);
    EXPECT_EQ(IndicesOf(second), (std::vector<CPRenderIndex>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(tooLarge->fills, 0) << "refused when queued";
}

// The stray node starts at vertex 3 and asks for 903, which lies outside its vertices, so all
// three of its indices become 3. The last node starts at 6 and writes 6, 7, 8, 6; the lone fourth
// index is filled up to the triangle 6, 6, 6, which covers no area and keeps later triangles
// aligned.
TEST_F(BatchDrawTest, IndicesOutsideANodeDrawDegenerateTriangles)
{
    QueueNode(new CountedNode(3, 3));
    auto* stray = new CountedNode(3, 3);
    stray->forcedIndex = 900;
    QueueNode(stray);
    auto* short_ = new CountedNode(3, 4);
    QueueNode(short_);

    ASSERT_EQ(host.DrawFrame(), 1);
    EXPECT_EQ(IndicesOf(recorder.Draws()[0]),
              (std::vector<CPRenderIndex>{0, 1, 2, 3, 3, 3, 6, 7, 8, 6, 6, 6}))
        << "a node's last partial triangle is padded with its first vertex";
}

TEST_F(BatchDrawTest, ANodeEndedBeforeTheDrawIsLeftOut)
{
    auto* ended = new CountedNode(3, 3);
    ended->colour = 0xFFFF0000;
    QueueNode(ended);
    QueueNode(new CountedNode(3, 3));
    // Ended between queueing and drawing: the batch must notice this and must not call the node.
    delete ended;

    ASSERT_EQ(host.DrawFrame(), 1);
    const std::vector<CPRenderVertex> vertices = VerticesOf(recorder.Draws()[0]);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0].diffuse, 0xFF00FF00u);
}

TEST_F(BatchDrawTest, ANodeThatGrewAfterItWasQueuedIsLeftOut)
{
    auto* grown = new CountedNode(3, 3);
    grown->colour = 0xFFFF0000;
    QueueNode(grown);
    QueueNode(new CountedNode(3, 3));
    // The queue took counts of 3 and 3. Fill would now write 4096 of each, far past the room set
    // aside, so the node has to be skipped and not cut short.
    grown->vertexCount = 4096;
    grown->indexCount = 4096;

    ASSERT_EQ(host.DrawFrame(), 1);
    const std::vector<CPRenderVertex> vertices = VerticesOf(recorder.Draws()[0]);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0].diffuse, 0xFF00FF00u);
}

TEST_F(BatchDrawTest, MergedStaticGeometryIsDrawnFromTheStaticBufferOnly)
{
    CPMaterial* stone = new CPMaterial(1, nullptr, nullptr);
    CPGameObject* merged = MakeMeshObject(stone, 2, "merged");
    CPGameObject* moving = MakeMeshObject(stone, 1, "moving");
    // Must come before AddTree, which merges only static objects; this one then stays with the
    // queue.
    moving->SetStatic(false);
    CPStaticBatch& staticBatch = host.StaticBatch();
    ASSERT_TRUE(staticBatch.LockBuffer());
    staticBatch.AddTree(merged);
    staticBatch.AddTree(moving);
    ASSERT_TRUE(staticBatch.UnlockBuffer());
    // Both objects are queued, but the merged one must not be copied into a frame batch as well,
    // or it would be drawn twice.
    Queue().AddObject(merged);
    Queue().AddObject(moving);

    ASSERT_EQ(host.DrawFrame(), 2);
    const D3DDrawRecord& fromStatic = recorder.Draws()[0];
    EXPECT_EQ(fromStatic.state.streams[0].buffer, staticBatch.GetBuffer().GetVertexBuffer(0));
    // Two triangles of three separate vertices each.
    EXPECT_EQ(fromStatic.numVertices, 6u);
    EXPECT_EQ(IndicesOf(fromStatic), (std::vector<CPRenderIndex>{0, 1, 2, 3, 4, 5}));
    const D3DDrawRecord& fromBatch = recorder.Draws()[1];
    EXPECT_EQ(fromBatch.numVertices, 3u) << "only the moving mesh is copied";
    EXPECT_EQ(VerticesOf(fromBatch)[1].position.x, 1.0f);
}

TEST_F(BatchDrawTest, ASecondLevelDrawsOnlyItsOwnStaticGeometry)
{
    CPStaticBatch& staticBatch = host.StaticBatch();
    CPGameObject* first = MakeMeshObject(nullptr, 3, "first");
    ASSERT_TRUE(staticBatch.LockBuffer());
    staticBatch.AddTree(first);
    ASSERT_TRUE(staticBatch.UnlockBuffer());
    // Nothing is queued in this test: the static buffer is drawn on its own account.
    ASSERT_EQ(host.DrawFrame(), 1);

    CPGameObject* second = MakeMeshObject(nullptr, 1, "second");
    // Locking again starts the buffer anew. Otherwise the last draw would cover 9 + 3 = 12
    // vertices instead of 3.
    ASSERT_TRUE(staticBatch.LockBuffer());
    staticBatch.AddTree(second);
    ASSERT_TRUE(staticBatch.UnlockBuffer());
    recorder.DropRecords();

    ASSERT_EQ(host.DrawFrame(), 1);
    EXPECT_EQ(recorder.Draws()[0].numVertices, 3u);
    EXPECT_EQ(recorder.Draws()[0].minVertexIndex, 0u);
}

TEST_F(BatchDrawTest, FrameBuffersAreDynamicAndDiscardedOnEveryFill)
{
    QueueNode(new CountedNode(3, 3));
    ASSERT_EQ(host.DrawFrame(), 1);
    // The batch of the nodes without a material. It outlives the frame, so its buffers can be
    // examined after the draw.
    const CPIVBlock* batch = Queue().FindBatch(nullptr);
    const CPIVertexBuffer& buffers = batch->GetBuffers();
    const D3DBufferMemory& memory =
        D3DVertexBuffer::From(buffers.GetVertexBuffer(buffers.GetFilledSlot()))->Memory();
    EXPECT_EQ(memory.LastLockFlags(), CPIVertexBuffer::kDiscardLockFlags);
    EXPECT_FALSE(memory.IsLocked());

    // 40 nodes of 30 vertices make 1200, still within one draw, so the buffers must grow and not
    // split.
    for (int node = 0; node < 40; ++node)
        QueueNode(new CountedNode(30, 30));
    EXPECT_EQ(host.DrawFrame(), 1) << "the buffers grew";
    // The record of the first frame is still there, so the newest one is taken from the back.
    EXPECT_EQ(recorder.Draws().back().numVertices, 1200u);
}

TEST_F(BatchDrawTest, DeviceLossReleasesTheFrameBuffersAndTheNextFrameRemakesThem)
{
    D3DDevice& device = host.Device();
    QueueNode(new CountedNode(3, 3));
    ASSERT_EQ(host.DrawFrame(), 1);
    const CPIVBlock* batch = Queue().FindBatch(nullptr);
    ASSERT_TRUE(batch->IsReady());

    device.SetDeviceLost(true);
    device.SetDeviceResettable();
    // Listeners must let go of their buffers before Reset, which Direct3D 9 refuses while
    // default-pool resources exist.
    NotifyDeviceLost();
    EXPECT_FALSE(batch->IsReady());
    EXPECT_FALSE(batch->GetBuffers().HasBuffers());
    D3DPRESENT_PARAMETERS parameters = device.PresentationParameters();
    ASSERT_EQ(device.Reset(&parameters), D3D_OK) << "no default-pool buffer is left";
    NotifyDeviceReset();

    // The buffers are not made again by the reset notice alone being sent here; the check for
    // readiness comes after a frame has filled the batch.
    QueueNode(new CountedNode(3, 3));
    EXPECT_EQ(host.DrawFrame(), 1);
    EXPECT_TRUE(batch->IsReady());
}

TEST_F(BatchDrawTest, AFrameThatCannotBeginItsSceneStillEnds)
{
    QueueNode(new CountedNode(3, 3));
    // Opens a scene so that the frame's own BeginScene fails, as scenes cannot be nested.
    ASSERT_EQ(host.Device().BeginScene(), D3D_OK);
    EXPECT_EQ(host.DrawFrame(), 0);
    EXPECT_TRUE(Queue().GetFrameBatches().empty()) << "nothing is carried into the next frame";
    // Closes the scene opened above, or the next frame would fail as well.
    ASSERT_EQ(host.Device().EndScene(), D3D_OK);
    QueueNode(new CountedNode(3, 3));
    ASSERT_EQ(host.DrawFrame(), 1);
    // 3 vertices and not 6: the node of the failed frame is gone.
    EXPECT_EQ(recorder.Draws()[0].numVertices, 3u);
}

// Three lights take device slots 0 to 2, so slot 2 is on and slot 3 is off. The renderer's own
// count is back at 0 once the frame is over.
TEST_F(BatchDrawTest, QueuedLightsReachTheDevice)
{
    for (int light = 0; light < 3; ++light)
        Queue().AddObject(MakeLightObject(10.0f));
    host.DrawFrame();
    EXPECT_TRUE(host.Device().State().LightEnabled(2));
    EXPECT_FALSE(host.Device().State().LightEnabled(3));
    EXPECT_EQ(host.Render().GetLightCount(), 0);
}

} // namespace
