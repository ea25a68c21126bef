#include "platform/d3dx/D3DXImageFilter.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{

constexpr std::size_t kPixelBytes = 4;

// The source pixels [first, last) that target pixel `index` covers.
struct Span
{
    UINT first;
    UINT last;
};

Span Covered(UINT index, UINT targetSize, UINT sourceSize)
{
    const auto first =
        static_cast<UINT>(static_cast<std::uint64_t>(index) * sourceSize / targetSize);
    const auto end =
        static_cast<UINT>(static_cast<std::uint64_t>(index + 1) * sourceSize / targetSize);
    return {first, std::max(first + 1, end)};
}

std::size_t Offset(UINT x, UINT y, UINT width)
{
    return (static_cast<std::size_t>(y) * width + x) * kPixelBytes;
}

void AveragePixel(const D3DXImageLevel& source, Span columns, Span rows, BYTE* out)
{
    std::array<std::uint64_t, kPixelBytes> sums{};
    for (UINT y = rows.first; y < rows.last; ++y)
    {
        for (UINT x = columns.first; x < columns.last; ++x)
        {
            const BYTE* pixel = source.bytes.data() + Offset(x, y, source.width);
            for (std::size_t channel = 0; channel < kPixelBytes; ++channel)
            {
                sums[channel] += pixel[channel];
            }
        }
    }
    const std::uint64_t count =
        static_cast<std::uint64_t>(rows.last - rows.first) * (columns.last - columns.first);
    for (std::size_t channel = 0; channel < kPixelBytes; ++channel)
    {
        out[channel] = static_cast<BYTE>((sums[channel] + count / 2) / count);
    }
}

} // namespace

D3DXImageLevel D3DXBoxResample(const D3DXImageLevel& source, UINT width, UINT height)
{
    D3DXImageLevel target{width, height, std::vector<BYTE>(Offset(0, height, width))};
    for (UINT y = 0; y < height; ++y)
    {
        const Span rows = Covered(y, height, source.height);
        for (UINT x = 0; x < width; ++x)
        {
            AveragePixel(source, Covered(x, width, source.width), rows,
                         target.bytes.data() + Offset(x, y, width));
        }
    }
    return target;
}

D3DXImageLevel D3DXNextMipLevel(const D3DXImageLevel& source)
{
    return D3DXBoxResample(source, std::max(1u, source.width / 2), std::max(1u, source.height / 2));
}

void D3DXApplyColourKey(D3DXImageLevel& level, D3DCOLOR key)
{
    for (std::size_t offset = 0; offset + kPixelBytes <= level.bytes.size(); offset += kPixelBytes)
    {
        BYTE* pixel = level.bytes.data() + offset;
        const D3DCOLOR colour =
            static_cast<D3DCOLOR>(pixel[0]) | (static_cast<D3DCOLOR>(pixel[1]) << 8) |
            (static_cast<D3DCOLOR>(pixel[2]) << 16) | (static_cast<D3DCOLOR>(pixel[3]) << 24);
        if (colour == key)
        {
            std::fill(pixel, pixel + kPixelBytes, BYTE{0});
        }
    }
}

void D3DXMakeOpaque(D3DXImageLevel& level)
{
    for (std::size_t offset = 3; offset < level.bytes.size(); offset += kPixelBytes)
    {
        level.bytes[offset] = 0xFF;
    }
}
