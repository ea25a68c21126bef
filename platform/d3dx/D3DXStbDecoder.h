#pragma once
// Reads TGA and BMP files with stb_image. The reported file format names what
// the file stores: L8 or A8L8 for grey images, R8G8B8 for 24-bit files,
// A8R8G8B8 with alpha. JPEG and PNG are left to D3DXJpegDecoder and
// D3DXPngDecoder: stb_image's readers for them are not built.

#include "platform/d3dx/D3DXImage.h"

#include <cstddef>

class D3DXStbDecoder
{
public:
    D3DXStbDecoder(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    // D3DXERR_INVALIDDATA when stb_image cannot read the data.
    HRESULT ReadInfo(D3DXIMAGE_INFO* info) const;
    // D3DXERR_INVALIDDATA for files shorter than their headers promise (see
    // D3DXPixelDataCheck.h), so that nothing is decoded from them.
    HRESULT CheckData(const D3DXIMAGE_INFO& info) const;
    // Decodes into `target`, which has the image's size, as B, G, R, A bytes
    // (alpha 0xFF where the file has none): stb_image's pixels in the file's
    // own channels, converted in one pass. D3DXERR_INVALIDDATA when stb_image
    // fails.
    HRESULT Decode(const D3DXPixelView& target) const;

private:
    D3DXIMAGE_FILEFORMAT FileFormat() const;

    const BYTE* m_data;
    std::size_t m_size;
};
