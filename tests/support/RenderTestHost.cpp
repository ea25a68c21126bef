/*
 * Stands up the renderer and its managers behind the global pointers, then draws frames from what
 * they hold. DrawFrame submits the screens, opens the scene and calls DrawScene, which fills the
 * frame's batches once and replays them for each view slot through DrawSlot. There the static
 * geometry comes first, then each batch's own nodes and its shared meshes. The helpers share the
 * device's state, so the world matrix and textures one leaves behind matter to the next, and each
 * returns the number of draw calls that succeeded, which DrawFrame adds up.
 */
#include "tests/support/RenderTestHost.h"

#include "DynamicSky/PDynamicSkyMaker.h"
#include "Render/PIVBlock.h"
#include "Render/PRenderObject.h"
#include "Render/PTexture.h"
#include "Render/PTextureBlock.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "gui/PInterface.h"
#include "gui/PLensFlare.h"
#include "platform/d3dx/D3DX9Effect.h"

// The initialisers save the screen size before the body overwrites the globals, so the destructor
// can put the old values back.
RenderTestHost::RenderTestHost(int width, int height)
    : m_previousWidth(g_ScreenWidth), m_previousHeight(g_ScreenHeight),
      m_device(CreateTestDevice(static_cast<UINT>(width), static_cast<UINT>(height))),
      m_render(std::make_unique<CPRender>()), m_effects(std::make_unique<CPEffectManager>()),
      m_textures(std::make_unique<CPTextureManager>()),
      m_animations(std::make_unique<CPAnimationManager>()),
      m_materials(std::make_unique<CPMaterialManager>()),
      m_particles(std::make_unique<CPParticleManager>())
{
    g_ScreenWidth = width;
    g_ScreenHeight = height;
    g_Render = m_render.get();
    CPRender::SetSkyMaker(&CPDynamicSkyMaker::Instance());
    m_render->SetDevice(m_device);
    // Zeroed first, so a query that fills nothing in gives a maximum anisotropy of 0.
    D3DCAPS9 caps{};
    m_device->GetDeviceCaps(&caps);
    m_render->SetMaxAnisotropy(static_cast<int>(caps.MaxAnisotropy));
    m_render->SetFadeMaximum(kFadeMaximum);

    ID3DXEffectPool* pool = nullptr;
    D3DXCreateEffectPool(&pool);
    m_effects->SetEffectPool(pool);
    // Drops the reference the creation call returned, once the manager has been handed the pool.
    // After a failed creation the pool is null and there is nothing to release.
    if (pool != nullptr)
        pool->Release();
    g_EffectManager = m_effects.get();
    g_TextureManager = m_textures.get();
    g_AnimationManager = m_animations.get();
    g_MaterialManager = m_materials.get();
    g_ParticleManager = m_particles.get();
    g_SkyDevice = m_device;
    // Comes last because it creates buffers on the device and hands the queue and the batch to the
    // renderer.
    MakeQueueAndStaticBatch();
}

// The renderer goes first (it holds the shadow material, the queue and the
// static batch), then the queue with its batches and the static batch, the
// particle prototypes, the materials (they hold effects and texture blocks), the
// texture blocks with the textures, the effects and the animations; the
// device goes last.
RenderTestHost::~RenderTestHost()
{
    // Cleared only while it still names this host's device, so a device set by someone else since
    // then stays.
    if (g_SkyDevice == m_device)
        g_SkyDevice = nullptr;
    m_render.reset();
    g_Render = nullptr;
    EndQueueAndStaticBatch();
    m_particles.reset();
    g_ParticleManager = nullptr;
    m_materials.reset();
    m_textures.reset();
    m_effects.reset();
    m_animations.reset();
    // The recorder is a member of this host, so the device must let go of it in case another
    // reference keeps the device alive after the release.
    m_device->SetRecorder(nullptr);
    m_device->Release();
    g_ScreenWidth = m_previousWidth;
    g_ScreenHeight = m_previousHeight;
}

D3DDrawRecorder& RenderTestHost::RecordDraws()
{
    m_device->SetRecorder(&m_recorder);
    return m_recorder;
}

void RenderTestHost::MakeQueueAndStaticBatch()
{
    auto* queue = new CPRenderQueue();
    auto* staticBatch = new CPStaticBatch();
    m_queue = queue;
    m_staticBatch = staticBatch;
    CPIVertexBuffer& buffer = staticBatch->GetBuffer();
    buffer.SetKeepContents(true);
    // In the managed pool the buffers come through a device reset without being created again.
    buffer.Create(m_device, 1, kStaticVertices, kStaticIndices, D3DUSAGE_WRITEONLY,
                  D3DPOOL_MANAGED);
    m_render->SetRenderQueue(queue);
    m_render->SetStaticBatch(staticBatch);
}

void RenderTestHost::EndQueueAndStaticBatch()
{
    // The weak references give null for an object that has already ended, and deleting null does
    // nothing, so neither is deleted twice.
    delete m_queue.Get();
    delete m_staticBatch.Get();
}

int RenderTestHost::DrawFrame()
{
    CPRenderQueue* queue = m_queue.Get();
    if (queue == nullptr)
        return 0;
    // Matrices apply to row vectors, so the view comes before the projection. Without a current
    // camera the renderer's view-projection is left as it was.
    if (g_CurrentCamera != nullptr)
        m_render->SetViewProjection(g_CurrentCamera->GetViewMatrix() *
                                    g_CurrentCamera->GetProjectionMatrix());
    // Runs before DrawScene reads the frame's batches, so whatever the screens add to the queue
    // can still be drawn in this frame.
    SubmitScreens();
    EndStage(FrameStageClock::Stage::kScreens);
    int draws = 0;
    // If the scene cannot begin, the sky and fill stages are not reported and the result is 0, but
    // the debug lines are still cleared and the queue's frame still ends, so nothing piles up for
    // the next one.
    if (SUCCEEDED(m_device->BeginScene()))
    {
        m_render->UpdateSky(g_FrameTime);
        EndStage(FrameStageClock::Stage::kSky);
        draws = DrawScene(*queue) + DrawDebugLines();
        m_device->EndScene();
    }
    m_render->ClearDebugLines();
    queue->EndFrame();
    EndStage(FrameStageClock::Stage::kDraw);
    return draws;
}

// The lines queued this frame, one line list in world space.
int RenderTestHost::DrawDebugLines()
{
    const std::vector<CPRenderVertex>& lines = m_render->GetDebugLines();
    // Each line takes two vertices. An odd last one is dropped by the division below: 7 vertices
    // give 3 lines. The whole list counts as one draw.
    if (lines.size() < 2)
        return 0;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_device->SetTransform(D3DTS_WORLD, &identity);
    m_device->SetFVF(CPRenderVertex::kFVF);
    const HRESULT hr = m_device->DrawPrimitiveUP(
        D3DPT_LINELIST, static_cast<UINT>(lines.size() / 2), lines.data(), sizeof(CPRenderVertex));
    return SUCCEEDED(hr) ? 1 : 0;
}

void RenderTestHost::SubmitScreens()
{
    // Submit may end or add screens, so the loop that calls it walks a copy of weak references
    // instead of the global list. A screen that ended meanwhile is skipped, and one added
    // meanwhile waits for the next frame.
    std::vector<CPWeakRef<CPInterface>> screens;
    for (CPInterface* screen : g_InterfaceList())
    {
        if (screen->IsScreenActive() && dynamic_cast<CPLensFlare*>(screen) == nullptr)
            screens.emplace_back(screen);
    }
    for (const CPWeakRef<CPInterface>& screen : screens)
    {
        if (CPInterface* live = screen.Get())
            live->Submit();
    }
}

int RenderTestHost::DrawScene(CPRenderQueue& queue)
{
    m_render->SetLights();
    const CPStaticBatch* staticBatch = m_staticBatch.Get();
    const CPIVertexBuffer* merged = staticBatch != nullptr ? &staticBatch->GetBuffer() : nullptr;
    // Filled once and shared by all view slots; the flag remembers the result, so DrawSlot need
    // not fill again for each camera.
    std::vector<FrameBatch> batches;
    for (CPIVBlock* batch : queue.GetFrameBatches())
        batches.push_back(FrameBatch{batch, batch->FillBuffers(m_device, merged)});
    EndStage(FrameStageClock::Stage::kFill);
    int draws = 0;
    for (const auto& [key, slot] : m_render->GetViewSlots())
    {
        if (key != CPRender::kScreenCameraKey && slot.camera.IsSet())
            draws += DrawSlot(slot, batches);
    }
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetIndices(nullptr);
    return draws;
}

int RenderTestHost::DrawSlot(const CPViewSlot& slot, const std::vector<FrameBatch>& batches)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_device->SetTransform(D3DTS_WORLD, &identity);
    m_device->SetTransform(D3DTS_VIEW, &slot.camera->GetViewMatrix());
    m_device->SetTransform(D3DTS_PROJECTION, &slot.camera->GetProjectionMatrix());
    int draws = DrawStaticGeometry();
    for (const FrameBatch& frameBatch : batches)
    {
        // Set even when the batch has no filled buffers, because its shared meshes are drawn with
        // the same textures.
        ApplyMaterial(frameBatch.batch->GetMaterial());
        if (frameBatch.filled)
            draws += frameBatch.batch->Draw(m_device);
        draws += DrawSharedNodes(*frameBatch.batch);
        // DrawSharedNodes leaves the last mesh's world matrix on the device, which would displace
        // the next batch's own nodes.
        m_device->SetTransform(D3DTS_WORLD, &identity);
    }
    return draws;
}

// Each shared mesh of the batch from its named static buffer, placed by the
// world matrix its owner last gave it.
int RenderTestHost::DrawSharedNodes(const CPIVBlock& batch)
{
    int draws = 0;
    for (std::size_t index = 0; index < batch.GetNodeCount(); ++index)
    {
        const auto* mesh = dynamic_cast<const CPRenderObject*>(batch.GetNode(index));
        const CPStaticBuffer* buffer =
            mesh != nullptr && mesh->IsShared() ? mesh->GetSharedBuffer() : nullptr;
        // A node that is no shared mesh, or whose static buffer is missing or empty, is passed
        // over and adds nothing to the count.
        if (buffer == nullptr || buffer->vertexBuffer == nullptr ||
            buffer->indexBuffer == nullptr || buffer->triangleCount <= 0)
        {
            continue;
        }
        m_device->SetTransform(D3DTS_WORLD, &mesh->GetWorldMatrix());
        m_device->SetStreamSource(0, buffer->vertexBuffer, 0, sizeof(CPRenderVertex));
        m_device->SetIndices(buffer->indexBuffer);
        m_device->SetFVF(CPRenderVertex::kFVF);
        const HRESULT hr = m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0,
                                                          static_cast<UINT>(buffer->vertexCount), 0,
                                                          static_cast<UINT>(buffer->triangleCount));
        draws += SUCCEEDED(hr) ? 1 : 0;
    }
    return draws;
}

// The runs of the slot that the static batch's last unlock closed, each with
// its material; runs of ended nodes are left out.
int RenderTestHost::DrawStaticGeometry()
{
    const CPStaticBatch* staticBatch = m_staticBatch.Get();
    // A locked buffer is still being written and cannot be drawn from.
    if (staticBatch == nullptr || staticBatch->GetBuffer().IsLocked())
        return 0;
    const CPIVertexBuffer& buffer = staticBatch->GetBuffer();
    // This slot picks one of the buffer's vertex and index pairs; it has nothing to do with the
    // view slots.
    const int slot = buffer.GetFilledSlot();
    if (buffer.GetVertexBuffer(slot) == nullptr)
        return 0;
    m_device->SetStreamSource(0, buffer.GetVertexBuffer(slot), 0, sizeof(CPRenderVertex));
    m_device->SetIndices(buffer.GetIndexBuffer(slot));
    m_device->SetFVF(CPRenderVertex::kFVF);
    int draws = 0;
    for (const CPIVertexBuffer::PlacedRun& run : buffer.GetPlacedRuns())
    {
        // Fewer than three indices make no triangle.
        if (run.node.Get() == nullptr || run.indexCount < 3)
            continue;
        ApplyMaterial(run.material.Get());
        // The base vertex is 0, so indices count from the start of the buffer, not of the run. A
        // run with first vertex 100, 4 vertices, first index 150 and 6 indices draws two triangles
        // from vertices 100 to 103.
        const HRESULT hr = m_device->DrawIndexedPrimitive(
            D3DPT_TRIANGLELIST, 0, static_cast<UINT>(run.firstVertex),
            static_cast<UINT>(run.vertexCount), static_cast<UINT>(run.firstIndex),
            static_cast<UINT>(run.indexCount / 3));
        draws += SUCCEEDED(hr) ? 1 : 0;
    }
    return draws;
}

void RenderTestHost::ApplyMaterial(const CPMaterial* material)
{
    const CPTextureBlock* block = material != nullptr ? material->GetTextureBlock() : nullptr;
    const int count = block != nullptr ? block->GetCount() : 0;
    // Emptied first, so a null material or one without textures does not draw with the texture of
    // the run or batch before it.
    m_device->SetTexture(0, nullptr);
    for (int stage = 0; stage < count; ++stage)
    {
        const CPTexture* texture = block->GetTexture(stage);
        m_device->SetTexture(static_cast<DWORD>(stage),
                             texture != nullptr ? texture->GetTexture() : nullptr);
    }
}
