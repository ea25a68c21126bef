#include "platform/d3dx/D3DXTextureBuilder.h"

#include "platform/d3d9/D3DCubeTexture.h"
#include "platform/d3d9/D3DFormatLayout.h"
#include "platform/d3d9/D3DPresentation.h"
#include "platform/d3d9/D3DTexture.h"
#include "platform/d3dx/D3DXFileReader.h"
#include "platform/d3dx/D3DXImageFilter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

bool ValidFilter(DWORD filter)
{
    const DWORD kind = filter & 0xFF;
    return filter == D3DX_DEFAULT || (kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX);
}

UINT NextPowerOfTwo(UINT value)
{
    UINT power = 1;
    while (power < value && power < 0x80000000u)
    {
        power *= 2;
    }
    return power;
}

UINT ResolveSize(UINT requested, UINT fileSize)
{
    if (requested == 0 || requested == D3DX_DEFAULT)
    {
        return NextPowerOfTwo(fileSize);
    }
    if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE)
    {
        return fileSize;
    }
    return requested;
}

D3DCAPS9 CapsOf(IDirect3DDevice9* device)
{
    D3DCAPS9 caps;
    if (FAILED(device->GetDeviceCaps(&caps)))
    {
        caps = D3DDefaultCaps();
    }
    return caps;
}

D3DXImageLimit LimitOf(const D3DCAPS9& caps)
{
    D3DXImageLimit limit;
    limit.width = std::min(limit.width, caps.MaxTextureWidth);
    limit.height = std::min(limit.height, caps.MaxTextureHeight);
    return limit;
}

void CopyRows(const D3DXImageLevel& level, D3DFORMAT format, BYTE* dest, INT pitch)
{
    D3DFormatLayout layout;
    D3DGetFormatLayout(format, &layout);
    const UINT rowBytes = layout.Pitch(level.width);
    for (UINT row = 0; row < layout.Rows(level.height); ++row)
    {
        std::memcpy(dest + static_cast<std::ptrdiff_t>(row) * pitch,
                    level.bytes.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    }
}

HRESULT WriteLevel(IDirect3DTexture9* texture, UINT level, const D3DXImageLevel& pixels,
                   D3DFORMAT format)
{
    if (D3DTexture* standIn = D3DTexture::From(texture))
    {
        D3DPixelBuffer& target = standIn->Level(level);
        CopyRows(pixels, format, target.Data(), static_cast<INT>(target.Pitch()));
        return D3D_OK;
    }
    D3DLOCKED_RECT locked{};
    const HRESULT result = texture->LockRect(level, &locked, nullptr, 0);
    if (SUCCEEDED(result))
    {
        CopyRows(pixels, format, static_cast<BYTE*>(locked.pBits), locked.Pitch);
        texture->UnlockRect(level);
    }
    return result;
}

HRESULT WriteLevel(IDirect3DCubeTexture9* texture, D3DCUBEMAP_FACES face, UINT level,
                   const D3DXImageLevel& pixels, D3DFORMAT format)
{
    if (D3DCubeTexture* standIn = D3DCubeTexture::From(texture))
    {
        D3DPixelBuffer& target = standIn->Level(face, level);
        CopyRows(pixels, format, target.Data(), static_cast<INT>(target.Pitch()));
        return D3D_OK;
    }
    D3DLOCKED_RECT locked{};
    const HRESULT result = texture->LockRect(face, level, &locked, nullptr, 0);
    if (SUCCEEDED(result))
    {
        CopyRows(pixels, format, static_cast<BYTE*>(locked.pBits), locked.Pitch);
        texture->UnlockRect(face, level);
    }
    return result;
}

} // namespace

D3DXTextureBuilder::D3DXTextureBuilder(IDirect3DDevice9* device, const D3DXTextureRequest& request)
    : m_device(device), m_request(request)
{
}

HRESULT D3DXTextureBuilder::Read(const void* data, UINT size)
{
    if (m_device == nullptr || data == nullptr || size == 0 || !ValidFilter(m_request.filter) ||
        !ValidFilter(m_request.mipFilter))
    {
        return D3DERR_INVALIDCALL;
    }
    return D3DXReadImage(static_cast<const BYTE*>(data), size, LimitOf(CapsOf(m_device)), &m_image);
}

HRESULT D3DXTextureBuilder::SettleFormat()
{
    const D3DFORMAT requested = m_request.format;
    const bool fromFile =
        requested == D3DFMT_UNKNOWN || requested == D3DFMT_FROM_FILE || requested == m_image.format;
    const bool colourSwap =
        m_image.HoldsColour32() && (requested == D3DFMT_A8R8G8B8 || requested == D3DFMT_X8R8G8B8);
    if (!fromFile && !colourSwap)
    {
        return D3DERR_INVALIDCALL;
    }
    m_format = fromFile ? m_image.format : requested;
    return D3D_OK;
}

void D3DXTextureBuilder::SettleSize(UINT fileWidth, UINT fileHeight)
{
    if (!m_image.HoldsColour32())
    {
        m_width = fileWidth;
        m_height = fileHeight;
        return;
    }
    const D3DCAPS9 caps = CapsOf(m_device);
    m_width = std::min(ResolveSize(m_request.width, fileWidth), caps.MaxTextureWidth);
    m_height = std::min(ResolveSize(m_request.height, fileHeight), caps.MaxTextureHeight);
}

void D3DXTextureBuilder::SettleLevels()
{
    const UINT fullChain = D3DFullMipCount(m_width, m_height);
    const UINT requested = m_request.mipLevels;
    if (requested == 0 || requested == D3DX_DEFAULT)
    {
        m_levels = fullChain;
    }
    else if (requested == D3DX_FROM_FILE)
    {
        m_levels = std::min(m_image.LevelCount(), fullChain);
    }
    else
    {
        m_levels = std::min(requested, fullChain);
    }
    if (!m_image.HoldsColour32())
    {
        m_levels = std::min(m_levels, m_image.LevelCount());
    }
}

D3DXImageLevel D3DXTextureBuilder::Keyed(D3DXImageLevel level) const
{
    if (m_request.colorKey != 0)
    {
        D3DXApplyColourKey(level, m_request.colorKey);
    }
    return level;
}

std::vector<D3DXImageLevel>
D3DXTextureBuilder::BuildColourFace(std::vector<D3DXImageLevel> file) const
{
    std::vector<D3DXImageLevel> levels;
    for (UINT level = 0; level < m_levels; ++level)
    {
        const UINT width = std::max(1u, m_width >> level);
        const UINT height = std::max(1u, m_height >> level);
        const bool fileHasIt =
            level < file.size() && file[level].width == width && file[level].height == height;
        if (fileHasIt)
        {
            levels.push_back(Keyed(std::move(file[level])));
        }
        else if (level == 0)
        {
            levels.push_back(D3DXBoxResample(Keyed(std::move(file[0])), width, height));
        }
        else
        {
            levels.push_back(D3DXNextMipLevel(levels.back()));
        }
        if (m_format == D3DFMT_X8R8G8B8)
        {
            D3DXMakeOpaque(levels.back());
        }
    }
    return levels;
}

std::vector<D3DXImageLevel> D3DXTextureBuilder::BuildFace(std::vector<D3DXImageLevel> file) const
{
    if (m_image.HoldsColour32())
    {
        return BuildColourFace(std::move(file));
    }
    file.resize(m_levels);
    return file;
}

HRESULT D3DXTextureBuilder::CreateTexture(IDirect3DTexture9** texture)
{
    HRESULT result = SettleFormat();
    if (FAILED(result))
    {
        return result;
    }
    SettleSize(m_image.info.Width, m_image.info.Height);
    SettleLevels();
    const std::vector<D3DXImageLevel> levels = BuildFace(std::move(m_image.faces[0]));
    IDirect3DTexture9* made = nullptr;
    result = m_device->CreateTexture(m_width, m_height, m_levels, m_request.usage, m_format,
                                     m_request.pool, &made, nullptr);
    for (UINT level = 0; SUCCEEDED(result) && level < m_levels; ++level)
    {
        result = WriteLevel(made, level, levels[level], m_format);
    }
    if (FAILED(result) && made != nullptr)
    {
        made->Release();
        made = nullptr;
    }
    *texture = made;
    return result;
}

HRESULT D3DXTextureBuilder::CreateCubeTexture(IDirect3DCubeTexture9** cubeTexture)
{
    HRESULT result = SettleFormat();
    if (FAILED(result))
    {
        return result;
    }
    const UINT fileEdge = std::max(m_image.info.Width, m_image.info.Height);
    if (!m_image.HoldsColour32() && m_image.info.Width != m_image.info.Height)
    {
        return D3DXERR_INVALIDDATA;
    }
    m_request.height = m_request.width;
    SettleSize(fileEdge, fileEdge);
    m_width = std::min(m_width, m_height);
    m_height = m_width;
    SettleLevels();
    IDirect3DCubeTexture9* made = nullptr;
    result = m_device->CreateCubeTexture(m_width, m_levels, m_request.usage, m_format,
                                         m_request.pool, &made, nullptr);
    if (SUCCEEDED(result))
    {
        result = WriteCubeFaces(made);
    }
    if (FAILED(result) && made != nullptr)
    {
        made->Release();
        made = nullptr;
    }
    *cubeTexture = made;
    return result;
}

HRESULT D3DXTextureBuilder::WriteCubeFaces(IDirect3DCubeTexture9* cubeTexture)
{
    HRESULT result = D3D_OK;
    std::vector<D3DXImageLevel> levels;
    for (UINT face = 0; SUCCEEDED(result) && face < 6; ++face)
    {
        // A plain image is built once and written to every face.
        if (face < m_image.FaceCount())
        {
            levels = BuildFace(std::move(m_image.faces[face]));
        }
        for (UINT level = 0; SUCCEEDED(result) && level < m_levels; ++level)
        {
            result = WriteLevel(cubeTexture, static_cast<D3DCUBEMAP_FACES>(face), level,
                                levels[level], m_format);
        }
    }
    return result;
}
