#pragma once
// Pixel work on 32-bit colour pixels (B, G, R, A bytes, read and written a
// pixel at a time as 0xAARRGGBB): resampling, mip levels, colour keys, opaque
// alpha and the channel orders decoders write.

#include "platform/d3dx/D3DXImage.h"

// Each target pixel is the rounded average of the source pixels its area
// covers (at least the nearest one when enlarging).
void D3DXBoxResample(const D3DXPixelView& source, const D3DXPixelView& target);

// The next smaller mip level of `source` into `target`, half its size (at
// least 1). Sides that halve exactly (or stay 1) average 2 x 2 pixels in
// integer arithmetic, rounding halves up as D3DXBoxResample does; other sizes
// are box resampled.
void D3DXNextMipLevel(const D3DXPixelView& source, const D3DXPixelView& target);

// Every pixel equal to `key` (all four bytes) becomes transparent black.
void D3DXApplyColourKey(const D3DXPixelView& pixels, D3DCOLOR key);

// Sets every alpha byte to 0xFF.
void D3DXMakeOpaque(const D3DXPixelView& pixels);

// Turns pixels written R, G, B, A into B, G, R, A, in place.
void D3DXSwapRedAndBlue(const D3DXPixelView& pixels);

// Writes `rows` of `channels` bytes a pixel (1: grey, 2: grey and alpha,
// 3: R, G, B, 4: R, G, B, A), packed without padding, into `target` as
// B, G, R, A; alpha is 0xFF where the rows have none.
void D3DXConvertToColour32(const BYTE* rows, int channels, const D3DXPixelView& target);
