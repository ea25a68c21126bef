/*
 * Holds the bytes of one surface and gives access to them in two ways. Lock hands out a raw
 * pointer into the block rows for any format with a layout, and refuses a second lock until
 * Unlock. Fill, Pixel, SetPixel and CopyScaled work on single pixels of 4 bytes and do not check
 * format, bounds or lock state, so callers test HoldsColour32 and Contains first.
 */
#include "platform/d3d9/D3DPixelBuffer.h"

#include "platform/d3d9/D3DPresentation.h"
#include "platform/win32/DxErrors.h"

#include <algorithm>
#include <new>

std::unique_ptr<D3DPixelBuffer> D3DPixelBuffer::Create(UINT width, UINT height, D3DFORMAT format)
{
    D3DFormatLayout layout;
    if (!D3DGetFormatLayout(format, &layout))
    {
        return nullptr;
    }
    // The size is tested before anything is allocated, and an image of exactly the limit passes:
    // 8192 x 8192 at 4 bytes is 268435456 bytes, or 256 MiB. A saturated ImageBytes result fails
    // here too.
    if (layout.ImageBytes(width, height) > kD3DAdapterMemoryBytes)
    {
        throw std::bad_alloc();
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<D3DPixelBuffer>(new D3DPixelBuffer(width, height, format, layout));
}

D3DPixelBuffer::D3DPixelBuffer(UINT width, UINT height, D3DFORMAT format,
                               const D3DFormatLayout& layout)
    : m_width(width), m_height(height), m_format(format), m_layout(layout),
      m_bytes(layout.ImageBytes(width, height), 0)
{
}

HRESULT D3DPixelBuffer::Lock(const RECT* rect, D3DLOCKED_RECT* lockedRect)
{
    if (lockedRect == nullptr || m_locked)
    {
        return D3DERR_INVALIDCALL;
    }
    const RECT area = rect != nullptr ? *rect : Bounds();
    // Contains comes first: it rules out negative sides, which the unsigned divisions below would
    // turn into huge offsets.
    if (!Contains(area) || !OnBlockEdges(area))
    {
        return D3DERR_INVALIDCALL;
    }
    // Counts whole blocks, not pixels. In a DXT1 surface 64 pixels wide the pitch is 16 * 8 = 128,
    // so a rectangle at left 8, top 4 starts at 1 * 128 + 2 * 8 = 144.
    const std::size_t offset =
        static_cast<std::size_t>(area.top / m_layout.blockHeight) * Pitch() +
        static_cast<std::size_t>(area.left / m_layout.blockWidth) * m_layout.blockBytes;
    lockedRect->Pitch = static_cast<INT>(Pitch());
    lockedRect->pBits = m_bytes.data() + offset;
    m_locked = true;
    return D3D_OK;
}

bool D3DPixelBuffer::OnBlockEdges(const RECT& rect) const
{
    // The block sizes are cast to signed so that the remainders are taken in the signed type of
    // the rectangle's sides.
    const auto blockWidth = static_cast<LONG>(m_layout.blockWidth);
    const auto blockHeight = static_cast<LONG>(m_layout.blockHeight);
    // The surface's own edge is accepted because its last block may be partly outside: with a
    // width of 10 and blocks of 4, right = 10 is allowed although 10 is no multiple of 4.
    const bool rightOnEdge =
        rect.right % blockWidth == 0 || rect.right == static_cast<LONG>(m_width);
    const bool bottomOnEdge =
        rect.bottom % blockHeight == 0 || rect.bottom == static_cast<LONG>(m_height);
    return rect.left % blockWidth == 0 && rect.top % blockHeight == 0 && rightOnEdge &&
           bottomOnEdge;
}

HRESULT D3DPixelBuffer::Unlock()
{
    if (!m_locked)
    {
        return D3DERR_INVALIDCALL;
    }
    m_locked = false;
    return D3D_OK;
}

bool D3DPixelBuffer::HoldsColour32() const
{
    return m_format == D3DFMT_A8R8G8B8 || m_format == D3DFMT_X8R8G8B8;
}

void D3DPixelBuffer::Fill(const RECT* rect, D3DCOLOR color)
{
    const RECT area = rect != nullptr ? *rect : Bounds();
    // The right and bottom sides are exclusive, so an empty or inverted rectangle sets nothing.
    for (LONG y = area.top; y < area.bottom; ++y)
    {
        for (LONG x = area.left; x < area.right; ++x)
        {
            SetPixel(static_cast<UINT>(x), static_cast<UINT>(y), color);
        }
    }
}

std::size_t D3DPixelBuffer::PixelOffset(UINT x, UINT y) const
{
    // The 4 is the pixel size of the two formats HoldsColour32 accepts; for any other layout the
    // offset would be wrong.
    return static_cast<std::size_t>(y) * Pitch() + static_cast<std::size_t>(x) * 4;
}

D3DCOLOR D3DPixelBuffer::Pixel(UINT x, UINT y) const
{
    // The bytes are put together by hand, lowest first, so the result does not depend on the
    // host's byte order. SetPixel is the mirror image: 0x80FF0000 is stored as 00 00 FF 80.
    const BYTE* p = m_bytes.data() + PixelOffset(x, y);
    return static_cast<D3DCOLOR>(p[0]) | (static_cast<D3DCOLOR>(p[1]) << 8) |
           (static_cast<D3DCOLOR>(p[2]) << 16) | (static_cast<D3DCOLOR>(p[3]) << 24);
}

void D3DPixelBuffer::SetPixel(UINT x, UINT y, D3DCOLOR color)
{
    BYTE* p = m_bytes.data() + PixelOffset(x, y);
    p[0] = static_cast<BYTE>(color);
    p[1] = static_cast<BYTE>(color >> 8);
    p[2] = static_cast<BYTE>(color >> 16);
    p[3] = static_cast<BYTE>(color >> 24);
}

void D3DPixelBuffer::CopyScaled(const D3DPixelBuffer& source, const RECT& sourceRect,
                                const RECT& destRect)
{
    const auto sourceWidth = static_cast<std::int64_t>(sourceRect.right - sourceRect.left);
    const auto sourceHeight = static_cast<std::int64_t>(sourceRect.bottom - sourceRect.top);
    const auto destWidth = static_cast<std::int64_t>(destRect.right - destRect.left);
    const auto destHeight = static_cast<std::int64_t>(destRect.bottom - destRect.top);
    // An empty destination skips the loops, so neither division below can be by zero.
    for (std::int64_t y = 0; y < destHeight; ++y)
    {
        const auto sy = sourceRect.top + y * sourceHeight / destHeight;
        for (std::int64_t x = 0; x < destWidth; ++x)
        {
            // Multiplying before dividing keeps the fraction: stretching 2 pixels to 4 reads
            // source columns 0, 0, 1, 1. As x stays below destWidth, sx stays left of
            // sourceRect.right. The 64-bit operands keep the product from overflowing.
            const auto sx = sourceRect.left + x * sourceWidth / destWidth;
            SetPixel(static_cast<UINT>(destRect.left + x), static_cast<UINT>(destRect.top + y),
                     source.Pixel(static_cast<UINT>(sx), static_cast<UINT>(sy)));
        }
    }
}

RECT D3DPixelBuffer::Bounds() const
{
    return {0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
}

bool D3DPixelBuffer::Contains(const RECT& rect) const
{
    // The strict comparisons of opposite sides reject empty and inverted rectangles, so Lock fails
    // for them as well.
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           rect.right <= static_cast<LONG>(m_width) && rect.bottom <= static_cast<LONG>(m_height);
}
