#include "tests/support/RenderTestHost.h"

#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "platform/d3dx/D3DX9Effect.h"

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
    m_render->SetDevice(m_device);
    D3DCAPS9 caps{};
    m_device->GetDeviceCaps(&caps);
    m_render->SetMaxAnisotropy(static_cast<int>(caps.MaxAnisotropy));
    m_render->SetFadeMaximum(kFadeMaximum);

    ID3DXEffectPool* pool = nullptr;
    D3DXCreateEffectPool(&pool);
    m_effects->SetEffectPool(pool);
    if (pool != nullptr)
        pool->Release();
    g_EffectManager = m_effects.get();
    g_TextureManager = m_textures.get();
    g_AnimationManager = m_animations.get();
    g_MaterialManager = m_materials.get();
    g_ParticleManager = m_particles.get();
}

// The renderer goes first (it holds the shadow material), then the particle
// prototypes, the materials (they hold effects and texture blocks), the
// texture blocks with the textures, the effects and the animations; the
// device goes last.
RenderTestHost::~RenderTestHost()
{
    m_render.reset();
    g_Render = nullptr;
    m_particles.reset();
    g_ParticleManager = nullptr;
    m_materials.reset();
    m_textures.reset();
    m_effects.reset();
    m_animations.reset();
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
