#include "platform/d3dx/D3DXStbDecoder.h"

#include "platform/d3dx/D3DXPixelDataCheck.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <memory>
#include <utility>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

namespace
{

constexpr int kRgba = 4;

struct StbFree
{
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool StartsWith(const BYTE* data, std::size_t size, std::initializer_list<BYTE> prefix)
{
    return size >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data);
}

D3DFORMAT FormatOf(D3DXIMAGE_FILEFORMAT fileFormat, int channels)
{
    switch (channels)
    {
    case 1:
        return D3DFMT_L8;
    case 2:
        return D3DFMT_A8L8;
    case 3:
        return fileFormat == D3DXIFF_TGA || fileFormat == D3DXIFF_BMP ? D3DFMT_R8G8B8
                                                                      : D3DFMT_X8R8G8B8;
    default:
        return D3DFMT_A8R8G8B8;
    }
}

} // namespace

D3DXIMAGE_FILEFORMAT D3DXStbDecoder::FileFormat() const
{
    if (StartsWith(m_data, m_size, {0x89, 'P', 'N', 'G'}))
    {
        return D3DXIFF_PNG;
    }
    if (StartsWith(m_data, m_size, {'B', 'M'}))
    {
        return D3DXIFF_BMP;
    }
    return D3DXIFF_TGA;
}

bool D3DXStbDecoder::HoldsItsData(D3DXIMAGE_FILEFORMAT fileFormat) const
{
    switch (fileFormat)
    {
    case D3DXIFF_TGA:
        return D3DXTgaHoldsItsPixels(m_data, m_size);
    case D3DXIFF_BMP:
        return D3DXBmpHoldsItsPixels(m_data, m_size);
    default:
        return D3DXPngHoldsItsChunks(m_data, m_size);
    }
}

HRESULT D3DXStbDecoder::ReadInfo(D3DXIMAGE_INFO* info) const
{
    int width = 0;
    int height = 0;
    int channels = 0;
    if (m_size > INT_MAX ||
        stbi_info_from_memory(m_data, static_cast<int>(m_size), &width, &height, &channels) == 0 ||
        width <= 0 || height <= 0)
    {
        return D3DXERR_INVALIDDATA;
    }
    const D3DXIMAGE_FILEFORMAT fileFormat = FileFormat();
    *info = {static_cast<UINT>(width),       static_cast<UINT>(height), 1,         1,
             FormatOf(fileFormat, channels), D3DRTYPE_TEXTURE,          fileFormat};
    return D3D_OK;
}

HRESULT D3DXStbDecoder::Read(D3DXImage* image, const D3DXImageLimit& limit) const
{
    D3DXIMAGE_INFO info{};
    const HRESULT admitted = ReadAdmittedInfo(*this, limit, &info);
    if (FAILED(admitted))
    {
        return admitted;
    }
    if (!HoldsItsData(info.ImageFileFormat))
    {
        return D3DXERR_INVALIDDATA;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(m_data, static_cast<int>(m_size), &width, &height, &channels, kRgba));
    if (pixels == nullptr || static_cast<UINT>(width) != info.Width ||
        static_cast<UINT>(height) != info.Height)
    {
        return D3DXERR_INVALIDDATA;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    D3DXImageLevel level{info.Width, info.Height,
                         std::vector<BYTE>(pixels.get(), pixels.get() + bytes)};
    for (std::size_t offset = 0; offset < bytes; offset += 4)
    {
        std::swap(level.bytes[offset], level.bytes[offset + 2]);
    }
    image->info = info;
    image->format = D3DFMT_A8R8G8B8;
    image->faces.assign(1, {});
    image->faces[0].push_back(std::move(level));
    return D3D_OK;
}
