// D3DDevice: the material and the lights.

#include "platform/d3d9/D3DDevice.h"

#include "platform/d3d9/D3DAllocationGuard.h"

namespace
{

// Gives LightEnable a light to switch on for an index that SetLight never filled: white, shining
// along +z. Fields not set here are zero from the braces, so the result would also pass
// ValidLight.
D3DLIGHT9 DefaultLight()
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

// The three light types have consecutive codes, so two comparisons cover them. A NaN range or
// attenuation fails too, because each comparison with NaN is false.
bool ValidLight(const D3DLIGHT9& light)
{
    const bool knownType = light.Type >= D3DLIGHT_POINT && light.Type <= D3DLIGHT_DIRECTIONAL;
    return knownType && light.Range >= 0.0f && light.Attenuation0 >= 0.0f &&
           light.Attenuation1 >= 0.0f && light.Attenuation2 >= 0.0f;
}

} // namespace

HRESULT D3DDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (material == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.material = *material;
    return D3D_OK;
}

HRESULT D3DDevice::GetMaterial(D3DMATERIAL9* material)
{
    if (material == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *material = m_state.material;
    return D3D_OK;
}

HRESULT D3DDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (light == nullptr || !ValidLight(*light))
    {
        return D3DERR_INVALIDCALL;
    }
    // operator[] adds a new index with `enabled` false. For an existing index only `light` is
    // replaced, so a light that is on stays on.
    return D3DGuardAllocation([&] { m_state.lights[index].light = *light; });
}

HRESULT D3DDevice::GetLight(DWORD index, D3DLIGHT9* light)
{
    // find, unlike operator[], does not create an entry for an index that was only asked about.
    const auto found = m_state.lights.find(index);
    if (light == nullptr || found == m_state.lights.end())
    {
        return D3DERR_INVALIDCALL;
    }
    *light = found->second.light;
    return D3D_OK;
}

HRESULT D3DDevice::LightEnable(DWORD index, BOOL enable)
{
    return D3DGuardAllocation(
        [&]
        {
            // try_emplace leaves an existing entry alone, so the default light never overwrites
            // one from SetLight.
            auto [entry, made] = m_state.lights.try_emplace(index);
            if (made)
            {
                entry->second.light = DefaultLight();
            }
            entry->second.enabled = enable != FALSE;
        });
}

HRESULT D3DDevice::GetLightEnable(DWORD index, BOOL* enable)
{
    const auto found = m_state.lights.find(index);
    if (enable == nullptr || found == m_state.lights.end())
    {
        return D3DERR_INVALIDCALL;
    }
    *enable = found->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}
