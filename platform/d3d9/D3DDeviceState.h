#pragma once
// Everything a Direct3D 9 device has been told: render, texture-stage and
// sampler states, transforms, lights, material, viewport, vertex format and
// the bound textures, streams and indices, plus the effect pass in progress.
// A new (or reset) device holds the documented defaults. Bound objects are
// kept as plain pointers: they identify what was bound, the device holds the
// references.

#include "platform/d3d9/D3D9.h"

#include <array>
#include <map>
#include <string>

struct ID3DXEffect;

struct D3DDeviceLight
{
    D3DLIGHT9 light{};
    bool enabled = false;
};

struct D3DStreamBinding
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

// The effect, technique and pass between ID3DXEffect::BeginPass and EndPass
// (pass -1 between Begin and BeginPass).
struct D3DActiveEffect
{
    ID3DXEffect* effect = nullptr;
    std::string technique;
    int pass = -1;
};

inline constexpr DWORD D3DMAXSTREAMS = 16;

struct D3DDeviceState
{
    std::array<DWORD, D3DRS_COUNT> renderStates{};
    std::array<std::array<DWORD, D3DTSS_COUNT>, D3DMAXTEXTURESTAGES> stageStates{};
    std::array<std::array<DWORD, D3DSAMP_COUNT>, D3DMAXSAMPLERS> samplerStates{};
    std::map<DWORD, D3DMATRIX> transforms;
    std::map<DWORD, D3DDeviceLight> lights;
    D3DMATERIAL9 material{};
    D3DVIEWPORT9 viewport{};
    RECT scissorRect{};
    DWORD fvf = 0;
    std::array<IDirect3DBaseTexture9*, D3DMAXSAMPLERS> textures{};
    std::array<D3DStreamBinding, D3DMAXSTREAMS> streams{};
    IDirect3DIndexBuffer9* indices = nullptr;
    D3DActiveEffect effect;

    // The documented defaults of a device whose back buffer is width x height.
    static D3DDeviceState Defaults(UINT width, UINT height, bool autoDepthStencil);

    // Whether a code names a state of the device (gaps in the tables do not).
    static bool IsRenderState(D3DRENDERSTATETYPE state);
    static bool IsStageState(D3DTEXTURESTAGESTATETYPE type);
    static bool IsSamplerState(D3DSAMPLERSTATETYPE type);

    DWORD RenderState(D3DRENDERSTATETYPE state) const { return renderStates.at(state); }
    float RenderStateFloat(D3DRENDERSTATETYPE state) const;
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;
    // The transform last set, identity when never set.
    D3DMATRIX Transform(D3DTRANSFORMSTATETYPE state) const;
    bool LightEnabled(DWORD index) const;
};
