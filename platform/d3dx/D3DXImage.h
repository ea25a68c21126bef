#pragma once
// An image read from a file, ready to become a texture: the file's
// description and, for each face (one, or six for a cube map), its levels,
// each packed row after row at the format's pitch.

#include "platform/d3dx/D3DX9Tex.h"

#include <vector>

// The largest image a reader decodes, in pixels a side: the device's texture
// limit, at most 16384.
struct D3DXImageLimit
{
    UINT width = 16384;
    UINT height = 16384;

    bool Admits(UINT imageWidth, UINT imageHeight) const
    {
        return imageWidth <= width && imageHeight <= height;
    }
};

// The reader's description of its file, when the image lies within `limit`:
// the reader's own failure, or E_OUTOFMEMORY for an image beyond the limit.
template <class Reader>
HRESULT ReadAdmittedInfo(const Reader& reader, const D3DXImageLimit& limit, D3DXIMAGE_INFO* info)
{
    const HRESULT described = reader.ReadInfo(info);
    if (FAILED(described))
        return described;
    return limit.Admits(info->Width, info->Height) ? D3D_OK : E_OUTOFMEMORY;
}

struct D3DXImageLevel
{
    UINT width = 0;
    UINT height = 0;
    std::vector<BYTE> bytes;
};

struct D3DXImage
{
    D3DXIMAGE_INFO info{};
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::vector<std::vector<D3DXImageLevel>> faces;

    UINT FaceCount() const { return static_cast<UINT>(faces.size()); }
    UINT LevelCount() const { return faces.empty() ? 0 : static_cast<UINT>(faces[0].size()); }
    // Whether the pixels are 32-bit colours (B, G, R, A bytes) that can be
    // resampled, keyed and filtered.
    bool HoldsColour32() const { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }
};
