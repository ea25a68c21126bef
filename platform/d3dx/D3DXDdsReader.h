#pragma once
// Reads DDS files: the 128-byte header field by field (little-endian, every
// read bounds-checked), the pixel format from its FOURCC or its bit masks,
// and the pixel data of every face and mip level as stored. Volume textures,
// partial cube maps, unknown pixel formats and data shorter than every face
// and level the header promises are refused with D3DXERR_INVALIDDATA.

#include "platform/d3dx/D3DXImage.h"

#include <cstddef>

class D3DXDdsReader
{
public:
    D3DXDdsReader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    // Whether the data starts with the DDS magic number.
    bool IsDds() const;
    HRESULT ReadInfo(D3DXIMAGE_INFO* info) const;
    // E_OUTOFMEMORY for images beyond `limit`, before any pixel is read;
    // throws std::bad_alloc when the pixels cannot be held.
    HRESULT Read(D3DXImage* image, const D3DXImageLimit& limit) const;

private:
    struct Header
    {
        DWORD flags = 0;
        DWORD height = 0;
        DWORD width = 0;
        DWORD depth = 0;
        DWORD mipMapCount = 0;
        DWORD formatFlags = 0;
        DWORD fourCC = 0;
        DWORD bitCount = 0;
        DWORD redMask = 0;
        DWORD greenMask = 0;
        DWORD blueMask = 0;
        DWORD alphaMask = 0;
        DWORD caps2 = 0;
    };

    bool ReadDword(std::size_t offset, DWORD* value) const;
    bool ReadHeader(Header* header) const;
    HRESULT Describe(const Header& header, D3DXIMAGE_INFO* info) const;

    const BYTE* m_data;
    std::size_t m_size;
};
