/*
 * Drives a `D3DDevice` through the Direct3D 9 calls for scenes, draws, clears, presents and render
 * targets, and checks both the returned HRESULTs and what reaches the recorder. The fixture makes
 * a 64 x 32 device with a `D3DDrawRecorder` installed, so a test binds its buffers, opens a scene,
 * draws, and then reads `recorder.Draws()` or `recorder.Clears()`. A refused call must return
 * `D3DERR_INVALIDCALL` and leave no record, which is why many tests end by counting records. Draws
 * need an open scene, while `Clear` is also accepted outside one. Pixels are read back from the
 * back buffer where the effect of a fill matters.
 */
#include "tests/support/ComRef.h"
#include "tests/support/D3DDrawRecorder.h"

#include "platform/d3d9/D3DDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{

// The members follow the order Direct3D fixes for `kScreenFvf`: transformed position with rhw (16
// bytes), diffuse colour (4), one pair of texture coordinates (8). Moving or adding a member means
// changing the FVF as well.
struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
// The struct is used both as the stream stride and for raw byte copies, so padding would shift
// every vertex after the first. 16 + 4 + 8 gives 28.
static_assert(sizeof(ScreenVertex) == 28);

constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Depth and rhw are 1 and the colour is opaque white, so only the position tells vertices apart.
// Tests use x as a vertex number: `Vertex(4, 0)` gives x = 4 and u = 0.4.
ScreenVertex Vertex(float x, float y)
{
    return {x, y, 1.0f, 1.0f, 0xFFFFFFFF, x / 10.0f, y / 10.0f};
}

class D3DDrawTest : public ::testing::Test
{
protected:
    // The body runs after both members exist, so the device gets a pointer to a constructed
    // recorder.
    D3DDrawTest() { device->SetRecorder(&recorder); }

    // Declared before the device on purpose of lifetime: members are destroyed in reverse order,
    // so the fixture's device reference goes before the recorder it points to.
    D3DDrawRecorder recorder;
    ComRef<D3DDevice> device{CreateTestDevice(64, 32)};

    // A vertex buffer of `count` screen vertices numbered by x, bound to stream 0.
    ComRef<IDirect3DVertexBuffer9> BindVertices(UINT count)
    {
        // Returned to the caller, whose reference keeps the buffer available for pointer
        // comparisons after the draw.
        ComRef<IDirect3DVertexBuffer9> buffer;
        EXPECT_EQ(device->CreateVertexBuffer(count * sizeof(ScreenVertex), 0, kScreenFvf,
                                             D3DPOOL_MANAGED, buffer.Out(), nullptr),
                  D3D_OK);
        void* data = nullptr;
        // Offset 0 and size 0 lock the whole buffer.
        buffer->Lock(0, 0, &data, 0);
        for (UINT i = 0; i < count; ++i)
        {
            // Vertex i gets x = i, so a test can tell from a recorded x which part of the buffer
            // was read.
            static_cast<ScreenVertex*>(data)[i] = Vertex(static_cast<float>(i), 0.0f);
        }
        buffer->Unlock();
        device->SetStreamSource(0, buffer.Get(), 0, sizeof(ScreenVertex));
        return buffer;
    }

    // Creates a 16-bit index buffer from the list and makes it the device's current one. Sizes are
    // two bytes per index, so nine indices make an 18-byte buffer.
    ComRef<IDirect3DIndexBuffer9> BindIndices(const std::vector<WORD>& indices)
    {
        ComRef<IDirect3DIndexBuffer9> buffer;
        EXPECT_EQ(device->CreateIndexBuffer(static_cast<UINT>(indices.size() * 2), 0,
                                            D3DFMT_INDEX16, D3DPOOL_MANAGED, buffer.Out(), nullptr),
                  D3D_OK);
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        std::memcpy(data, indices.data(), indices.size() * 2);
        buffer->Unlock();
        device->SetIndices(buffer.Get());
        return buffer;
    }

    // Locks a rectangle of one pixel, so `pBits` points straight at it and no pitch arithmetic is
    // needed. The four bytes are compared as a `D3DCOLOR`, which relies on a 32-bit ARGB back
    // buffer. The read works whichever render target is current, since the surface comes from
    // `GetBackBuffer`.
    D3DCOLOR BackBufferPixel(UINT x, UINT y)
    {
        ComRef<IDirect3DSurface9> backBuffer;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out());
        D3DLOCKED_RECT locked{};
        // Right and bottom are exclusive, hence the + 1.
        const RECT pixel = {static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + 1),
                            static_cast<LONG>(y + 1)};
        EXPECT_EQ(backBuffer->LockRect(&locked, &pixel, D3DLOCK_READONLY), D3D_OK);
        D3DCOLOR colour = 0;
        std::memcpy(&colour, locked.pBits, sizeof(colour));
        backBuffer->UnlockRect();
        return colour;
    }
};

// The record holds plain bytes, which are copied into typed vertices rather than cast in place.
// The division rounds down, so 84 bytes give three vertices and a partial one at the end would be
// dropped; tests therefore check the size before indexing.
std::vector<ScreenVertex> VerticesOf(const D3DDrawRecord& record)
{
    std::vector<ScreenVertex> vertices(record.vertices.size() / sizeof(ScreenVertex));
    std::memcpy(vertices.data(), record.vertices.data(), vertices.size() * sizeof(ScreenVertex));
    return vertices;
}

// Valid only for records drawn with `D3DFMT_INDEX16`. A 32-bit index would come out as two
// separate halves.
std::vector<WORD> IndicesOf(const D3DDrawRecord& record)
{
    std::vector<WORD> indices(record.indices.size() / 2);
    std::memcpy(indices.data(), record.indices.data(), indices.size() * 2);
    return indices;
}

} // namespace

TEST(D3DPrimitiveCountTest, VerticesFollowThePrimitiveType)
{
    // Lists multiply and strips or fans add: three separate lines need 3 * 2 = 6 vertices, a strip
    // of three needs 3 + 1 = 4, and a fan of four triangles needs 4 + 2 = 6. The last row covers
    // an empty triangle list.
    const std::tuple<D3DPRIMITIVETYPE, UINT, UINT> cases[] = {
        {D3DPT_POINTLIST, 5, 5},    {D3DPT_LINELIST, 3, 6},      {D3DPT_LINESTRIP, 3, 4},
        {D3DPT_TRIANGLELIST, 2, 6}, {D3DPT_TRIANGLESTRIP, 2, 4}, {D3DPT_TRIANGLEFAN, 4, 6},
        {D3DPT_TRIANGLELIST, 0, 0},
    };
    for (const auto& [type, primitives, vertices] : cases)
    {
        EXPECT_EQ(D3DVerticesForPrimitives(type, primitives), vertices) << type;
    }
}

TEST_F(D3DDrawTest, DrawsOutsideASceneAreRefused)
{
    const ScreenVertex quad[4] = {Vertex(0, 0), Vertex(1, 0), Vertex(0, 1), Vertex(1, 1)};
    // The arguments are valid, so the missing `BeginScene` is the only reason for refusal.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)),
              D3DERR_INVALIDCALL);
    EXPECT_TRUE(recorder.Draws().empty());
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Scenes do not nest. The refused second call must leave the first scene open, and the count
    // at the end stays at one despite the failed begin and end calls.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_TRUE(device->InScene());
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->SceneCount(), 1u);
}

TEST_F(D3DDrawTest, UserMemoryDrawKeepsItsVerticesAndState)
{
    // A raw pointer rather than a `ComRef`, because the test releases the texture itself after
    // unbinding it.
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    device->SetTexture(0, texture);
    device->SetFVF(kScreenFvf);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // The corners are moved by half a pixel because Direct3D 9 puts pixel centres at whole
    // coordinates: -0.5 to 63.5 covers columns 0 to 63, and -0.5 to 31.5 covers rows 0 to 31.
    const ScreenVertex quad[4] = {Vertex(63.5f, -0.5f), Vertex(63.5f, 31.5f), Vertex(-0.5f, -0.5f),
                                  Vertex(-0.5f, 31.5f)};
    device->BeginScene();
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    // Changed after the draw so that the TRUE expected below can only come from a copy of the
    // state taken at the time of the draw, not from the device's current state.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->EndScene();

    ASSERT_EQ(recorder.Draws().size(), 1u);
    const D3DDrawRecord& record = recorder.Draws()[0];
    EXPECT_EQ(record.call, D3DDrawCall::PrimitiveUP);
    EXPECT_EQ(record.primitiveType, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(record.primitiveCount, 2u);
    EXPECT_EQ(record.vertexStride, sizeof(ScreenVertex));
    EXPECT_EQ(record.state.fvf, kScreenFvf);
    EXPECT_EQ(record.state.textures[0], texture);
    EXPECT_EQ(record.state.RenderState(D3DRS_ALPHABLENDENABLE), TRUE);
    EXPECT_EQ(record.state.StageState(0, D3DTSS_COLOROP), D3DTOP_SELECTARG1);
    const std::vector<ScreenVertex> drawn = VerticesOf(record);
    ASSERT_EQ(drawn.size(), 4u);
    // One coordinate each from the second and fourth vertex is enough to show that the stride was
    // applied and the order kept.
    EXPECT_EQ(drawn[1].y, 31.5f);
    EXPECT_EQ(drawn[3].x, -0.5f);
    // The texture is unbound before the test gives up its reference, so the device does not keep
    // it as stage 0 when the test ends.
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(D3DDrawTest, UserMemoryDrawsUnbindStreamZeroAndIndices)
{
    ComRef<IDirect3DVertexBuffer9> vertices = BindVertices(4);
    ComRef<IDirect3DIndexBuffer9> indices = BindIndices({0, 1, 2});
    const ScreenVertex triangle[3] = {Vertex(0, 0), Vertex(1, 0), Vertex(0, 1)};
    // Reversed against the bound {0, 1, 2}, so the recorded indices show whether they came from
    // user memory or from the buffer.
    const WORD order[3] = {2, 1, 0};
    device->BeginScene();
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex)),
              D3D_OK);
    // The two user-memory draws differ: the non-indexed one clears only stream 0 and leaves the
    // index buffer bound, and the indexed one clears the indices too.
    EXPECT_EQ(device->State().streams[0].buffer, nullptr);
    EXPECT_EQ(device->State().indices, indices.Get());
    ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, order, D3DFMT_INDEX16,
                                             triangle, sizeof(ScreenVertex)),
              D3D_OK);
    EXPECT_EQ(device->State().indices, nullptr);
    device->EndScene();
    // Entry 1, since the non-indexed draw above is entry 0.
    const D3DDrawRecord& indexed = recorder.Draws().at(1);
    EXPECT_EQ(indexed.call, D3DDrawCall::IndexedPrimitiveUP);
    EXPECT_EQ(IndicesOf(indexed), (std::vector<WORD>{2, 1, 0}));
    EXPECT_EQ(indexed.indexFormat, D3DFMT_INDEX16);
    EXPECT_EQ(VerticesOf(indexed).size(), 3u);
}

TEST_F(D3DDrawTest, IndexedDrawKeepsTheBytesItDrew)
{
    ComRef<IDirect3DVertexBuffer9> vertices = BindVertices(8);
    // The leading nines lie outside the eight vertices. They are skipped by starting at index 3,
    // so they would show up as a refusal or a wrong record if the start were ignored.
    ComRef<IDirect3DIndexBuffer9> indices = BindIndices({9, 9, 9, 0, 1, 2, 2, 1, 3});
    D3DMATRIX world{};
    // Twos on the diagonal differ from an identity matrix, so the recorded transform cannot be
    // mistaken for a default one.
    world._11 = world._22 = world._33 = world._44 = 2.0f;
    device->SetTransform(D3DTS_WORLD, &world);
    device->BeginScene();
    // Base vertex 4, vertices 0 to 3 after that base, then two triangles from index 3. That reads
    // buffer vertices 4 to 7 and indices 3 to 8.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 3, 2), D3D_OK);
    device->EndScene();

    const D3DDrawRecord& record = recorder.Draws().at(0);
    EXPECT_EQ(record.call, D3DDrawCall::IndexedPrimitive);
    EXPECT_EQ(record.baseVertexIndex, 4);
    EXPECT_EQ(record.startIndex, 3u);
    // Recorded indices keep their original values; the base is stored separately and not added in.
    EXPECT_EQ(IndicesOf(record), (std::vector<WORD>{0, 1, 2, 2, 1, 3}));
    const std::vector<ScreenVertex> drawn = VerticesOf(record);
    ASSERT_EQ(drawn.size(), 4u);
    // The recorded vertices start at base + minimum index = 4, so recorded vertex 0 has x = 4 and
    // recorded vertex 3 has x = 7. A recorded index can be used directly here because the minimum
    // index is 0.
    EXPECT_EQ(drawn[0].x, 4.0f);
    EXPECT_EQ(drawn[3].x, 7.0f);
    EXPECT_EQ(record.state.streams[0].buffer, vertices.Get());
    EXPECT_EQ(record.state.indices, indices.Get());
    EXPECT_EQ(record.state.Transform(D3DTS_WORLD)._11, 2.0f);
}

TEST_F(D3DDrawTest, BufferDrawsMustStayInsideTheirBuffers)
{
    device->BeginScene();
    // No stream is bound yet.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    ComRef<IDirect3DVertexBuffer9> vertices = BindVertices(6);
    // Two triangles use exactly the six bound vertices. Starting one later, as the next call does,
    // would need vertices 1 to 6, one past the end.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL);
    // The vertices fit, but no index buffer is bound at this point.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    ComRef<IDirect3DIndexBuffer9> indices = BindIndices({0, 1, 2});
    // Two triangles need six indices and the buffer has three.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 2), D3DERR_INVALIDCALL);
    // A base of -1 with minimum index 0 would start before the buffer. With base 3 in the next
    // call the range is 3 to 5, which ends on the last vertex.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 3, 0, 3, 0, 1), D3D_OK);
    // Direct3D 9 primitive types run from 1 to 6, so 7 is the first value past them.
    EXPECT_EQ(device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(7), 0, 1), D3DERR_INVALIDCALL);
    device->EndScene();
    EXPECT_EQ(recorder.Draws().size(), 2u);
    // The first record is the accepted `DrawPrimitive`, which used the full buffer.
    EXPECT_EQ(recorder.Draws()[0].vertices.size(), 6 * sizeof(ScreenVertex));
}

TEST_F(D3DDrawTest, IndicesMustLieInTheVerticesTheDrawNames)
{
    ComRef<IDirect3DVertexBuffer9> vertices = BindVertices(8);
    // From index 0, one triangle reads 0, 1, 2; from index 3, one triangle reads 3, 4, 5 and two
    // read 3, 4, 5, 5, 6, 7. The cases pair these with ranges that just fit or miss by one at
    // either end.
    ComRef<IDirect3DIndexBuffer9> indices = BindIndices({0, 1, 2, 3, 4, 5, 5, 6, 7});
    const struct
    {
        // Added to the range before it is compared with the buffer, so it may be negative: -3 with
        // minimum 3 starts at vertex 0. Base 1 with range 3 to 7 reaches vertex 8 of a buffer that
        // ends at 7 and is refused.
        INT baseVertex;
        // Index values must lie in `minIndex` to `minIndex + numVertices - 1`, before the base is
        // added. With 3 and 4 the range is 3 to 6, so an index of 7 is refused although the buffer
        // has that vertex.
        UINT minIndex;
        UINT numVertices;
        UINT startIndex;
        UINT primitives;
        HRESULT result;
    } cases[] = {
        {0, 0, 3, 0, 1, D3D_OK},
        {0, 0, 2, 0, 1, D3DERR_INVALIDCALL},
        {0, 1, 2, 0, 1, D3DERR_INVALIDCALL},
        {0, 3, 3, 3, 1, D3D_OK},
        {0, 4, 2, 3, 1, D3DERR_INVALIDCALL},
        {0, 3, 5, 3, 2, D3D_OK},
        {0, 3, 4, 3, 2, D3DERR_INVALIDCALL},
        {-3, 3, 3, 3, 1, D3D_OK},
        {2, 3, 3, 3, 1, D3D_OK},
        {1, 3, 5, 3, 2, D3DERR_INVALIDCALL},
    };
    device->BeginScene();
    for (const auto& c : cases)
    {
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.baseVertex, c.minIndex,
                                               c.numVertices, c.startIndex, c.primitives),
                  c.result)
            << "base " << c.baseVertex << " vertices " << c.minIndex << "+" << c.numVertices
            << " indices from " << c.startIndex;
    }
    device->EndScene();
    // One record for each row that expects `D3D_OK`.
    EXPECT_EQ(recorder.Draws().size(), 5u);
}

TEST_F(D3DDrawTest, UserMemoryAndWideIndicesAreCheckedToo)
{
    const ScreenVertex triangle[3] = {Vertex(0, 0), Vertex(1, 0), Vertex(0, 1)};
    const WORD narrow[3] = {2, 1, 0};
    // 0x10000 has zero low 16 bits, so reading it as a 16-bit index would give 0 and wrongly pass.
    // Only a check at full width refuses it.
    const DWORD wide[3] = {0, 1, 0x10000};
    const UINT stride = sizeof(ScreenVertex);
    ComRef<IDirect3DVertexBuffer9> vertices = BindVertices(3);
    ComRef<IDirect3DIndexBuffer9> wideIndices;
    ASSERT_EQ(device->CreateIndexBuffer(sizeof(wide), 0, D3DFMT_INDEX32, D3DPOOL_MANAGED,
                                        wideIndices.Out(), nullptr),
              D3D_OK);
    void* data = nullptr;
    wideIndices->Lock(0, 0, &data, 0);
    std::memcpy(data, wide, sizeof(wide));
    wideIndices->Unlock();
    device->SetIndices(wideIndices.Get());
    // The buffer draw has to come first. The accepted user-memory draw after it unbinds stream 0
    // and the indices, and then the buffer draw would be refused for that instead of for its
    // index.
    const struct
    {
        const char* name;
        std::function<HRESULT()> draw;
        HRESULT result;
    } cases[] = {
        {"32-bit index past the vertices",
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1); },
         D3DERR_INVALIDCALL},
        {"user indices in range",
         [&]
         {
             return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, narrow,
                                                   D3DFMT_INDEX16, triangle, stride);
         },
         D3D_OK},
        {"user index below the first vertex",
         [&]
         {
             // The range is 1 to 2 and the list contains 0, so it fails at the lower end.
             return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 1, 2, 1, narrow,
                                                   D3DFMT_INDEX16, triangle, stride);
         },
         D3DERR_INVALIDCALL},
        {"user 32-bit index past the vertices",
         [&]
         {
             // The range is 0 to 2; the third index is far past it.
             return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, wide,
                                                   D3DFMT_INDEX32, triangle, stride);
         },
         D3DERR_INVALIDCALL},
    };
    device->BeginScene();
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.draw(), c.result) << c.name;
    }
    device->EndScene();
    // Only the case with user indices in range leaves a record.
    EXPECT_EQ(recorder.Draws().size(), 1u);
}

TEST_F(D3DDrawTest, PrimitiveCountsBeyondTheCapsAreRefused)
{
    const ScreenVertex triangle[3] = {Vertex(0, 0), Vertex(1, 0), Vertex(0, 1)};
    const WORD order[3] = {0, 1, 2};
    const UINT stride = sizeof(ScreenVertex);
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    // Three vertices each: 0x55555556 triangles wrap around to two vertices.
    for (const UINT primitives : {caps.MaxPrimitiveCount + 1, 0x55555556u})
    {
        // Bound anew in each pass so that the buffer draws start with a valid stream and index
        // buffer, leaving the count as the reason for refusal.
        ComRef<IDirect3DVertexBuffer9> vertices = BindVertices(6);
        ComRef<IDirect3DIndexBuffer9> indices = BindIndices({0, 1, 2});
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, primitives), D3DERR_INVALIDCALL)
            << primitives;
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, primitives),
                  D3DERR_INVALIDCALL)
            << primitives;
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, primitives, triangle, stride),
                  D3DERR_INVALIDCALL)
            << primitives;
        EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, primitives, order,
                                                 D3DFMT_INDEX16, triangle, stride),
                  D3DERR_INVALIDCALL)
            << primitives;
        device->EndScene();
    }
    EXPECT_TRUE(recorder.Draws().empty());
}

TEST_F(D3DDrawTest, DrawChecksDoNotDependOnTheRecorder)
{
    const ScreenVertex triangle[3] = {Vertex(0, 0), Vertex(1, 0), Vertex(0, 1)};
    const WORD order[3] = {2, 1, 0};
    const UINT stride = sizeof(ScreenVertex);
    const auto invalidType = static_cast<D3DPRIMITIVETYPE>(7);
    // Six vertices and three indices are bound; the user-memory draws come
    // last since they unbind stream 0 and the indices.
    const struct
    {
        const char* name;
        // Deferred because the calls need an open scene and bound buffers, which the loop below
        // sets up before running them.
        std::function<HRESULT()> draw;
        HRESULT result;
    } cases[] = {
        {"buffer draw", [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2); }, D3D_OK},
        {"past the vertices", [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2); },
         D3DERR_INVALIDCALL},
        {"unknown type", [&] { return device->DrawPrimitive(invalidType, 0, 1); },
         D3DERR_INVALIDCALL},
        {"indexed draw",
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 3, 0, 3, 0, 1); }, D3D_OK},
        {"past the indices",
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 2); },
         D3DERR_INVALIDCALL},
        {"negative first vertex",
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 3, 0, 1); },
         D3DERR_INVALIDCALL},
        {"indexed past the vertices",
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 3, 0, 1); },
         D3DERR_INVALIDCALL},
        {"no user vertices",
         [&] { return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, stride); },
         D3DERR_INVALIDCALL},
        {"no index format",
         [&]
         {
             // A colour format in place of `D3DFMT_INDEX16` or `D3DFMT_INDEX32` leaves the index
             // width undefined.
             return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, order,
                                                   D3DFMT_A8R8G8B8, triangle, stride);
         },
         D3DERR_INVALIDCALL},
        {"user draw",
         [&] { return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, stride); }, D3D_OK},
        {"indexed user draw",
         [&]
         {
             return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, order,
                                                   D3DFMT_INDEX16, triangle, stride);
         },
         D3D_OK},
    };
    // Both elements are cast so that the braced list has a single element type; a bare `nullptr`
    // beside `&recorder` would not deduce.
    for (D3DDeviceRecorder* installed :
         {static_cast<D3DDeviceRecorder*>(nullptr), static_cast<D3DDeviceRecorder*>(&recorder)})
    {
        device->SetRecorder(installed);
        // The previous pass ended with user-memory draws that unbound both buffers, so each pass
        // binds its own.
        ComRef<IDirect3DVertexBuffer9> vertices = BindVertices(6);
        ComRef<IDirect3DIndexBuffer9> indices = BindIndices({0, 1, 2});
        device->BeginScene();
        for (const auto& test : cases)
        {
            EXPECT_EQ(test.draw(), test.result) << test.name << (installed ? " recorded" : "");
        }
        device->EndScene();
    }

    // The table's accepted draws in order, once. The pass without a recorder adds nothing,
    // otherwise there would be eight.
    const D3DDrawCall recorded[] = {D3DDrawCall::Primitive, D3DDrawCall::IndexedPrimitive,
                                    D3DDrawCall::PrimitiveUP, D3DDrawCall::IndexedPrimitiveUP};
    ASSERT_EQ(recorder.Draws().size(), std::size(recorded));
    for (std::size_t i = 0; i < std::size(recorded); ++i)
    {
        EXPECT_EQ(recorder.Draws()[i].call, recorded[i]) << i;
    }
}

TEST_F(D3DDrawTest, OnlyCallsMadeWhileARecorderIsInstalledAreRecorded)
{
    // Only the middle call has a recorder installed. Each call has its own x and colour, so the
    // surviving records can be traced to it.
    const struct
    {
        D3DDeviceRecorder* installed;
        float x;
        D3DCOLOR colour;
    } calls[] = {
        {nullptr, 1.0f, 0xFF000001},
        {&recorder, 2.0f, 0xFF000002},
        {nullptr, 3.0f, 0xFF000003},
    };
    device->BeginScene();
    for (const auto& call : calls)
    {
        // Swapped while the scene is open, so installing or removing a recorder takes effect from
        // the next call.
        device->SetRecorder(call.installed);
        const ScreenVertex triangle[3] = {Vertex(call.x, 0), Vertex(call.x, 1), Vertex(call.x, 2)};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex)),
                  D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, call.colour, 1.0f, 0), D3D_OK);
        // Checked in every pass: the clear fills the back buffer whether or not it is recorded.
        EXPECT_EQ(BackBufferPixel(0, 0), call.colour) << call.x;
    }
    device->EndScene();

    ASSERT_EQ(recorder.Draws().size(), 1u);
    const std::vector<ScreenVertex> drawn = VerticesOf(recorder.Draws()[0]);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].x, 2.0f);
    ASSERT_EQ(recorder.Clears().size(), 1u);
    EXPECT_EQ(recorder.Clears()[0].color, 0xFF000002u);
}

TEST_F(D3DDrawTest, ClearFillsTheTargetAndIsRecorded)
{
    // A count of 0 with no rectangles covers the whole target, which the two opposite corners
    // confirm.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(BackBufferPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(BackBufferPixel(63, 31), 0xFF102030u);

    // Reaches past the 64 x 32 target, so the fill is cut to columns 60 to 63 and rows 28 to 31.
    // Pixel (59, 31), just left of it, keeps the old colour.
    const D3DRECT corner = {60, 28, 70, 40};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0x80FFFFFF, 1.0f, 0), D3D_OK);
    // The colour is stored as given, alpha included, and not blended with what was there.
    EXPECT_EQ(BackBufferPixel(63, 31), 0x80FFFFFFu);
    EXPECT_EQ(BackBufferPixel(59, 31), 0xFF102030u);

    ASSERT_EQ(recorder.Clears().size(), 2u);
    EXPECT_EQ(recorder.Clears()[0].flags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    EXPECT_EQ(recorder.Clears()[0].z, 1.0f);
    ASSERT_EQ(recorder.Clears()[1].rects.size(), 1u);
    // The record keeps the rectangle as passed, 70, and not the clipped edge of 64.
    EXPECT_EQ(recorder.Clears()[1].rects[0].x2, 70);
}

TEST_F(D3DDrawTest, ClearChecksItsArguments)
{
    // In turn: no flags at all, a rectangle count without rectangles, and a bit outside the
    // target, depth and stencil flags.
    EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, 0x10, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // With the depth surface removed, a depth clear has nothing to work on and is refused.
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_TRUE(recorder.Clears().empty());
}

TEST_F(D3DDrawTest, PresentCountsFrames)
{
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->PresentCount(), 2u);
    // Resets the count without touching the frames already presented.
    device->ClearCounts();
    EXPECT_EQ(device->PresentCount(), 0u);
}

TEST_F(D3DDrawTest, RenderTargetsCanBeSwitchedFilledAndCopied)
{
    ComRef<IDirect3DSurface9> target;
    ASSERT_EQ(device->CreateRenderTarget(16, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                         target.Out(), nullptr),
              D3D_OK);
    ComRef<IDirect3DSurface9> backBuffer;
    // Taken before the switch, since this reference is used to copy into the back buffer and to
    // restore it as the target.
    device->GetRenderTarget(0, backBuffer.Out());
    ASSERT_EQ(device->SetRenderTarget(0, target.Get()), D3D_OK);
    // Setting render target 0 also resets the viewport to the size of the new surface, here 16
    // wide instead of 64.
    EXPECT_EQ(device->State().viewport.Width, 16u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    // Null rectangles mean whole surfaces, so 16 x 8 is stretched to 64 x 32. Pixel (40, 20) lies
    // outside the source size and turns green only if the copy is scaled.
    ASSERT_EQ(device->StretchRect(target.Get(), nullptr, backBuffer.Get(), nullptr, D3DTEXF_POINT),
              D3D_OK);
    device->SetRenderTarget(0, backBuffer.Get());
    EXPECT_EQ(BackBufferPixel(40, 20), 0xFF00FF00u);
    // The right edge is exclusive: column 31 is filled and column 32 stays green.
    const RECT half = {0, 0, 32, 32};
    ASSERT_EQ(device->ColorFill(backBuffer.Get(), &half, 0xFF0000FF), D3D_OK);
    EXPECT_EQ(BackBufferPixel(31, 0), 0xFF0000FFu);
    EXPECT_EQ(BackBufferPixel(32, 0), 0xFF00FF00u);
    // The device takes a single render target, and slot 0 cannot be emptied.
    EXPECT_EQ(device->SetRenderTarget(1, target.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
}
