/*
 * Builds a 2D or cube texture from an image file in memory. Read must succeed first, as it fills
 * the image that the rest works from; a create call then settles the format, the size and the
 * level count in that order, makes the texture and fills it level by level through locks. Images
 * held as 32-bit colour can be resized, colour-keyed and given new mip levels, while other formats
 * are copied as stored, so their size and levels are bound to the file's. If filling fails, the
 * texture is released and the caller gets null.
 */
#include "platform/d3dx/D3DXTextureBuilder.h"

#include "platform/d3d9/D3DFormatLayout.h"
#include "platform/d3d9/D3DPresentation.h"
#include "platform/d3dx/D3DXFileReader.h"
#include "platform/d3dx/D3DXImageFilter.h"
#include "platform/d3dx/D3DXLevelLock.h"

#include <algorithm>
#include <cstring>

namespace
{

bool ValidFilter(DWORD filter)
{
    // The kind of filter is in the low byte, and the bits above it are not checked. D3DX_DEFAULT
    // has all bits set, so its low byte would fail the range test and it is let through by itself.
    const DWORD kind = filter & 0xFF;
    return filter == D3DX_DEFAULT || (kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX);
}

UINT NextPowerOfTwo(UINT value)
{
    UINT power = 1;
    // Gives 512 for 300, 256 for 256 and 1 for 0. Without the second condition a value above
    // 0x80000000 would double power to 0 and the loop would never end.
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
    // These two keep the file's size unrounded; an explicit size is also used as given, and only
    // the default is rounded up to a power of two.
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
    // Starts from the limit's own defaults, which the device can lower but not raise.
    D3DXImageLimit limit;
    limit.width = std::min(limit.width, caps.MaxTextureWidth);
    limit.height = std::min(limit.height, caps.MaxTextureHeight);
    return limit;
}

// Copies the rows of a level of `format` from `source` to `target`, both of
// the target's size.
void CopyLevel(const D3DXPixelView& source, D3DFORMAT format, const D3DXPixelView& target)
{
    D3DFormatLayout layout;
    D3DGetFormatLayout(format, &layout);
    const auto rowBytes = static_cast<std::size_t>(layout.Pitch(target.width));
    const auto rows = static_cast<UINT>(layout.Rows(target.height));
    // Copied row by row, as the source and target pitches may differ and any padding must stay out
    // of the copy.
    for (UINT row = 0; row < rows; ++row)
    {
        std::memcpy(target.Row(row), source.Row(row), rowBytes);
    }
}

void CopyFileLevel(D3DXImageLevel& level, D3DFORMAT format, const D3DXPixelView& target)
{
    D3DFormatLayout layout;
    D3DGetFormatLayout(format, &layout);
    // File levels have no padding between rows, so the pitch follows from the width alone.
    const D3DXPixelView packed{level.bytes.data(),
                               static_cast<std::size_t>(layout.Pitch(level.width)), level.width,
                               level.height};
    CopyLevel(packed, format, target);
}

} // namespace

D3DXTextureBuilder::D3DXTextureBuilder(IDirect3DDevice9* device, const D3DXTextureRequest& request)
    : m_device(device), m_request(request)
{
}

HRESULT D3DXTextureBuilder::Read(const void* data, UINT size)
{
    // The device is tested before CapsOf calls it. Wrong arguments give D3DERR_INVALIDCALL; errors
    // in the data come from D3DXReadImage.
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
    // The two formats share one byte layout and differ only in whether alpha counts, so 32-bit
    // colour can serve either. Any other change of format is refused, since no conversion is done
    // here.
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
    // Data that is not 32-bit colour cannot be resampled, so the requested size is ignored.
    if (!m_image.HoldsColour32())
    {
        m_width = fileWidth;
        m_height = fileHeight;
        return;
    }
    const D3DCAPS9 caps = CapsOf(m_device);
    // A request of 0 for a file 300 wide gives 512, or 256 on a device whose widest texture is
    // 256.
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
    // Missing levels can only be generated for 32-bit colour. With a full chain of 9 and a file of
    // 3 levels, a request of 0 gives 9 for colour and 3 for other formats.
    if (!m_image.HoldsColour32())
    {
        m_levels = std::min(m_levels, m_image.LevelCount());
    }
}

void D3DXTextureBuilder::SettleAlpha(const D3DXPixelView& pixels) const
{
    if (m_format == D3DFMT_X8R8G8B8)
    {
        D3DXMakeOpaque(pixels);
    }
}

void D3DXTextureBuilder::KeyAndSettleAlpha(const D3DXPixelView& pixels) const
{
    // The key comes before the alpha is settled, so that an X8R8G8B8 texture ends up opaque
    // whatever the key did to its alpha. A key of 0 means no key.
    if (m_request.colorKey != 0)
    {
        D3DXApplyColourKey(pixels, m_request.colorKey);
    }
    SettleAlpha(pixels);
}

HRESULT D3DXTextureBuilder::FillTopLevel(UINT face, const D3DXPixelView& target)
{
    const bool fileSize =
        target.width == m_image.info.Width && target.height == m_image.info.Height;
    if (m_image.IsEncoded())
    {
        // At the file's own size the image is decoded straight into the locked texture, with no
        // copy in between.
        if (fileSize)
        {
            const HRESULT decoded = D3DXDecodeImage(m_image, target);
            if (SUCCEEDED(decoded))
            {
                KeyAndSettleAlpha(target);
            }
            return decoded;
        }
        // For another size the image is decoded into a single temporary level, kept in the face's
        // list, and falls through to the resampling below.
        m_image.faces[face].assign(
            1, D3DXImageLevel::Colour32(m_image.info.Width, m_image.info.Height));
        const HRESULT decoded = D3DXDecodeImage(m_image, m_image.faces[face][0].View());
        if (FAILED(decoded))
        {
            return decoded;
        }
    }
    D3DXImageLevel& top = m_image.faces[face][0];
    if (fileSize)
    {
        CopyFileLevel(top, m_format, target);
        KeyAndSettleAlpha(target);
        return D3D_OK;
    }
    // Keyed before resampling: blending would change the pixels along the edges of keyed areas,
    // which would then no longer match the key. Alpha is settled afterwards, on the finished
    // target.
    if (m_request.colorKey != 0)
    {
        D3DXApplyColourKey(top.View(), m_request.colorKey);
    }
    D3DXBoxResample(top.View(), target);
    SettleAlpha(target);
    return D3D_OK;
}

template <class LockLevel>
HRESULT D3DXTextureBuilder::FillColourLevel(UINT face, UINT level, LockLevel lockLevel)
{
    const D3DXLevelLock target = lockLevel(level);
    if (FAILED(target.Status()))
    {
        return target.Status();
    }
    const D3DXPixelView& pixels = target.Memory();
    if (level == 0)
    {
        return FillTopLevel(face, pixels);
    }
    std::vector<D3DXImageLevel>& file = m_image.faces[face];
    // A level from the file is used only if it fits exactly. A 300 pixel file made into a 512
    // texture has 150 at level 1 where 256 is needed, so that level is built from level 0 instead.
    if (level < file.size() && file[level].View().SameSize(pixels))
    {
        CopyFileLevel(file[level], m_format, pixels);
        KeyAndSettleAlpha(pixels);
        return D3D_OK;
    }
    // Reads back the level above, which must already be filled. It has been keyed and its alpha
    // settled, so neither is repeated here.
    const D3DXLevelLock source = lockLevel(level - 1);
    if (SUCCEEDED(source.Status()))
    {
        D3DXNextMipLevel(source.Memory(), pixels);
    }
    return source.Status();
}

template <class LockLevel> HRESULT D3DXTextureBuilder::FillFace(UINT face, LockLevel lockLevel)
{
    HRESULT result = D3D_OK;
    // Levels go from largest to smallest because a generated level is made from the one before it;
    // the first failure ends the loop.
    for (UINT level = 0; SUCCEEDED(result) && level < m_levels; ++level)
    {
        if (m_image.HoldsColour32())
        {
            result = FillColourLevel(face, level, lockLevel);
            continue;
        }
        const D3DXLevelLock target = lockLevel(level);
        result = target.Status();
        if (SUCCEEDED(result))
        {
            // The index stays within the file's levels because SettleLevels capped m_levels at
            // their count for these formats.
            CopyFileLevel(m_image.faces[face][level], m_format, target.Memory());
        }
    }
    return result;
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
    // Stays null if creation fails, so the clean-up below releases only a texture that was made.
    IDirect3DTexture9* made = nullptr;
    result = m_device->CreateTexture(m_width, m_height, m_levels, m_request.usage, m_format,
                                     m_request.pool, &made, nullptr);
    if (SUCCEEDED(result))
    {
        result = FillFace(0, [made](UINT level) { return D3DXLevelLock(made, level); });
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
    // Cube faces are square, so the longer side sets the edge: a 300 x 200 colour image counts as
    // 300 and is stretched to fit. Other formats cannot be stretched and must be square already.
    const UINT fileEdge = std::max(m_image.info.Width, m_image.info.Height);
    if (!m_image.HoldsColour32() && m_image.info.Width != m_image.info.Height)
    {
        return D3DXERR_INVALIDDATA;
    }
    // Only the requested width counts for a cube; the height in the stored request is overwritten.
    m_request.height = m_request.width;
    SettleSize(fileEdge, fileEdge);
    // The device's width and height limits may differ, so the two sides can still come out
    // unequal; limits of 4096 and 2048 would leave an edge of at most 2048.
    m_width = std::min(m_width, m_height);
    m_height = m_width;
    SettleLevels();
    IDirect3DCubeTexture9* made = nullptr;
    result = m_device->CreateCubeTexture(m_width, m_levels, m_request.usage, m_format,
                                         m_request.pool, &made, nullptr);
    if (SUCCEEDED(result))
    {
        result = FillCubeFaces(made);
    }
    if (FAILED(result) && made != nullptr)
    {
        made->Release();
        made = nullptr;
    }
    *cubeTexture = made;
    return result;
}

HRESULT D3DXTextureBuilder::FillCubeFaces(IDirect3DCubeTexture9* cubeTexture)
{
    HRESULT result = D3D_OK;
    // The first face has to be finished before the others, since faces the file lacks are copied
    // from it.
    for (UINT face = 0; SUCCEEDED(result) && face < 6; ++face)
    {
        const auto faceName = static_cast<D3DCUBEMAP_FACES>(face);
        if (face < m_image.FaceCount())
        {
            result = FillFace(face, [cubeTexture, faceName](UINT level)
                              { return D3DXLevelLock(cubeTexture, faceName, level); });
            continue;
        }
        // A plain image is built once, on the first face, and copied to the others.
        for (UINT level = 0; SUCCEEDED(result) && level < m_levels; ++level)
        {
            const D3DXLevelLock source(cubeTexture, D3DCUBEMAP_FACE_POSITIVE_X, level);
            const D3DXLevelLock target(cubeTexture, faceName, level);
            result = FAILED(source.Status()) ? source.Status() : target.Status();
            if (SUCCEEDED(result))
            {
                // The copied levels already have their colour key and alpha settled, so the bytes
                // are taken over unchanged.
                CopyLevel(source.Memory(), m_format, target.Memory());
            }
        }
    }
    return result;
}
