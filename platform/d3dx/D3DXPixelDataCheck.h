#pragma once
// Whether a TGA, BMP or PNG file holds the data its headers promise, counted
// as stb_image reads it: stb_image fills what a short TGA or BMP file lacks
// instead of failing, so a few header bytes could otherwise promise a huge
// image, and it allocates a PNG chunk at the length the chunk states before
// reading it. Header fields beyond the data read as 0.

#include "platform/d3d9/D3D9Types.h"

#include <cstddef>

// The 18-byte header and image id, the colour map (after as many bytes as its
// first index says), then width x height values, or for run-length data at
// least one packet (a count byte and one value) per 128 pixels.
bool D3DXTgaHoldsItsPixels(const BYTE* data, std::size_t size);

// Everything up to the pixel data offset, which must lie past the headers,
// then one row per pixel line, padded to four bytes. Bit counts other than 1,
// 4, 8, 16, 24 and 32 are refused.
bool D3DXBmpHoldsItsPixels(const BYTE* data, std::size_t size);

// Every chunk after the 8-byte signature, up to and including IEND, lies
// within the data: its length, type, data and CRC.
bool D3DXPngHoldsItsChunks(const BYTE* data, std::size_t size);
