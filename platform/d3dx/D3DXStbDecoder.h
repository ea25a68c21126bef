#pragma once
// Reads PNG, TGA and BMP files with stb_image into one level of
// D3DFMT_A8R8G8B8 pixels (B, G, R, A bytes; alpha 0xFF where the file has
// none). The reported file format names what the file stores: L8 or A8L8 for
// grey images, R8G8B8 for 24-bit TGA and BMP, X8R8G8B8 for colour PNG without
// alpha, A8R8G8B8 with alpha. JPEG is left to D3DXJpegDecoder: stb_image's
// JPEG reader is not built.

#include "platform/d3dx/D3DXImage.h"

#include <cstddef>

class D3DXStbDecoder
{
public:
    D3DXStbDecoder(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    // D3DXERR_INVALIDDATA when stb_image cannot read the data.
    HRESULT ReadInfo(D3DXIMAGE_INFO* info) const;
    // E_OUTOFMEMORY for images beyond `limit`, D3DXERR_INVALIDDATA for files
    // shorter than their headers promise (see D3DXPixelDataCheck.h), both
    // before any pixel is decoded; throws std::bad_alloc when the pixels cannot
    // be held.
    HRESULT Read(D3DXImage* image, const D3DXImageLimit& limit) const;

private:
    D3DXIMAGE_FILEFORMAT FileFormat() const;
    bool HoldsItsData(D3DXIMAGE_FILEFORMAT fileFormat) const;

    const BYTE* m_data;
    std::size_t m_size;
};
