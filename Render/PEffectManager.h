#pragma once
// The cache of effects by name, exactly as requested (g_EffectManager), with
// the pool that effects loaded with the option "shared" join and the shared
// parameter handles, looked up in the first shared effect. A name whose
// effect cannot be made is served by "error.fx", cached under that name.
//
// The map holds no references; an effect leaves every entry that names it
// when it ends. When the manager ends, each effect still cached that holds a
// reference goes to the delete queue and the rest end at once; then the
// manager clears g_EffectManager when it points here.

#include "Render/PSharedEffectListener.h"
#include "core/PRefPtr.h"
#include "platform/d3dx/D3DX9Effect.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

class CPEffect;

class CPEffectManager
{
public:
    static constexpr const char* kErrorEffect = "error.fx";

    // The shared parameters, in the order of their handles.
    enum SharedParameter
    {
        kViewInverse,
        kLight,
        kLightColour,
        kWorldViewProjection,
        kViewProjection,
        kWorldView,
        kUnusedParameter,
        kAmbient,
        kCameraPosition,
        kSharedParameterCount
    };

    CPEffectManager() = default;
    ~CPEffectManager();
    CPEffectManager(const CPEffectManager&) = delete;
    CPEffectManager& operator=(const CPEffectManager&) = delete;

    // The host's pool for shared effects; the manager holds a reference.
    void SetEffectPool(ID3DXEffectPool* pool);
    ID3DXEffectPool* GetEffectPool() const { return m_pool; }

    CPRefPtrT<CPEffect> GetEffect(const std::string& name);
    // Removes every entry that holds `effect`.
    void RemoveEffect(const CPEffect* effect);
    // The effect cached under `name`, or null.
    CPEffect* Find(const std::string& name) const;
    std::size_t Count() const { return m_effects.size(); }

    // The first shared effect (the manager holds a reference and tells it of
    // device losses) and the handles of the shared parameters in it; nothing
    // before a shared effect loads.
    void AdoptSharedEffect(ID3DXEffect* effect);
    ID3DXEffect* GetSharedEffect() const { return m_sharedEffect; }
    D3DXHANDLE GetSharedHandle(SharedParameter parameter) const
    {
        return m_sharedHandles.at(parameter);
    }

private:
    std::unordered_map<std::string, CPEffect*> m_effects;
    ID3DXEffectPool* m_pool = nullptr;
    ID3DXEffect* m_sharedEffect = nullptr;
    std::unique_ptr<CPSharedEffectListener> m_sharedEffectListener;
    std::array<D3DXHANDLE, kSharedParameterCount> m_sharedHandles{};
};
