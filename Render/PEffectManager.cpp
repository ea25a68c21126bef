/*
 * Serves effects by name from a map, loading each on its first request and turning to the error
 * effect when that load fails. The map stores plain pointers, so an effect's destructor calls back
 * into RemoveEffect. The shared effect arrives from inside an effect's own Load, through
 * AdoptSharedEffect.
 */
#include "Render/PEffectManager.h"

#include "Render/PEffect.h"
#include "core/Globals.h"
#include "core/HeldObjects.h"
#include "platform/ole/ComRelease.h"

#include <iterator>

namespace
{

// The names of the shared parameters, in the order of their handles; one
// handle is never looked up.
constexpr const char* kSharedParameterNames[CPEffectManager::kSharedParameterCount] = {
    "g_mViewInv",   "g_vLight", "g_vLightColor", "g_mWorldViewProjection", "g_mViewProjection",
    "g_mWorldView", nullptr,    "g_vAmbient",    "g_vCameraPos",
};

} // namespace

CPEffectManager::~CPEffectManager()
{
    while (!m_effects.empty())
    {
        CPEffect* effect = m_effects.begin()->second;
        // The entry goes before the effect ends, so every pass shrinks the map and the
        // destructor's own call to RemoveEffect finds nothing.
        RemoveEffect(effect);
        EndOrQueue(effect, IsHeld(effect));
    }
    m_sharedHandles = {};
    m_sharedEffectListener.reset();
    ReleaseInterface(m_sharedEffect);
    ReleaseInterface(m_pool);
    if (g_EffectManager == this)
        g_EffectManager = nullptr;
}

void CPEffectManager::SetEffectPool(ID3DXEffectPool* pool)
{
    // The new reference is taken before the old one is dropped, so passing the current pool again
    // cannot destroy it.
    if (pool != nullptr)
        pool->AddRef();
    ReleaseInterface(m_pool);
    m_pool = pool;
}

CPRefPtrT<CPEffect> CPEffectManager::GetEffect(const std::string& name)
{
    if (CPEffect* cached = Find(name))
        return cached;
    auto* effect = new CPEffect;
    if (!effect->Load(name))
    {
        delete effect;
        effect = new CPEffect;
        effect->Load(kErrorEffect);
    }
    // The requested name is the key even when the error effect took its place, so later requests
    // hit the cache instead of repeating the failed load.
    m_effects[name] = effect;
    return effect;
}

void CPEffectManager::RemoveEffect(const CPEffect* effect)
{
    std::erase_if(m_effects, [effect](const auto& entry) { return entry.second == effect; });
}

CPEffect* CPEffectManager::Find(const std::string& name) const
{
    const auto found = m_effects.find(name);
    return found != m_effects.end() ? found->second : nullptr;
}

void CPEffectManager::AdoptSharedEffect(ID3DXEffect* effect)
{
    effect->AddRef();
    m_sharedEffectListener.reset();
    ReleaseInterface(m_sharedEffect);
    m_sharedEffect = effect;
    m_sharedEffectListener = std::make_unique<CPSharedEffectListener>(effect);
    for (std::size_t i = 0; i < m_sharedHandles.size(); ++i)
    {
        const char* parameter = kSharedParameterNames[i];
        m_sharedHandles[i] =
            parameter != nullptr ? effect->GetParameterByName(nullptr, parameter) : nullptr;
    }
}
