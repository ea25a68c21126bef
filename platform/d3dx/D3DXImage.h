#pragma once
// An image read from a file, ready to become a texture: the file's
// description and, for each face (one, or six for a cube map), its levels,
// each packed row after row at the format's pitch. Images in compressed
// formats (JPEG, PNG, TGA, BMP) keep their file instead, to be decoded
// straight into the texture once it is made.

#include "platform/d3dx/D3DX9Tex.h"

#include <cstddef>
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

inline constexpr std::size_t kD3DXColourBytes = 4;

// Rows of 32-bit colour pixels (B, G, R, A bytes) somewhere in memory,
// `pitch` bytes apart.
struct D3DXPixelView
{
    BYTE* bits = nullptr;
    std::size_t pitch = 0;
    UINT width = 0;
    UINT height = 0;

    BYTE* Row(UINT y) const { return bits + static_cast<std::size_t>(y) * pitch; }
    bool SameSize(const D3DXPixelView& other) const
    {
        return width == other.width && height == other.height;
    }
};

struct D3DXImageLevel
{
    UINT width = 0;
    UINT height = 0;
    std::vector<BYTE> bytes;

    // A level of 32-bit colour pixels, zeroed; throws std::bad_alloc when it
    // cannot be held.
    static D3DXImageLevel Colour32(UINT width, UINT height)
    {
        return {width, height,
                std::vector<BYTE>(static_cast<std::size_t>(width) * height * kD3DXColourBytes)};
    }
    // The pixels of a 32-bit colour level.
    D3DXPixelView View()
    {
        return {bytes.data(), static_cast<std::size_t>(width) * kD3DXColourBytes, width, height};
    }
};

struct D3DXImage
{
    D3DXIMAGE_INFO info{};
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::vector<std::vector<D3DXImageLevel>> faces;
    // The file of an image still to be decoded (one face without levels
    // then), in format info.ImageFileFormat; it belongs to the caller.
    const BYTE* encoded = nullptr;
    std::size_t encodedSize = 0;

    bool IsEncoded() const { return encoded != nullptr; }
    UINT FaceCount() const { return static_cast<UINT>(faces.size()); }
    // Levels the file holds: one for an image still to be decoded.
    UINT LevelCount() const
    {
        if (IsEncoded())
            return 1;
        return faces.empty() ? 0 : static_cast<UINT>(faces[0].size());
    }
    // Whether the pixels are 32-bit colours (B, G, R, A bytes) that can be
    // resampled, keyed and filtered.
    bool HoldsColour32() const { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }
};
