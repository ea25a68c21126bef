#pragma once
// Plays the host's rendering duties for tests: a window-less device of the
// configured screen size, the renderer holding it (g_Render), the effect pool,
// the effect, texture, animation and material managers and the particle
// manager, each set in its global pointer, and the render queue and the static
// batch (one managed buffer pair for kStaticVertices vertices) that the
// renderer hands out. Ends them in a safe order and clears the globals. Tests
// that read the device's draws and clears have the host install its recorder;
// DrawFrame draws what the queue and the static batch hold.

#include "Render/PAnimationManager.h"
#include "Render/PEffectManager.h"
#include "Render/PMaterialManager.h"
#include "Render/PParticleManager.h"
#include "Render/PRender.h"
#include "Render/PRenderQueue.h"
#include "Render/PStaticBatch.h"
#include "Render/PTextureManager.h"
#include "core/PWeakRef.h"
#include "platform/d3d9/D3DDevice.h"
#include "tests/support/D3DDrawRecorder.h"
#include "tests/support/FrameStageClock.h"

#include <memory>
#include <vector>

class RenderTestHost
{
public:
    static constexpr int kFadeMaximum = 255;
    static constexpr int kStaticVertices = 65536;
    static constexpr int kStaticIndices = 6 * 65536;

    // Sets "screenWidth" and "screenHeight" for the life of the host.
    explicit RenderTestHost(int width = 640, int height = 480);
    ~RenderTestHost();
    RenderTestHost(const RenderTestHost&) = delete;
    RenderTestHost& operator=(const RenderTestHost&) = delete;

    D3DDevice& Device() const { return *m_device; }
    CPRender& Render() const { return *m_render; }
    CPEffectManager& Effects() const { return *m_effects; }
    CPTextureManager& Textures() const { return *m_textures; }
    CPAnimationManager& Animations() const { return *m_animations; }
    CPMaterialManager& Materials() const { return *m_materials; }
    CPParticleManager& Particles() const { return *m_particles; }
    // Installs the host's recorder on the device: it keeps the draws and
    // clears from now on, for the life of the host.
    D3DDrawRecorder& RecordDraws();
    // Told as the frame draw's stages end (screens, sky, fill, draw); null
    // for none.
    void SetStageClock(FrameStageClock* clock) { m_stageClock = clock; }
    CPRenderQueue& Queue() const { return *m_queue.Get(); }
    CPStaticBatch& StaticBatch() const { return *m_staticBatch.Get(); }

    // One frame as a game host draws it: the renderer's view-projection from
    // the current camera (g_CurrentCamera), every active interface screen
    // submitted (lens flares are the level tick's), the sky's frame
    // (CPDynamicSky::Update with g_FrameTime, on g_SkyDevice, which the host
    // sets to its device) once the scene began, then gives the device the queued lights,
    // fills the queue's batches (leaving out nodes merged into the static
    // batch), then for each view slot with a camera, the screen camera's
    // aside, in key order: the slot's view and projection, the merged static
    // geometry run by run and each batch, with its material's textures, and
    // then the batch's shared meshes, each from its static buffer with its
    // world matrix. Ends
    // the queue's frame (also when the scene cannot begin) and unbinds the
    // buffers, as a device reset needs; the debug lines are drawn as one line list and cleared.
    // Returns the draws the device accepted.
    int DrawFrame();

private:
    void MakeQueueAndStaticBatch();
    static void SubmitScreens();
    int DrawDebugLines();
    void EndQueueAndStaticBatch();
    int DrawScene(CPRenderQueue& queue);
    // A batch of the frame and whether its buffers hold nodes to draw.
    struct FrameBatch
    {
        CPIVBlock* batch;
        bool filled;
    };

    int DrawSlot(const CPViewSlot& slot, const std::vector<FrameBatch>& batches);
    int DrawSharedNodes(const CPIVBlock& batch);
    int DrawStaticGeometry();
    void ApplyMaterial(const CPMaterial* material);
    void EndStage(FrameStageClock::Stage stage) const
    {
        if (m_stageClock != nullptr)
            m_stageClock->StageEnded(stage);
    }

    int m_previousWidth;
    int m_previousHeight;
    D3DDrawRecorder m_recorder;
    FrameStageClock* m_stageClock = nullptr;
    D3DDevice* m_device;
    std::unique_ptr<CPRender> m_render;
    std::unique_ptr<CPEffectManager> m_effects;
    std::unique_ptr<CPTextureManager> m_textures;
    std::unique_ptr<CPAnimationManager> m_animations;
    std::unique_ptr<CPMaterialManager> m_materials;
    std::unique_ptr<CPParticleManager> m_particles;
    // Sweeps of test objects may end them first.
    CPWeakRef<CPRenderQueue> m_queue;
    CPWeakRef<CPStaticBatch> m_staticBatch;
};
