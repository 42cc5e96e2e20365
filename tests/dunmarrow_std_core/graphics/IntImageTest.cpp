/*
 * Checks an image buffer of 8- or 16-bit samples with one, three or four components, from
 * allocation and copying through blending to exchange with QImage, FloatImage and ByteImage. Most
 * tests store samples with set8 or setPixel16, run one operation and read back with get8, which
 * sees the stored bytes, or px16, which sees every image as 16-bit RGBA. Expected values therefore
 * follow the depth rules: widening multiplies by 257, so 255 becomes 65535, and narrowing keeps
 * the high byte. An image without alpha reads as opaque. Position arguments may be negative or too
 * large, and the operations clip them.
 */
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace {

Rgba16 px16(const IntImage& im, int x, int y)
{
    Rgba16 p;
    im.pixel16(x, y, p);
    return p;
}

::testing::AssertionResult isPixel(const Rgba16& p, int r, int g, int b, int a)
{
    if (p.r == r && p.g == g && p.b == b && p.a == a)
        return ::testing::AssertionSuccess();
    // Returning an AssertionResult lets EXPECT_TRUE print both pixels when they differ.
    return ::testing::AssertionFailure() << "got (" << p.r << "," << p.g << "," << p.b << "," << p.a
                                         << ") want (" << r << "," << g << "," << b << "," << a << ")";
}

// For 8-bit images only. pixelIndex counts pixels, so the component count turns it into a byte
// offset: pixel index 1 of an RGBA image starts at byte 4. Nothing checks the list length, and
// more values than components would run into the next pixel.
void set8(IntImage& im, int x, int y, std::initializer_list<int> v)
{
    uint8_t* p = im.data8() + im.pixelIndex(x, y) * size_t(im.componentCount);
    int k = 0;
    for (int s : v)
        p[k++] = uint8_t(s);
}

// Points into the buffer of the image, so the result goes stale once the image gets another
// buffer. Like set8, it is only for 8-bit images.
const uint8_t* get8(const IntImage& im, int x, int y)
{
    return im.data8() + im.pixelIndex(x, y) * size_t(im.componentCount);
}

TEST(IntImage, DefaultAndEmptyImages)
{
    IntImage im;
    EXPECT_EQ(im.width, 0);
    EXPECT_EQ(im.format, IntImage::RGB);
    EXPECT_EQ(im.depth, IntImage::Depth16);
    EXPECT_EQ(im.data, nullptr);
    EXPECT_FALSE(im.hasTransparency());

    // A size with one zero side keeps the other side but has no buffer, so a non-zero width does
    // not prove that data can be read.
    IntImage thin(5, 0, IntImage::RGBA, IntImage::Depth8);
    EXPECT_EQ(thin.width, 5);
    EXPECT_EQ(thin.height, 0);
    EXPECT_EQ(thin.componentCount, 4);
    EXPECT_EQ(thin.data, nullptr);

    // Depth 7 is neither of the two supported depths, so even a 4 by 4 image gets no buffer.
    IntImage oddDepth(4, 4, IntImage::RGB, 7);
    EXPECT_EQ(oddDepth.data, nullptr);
    oddDepth.fill(BlendColor(1, 1, 1, 1), false); // nothing to write, nothing breaks
}

TEST(IntImage, HugeSizesFailAsAllocationsNotAsOverruns)
{
    // The square of the largest int is about 4.6e18 pixels, and at 8 bytes each the product
    // exceeds 64 bits. Unchecked it would wrap to a wrong size, so the constructor has to throw
    // instead.
    EXPECT_THROW(IntImage(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), IntImage::RGBA,
                          IntImage::Depth16),
                 std::bad_alloc);
}

// The leak of the replaced buffer shows under LeakSanitizer in the sanitizer run.
TEST(IntImage, CreateOverALiveImageReplacesItsBuffer)
{
    IntImage im(64, 64, IntImage::RGBA, IntImage::Depth16);
    ASSERT_NE(im.data, nullptr);
    im.create(3, 2, IntImage::Grey, IntImage::Depth8);
    ASSERT_NE(im.data, nullptr);
    EXPECT_EQ(im.componentCount, 1);
    // Writes the last pixel of the new, much smaller image, to show that the buffer fits the new
    // size.
    set8(im, 2, 1, {200});
    EXPECT_EQ(get8(im, 2, 1)[0], 200);
    im.create(0, 0, IntImage::RGB, IntImage::Depth8);
    EXPECT_EQ(im.data, nullptr);
}

TEST(IntImage, ResizeKeepsSamplesOnlyAtTheSameSize)
{
    IntImage im(2, 2, IntImage::RGB, IntImage::Depth8);
    set8(im, 1, 1, {1, 2, 3});
    // The address is compared as well as a sample, so a resize to the same size may not even
    // reallocate.
    void* before = im.data;
    im.resize(2, 2);
    EXPECT_EQ(im.data, before);
    EXPECT_EQ(get8(im, 1, 1)[2], 3);
    // Release clears the size but leaves format and depth, so a later create by size alone would
    // have them.
    im.release();
    EXPECT_EQ(im.width, 0);
    EXPECT_EQ(im.format, IntImage::RGB);
    EXPECT_EQ(im.depth, IntImage::Depth8);
}

TEST(IntImage, CopiesOwnTheirBuffers)
{
    IntImage a(3, 2, IntImage::RGBA, IntImage::Depth8);
    a.fill(BlendColor(1, 0, 0, 1), false);
    IntImage b(a);
    IntImage c;
    c = a;
    EXPECT_NE(b.data, a.data);
    EXPECT_NE(c.data, a.data);
    EXPECT_EQ(c.format, IntImage::RGBA);
    EXPECT_EQ(c.depth, IntImage::Depth8);
    // Overwrites only the original. Both copies must still read 255 there, which a shared buffer
    // would turn into 9.
    set8(a, 0, 0, {9, 9, 9, 9});
    EXPECT_EQ(get8(b, 0, 0)[0], 255);
    EXPECT_EQ(get8(c, 0, 0)[0], 255);
    c = c; // self-assignment keeps the pixels
    EXPECT_EQ(get8(c, 0, 0)[0], 255);
}

TEST(IntImage, SampleConversion)
{
    IntImage rgba8(1, 1, IntImage::RGBA, IntImage::Depth8);
    set8(rgba8, 0, 0, {255, 0, 128, 255});
    EXPECT_TRUE(isPixel(px16(rgba8, 0, 0), 65535, 0, 32896, 65535));

    IntImage rgb16(1, 1, IntImage::RGB, IntImage::Depth16);
    // Shows that narrowing takes the high byte: 511 >> 8 is 1, where rounding 511 / 257 would give
    // 2, and 256 >> 8 is 1, where dividing by 257 and truncating would give 0.
    rgb16.setPixel16(0, 0, Rgba16{511, 65535, 256, 0});
    IntImage rgb8(1, 1, IntImage::RGB, IntImage::Depth8);
    rgb8.copyFrom(rgb16, false, false);
    EXPECT_EQ(get8(rgb8, 0, 0)[0], 1);
    EXPECT_EQ(get8(rgb8, 0, 0)[1], 255);
    EXPECT_EQ(get8(rgb8, 0, 0)[2], 1);

    IntImage grey8(1, 1, IntImage::Grey, IntImage::Depth8);
    // A grey image stores the red value alone. An average of 10, 200 and 30 would give 80, not 10.
    grey8.setPixel16(0, 0, Rgba16{10 * 257, 200 * 257, 30 * 257, 65535});
    EXPECT_EQ(get8(grey8, 0, 0)[0], 10);

    set8(grey8, 0, 0, {77});
    EXPECT_TRUE(isPixel(px16(grey8, 0, 0), 19789, 19789, 19789, 65535));
    IntImage grey16(1, 1, IntImage::Grey, IntImage::Depth16);
    // The same number means different brightness at each depth: 77 in 8 bits reads as 77 * 257 =
    // 19789, in 16 bits it stays 77.
    grey16.data16()[0] = 77;
    EXPECT_TRUE(isPixel(px16(grey16, 0, 0), 77, 77, 77, 65535));
}

TEST(IntImage, CopyFromWithAndWithoutFormat)
{
    IntImage rgb(2, 1, IntImage::RGB, IntImage::Depth8);
    set8(rgb, 0, 0, {1, 2, 3});
    set8(rgb, 1, 0, {4, 5, 6});
    IntImage rgba(2, 1, IntImage::RGBA, IntImage::Depth8);
    // Two different alpha values, so that the copy below can be seen to keep each one. The RGB
    // source has no alpha to give, and at equal depth the existing values stay.
    set8(rgba, 0, 0, {0, 0, 0, 40});
    set8(rgba, 1, 0, {0, 0, 0, 50});
    rgba.copyFrom(rgb, false, false);
    EXPECT_EQ(get8(rgba, 0, 0)[0], 1);
    EXPECT_EQ(get8(rgba, 0, 0)[3], 40);
    EXPECT_EQ(get8(rgba, 1, 0)[3], 50);

    // With the first flag set the destination takes over the format of the source, and its alpha
    // channel goes.
    rgba.copyFrom(rgb, true, false);
    EXPECT_EQ(rgba.format, IntImage::RGB);
    EXPECT_EQ(get8(rgba, 1, 0)[2], 6);

    // Across depths every pixel converts, alpha included.
    IntImage deep(2, 1, IntImage::RGBA, IntImage::Depth16);
    deep.copyFrom(rgb, false, false);
    EXPECT_TRUE(isPixel(px16(deep, 1, 0), 4 * 257, 5 * 257, 6 * 257, 65535));
}

// An opaque white 4 by 3 destination and a smaller 3 by 2 source. Each source pixel carries x * 10
// in red and y * 10 in green, so a destination sample tells which source pixel landed there.
struct CompositeFixture : ::testing::Test {
    IntImage dst{4, 3, IntImage::RGBA, IntImage::Depth8};
    IntImage src{3, 2, IntImage::RGBA, IntImage::Depth8};
    void SetUp() override
    {
        dst.fill(BlendColor(1, 1, 1, 1), false);
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                set8(src, x, y, {x * 10, y * 10, 7, 255});
    }
};

TEST_F(CompositeFixture, StandardModeAlphaRules)
{
    // Alpha 128 over white: red stays 255, while green would be 255 * 127 / 255 = 127 in exact
    // arithmetic. The expected 126 pins the integer result, so a change in rounding shows up here.
    set8(src, 0, 0, {255, 0, 0, 128});
    set8(src, 1, 0, {1, 2, 3, 0});
    set8(src, 2, 0, {9, 8, 7, 255});
    dst.composite(src, 0, 0, BlendStandard);
    const uint8_t* a = get8(dst, 0, 0);
    EXPECT_EQ(a[0], 255);
    EXPECT_EQ(a[1], 126);
    EXPECT_EQ(a[2], 126);
    EXPECT_EQ(a[3], 255);
    EXPECT_EQ(get8(dst, 1, 0)[0], 255); // alpha 0 leaves white
    EXPECT_EQ(get8(dst, 2, 0)[0], 9);   // alpha 255 replaces
    EXPECT_EQ(get8(dst, 3, 0)[0], 255); // beyond the source
}

TEST_F(CompositeFixture, SixteenBitFastPathGivesTheSameHalfOpaqueResult)
{
    IntImage d16(1, 1, IntImage::RGBA, IntImage::Depth16);
    d16.fill(BlendColor(1, 1, 1, 1), false);
    IntImage s16(1, 1, IntImage::RGBA, IntImage::Depth16);
    // 32896 is 128 * 257, the same half opacity as in the 8-bit test. Green should come near 65535
    // - 32896 = 32639, and the tolerance of 2 leaves room for rounding.
    s16.setPixel16(0, 0, Rgba16{65535, 0, 0, 32896});
    d16.composite(s16, 0, 0, BlendStandard);
    const Rgba16 p = px16(d16, 0, 0);
    EXPECT_EQ(p.r, 65535);
    EXPECT_EQ(p.a, 65535);
    EXPECT_NEAR(p.g, 65535 - 32896, 2);
}

TEST_F(CompositeFixture, ClipsOnEverySide)
{
    // Destination (x, y) takes source (x + 1, y + 1), so (1, 0) shows source (2, 1) with red 20.
    dst.composite(src, -1, -1, BlendStandard);
    // Source pixel (1, 1) lands on (0, 0); nothing lands on row 1 or column 2.
    EXPECT_EQ(get8(dst, 0, 0)[0], 10);
    EXPECT_EQ(get8(dst, 0, 0)[1], 10);
    EXPECT_EQ(get8(dst, 1, 0)[0], 20);
    EXPECT_EQ(get8(dst, 2, 0)[0], 255);
    EXPECT_EQ(get8(dst, 0, 1)[0], 255);

    IntImage wide(20, 1, IntImage::RGBA, IntImage::Depth8);
    for (int x = 0; x < 20; ++x)
        set8(wide, x, 0, {x, 0, 0, 255});
    // The source overhangs on both sides: 10 pixels are cut off on the left and 6 on the right,
    // leaving source columns 10 to 13.
    dst.composite(wide, -10, 2, BlendStandard);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(get8(dst, x, 2)[0], 10 + x);

    // An offset equal to the height or width is the first one fully outside. Comparing the whole
    // buffer also catches a stray write elsewhere.
    IntImage before(dst);
    dst.composite(src, 0, dst.height, BlendStandard);
    dst.composite(src, dst.width, 0, BlendStandard);
    dst.composite(src, -100, -100, BlendMultiply);
    EXPECT_EQ(0, std::memcmp(before.data, dst.data, dst.byteCount()));
}

TEST_F(CompositeFixture, OtherModesAgreeBetweenFastAndGeneralPaths)
{
    set8(src, 0, 0, {128, 64, 255, 200});
    // Same colours as the RGBA destination but without alpha, so the two take different blending
    // paths. Their colour channels may differ by at most 1 from rounding.
    IntImage rgbDst(4, 3, IntImage::RGB, IntImage::Depth8);
    rgbDst.fill(BlendColor(0.5, 0.25, 1, 1), false);
    dst.fill(BlendColor(0.5, 0.25, 1, 1), false);
    for (int mode : {BlendScreen, BlendMultiply, BlendDarken, BlendLighten}) {
        // Fresh copies for each mode, otherwise the results of one mode would feed the next.
        IntImage a(dst), b(rgbDst);
        a.composite(src, 0, 0, mode);
        b.composite(src, 0, 0, mode);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(get8(a, 0, 0)[k], get8(b, 0, 0)[k], 1) << "mode " << mode;
    }
    // Multiply of an opaque white source keeps the destination.
    IntImage white(1, 1, IntImage::RGBA, IntImage::Depth8);
    white.fill(BlendColor(1, 1, 1, 1), false);
    IntImage d(dst);
    d.composite(white, 1, 1, BlendMultiply);
    EXPECT_EQ(get8(d, 1, 1)[0], get8(dst, 1, 1)[0]);
    EXPECT_EQ(get8(d, 1, 1)[1], get8(dst, 1, 1)[1]);
}

TEST(IntImage, CompositeOfASourceWithoutAlphaCopiesIt)
{
    IntImage dst(2, 1, IntImage::RGBA, IntImage::Depth8);
    dst.fill(BlendColor(0, 0, 0, 0), false);
    IntImage grey(1, 1, IntImage::Grey, IntImage::Depth16);
    // 25700 narrows to 100, which must appear in all three colour channels with alpha 255. The
    // destination starts fully transparent, so the untouched pixel still shows alpha 0.
    grey.data16()[0] = 100 * 257;
    dst.composite(grey, 1, 0, BlendStandard);
    EXPECT_EQ(get8(dst, 1, 0)[0], 100);
    EXPECT_EQ(get8(dst, 1, 0)[2], 100);
    EXPECT_EQ(get8(dst, 1, 0)[3], 255);
    EXPECT_EQ(get8(dst, 0, 0)[3], 0);
}

TEST(IntImage, FillAndColourOnlyFill)
{
    IntImage im(2, 2, IntImage::RGBA, IntImage::Depth16);
    // Fractions are cut, not rounded: 0.5 * 65535 = 32767.5 gives 32767, and 0.25 * 65535 =
    // 16383.75 gives 16383.
    im.fill(BlendColor(0, 0.5, 1, 0.25), false);
    EXPECT_TRUE(isPixel(px16(im, 1, 1), 0, 32767, 65535, 16383));
    // The flag protects alpha, so 16383 from the previous fill remains although the colour asks
    // for 1.
    im.fill(BlendColor(1, 1, 1, 1), true);
    EXPECT_TRUE(isPixel(px16(im, 0, 1), 65535, 65535, 65535, 16383));

    IntImage grey(2, 1, IntImage::Grey, IntImage::Depth8);
    // Only red counts for a grey image: 0.2 * 255 = 51, and the two 0.9 values have no effect.
    grey.fill(BlendColor(0.2, 0.9, 0.9, 1), false);
    EXPECT_EQ(get8(grey, 1, 0)[0], 51);
}

TEST(IntImage, Flips)
{
    IntImage im(3, 3, IntImage::RGB, IntImage::Depth16);
    // Red holds the column and green the row, so after a flip each sample names the place it came
    // from.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            im.setPixel16(x, y, Rgba16{uint16_t(x), uint16_t(y), uint16_t(x * 10 + y), 0});
    IntImage orig(im);
    im.flipHorizontal();
    EXPECT_EQ(px16(im, 0, 0).r, 2);
    EXPECT_EQ(px16(im, 1, 2).b, 12); // middle column stays
    im.flipHorizontal();
    // Two flips must restore every byte, which also covers the pixels not checked one by one.
    EXPECT_EQ(0, std::memcmp(orig.data, im.data, im.byteCount()));
    im.flipVertical();
    EXPECT_EQ(px16(im, 2, 0).g, 2);
    EXPECT_EQ(px16(im, 2, 1).g, 1);
}

TEST(IntImage, TransparencyAndPremultiply)
{
    IntImage rgb(2, 1, IntImage::RGB, IntImage::Depth8);
    set8(rgb, 0, 0, {200, 100, 50});
    IntImage rgbCopy(rgb);
    // Without an alpha channel there is nothing to multiply by, so the buffer must stay byte for
    // byte the same.
    rgb.premultiplyAlpha();
    EXPECT_EQ(0, std::memcmp(rgb.data, rgbCopy.data, rgb.byteCount()));
    EXPECT_FALSE(rgb.hasTransparency());

    IntImage rgba(2, 1, IntImage::RGBA, IntImage::Depth8);
    // The two ends of the alpha range need no rounding: 0 turns the colour to 0, 255 leaves it as
    // it is. One pixel below 255 is enough for hasTransparency.
    set8(rgba, 0, 0, {200, 100, 50, 0});
    set8(rgba, 1, 0, {200, 100, 50, 255});
    EXPECT_TRUE(rgba.hasTransparency());
    rgba.premultiplyAlpha();
    EXPECT_EQ(get8(rgba, 0, 0)[0], 0);
    EXPECT_EQ(get8(rgba, 0, 0)[3], 0);
    EXPECT_EQ(get8(rgba, 1, 0)[0], 200);
    set8(rgba, 0, 0, {0, 0, 0, 255});
    EXPECT_FALSE(rgba.hasTransparency());
}

TEST(IntImage, RegionCopyAndPasteStayInside)
{
    IntImage big(4, 4, IntImage::RGB, IntImage::Depth8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            set8(big, x, y, {x, y, 0});
    IntImage small(3, 3, IntImage::RGBA, IntImage::Depth16);
    // Alpha 0 serves as a marker: a copied RGB pixel arrives opaque, so any pixel still at 0 was
    // not written.
    small.fill(BlendColor(1, 1, 1, 0), false);
    // The offset is a position in the large image: small (x, y) reads big (x + 2, y - 1). So (1,
    // 1) gets (3, 0), while (0, 0) would need row -1 and (2, 1) column 4.
    big.copyRegionTo(small, 2, -1);
    EXPECT_EQ(px16(small, 0, 0).a, 0);                 // above the image: untouched
    EXPECT_TRUE(isPixel(px16(small, 1, 1), 3 * 257, 0, 0, 65535));
    EXPECT_EQ(px16(small, 2, 1).a, 0);                 // right of the image: untouched

    IntImage dst(3, 3, IntImage::RGB, IntImage::Depth8);
    dst.fill(BlendColor(0, 0, 0, 1), false);
    // Here the offset is where the corner of the pasted image lands: destination (x, y) reads big
    // (x + 2, y - 1), so (0, 1) gets (2, 0) and (1, 2) gets (3, 1).
    dst.pasteAt(big, -2, 1);
    EXPECT_EQ(get8(dst, 0, 1)[0], 2);
    EXPECT_EQ(get8(dst, 1, 2)[1], 1);
    EXPECT_EQ(get8(dst, 0, 0)[0], 0);
}

struct QImageCase {
    QImage::Format format;
    // Becomes part of the test name, where GoogleTest accepts only letters, digits and
    // underscores, and must be unique.
    const char* name;
};

class FromQImageTest : public ::testing::TestWithParam<QImageCase> {};

TEST_P(FromQImageTest, ReadsEachFormatByItsMeaning)
{
    QImage argb(2, 1, QImage::Format_ARGB32);
    // Both pixels are opaque, so the premultiplied format keeps their colours exactly.
    argb.setPixel(0, 0, qRgba(200, 100, 50, 255));
    argb.setPixel(1, 0, qRgba(10, 20, 30, 255));
    const QImage picture = argb.convertToFormat(GetParam().format);
    // Starts at another size on purpose: fromQImage has to resize the image to that of the
    // picture.
    IntImage im(1, 1, IntImage::RGBA, IntImage::Depth8);
    im.fromQImage(picture);
    ASSERT_EQ(im.width, 2);
    ASSERT_EQ(im.height, 1);
    for (int x = 0; x < 2; ++x) {
        // Taken from the converted picture, not from the original colours, because the grey and
        // 16-bit RGB formats have already changed them.
        const QRgb expected = picture.pixel(x, 0);
        EXPECT_EQ(get8(im, x, 0)[0], qRed(expected)) << GetParam().name;
        EXPECT_EQ(get8(im, x, 0)[1], qGreen(expected)) << GetParam().name;
        EXPECT_EQ(get8(im, x, 0)[2], qBlue(expected)) << GetParam().name;
        EXPECT_EQ(get8(im, x, 0)[3], 255) << GetParam().name;
    }
    // Lossless formats give back the colours exactly.
    if (GetParam().format != QImage::Format_Grayscale8 && GetParam().format != QImage::Format_RGB16) {
        EXPECT_EQ(get8(im, 0, 0)[0], 200) << GetParam().name;
        EXPECT_EQ(get8(im, 1, 0)[2], 30) << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FromQImageTest,
                         ::testing::Values(QImageCase{QImage::Format_ARGB32, "ARGB32"},
                                           QImageCase{QImage::Format_RGB32, "RGB32"},
                                           QImageCase{QImage::Format_RGB888, "RGB888"},
                                           QImageCase{QImage::Format_Grayscale8, "Grayscale8"},
                                           QImageCase{QImage::Format_RGBA64, "RGBA64"},
                                           QImageCase{QImage::Format_ARGB32_Premultiplied, "Premultiplied"},
                                           QImageCase{QImage::Format_RGB16, "RGB16"}),
                         [](const ::testing::TestParamInfo<QImageCase>& info) { return std::string(info.param.name); });

TEST(IntImage, FromQImageKeepsAlphaAndDepth)
{
    QImage argb(1, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(200, 100, 50, 128));
    IntImage im(1, 1, IntImage::RGBA, IntImage::Depth16);
    // The bytes of this format are stored in another order than those of ARGB32, so a swapped red
    // and blue would show. The 16-bit depth of the image stays and the samples are widened.
    im.fromQImage(argb.convertToFormat(QImage::Format_RGBA8888));
    EXPECT_TRUE(isPixel(px16(im, 0, 0), 200 * 257, 100 * 257, 50 * 257, 128 * 257));

    // A null picture empties the image instead of leaving the old pixels.
    im.fromQImage(QImage());
    EXPECT_EQ(im.width, 0);
    EXPECT_EQ(im.data, nullptr);
}

TEST(IntImage, ToQImageWritesWordsAndRegions)
{
    IntImage grey(3, 2, IntImage::Grey, IntImage::Depth16);
    // Column x holds (x + 1) * 2570, which narrows to 10, 20 and 30.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            grey.data16()[y * 3 + x] = uint16_t((x + 1) * 257 * 10);
    QImage picture;
    intImageToQImage(picture, grey);
    ASSERT_EQ(picture.width(), 3);
    ASSERT_EQ(picture.format(), QImage::Format_ARGB32);
    EXPECT_EQ(picture.pixel(2, 1), qRgba(30, 30, 30, 255));

    // A picture of another pixel size is made 32-bit rather than overrun.
    QImage small(3, 2, QImage::Format_Grayscale8);
    small.fill(0);
    intImageToQImage(small, grey);
    EXPECT_EQ(small.depth(), 32);
    EXPECT_EQ(small.pixel(0, 0), qRgba(10, 10, 10, 255));

    IntImage rgba(3, 2, IntImage::RGBA, IntImage::Depth8);
    // Alpha 0.5 becomes 127, since 127.5 is cut.
    rgba.fill(BlendColor(1, 0, 0, 0.5), false);
    QImage target(3, 2, QImage::Format_ARGB32);
    target.fill(0);
    // Reaches past the 3 by 2 image, so only pixels (1, 1) and (2, 1) are written. The target was
    // zeroed to make untouched pixels visible.
    PixelRect region{1, 1, 5, 5};
    intImageToQImage(target, rgba, &region);
    EXPECT_EQ(target.pixel(0, 0), 0u);
    EXPECT_EQ(target.pixel(2, 1), qRgba(255, 0, 0, 127));
    PixelRect outside{10, -20, 4, 4};
    intImageToQImage(target, rgba, &outside);
    // The right edge, 1 plus the largest int, does not fit an int, so clipping must not rest on
    // that plain sum. Column 0 lies left of the region and stays 0.
    PixelRect huge{1, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    intImageToQImage(target, rgba, &huge);
    EXPECT_EQ(target.pixel(0, 1), 0u);
    EXPECT_EQ(target.pixel(1, 0), qRgba(255, 0, 0, 127));
}

TEST(IntImage, IntoFloatImage)
{
    IntImage grey(2, 1, IntImage::Grey, IntImage::Depth8);
    set8(grey, 0, 0, {77});
    set8(grey, 1, 0, {255});
    // Three components and one pixel, while the source has one component and two pixels: with the
    // flag false the size follows the source but the component count stays. Grey goes into the
    // first component only, so data[1] is 0 and the second pixel starts at data[3].
    FloatImage f(1, 1, 3);
    f.fromIntImage(grey, false);
    EXPECT_EQ(f.fPixelWidth, 3);
    EXPECT_FLOAT_EQ(f.data[0], 77.0f);
    EXPECT_FLOAT_EQ(f.data[1], 0.0f);
    EXPECT_FLOAT_EQ(f.data[3], 255.0f);

    FloatImage g;
    g.fromIntImage(grey, true);
    EXPECT_EQ(g.fPixelWidth, 1);

    FloatImage withAlpha(1, 1, 4);
    // The source has no alpha, so the fourth component is filled with 255, opaque on the float
    // scale.
    withAlpha.fromIntImage(grey, false);
    EXPECT_FLOAT_EQ(withAlpha.data[3], 255.0f);

    IntImage rgba16(1, 1, IntImage::RGBA, IntImage::Depth16);
    // Float samples use the range 0 to 255 whatever the source depth: 32896 / 257 = 128 and 257 /
    // 257 = 1.
    rgba16.setPixel16(0, 0, Rgba16{65535, 32896, 0, 257});
    FloatImage h;
    h.fromIntImage(rgba16, true);
    ASSERT_EQ(h.fPixelWidth, 4);
    EXPECT_FLOAT_EQ(h.data[1], 128.0f);
    EXPECT_FLOAT_EQ(h.data[3], 1.0f);

    // A source of another depth has no samples: every pixel takes the start colour.
    IntImage noSamples(2, 1, IntImage::RGB, 7);
    FloatImage kept(2, 1, 4);
    // A value that differs from the start colour of black with alpha 255, so samples left over
    // from before would be noticed.
    std::fill(kept.data, kept.data + kept.sampleCount(), 77.0f);
    kept.fromIntImage(noSamples, false);
    for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(kept.pixelAt(x, 0)[0], 0.0f) << x;
        EXPECT_EQ(kept.pixelAt(x, 0)[2], 0.0f) << x;
        EXPECT_EQ(kept.pixelAt(x, 0)[3], 255.0f) << x;
    }
}

TEST(IntImage, FromImageBuffersClampsInsteadOfWrapping)
{
    FloatImage f(6, 1, 3);
    // Three samples per pixel: 300, -4 and 1e30 form pixel 1, and NaN, 77 and 254.9 form pixel 2.
    // Converting an out-of-range float to an integer is undefined in C++, so clamping has to come
    // before the cast. The fraction of 254.9 is cut.
    const float samples[18] = {255.0f, 128.0f, 0.0f, 300.0f, -4.0f, 1e30f,
                               std::nanf(""), 77.0f, 254.9f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(samples, samples + 18, f.data);
    IntImage i8(1, 1, IntImage::RGB, IntImage::Depth8);
    f.toIntImage(i8, false);
    ASSERT_EQ(i8.width, 6);
    EXPECT_EQ(get8(i8, 0, 0)[0], 255);
    EXPECT_EQ(get8(i8, 0, 0)[1], 128);
    EXPECT_EQ(get8(i8, 1, 0)[0], 255); // 300 clamps
    EXPECT_EQ(get8(i8, 1, 0)[1], 0);   // -4 clamps
    EXPECT_EQ(get8(i8, 1, 0)[2], 255);
    EXPECT_EQ(get8(i8, 2, 0)[0], 255); // NaN reads as full scale, as FloatImage::clamp has it
    EXPECT_EQ(get8(i8, 2, 0)[1], 77);
    EXPECT_EQ(get8(i8, 2, 0)[2], 254);

    IntImage i16(1, 1, IntImage::RGBA, IntImage::Depth16);
    // The flag makes the target take RGB from the three components, while its 16-bit depth stays:
    // 128 becomes 32896.
    f.toIntImage(i16, true);
    ASSERT_EQ(i16.format, IntImage::RGB);
    EXPECT_EQ(i16.depth, IntImage::Depth16);
    EXPECT_TRUE(isPixel(px16(i16, 0, 0), 65535, 32896, 0, 65535));
    EXPECT_EQ(px16(i16, 1, 0).r, 65535);

    ByteImage b(1, 1, 4);
    b.data[0] = 77;
    b.data[1] = 255;
    b.data[2] = 1;
    b.data[3] = 128;
    // A default image is 16-bit, so the bytes are widened: 77 to 19789 and 1 to 257.
    IntImage t;
    b.toIntImage(t, true);
    EXPECT_EQ(t.format, IntImage::RGBA);
    EXPECT_TRUE(isPixel(px16(t, 0, 0), 19789, 65535, 257, 32896));
}

} // namespace

// Complements the same-depth copy that keeps existing alpha: a buffer made by the copy itself has
// no earlier alpha worth keeping.
TEST(IntImage, CopyIntoAFreshRgbaBufferMakesAnRgbSourceOpaque)
{
    IntImage rgb(3, 2, IntImage::RGB, IntImage::Depth16);
    // The alpha of 0 passed here is lost, as an RGB image has no place for it, and must not
    // reappear in the copy.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            rgb.setPixel16(x, y, Rgba16{1000, 2000, 3000, 0});
    IntImage picture(0, 0, IntImage::RGBA, IntImage::Depth16);  // empty: the copy makes its buffer
    picture.copyFrom(rgb, false, false);
    ASSERT_EQ(picture.format, IntImage::RGBA);
    // Checks every pixel, because one left without an alpha value might pass unnoticed in a sample
    // of a few.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(isPixel(px16(picture, x, y), 1000, 2000, 3000, 65535)) << x << "," << y;
}
