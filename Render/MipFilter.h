#pragma once
// The filter that builds the mip levels of the textures the engine loads.

#include "platform/d3dx/D3DX9Tex.h"

inline constexpr DWORD kMipFilterTriangleDither = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
