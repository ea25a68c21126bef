/*
 * Checks that ReadImageSize finds the width and height in image bytes and refuses bytes it cannot
 * read. Two parameterized suites share one case type: the first compares the size found with the
 * case's own, the second feeds in cut, foreign or zero-sized images and checks that the caller's
 * size stays as it was. A separate test covers a null pointer.
 */
#include "script/ImageHeader.h"

#include "tests/script/ImageFixtures.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

struct ImageCase
{
    const char* kind;
    std::string bytes;
    std::uint32_t width;
    std::uint32_t height;
};

// GoogleTest finds this overload by argument-dependent lookup and shows a case by its kind instead
// of dumping the bytes of the struct.
void PrintTo(const ImageCase& c, std::ostream* out)
{
    *out << c.kind;
}

class ReadableImages : public testing::TestWithParam<ImageCase>
{
};

class UnreadableImages : public testing::TestWithParam<ImageCase>
{
};

bool Read(const std::string& bytes, ImageSize& size)
{
    return ReadImageSize(bytes.data(), bytes.size(), size);
}

} // namespace

TEST_P(ReadableImages, GiveTheirSize)
{
    const ImageCase& c = GetParam();
    ImageSize size;
    // A refusal ends the test here, since size would then hold nothing worth comparing.
    ASSERT_TRUE(Read(c.bytes, size));
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadableImages,
                         testing::Values(ImageCase{"dds", DdsImage(256, 128), 256, 128},
                                         ImageCase{"png", PngImage(640, 480), 640, 480},
                                         ImageCase{"jpeg", JpegImage(320, 200), 320, 200},
                                         ImageCase{"progressive jpeg", JpegImage(33, 17, 0xC2), 33,
                                                   17},
                                         ImageCase{"bmp", BmpImage(64, 32), 64, 32},
                                         ImageCase{"top-down bmp", BmpImage(64, -32), 64, 32},
                                         ImageCase{"core bmp", CoreBmpImage(12, 34), 12, 34},
                                         ImageCase{"tga", TgaImage(512, 256), 512, 256},
                                         ImageCase{"rle tga", TgaImage(3, 5, 10), 3, 5}));

TEST_P(UnreadableImages, AreRefusedWithoutChangingTheSize)
{
    // The start values differ from each other and from 0, so a reader that clears or half fills
    // size before it fails is caught.
    ImageSize size{7, 9};
    EXPECT_FALSE(Read(GetParam().bytes, size));
    EXPECT_EQ(size.width, 7u);
    EXPECT_EQ(size.height, 9u);
}

// The test does not read the width and height of these cases. A PNG cut to 20 bytes still has its
// width, at offsets 16 to 19, but not its height, so checking the length for the width alone is
// not enough.
INSTANTIATE_TEST_SUITE_P(Faults, UnreadableImages,
                         testing::Values(ImageCase{"empty", "", 0, 0},
                                         ImageCase{"text", "hello, world", 0, 0},
                                         ImageCase{"cut dds", DdsImage(4, 4).substr(0, 100), 0, 0},
                                         ImageCase{"cut png", PngImage(4, 4).substr(0, 20), 0, 0},
                                         ImageCase{"cut jpeg", JpegImage(4, 4).substr(0, 30), 0, 0},
                                         ImageCase{"jpeg without frame",
                                                   JpegImage(4, 4).substr(0, 27) + "\xFF\xD9", 0,
                                                   0},
                                         ImageCase{"cut bmp", BmpImage(4, 4).substr(0, 20), 0, 0},
                                         ImageCase{"tga of unknown type", TgaImage(4, 4, 4), 0, 0},
                                         ImageCase{"zero width", PngImage(0, 4), 0, 0},
                                         ImageCase{"zero height", TgaImage(4, 0), 0, 0}));

// The length is 100, so the refusal has to come from the pointer and not from a lack of bytes.
TEST(ImageHeaderTest, NullDataIsNoImage)
{
    ImageSize size;
    EXPECT_FALSE(ReadImageSize(nullptr, 100, size));
}
