#pragma once
// Plays the host's rendering duties for tests: a window-less device of the
// configured screen size, the renderer holding it (g_Render), the effect pool,
// the effect, texture, animation and material managers and the particle
// manager, each set in its global pointer. Ends them in a safe order and
// clears the globals. Tests that read the device's draws and clears have the
// host install its recorder.

#include "Render/PAnimationManager.h"
#include "Render/PEffectManager.h"
#include "Render/PMaterialManager.h"
#include "Render/PParticleManager.h"
#include "Render/PRender.h"
#include "Render/PTextureManager.h"
#include "platform/d3d9/D3DDevice.h"
#include "tests/support/D3DDrawRecorder.h"

#include <memory>

class RenderTestHost
{
public:
    static constexpr int kFadeMaximum = 255;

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

private:
    int m_previousWidth;
    int m_previousHeight;
    D3DDrawRecorder m_recorder;
    D3DDevice* m_device;
    std::unique_ptr<CPRender> m_render;
    std::unique_ptr<CPEffectManager> m_effects;
    std::unique_ptr<CPTextureManager> m_textures;
    std::unique_ptr<CPAnimationManager> m_animations;
    std::unique_ptr<CPMaterialManager> m_materials;
    std::unique_ptr<CPParticleManager> m_particles;
};
