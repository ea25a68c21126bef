#include "platform/d3dx/D3DXImageFilter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little,
              "pixels are read as 0xAARRGGBB from B, G, R, A bytes");

namespace
{

constexpr std::uint32_t kEvenBytes = 0x00FF00FF;
constexpr std::uint32_t kOpaque = 0xFF000000;

std::uint32_t Load(const BYTE* pixel)
{
    std::uint32_t value;
    std::memcpy(&value, pixel, sizeof value);
    return value;
}

void Store(BYTE* pixel, std::uint32_t value)
{
    std::memcpy(pixel, &value, sizeof value);
}

// Applies `change` to every pixel of `pixels`, in place.
template <class Change> void ForEachPixel(const D3DXPixelView& pixels, Change change)
{
    for (UINT y = 0; y < pixels.height; ++y)
    {
        BYTE* row = pixels.Row(y);
        for (UINT x = 0; x < pixels.width; ++x)
        {
            BYTE* pixel = row + x * kD3DXColourBytes;
            Store(pixel, change(Load(pixel)));
        }
    }
}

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

std::vector<Span> CoveredSpans(UINT targetSize, UINT sourceSize)
{
    std::vector<Span> spans(targetSize);
    for (UINT index = 0; index < targetSize; ++index)
    {
        spans[index] = Covered(index, targetSize, sourceSize);
    }
    return spans;
}

std::uint32_t AverageArea(const D3DXPixelView& source, Span columns, Span rows)
{
    std::uint64_t sums[kD3DXColourBytes] = {};
    for (UINT y = rows.first; y < rows.last; ++y)
    {
        const BYTE* row = source.Row(y);
        for (UINT x = columns.first; x < columns.last; ++x)
        {
            const std::uint32_t pixel = Load(row + x * kD3DXColourBytes);
            for (std::size_t channel = 0; channel < kD3DXColourBytes; ++channel)
            {
                sums[channel] += (pixel >> (8 * channel)) & 0xFF;
            }
        }
    }
    const std::uint64_t count =
        static_cast<std::uint64_t>(rows.last - rows.first) * (columns.last - columns.first);
    std::uint32_t average = 0;
    for (std::size_t channel = 0; channel < kD3DXColourBytes; ++channel)
    {
        average |= static_cast<std::uint32_t>((sums[channel] + count / 2) / count) << (8 * channel);
    }
    return average;
}

// The rounded average of four pixels, channel by channel: two channels at a
// time in 16-bit lanes, which hold the sum of four bytes without carrying.
std::uint32_t Average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    constexpr std::uint32_t kHalf = 0x00020002;
    const std::uint32_t evens =
        (a & kEvenBytes) + (b & kEvenBytes) + (c & kEvenBytes) + (d & kEvenBytes) + kHalf;
    const std::uint32_t odds = ((a >> 8) & kEvenBytes) + ((b >> 8) & kEvenBytes) +
                               ((c >> 8) & kEvenBytes) + ((d >> 8) & kEvenBytes) + kHalf;
    return ((evens >> 2) & kEvenBytes) | (((odds >> 2) & kEvenBytes) << 8);
}

// Whether a side of `sourceSize` pixels becomes `targetSize` by taking pixel
// pairs (a side of 1 pairs its pixel with itself).
bool Halves(UINT sourceSize, UINT targetSize)
{
    return sourceSize == 1 ? targetSize == 1 : sourceSize == 2 * targetSize;
}

// Target pixels [first, last) of a row from two source rows (the same row
// twice for a source one row high); columns in pairs, or a one-pixel-wide
// source's pixel twice.
template <bool PairColumns>
void HalveRowScalar(const BYTE* upper, const BYTE* lower, BYTE* out, UINT first, UINT last)
{
    constexpr std::size_t kStep = PairColumns ? kD3DXColourBytes : 0;
    for (UINT x = first; x < last; ++x)
    {
        const std::size_t left = 2 * kStep * x;
        Store(out + x * kD3DXColourBytes, Average4(Load(upper + left), Load(upper + left + kStep),
                                                   Load(lower + left), Load(lower + left + kStep)));
    }
}

#if defined(__SSE2__)
// Target pixels two at a time: four source pixels of each row widened to
// 16-bit channels, summed down the columns, then across each pair.
UINT HalveRowPairs(const BYTE* upper, const BYTE* lower, BYTE* out, UINT width)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(2);
    const UINT pairs = width / 2;
    for (UINT pair = 0; pair < pairs; ++pair)
    {
        const std::size_t source = std::size_t{16} * pair;
        const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + source));
        const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + source));
        const __m128i left =
            _mm_add_epi16(_mm_unpacklo_epi8(up, zero), _mm_unpacklo_epi8(down, zero));
        const __m128i right =
            _mm_add_epi16(_mm_unpackhi_epi8(up, zero), _mm_unpackhi_epi8(down, zero));
        const __m128i sums =
            _mm_add_epi16(_mm_unpacklo_epi64(left, right), _mm_unpackhi_epi64(left, right));
        const __m128i averages = _mm_srli_epi16(_mm_add_epi16(sums, half), 2);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::size_t{8} * pair),
                         _mm_packus_epi16(averages, averages));
    }
    return pairs * 2;
}
#else
UINT HalveRowPairs(const BYTE*, const BYTE*, BYTE*, UINT)
{
    return 0;
}
#endif

void Halve(const D3DXPixelView& source, const D3DXPixelView& target)
{
    const UINT rowStep = source.height > 1 ? 1 : 0;
    for (UINT y = 0; y < target.height; ++y)
    {
        const UINT upper = y * (1 + rowStep);
        const BYTE* upperRow = source.Row(upper);
        const BYTE* lowerRow = source.Row(upper + rowStep);
        BYTE* out = target.Row(y);
        if (source.width > 1)
        {
            const UINT done = HalveRowPairs(upperRow, lowerRow, out, target.width);
            HalveRowScalar<true>(upperRow, lowerRow, out, done, target.width);
        }
        else
        {
            HalveRowScalar<false>(upperRow, lowerRow, out, 0, target.width);
        }
    }
}

std::uint32_t SwapRedAndBlue(std::uint32_t pixel)
{
    return (pixel & 0xFF00FF00) | ((pixel >> 16) & 0xFF) | ((pixel & 0xFF) << 16);
}

template <int Channels> std::uint32_t Colour32(const BYTE* source)
{
    if constexpr (Channels == 1)
        return kOpaque | source[0] * 0x010101u;
    else if constexpr (Channels == 2)
        return (std::uint32_t{source[1]} << 24) | source[0] * 0x010101u;
    else if constexpr (Channels == 3)
        return kOpaque | (std::uint32_t{source[0]} << 16) | (std::uint32_t{source[1]} << 8) |
               source[2];
    else
        return SwapRedAndBlue(Load(source));
}

template <int Channels> void ConvertRow(const BYTE* source, BYTE* out, UINT width)
{
    for (UINT x = 0; x < width; ++x)
    {
        Store(out + x * kD3DXColourBytes, Colour32<Channels>(source + x * Channels));
    }
}

// R, G, B pixels read four bytes at a time: swapping the bytes of R, G, B and
// the next pixel's R leaves 0x00RRGGBB once shifted. The row's last pixel,
// with no byte after it, is read a byte at a time.
template <> void ConvertRow<3>(const BYTE* source, BYTE* out, UINT width)
{
    if (width == 0)
        return;
    const UINT last = width - 1;
    for (UINT x = 0; x < last; ++x)
    {
        Store(out + x * kD3DXColourBytes,
              kOpaque | (__builtin_bswap32(Load(source + std::size_t{3} * x)) >> 8));
    }
    Store(out + last * kD3DXColourBytes, Colour32<3>(source + std::size_t{3} * last));
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// R, G, B pixels sixteen at a time with SSSE3 byte shuffles: each 16-byte
// load from 48 source bytes yields four pixels (the last load ends exactly at
// the 48th byte). Returns the pixels converted; the rest are left to the
// caller.
__attribute__((target("ssse3"))) UINT ConvertRgbRowSsse3(const BYTE* source, BYTE* out, UINT width)
{
    // Source byte of each target byte for pixels starting at byte 0 of a
    // load, and for those starting at byte 4 (the last load of a group).
    const __m128i fromStart = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i fromFour =
        _mm_setr_epi8(6, 5, 4, -1, 9, 8, 7, -1, 12, 11, 10, -1, 15, 14, 13, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    const UINT groups = width / 16;
    for (UINT group = 0; group < groups; ++group)
    {
        const BYTE* in = source + std::size_t{48} * group;
        BYTE* to = out + std::size_t{64} * group;
        const auto load = [in](std::size_t offset)
        { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + offset)); };
        const auto store = [to](std::size_t offset, __m128i pixels)
        { _mm_storeu_si128(reinterpret_cast<__m128i*>(to + offset), pixels); };
        store(0, _mm_or_si128(_mm_shuffle_epi8(load(0), fromStart), opaque));
        store(16, _mm_or_si128(_mm_shuffle_epi8(load(12), fromStart), opaque));
        store(32, _mm_or_si128(_mm_shuffle_epi8(load(24), fromStart), opaque));
        store(48, _mm_or_si128(_mm_shuffle_epi8(load(32), fromFour), opaque));
    }
    return groups * 16;
}

UINT ConvertRgbRowFast(const BYTE* source, BYTE* out, UINT width)
{
    static const bool hasSsse3 = __builtin_cpu_supports("ssse3");
    return hasSsse3 ? ConvertRgbRowSsse3(source, out, width) : 0;
}
#else
UINT ConvertRgbRowFast(const BYTE*, BYTE*, UINT)
{
    return 0;
}
#endif

template <int Channels> void ConvertRows(const BYTE* rows, const D3DXPixelView& target)
{
    const std::size_t rowBytes = static_cast<std::size_t>(target.width) * Channels;
    for (UINT y = 0; y < target.height; ++y)
    {
        const BYTE* source = rows + y * rowBytes;
        BYTE* out = target.Row(y);
        UINT done = 0;
        if constexpr (Channels == 3)
            done = ConvertRgbRowFast(source, out, target.width);
        ConvertRow<Channels>(source + std::size_t{Channels} * done,
                             out + std::size_t{kD3DXColourBytes} * done, target.width - done);
    }
}

} // namespace

void D3DXBoxResample(const D3DXPixelView& source, const D3DXPixelView& target)
{
    const std::vector<Span> columns = CoveredSpans(target.width, source.width);
    for (UINT y = 0; y < target.height; ++y)
    {
        const Span rows = Covered(y, target.height, source.height);
        BYTE* out = target.Row(y);
        for (UINT x = 0; x < target.width; ++x)
        {
            Store(out + x * kD3DXColourBytes, AverageArea(source, columns[x], rows));
        }
    }
}

void D3DXNextMipLevel(const D3DXPixelView& source, const D3DXPixelView& target)
{
    if (Halves(source.width, target.width) && Halves(source.height, target.height))
    {
        Halve(source, target);
    }
    else
    {
        D3DXBoxResample(source, target);
    }
}

void D3DXApplyColourKey(const D3DXPixelView& pixels, D3DCOLOR key)
{
    ForEachPixel(pixels, [key](std::uint32_t pixel) { return pixel == key ? 0u : pixel; });
}

void D3DXMakeOpaque(const D3DXPixelView& pixels)
{
    ForEachPixel(pixels, [](std::uint32_t pixel) { return pixel | kOpaque; });
}

void D3DXSwapRedAndBlue(const D3DXPixelView& pixels)
{
    ForEachPixel(pixels, SwapRedAndBlue);
}

void D3DXConvertToColour32(const BYTE* rows, int channels, const D3DXPixelView& target)
{
    switch (channels)
    {
    case 1:
        ConvertRows<1>(rows, target);
        break;
    case 2:
        ConvertRows<2>(rows, target);
        break;
    case 3:
        ConvertRows<3>(rows, target);
        break;
    default:
        ConvertRows<4>(rows, target);
        break;
    }
}
