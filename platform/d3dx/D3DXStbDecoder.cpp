/*
 * Turns what stb_image reads into D3DX image information and B, G, R, A pixels. The stb_image
 * implementation is compiled into this file with internal linkage, limited to TGA and BMP in
 * memory. ReadInfo reports the file format by which CheckData picks its test, and the size that
 * Decode's target must have.
 */
#include "platform/d3dx/D3DXStbDecoder.h"

#include "platform/d3dx/D3DXImageFilter.h"
#include "platform/d3dx/D3DXPixelDataCheck.h"

#include <climits>
#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

namespace
{

// stb_image allocates the pixels, so they go back through its own free function, on the failure
// paths of Decode too.
struct StbFree
{
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

D3DFORMAT FormatOf(int channels)
{
    switch (channels)
    {
    case 1:
        return D3DFMT_L8;
    case 2:
        return D3DFMT_A8L8;
    case 3:
        return D3DFMT_R8G8B8;
    default:
        return D3DFMT_A8R8G8B8;
    }
}

} // namespace

D3DXIMAGE_FILEFORMAT D3DXStbDecoder::FileFormat() const
{
    // TGA has no signature at its start, so whatever lacks BMP's two letters counts as TGA.
    return m_size >= 2 && m_data[0] == 'B' && m_data[1] == 'M' ? D3DXIFF_BMP : D3DXIFF_TGA;
}

HRESULT D3DXStbDecoder::ReadInfo(D3DXIMAGE_INFO* info) const
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // stb_image takes the length as an int. Decode makes the same cast without this test, so
    // ReadInfo must have accepted the data first.
    if (m_size > INT_MAX ||
        stbi_info_from_memory(m_data, static_cast<int>(m_size), &width, &height, &channels) == 0 ||
        width <= 0 || height <= 0)
    {
        return D3DXERR_INVALIDDATA;
    }
    *info = {static_cast<UINT>(width), static_cast<UINT>(height), 1,           1,
             FormatOf(channels),       D3DRTYPE_TEXTURE,          FileFormat()};
    return D3D_OK;
}

HRESULT D3DXStbDecoder::CheckData(const D3DXIMAGE_INFO& info) const
{
    const bool holds = info.ImageFileFormat == D3DXIFF_BMP ? D3DXBmpHoldsItsPixels(m_data, m_size)
                                                           : D3DXTgaHoldsItsPixels(m_data, m_size);
    return holds ? D3D_OK : D3DXERR_INVALIDDATA;
}

HRESULT D3DXStbDecoder::Decode(const D3DXPixelView& target) const
{
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(m_data, static_cast<int>(m_size), &width, &height, &channels, 0));
    // The conversion fills the target by the target's size, so a different decoded size is refused
    // before it.
    if (pixels == nullptr || static_cast<UINT>(width) != target.width ||
        static_cast<UINT>(height) != target.height || channels < 1 || channels > 4)
    {
        return D3DXERR_INVALIDDATA;
    }
    D3DXConvertToColour32(pixels.get(), channels, target);
    return D3D_OK;
}
