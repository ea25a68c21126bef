#pragma once
// What device creation and Reset share: the capabilities and the memory of
// the stand-in adapter and the checking of presentation parameters.

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// The adapter's memory: no surface or buffer can be larger.
inline constexpr std::uint64_t kD3DAdapterMemoryBytes = 256u * 1024u * 1024u;

// The capabilities of the one adapter: textures up to 8192 pixels a side,
// anisotropy up to 16, eight blend stages, shader model 2.
D3DCAPS9 D3DDefaultCaps();

// Whether a surface of width x height pixels is neither empty nor beyond the
// largest texture the capabilities allow.
bool D3DSurfaceSizeAllowed(const D3DCAPS9& caps, UINT width, UINT height);

// Checks presentation parameters as the real device does and fills in its
// choices: a back buffer count of 0 becomes 1, an unknown back buffer format
// in a window becomes D3DFMT_X8R8G8B8. There is no window to measure, so the
// back buffer size must be given; it is bound by the largest texture size.
HRESULT D3DCompletePresentationParameters(const D3DCAPS9& caps, D3DPRESENT_PARAMETERS* parameters);
