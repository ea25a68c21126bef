#pragma once
// How the pixels of a Direct3D format are laid out in memory: blocks of
// blockWidth x blockHeight pixels taking blockBytes each (1 x 1 for plain
// formats, 4 x 4 for DXT, 2 x 1 for the packed YUV formats).

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// Sizes are computed in 64 bits, so that no width or height overflows them.
struct D3DFormatLayout
{
    UINT blockWidth = 1;
    UINT blockHeight = 1;
    UINT blockBytes = 0;

    // Bytes of one row of blocks of an image `width` pixels wide.
    std::uint64_t Pitch(UINT width) const;
    // Rows of blocks of an image `height` pixels high.
    std::uint64_t Rows(UINT height) const;
    // Bytes of the whole image; UINT64_MAX when that does not fit in 64 bits.
    std::uint64_t ImageBytes(UINT width, UINT height) const;
};

// The layout of a format that textures and surfaces can hold; false for
// D3DFMT_UNKNOWN, index and vertex data formats and unknown codes.
bool D3DGetFormatLayout(D3DFORMAT format, D3DFormatLayout* layout);

bool D3DIsDepthFormat(D3DFORMAT format);
// The depth formats whose surfaces can be locked.
bool D3DIsLockableDepthFormat(D3DFORMAT format);
// D3DFMT_INDEX16 or D3DFMT_INDEX32.
bool D3DIsIndexFormat(D3DFORMAT format);

// Levels of a full mip chain down to 1 x 1.
UINT D3DFullMipCount(UINT width, UINT height);
