#pragma once
// Whether a TGA, BMP or PNG file can hold the data its headers promise, so
// that a few header bytes cannot make a huge texture be made (or, for TGA and
// BMP, decoded: stb_image fills what a short file lacks instead of failing).
// Header fields beyond the data read as 0.

#include "platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>

// The 18-byte header and image id, the colour map (after as many bytes as its
// first index says), then width x height values, or for run-length data at
// least one packet (a count byte and one value) per 128 pixels.
bool D3DXTgaHoldsItsPixels(const BYTE* data, std::size_t size);

// Everything up to the pixel data offset, which must lie past the headers,
// then one row per pixel line, padded to four bytes. Bit counts other than 1,
// 4, 8, 16, 24 and 32 are refused.
bool D3DXBmpHoldsItsPixels(const BYTE* data, std::size_t size);

// The PNG's image data chunks (IDAT, as far as they lie within the data) hold
// at least one byte for every kD3DXDeflateMostBytesPerByte bytes of the
// image's pixels, the most that deflate can expand a byte to. The width,
// height, bit depth and colour type come from the IHDR chunk.
inline constexpr std::uint64_t kD3DXDeflateMostBytesPerByte = 1032;
bool D3DXPngCanHoldItsPixels(const BYTE* data, std::size_t size);
