// D3DDevice: render, texture-stage and sampler states, bound textures, the
// scissor rectangle and the effect pass that effects report.

#include "platform/d3d9/D3DDevice.h"

#include "platform/d3d9/D3DBinding.h"

// The setter and getter index renderStates without a bounds check of their own, so this test is
// what keeps them inside the array. It also refuses codes that fall in a gap of the numbering.
bool D3DDevice::ValidRenderState(D3DRENDERSTATETYPE state) const
{
    return state < D3DRS_COUNT && D3DDeviceState::IsRenderState(state);
}

HRESULT D3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (!ValidRenderState(state))
    {
        return D3DERR_INVALIDCALL;
    }
    // The value is stored as given; only the code has been checked.
    m_state.renderStates[state] = value;
    return D3D_OK;
}

HRESULT D3DDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (value == nullptr || !ValidRenderState(state))
    {
        return D3DERR_INVALIDCALL;
    }
    *value = m_state.renderStates[state];
    return D3D_OK;
}

HRESULT D3DDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    // Textures are counted by D3DMAXSAMPLERS, the size of m_state.textures, and not by
    // D3DMAXTEXTURESTAGES, which limits the stage states below.
    if (stage >= D3DMAXSAMPLERS)
    {
        return D3DERR_INVALIDCALL;
    }
    return D3DHandOut(m_state.textures[stage], texture);
}

HRESULT D3DDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= D3DMAXSAMPLERS)
    {
        return D3DERR_INVALIDCALL;
    }
    // Null is not refused here; it reaches D3DRebind like any other pointer.
    D3DRebind(m_state.textures[stage], texture);
    return D3D_OK;
}

HRESULT D3DDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    // The null test must stand with the range tests, since the value is written straight through
    // the pointer after them.
    if (value == nullptr || stage >= D3DMAXTEXTURESTAGES || !D3DDeviceState::IsStageState(type))
    {
        return D3DERR_INVALIDCALL;
    }
    *value = m_state.stageStates[stage][type];
    return D3D_OK;
}

HRESULT D3DDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= D3DMAXTEXTURESTAGES || !D3DDeviceState::IsStageState(type))
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT D3DDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (value == nullptr || sampler >= D3DMAXSAMPLERS || !D3DDeviceState::IsSamplerState(type))
    {
        return D3DERR_INVALIDCALL;
    }
    *value = m_state.samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT D3DDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    // Both indices are used unchecked below, so the sampler number and the state code must each
    // pass here first.
    if (sampler >= D3DMAXSAMPLERS || !D3DDeviceState::IsSamplerState(type))
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT D3DDevice::SetScissorRect(const RECT* rect)
{
    if (rect == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.scissorRect = *rect;
    return D3D_OK;
}

HRESULT D3DDevice::GetScissorRect(RECT* rect)
{
    if (rect == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *rect = m_state.scissorRect;
    return D3D_OK;
}

// Clears the record only when it names this effect, so an effect that ends late cannot wipe out
// another one that has become active since. The cleared record has a null effect, an empty
// technique and pass -1.
void D3DDevice::EndActiveEffect(const ID3DXEffect* effect)
{
    if (m_state.effect.effect == effect)
    {
        m_state.effect = {};
    }
}
