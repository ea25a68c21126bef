#pragma once
// Reads PNG files with libspng, row by row straight into the memory it is
// given as B, G, R, A bytes: every PNG colour type and bit depth becomes 8-bit
// colour with alpha (0xFF where the file has none, 0 for the colour a tRNS
// chunk names). The reported file format names what the file stores: L8 or
// A8L8 for grey images, X8R8G8B8 for colour without alpha (palettes without a
// tRNS chunk included), A8R8G8B8 with alpha.
//
// A hostile file cannot make libspng inflate without bound: the image may be
// no larger than the memory it is decoded into, and ancillary chunks kept
// while decoding (text, colour profiles, EXIF) no larger than
// kD3DXPngChunkBytes each, kD3DXPngChunkCacheBytes in all. Chunks with a
// wrong CRC are handled as libspng does by default: an error in critical
// chunks, skipped when ancillary. The zlib stream's own Adler-32 checksum is
// not verified: the CRC of the chunks that carry it already covers its bytes.

#include "platform/d3dx/D3DXImage.h"

#include <cstddef>

inline constexpr std::size_t kD3DXPngChunkBytes = std::size_t{4} << 20;
inline constexpr std::size_t kD3DXPngChunkCacheBytes = std::size_t{8} << 20;

class D3DXPngDecoder
{
public:
    D3DXPngDecoder(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    // Whether the data starts with the PNG signature's first four bytes.
    bool IsPng() const;
    // D3DXERR_INVALIDDATA when the header (and for palette images the chunks
    // before the pixel data) cannot be read.
    HRESULT ReadInfo(D3DXIMAGE_INFO* info) const;
    // D3DXERR_INVALIDDATA when the image data chunks are too short to hold
    // the pixels the header promises (see D3DXPixelDataCheck.h), so that no
    // texture is made for them.
    HRESULT CheckData(const D3DXIMAGE_INFO& info) const;
    // Decodes into `target`, which has the image's size; D3DXERR_INVALIDDATA
    // for data that cannot be decoded or breaks the chunk limits, and throws
    // std::bad_alloc when libspng runs out of memory.
    HRESULT Decode(const D3DXPixelView& target) const;

private:
    const BYTE* m_data;
    std::size_t m_size;
};
