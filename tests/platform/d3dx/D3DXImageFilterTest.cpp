/*
 * Runs the image passes on small 32-bit levels and compares the resulting pixels with values
 * worked out by hand or by a slow reference. LevelOf copies colours into a level, a pass works on
 * the level's View, and ColoursOf copies the pixels back out for comparison. A D3DCOLOR literal
 * reads 0xAARRGGBB, and the copies move raw memory, so the byte order is that of the D3DCOLOR
 * itself. Noise images cover the longer rows, where single hand-written values would miss errors
 * that depend on position.
 */
#include "D3DImageFiles.h"

#include "platform/d3dx/D3DXImageFilter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A 32-bit colour level holding `colours`, row by row.
D3DXImageLevel LevelOf(UINT width, UINT height, const Colours& colours)
{
    // The level sets the copy length, so `colours` must hold at least width * height entries; a
    // shorter list would be read past its end.
    D3DXImageLevel level = D3DXImageLevel::Colour32(width, height);
    std::memcpy(level.bytes.data(), colours.data(), level.bytes.size());
    return level;
}

Colours ColoursOf(const D3DXImageLevel& level)
{
    // The cast widens the product before it is multiplied. The copy below fits only while the
    // level's rows are packed without padding, four bytes to a pixel.
    Colours colours(static_cast<std::size_t>(level.width) * level.height);
    std::memcpy(colours.data(), level.bytes.data(), level.bytes.size());
    return colours;
}

// Draws four noise bytes per colour, so alpha varies along with the other channels.
Colours NoiseColours(std::size_t count, UINT seed)
{
    const std::string bytes = NoiseBytes(count * 4, seed);
    Colours colours(count);
    std::memcpy(colours.data(), bytes.data(), bytes.size());
    return colours;
}

// (a + b + c + d + 2) / 4, channel by channel.
D3DCOLOR Average(D3DCOLOR a, D3DCOLOR b, D3DCOLOR c, D3DCOLOR d)
{
    D3DCOLOR average = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Each channel is summed on its own in a wide integer: four times 255 plus 2 is 1022,
        // which would carry into the next channel if packed colours were added directly.
        const UINT sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                         ((d >> shift) & 0xFF);
        average |= ((sum + 2) / 4) << shift;
    }
    return average;
}

// The next mip level worked out pixel by pixel: each target pixel averages
// the 2 x 2 source pixels under it, a side of 1 repeating its only pixel.
Colours HalvedByHand(UINT width, UINT height, const Colours& colours)
{
    const UINT targetWidth = std::max(1u, width / 2);
    const UINT targetHeight = std::max(1u, height / 2);
    // The clamp makes a side of 1 repeat: in a 1 x 2 level holding 0 and 1 the sum is 0 + 0 + 1 +
    // 1, which rounds to 1. An odd side above 1 would lose its last row or column here, so this
    // reference suits only sides that are even or 1.
    const auto at = [&](UINT x, UINT y)
    { return colours[std::min(y, height - 1) * width + std::min(x, width - 1)]; };
    Colours halved;
    for (UINT y = 0; y < targetHeight; ++y)
    {
        for (UINT x = 0; x < targetWidth; ++x)
        {
            halved.push_back(Average(at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                                     at(2 * x + 1, 2 * y + 1)));
        }
    }
    return halved;
}

} // namespace

TEST(D3DXImageFilterTest, TwoByTwoAveragesRoundHalvesUp)
{
    struct Case
    {
        Colours source;
        D3DCOLOR expected;
    };
    // The first three cases have channel sums of 1, 2 and 3, which give 0, 1 and 1 after adding 2
    // and dividing by 4. The last mixes the channels: red is 254 + 254 + 128 + 127 = 763, and 765
    // / 4 is 191, or 0xBF, so a carry between channels would show.
    const Case cases[] = {
        {{0x00000000, 0x00000000, 0x00000000, 0x01010101}, 0x00000000},
        {{0x00000000, 0x00000000, 0x01010101, 0x01010101}, 0x01010101},
        {{0x00000000, 0x01010101, 0x01010101, 0x01010101}, 0x01010101},
        {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 0xFFFFFFFF},
        {{0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, 0x40404040},
        {{0xFFFE0100, 0x01FEFF00, 0x80808080, 0x7F7F7F7F}, 0x80BF8040},
    };
    for (const Case& c : cases)
    {
        D3DXImageLevel source = LevelOf(2, 2, c.source);
        D3DXImageLevel target = D3DXImageLevel::Colour32(1, 1);
        D3DXNextMipLevel(source.View(), target.View());
        EXPECT_EQ(ColoursOf(target)[0], c.expected) << std::hex << c.source[0];
    }
}

TEST(D3DXImageFilterTest, MipLevelsOfEveryShapeAreTwoByTwoAverages)
{
    // Widths with and without an odd pixel after the pairs, single rows and
    // columns, and a level wide enough for long runs.
    const std::pair<UINT, UINT> sizes[] = {{2, 2}, {4, 4}, {6, 2}, {10, 4}, {14, 6}, {8, 1},
                                           {1, 8}, {2, 1}, {1, 2}, {1, 1},  {64, 2}, {130, 4}};
    // The seed grows before each use, so each size is filled from a seed of its own.
    UINT seed = 1;
    for (const auto& [width, height] : sizes)
    {
        const Colours colours = NoiseColours(static_cast<std::size_t>(width) * height, ++seed);
        D3DXImageLevel source = LevelOf(width, height, colours);
        // The target must have the size HalvedByHand works out, or the two lists would differ in
        // length before any pixel is compared.
        D3DXImageLevel target =
            D3DXImageLevel::Colour32(std::max(1u, width / 2), std::max(1u, height / 2));
        D3DXNextMipLevel(source.View(), target.View());
        EXPECT_EQ(ColoursOf(target), HalvedByHand(width, height, colours))
            << width << " x " << height;
    }
}

TEST(D3DXImageFilterTest, OddSidesAreBoxResampled)
{
    // 3 x 3 to 1 x 1 averages all nine pixels: (9 * 10 + 8 + 4) / 9 rounds to 11.
    Colours colours(9, 0x0A0A0A0A);
    // Index 4 is the centre pixel. Truncating 98 / 9 would give 10, and averaging only the first 2
    // x 2 pixels would give 12, so 11 confirms both the area and the rounding.
    colours[4] = 0x12121212;
    D3DXImageLevel source = LevelOf(3, 3, colours);
    D3DXImageLevel target = D3DXImageLevel::Colour32(1, 1);
    D3DXNextMipLevel(source.View(), target.View());
    EXPECT_EQ(ColoursOf(target)[0], 0x0B0B0B0Bu);
}

TEST(D3DXImageFilterTest, BoxResampleAveragesTheAreaEachPixelCovers)
{
    // 4 x 1 to 2 x 1 pairs pixels; 2 x 1 to 4 x 1 repeats each.
    D3DXImageLevel wide = LevelOf(4, 1, {0x00000000, 0x02020202, 0x10101010, 0x30303030});
    D3DXImageLevel narrow = D3DXImageLevel::Colour32(2, 1);
    D3DXBoxResample(wide.View(), narrow.View());
    EXPECT_EQ(ColoursOf(narrow), (Colours{0x01010101, 0x20202020}));
    // The narrow result is the source here, so this step relies on the one above. Each target
    // pixel covers half a source pixel and takes its colour unchanged.
    D3DXImageLevel enlarged = D3DXImageLevel::Colour32(4, 1);
    D3DXBoxResample(narrow.View(), enlarged.View());
    EXPECT_EQ(ColoursOf(enlarged), (Colours{0x01010101, 0x01010101, 0x20202020, 0x20202020}));
}

TEST(D3DXImageFilterTest, PixelPassesTouchOnlyTheirView)
{
    // A view of the middle 2 x 2 of a 4 x 4 level: the rest keeps its colour.
    D3DXImageLevel level = LevelOf(4, 4, Colours(16, 0x11FF0022));
    const D3DXPixelView all = level.View();
    // One row down and four bytes, or one pixel, along. Keeping the full level's pitch makes the
    // second row start at pixel 9, so the view covers pixels 5, 6, 9 and 10.
    const D3DXPixelView middle{all.Row(1) + 4, all.pitch, 2, 2};
    D3DXSwapRedAndBlue(middle);
    EXPECT_EQ(ColoursOf(level)[5], 0x112200FFu);
    EXPECT_EQ(ColoursOf(level)[4], 0x11FF0022u);
    // The key is the colour after the swap, so this must follow it. A match clears the whole
    // pixel, alpha included.
    D3DXApplyColourKey(middle, 0x112200FF);
    EXPECT_EQ(ColoursOf(level)[10], 0u);
    EXPECT_EQ(ColoursOf(level)[11], 0x11FF0022u);
    // Only alpha changes: the cleared pixel becomes opaque black, and pixel 0 keeps its unswapped
    // colour.
    D3DXMakeOpaque(all);
    EXPECT_EQ(ColoursOf(level)[10], 0xFF000000u);
    EXPECT_EQ(ColoursOf(level)[0], 0xFFFF0022u);
}

TEST(D3DXImageFilterTest, DecodedChannelsBecomeBgra)
{
    struct Case
    {
        int channels;
        std::string bytes;
        Colours expected;
    };
    // One or two channels spread grey over red, green and blue; without an alpha channel, alpha is
    // 0xFF. The two-channel string needs its explicit length because it ends in a zero byte, which
    // would otherwise be taken as the terminator.
    const Case cases[] = {
        {1, "\x10\xF0", {0xFF101010, 0xFFF0F0F0}},
        {2, std::string("\x10\x80\xF0\x00", 4), {0x80101010, 0x00F0F0F0}},
        {3, "\x01\x02\x03\x04\x05\x06", {0xFF010203, 0xFF040506}},
        {4, "\x01\x02\x03\x04\x05\x06\x07\x08", {0x04010203, 0x08050607}},
    };
    for (const Case& c : cases)
    {
        D3DXImageLevel level = D3DXImageLevel::Colour32(2, 1);
        D3DXConvertToColour32(reinterpret_cast<const BYTE*>(c.bytes.data()), c.channels,
                              level.View());
        EXPECT_EQ(ColoursOf(level), c.expected) << c.channels;
    }
}

// Rows wide enough for the sixteen-pixel passes, with pixels left over, at
// widths where the last pass ends at or short of the row's end.
TEST(D3DXImageFilterTest, WideRgbRowsBecomeBgraPixelByPixel)
{
    for (const UINT width : {1u, 15u, 16u, 17u, 32u, 37u})
    {
        constexpr UINT kHeight = 3;
        // The source rows follow each other without padding, so the flat pixel index below runs
        // straight across row ends. With three rows, a pass that writes beyond its row or starts
        // the next one wrongly is noticed.
        const std::string rgb = NoiseBytes(std::size_t{3} * width * kHeight, width);
        D3DXImageLevel level = D3DXImageLevel::Colour32(width, kHeight);
        D3DXConvertToColour32(reinterpret_cast<const BYTE*>(rgb.data()), 3, level.View());
        Colours expected;
        for (std::size_t pixel = 0; pixel < std::size_t{width} * kHeight; ++pixel)
        {
            // Going through BYTE first matters where char is signed: 0x80 would otherwise widen to
            // 0xFFFFFF80 and overwrite the higher channels.
            const auto channel = [&](std::size_t index)
            { return static_cast<D3DCOLOR>(static_cast<BYTE>(rgb[3 * pixel + index])); };
            expected.push_back(0xFF000000u | channel(0) << 16 | channel(1) << 8 | channel(2));
        }
        EXPECT_EQ(ColoursOf(level), expected) << width;
    }
}
