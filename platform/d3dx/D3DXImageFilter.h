#pragma once
// Pixel work on 32-bit colour levels (B, G, R, A bytes): box resampling, the
// next mip level, colour keys and opaque alpha.

#include "platform/d3dx/D3DXImage.h"

// Each target pixel is the average of the source pixels its area covers
// (at least the nearest one when enlarging).
D3DXImageLevel D3DXBoxResample(const D3DXImageLevel& source, UINT width, UINT height);

// The next smaller mip level: half the size (at least 1), box filtered.
D3DXImageLevel D3DXNextMipLevel(const D3DXImageLevel& source);

// Every pixel equal to `key` (all four bytes) becomes transparent black.
void D3DXApplyColourKey(D3DXImageLevel& level, D3DCOLOR key);

// Sets every alpha byte to 0xFF.
void D3DXMakeOpaque(D3DXImageLevel& level);
