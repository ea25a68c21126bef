#pragma once
// Image files in memory, read by the reader their first bytes call for: DDS
// files by D3DXDdsReader, JPEG files by D3DXJpegDecoder, everything else (PNG,
// TGA, BMP) by D3DXStbDecoder.

#include "platform/d3dx/D3DXImage.h"

#include <cstddef>

// The file's description; D3DXERR_INVALIDDATA when no reader understands it.
HRESULT D3DXReadImageInfo(const BYTE* data, std::size_t size, D3DXIMAGE_INFO* info);

// The file's pixels; E_OUTOFMEMORY for images beyond `limit` and
// D3DXERR_INVALIDDATA for data shorter than the header promises, both before
// any pixel is decoded. Throws std::bad_alloc when the pixels cannot be held.
HRESULT D3DXReadImage(const BYTE* data, std::size_t size, const D3DXImageLimit& limit,
                      D3DXImage* image);
