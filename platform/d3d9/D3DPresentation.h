#pragma once
// What device creation and Reset share: the capabilities of the stand-in
// adapter and the checking of presentation parameters.

#include "platform/d3d9/D3D9Types.h"

// The capabilities of the one adapter: textures up to 8192 pixels a side,
// anisotropy up to 16, eight blend stages, shader model 2.
D3DCAPS9 D3DDefaultCaps();

// Checks presentation parameters as the real device does and fills in its
// choices: a back buffer count of 0 becomes 1, an unknown back buffer format
// in a window becomes D3DFMT_X8R8G8B8. There is no window to measure, so the
// back buffer size must be given.
HRESULT D3DCompletePresentationParameters(D3DPRESENT_PARAMETERS* parameters);
