/*
 * Works out how many bytes an image of a given format and size takes. D3DGetFormatLayout sorts a
 * format into block-compressed, packed YUV or plain and fills in a D3DFormatLayout. Pitch and Rows
 * then round the size up to whole blocks, and ImageBytes multiplies the two. The remaining
 * functions classify depth and index formats and count mip levels; they need no layout.
 */
#include "platform/d3d9/D3DFormatLayout.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace
{

// Bytes per pixel of the formats with 1 x 1 blocks. A format that is neither listed here nor
// matched by the two helpers below has no layout, and D3DGetFormatLayout returns false for it.
constexpr std::pair<D3DFORMAT, UINT> kPlainFormatBytes[] = {
    {D3DFMT_R8G8B8, 3},
    {D3DFMT_A8R8G8B8, 4},
    {D3DFMT_X8R8G8B8, 4},
    {D3DFMT_R5G6B5, 2},
    {D3DFMT_X1R5G5B5, 2},
    {D3DFMT_A1R5G5B5, 2},
    {D3DFMT_A4R4G4B4, 2},
    {D3DFMT_R3G3B2, 1},
    {D3DFMT_A8, 1},
    {D3DFMT_A8R3G3B2, 2},
    {D3DFMT_X4R4G4B4, 2},
    {D3DFMT_A2B10G10R10, 4},
    {D3DFMT_A8B8G8R8, 4},
    {D3DFMT_X8B8G8R8, 4},
    {D3DFMT_G16R16, 4},
    {D3DFMT_A2R10G10B10, 4},
    {D3DFMT_A16B16G16R16, 8},
    {D3DFMT_A8P8, 2},
    {D3DFMT_P8, 1},
    {D3DFMT_L8, 1},
    {D3DFMT_A8L8, 2},
    {D3DFMT_A4L4, 1},
    {D3DFMT_V8U8, 2},
    {D3DFMT_L6V5U5, 2},
    {D3DFMT_X8L8V8U8, 4},
    {D3DFMT_Q8W8V8U8, 4},
    {D3DFMT_V16U16, 4},
    {D3DFMT_A2W10V10U10, 4},
    {D3DFMT_D16_LOCKABLE, 2},
    {D3DFMT_D32, 4},
    {D3DFMT_D15S1, 2},
    {D3DFMT_D24S8, 4},
    {D3DFMT_D24X8, 4},
    {D3DFMT_D24X4S4, 4},
    {D3DFMT_D16, 2},
    {D3DFMT_L16, 2},
    {D3DFMT_D32F_LOCKABLE, 4},
    {D3DFMT_D24FS8, 4},
    {D3DFMT_Q16W16V16U16, 8},
    {D3DFMT_R16F, 2},
    {D3DFMT_G16R16F, 4},
    {D3DFMT_A16B16G16R16F, 8},
    {D3DFMT_R32F, 4},
    {D3DFMT_G32R32F, 8},
    {D3DFMT_A32B32G32R32F, 16},
    {D3DFMT_CxV8U8, 2},
};

bool IsBlockCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
           format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

bool IsPackedYuv(D3DFORMAT format)
{
    return format == D3DFMT_UYVY || format == D3DFMT_YUY2 || format == D3DFMT_R8G8_B8G8 ||
           format == D3DFMT_G8R8_G8B8;
}

// Rounds up, and gives at least one block: with blocks of 4, 5 pixels take (5 + 3) / 4 = 2 blocks,
// and 0 pixels still count as 1. Widening before the addition keeps a width near the 32-bit limit
// from wrapping.
std::uint64_t BlocksCovering(UINT pixels, UINT blockSize)
{
    const std::uint64_t blocks = (std::uint64_t{pixels} + blockSize - 1) / blockSize;
    return std::max<std::uint64_t>(1, blocks);
}

} // namespace

std::uint64_t D3DFormatLayout::Pitch(UINT width) const
{
    // A DXT1 image 10 pixels wide has 3 blocks a row, so its pitch is 3 * 8 = 24 bytes.
    return BlocksCovering(width, blockWidth) * blockBytes;
}

std::uint64_t D3DFormatLayout::Rows(UINT height) const
{
    return BlocksCovering(height, blockHeight);
}

std::uint64_t D3DFormatLayout::ImageBytes(UINT width, UINT height) const
{
    const std::uint64_t pitch = Pitch(width);
    const std::uint64_t rows = Rows(height);
    // Tests for overflow by division, before the product is formed. Rows returns at least 1, so
    // the divisor is never zero.
    if (pitch > std::numeric_limits<std::uint64_t>::max() / rows)
    {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return pitch * rows;
}

bool D3DGetFormatLayout(D3DFORMAT format, D3DFormatLayout* layout)
{
    // The 4 x 4 block takes 8 bytes in DXT1 and 16 in DXT2 to DXT5.
    if (IsBlockCompressed(format))
    {
        *layout = {4, 4, format == D3DFMT_DXT1 ? 8u : 16u};
        return true;
    }
    // Two neighbouring pixels share 4 bytes, so an odd width is rounded up: 3 pixels take 2
    // blocks, 8 bytes.
    if (IsPackedYuv(format))
    {
        *layout = {2, 1, 4};
        return true;
    }
    const auto found = std::find_if(std::begin(kPlainFormatBytes), std::end(kPlainFormatBytes),
                                    [format](const auto& entry) { return entry.first == format; });
    // On failure *layout is left as it was, so callers must test the result before using it.
    if (found == std::end(kPlainFormatBytes))
    {
        return false;
    }
    *layout = {1, 1, found->second};
    return true;
}

bool D3DIsDepthFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return true;
    default:
        return false;
    }
}

bool D3DIsLockableDepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D32F_LOCKABLE;
}

bool D3DIsIndexFormat(D3DFORMAT format)
{
    return format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32;
}

UINT D3DFullMipCount(UINT width, UINT height)
{
    // The larger side decides the count, as the smaller one stays at 1 once it gets there. 256 x
    // 64 gives 9 levels; a side of 5 goes 5, 2, 1 and gives 3. A size of 0 x 0 still gives 1.
    UINT levels = 1;
    UINT size = std::max(width, height);
    while (size > 1)
    {
        size /= 2;
        ++levels;
    }
    return levels;
}
