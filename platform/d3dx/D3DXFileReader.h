#pragma once
// Image files in memory, read by the reader their first bytes call for: DDS
// files by D3DXDdsReader, JPEG files by D3DXJpegDecoder, PNG files by
// D3DXPngDecoder, everything else (TGA, BMP) by D3DXStbDecoder.

#include "platform/d3dx/D3DXImage.h"

#include <cstddef>

// The file's description; D3DXERR_INVALIDDATA when no reader understands it.
HRESULT D3DXReadImageInfo(const BYTE* data, std::size_t size, D3DXIMAGE_INFO* info);

// Reads a DDS file's pixels, or the header of any other file, whose pixels
// are left to D3DXDecodeImage (the image keeps `data`, which must outlive
// it). E_OUTOFMEMORY for images beyond `limit` and D3DXERR_INVALIDDATA for
// data shorter than the header promises, both before any pixel is read.
// Throws std::bad_alloc when the pixels cannot be held.
HRESULT D3DXReadImage(const BYTE* data, std::size_t size, const D3DXImageLimit& limit,
                      D3DXImage* image);

// Decodes an image that D3DXReadImage left encoded into `target`, which has
// the image's size, as B, G, R, A bytes; D3DXERR_INVALIDDATA for data that
// cannot be decoded. Throws std::bad_alloc when the decoder runs out of
// memory.
HRESULT D3DXDecodeImage(const D3DXImage& image, const D3DXPixelView& target);
