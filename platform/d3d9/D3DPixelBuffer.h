#pragma once
// The memory of one surface (a texture level, a cube face level, a render
// target): rows of blocks as D3DFormatLayout gives them, zero when made, and
// one lock at a time.

#include "platform/d3d9/D3DFormatLayout.h"

#include <memory>
#include <vector>

class D3DPixelBuffer
{
public:
    // Null for a format without a layout; throws std::bad_alloc when the
    // memory cannot be had, or when it is more than the adapter's memory.
    static std::unique_ptr<D3DPixelBuffer> Create(UINT width, UINT height, D3DFORMAT format);

    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }
    D3DFORMAT Format() const { return m_format; }
    // Both fit in 32 bits: the whole image is no larger than the adapter's memory.
    UINT Pitch() const { return static_cast<UINT>(m_layout.Pitch(m_width)); }
    UINT Rows() const { return static_cast<UINT>(m_layout.Rows(m_height)); }
    BYTE* Data() { return m_bytes.data(); }
    const BYTE* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    bool IsLocked() const { return m_locked; }

    // Locks the whole surface or a rectangle inside it whose sides lie on
    // block edges (or on the surface's right and bottom edges).
    HRESULT Lock(const RECT* rect, D3DLOCKED_RECT* lockedRect);
    HRESULT Unlock();

    // Whether pixels are 32-bit colours that Fill, Pixel and CopyScaled handle.
    bool HoldsColour32() const;
    // Sets every pixel of the rectangle (null: all) to `color`.
    void Fill(const RECT* rect, D3DCOLOR color);
    // The 32-bit pixel at (x, y) of a colour surface.
    D3DCOLOR Pixel(UINT x, UINT y) const;
    void SetPixel(UINT x, UINT y, D3DCOLOR color);
    // Copies a rectangle of `source` into a rectangle of this surface,
    // nearest pixel; both must hold 32-bit colours.
    void CopyScaled(const D3DPixelBuffer& source, const RECT& sourceRect, const RECT& destRect);

    // The whole surface as a rectangle, and whether `rect` lies inside it.
    RECT Bounds() const;
    bool Contains(const RECT& rect) const;

private:
    D3DPixelBuffer(UINT width, UINT height, D3DFORMAT format, const D3DFormatLayout& layout);

    std::size_t PixelOffset(UINT x, UINT y) const;
    bool OnBlockEdges(const RECT& rect) const;

    UINT m_width;
    UINT m_height;
    D3DFORMAT m_format;
    D3DFormatLayout m_layout;
    std::vector<BYTE> m_bytes;
    bool m_locked = false;
};
