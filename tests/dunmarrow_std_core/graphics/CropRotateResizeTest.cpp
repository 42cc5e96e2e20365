/*
 * Pins down the geometry of cropping, turning and resizing on float, 8-bit and IntImage pictures.
 * Many sources carry their own coordinates as colours, so a value read from the result tells which
 * source pixels were blended into it. The straightening factor and the matrix conventions come
 * first, then cropRotateResize with crops, bands, angles and unusable input, then the point
 * samplers, plain reductions and region copies. Where the target is null, a new picture comes back
 * and the test owns it through a unique_ptr.
 */
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "dunmarrow_std_core/graphics/Transform4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// R = column, G = row, B = 10 + (column + row) / 4: every pixel known, smooth, none black.
FloatImage codedImage(int w, int h, int channels = 3)
{
    // Red and green wrap at 256, so a test on a larger picture must check coordinates below that.
    // Blue starts at 10, which tells a source pixel from black, and alpha is 200, so an opaque 255
    // in a result cannot have come from the source.
    FloatImage im(w, h, channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = im.pixelAt(x, y);
            p[0] = float(x % 256);
            p[1] = float(y % 256);
            p[2] = 10.0f + float(x + y) * 0.25f;
            if (channels == 4)
                p[3] = 200.0f;
        }
    return im;
}

TEST(StraightenScale, KnownFactors)
{
    // The factor that lets a turned picture still cover its frame is cos a + (long side / short
    // side) x sin a. For 400 x 300 at 45 degrees that is 0.7071 + 1.3333 x 0.7071 = 1.6499, and at
    // 90 degrees 0 + 1.3333.
    EXPECT_NEAR(straightenScale(400, 300, 90), 1.3333f, 1e-4);
    EXPECT_NEAR(straightenScale(400, 300, 45), 1.6499f, 1e-4);
    EXPECT_NEAR(straightenScaleDouble(400, 300, 45), 1.649915, 1e-6);
    const float ten = straightenScale(400, 300, 10);
    EXPECT_FLOAT_EQ(straightenScale(400, 300, -10), ten);
    EXPECT_NEAR(straightenScale(400, 300, 190), ten, 1e-5);
    EXPECT_NEAR(straightenScale(300, 400, 10), ten, 1e-6); // orientation does not matter
    EXPECT_EQ(straightenScale(400, 300, 0), 1.0f);
    EXPECT_EQ(straightenScale(400, 300, std::nanf("")), 1.0f);
    EXPECT_EQ(straightenScale(0, 300, 10), 1.0f);
}

TEST(Transform4, RotationScaleAndOrder)
{
    float x, y;
    Transform4::rotate(0, 0, 1, 30).map(1, 0, x, y);
    EXPECT_NEAR(x, std::cos(30 * M_PI / 180), 1e-6);
    EXPECT_NEAR(y, -std::sin(30 * M_PI / 180), 1e-6);

    // multiply(a, b) makes a x b: b applies to the point first.
    Transform4 m = Transform4::translate(10, 20, 0);
    // The product replaces m. The point (1, 1) is scaled to (2, 3) and then moved to (12, 23); the
    // opposite order would give (22, 63).
    Transform4::multiply(m, Transform4::scale(2, 3, 1));
    m.map(1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, 23);
}

TEST(Transform4, DoubleProductRoundsEachSumToFloat)
{
    double a[16], b[16];
    matrix4x4Identity(a);
    matrix4x4Identity(b);
    a[0] = 1.0 / 3.0;
    multiplyMatrix4x4(a, b);
    EXPECT_EQ(a[0], double(float(1.0 / 3.0)));
    EXPECT_NE(a[0], 1.0 / 3.0);

    double r[16], p[16];
    matrix4x4Rotate(r, 0, 0, 1, 90);
    matrix4x4Translate(p, 5, 0, 0);
    // Elements 12 and 13 hold the translation, so after the product they tell where the origin
    // lands.
    multiplyMatrix4x4(r, p);
    EXPECT_NEAR(r[12], 0.0, 1e-6); // (5, 0) turned by minus 90 degrees lands on (0, -5)
    EXPECT_NEAR(r[13], -5.0, 1e-6);
}

TEST(CropRotateResize, IdentityCopiesAndKeepsTheScale)
{
    FloatImage src = codedImage(30, 20);
    src.scale = 1.5f;
    std::unique_ptr<FloatImage> out(src.cropRotateResize(30, 20, nullptr, 0, nullptr, nullptr, false));
    ASSERT_EQ(out->width, 30);
    ASSERT_EQ(out->height, 20);
    EXPECT_EQ(out->scale, 1.5f);
    for (size_t i = 0; i < src.sampleCount(); ++i)
        ASSERT_EQ(out->data[i], src.data[i]) << i;
}

TEST(CropRotateResize, SizeFromTheCropIsOneLessThanTheKeptPixels)
{
    FloatImage src = codedImage(40, 30);
    // The first two fractions trim the sides, the last two top and bottom. A quarter off both
    // sides leaves columns 10 to 29, 20 of them, and a requested size of 0 x 0 takes the crop's
    // size less one: 19 x 29.
    CropFractions crop{0.25f, 0.25f, 0, 0};
    FloatImage out;
    src.cropRotateResize(0, 0, &crop, 0, nullptr, &out, false);
    EXPECT_EQ(out.width, 19);
    EXPECT_EQ(out.height, 29);
    EXPECT_EQ(out.scale, 1.0f);
    EXPECT_FLOAT_EQ(out.pixelAt(0, 0)[0], 10.0f);
    EXPECT_FLOAT_EQ(out.pixelAt(3, 4)[1], 4.0f);
}

TEST(CropRotateResize, HalvingUsesATwoByTwoBox)
{
    FloatImage src = codedImage(1000, 800);
    src.scale = 1.25f;
    FloatImage out;
    // Half the size doubles the scale, 1.25 x 2 = 2.5. At target x = 0 the box would begin at
    // column -1; the expected 0.5 is the mean of columns 0 and 1, so the box stays inside the
    // picture at the edge.
    src.cropRotateResize(500, 400, nullptr, 0, nullptr, &out, false);
    ASSERT_EQ(out.width, 500);
    ASSERT_EQ(out.height, 400);
    EXPECT_FLOAT_EQ(out.scale, 2.5f);
    // Target x reads the box centred on source x = 2 x: columns 2x - 1 and 2x.
    EXPECT_FLOAT_EQ(out.pixelAt(0, 0)[0], 0.5f);
    EXPECT_FLOAT_EQ(out.pixelAt(10, 0)[0], 19.5f);
    EXPECT_FLOAT_EQ(out.pixelAt(10, 7)[1], 13.5f);
}

TEST(CropRotateResize, QuarteringWidensTheFootprintTo472)
{
    // One bright column: a 4-pixel box would not reach it, the widened 4.72 box does.
    FloatImage src(400, 320, 3);
    src.fill(0, 0, 0, 255);
    for (int y = 0; y < 320; ++y)
        src.pixelAt(42, y)[0] = 255.0f;
    FloatImage out;
    src.cropRotateResize(100, 80, nullptr, 0, nullptr, &out, false);
    EXPECT_FLOAT_EQ(out.scale, 4.0f);
    // Target column 10 lies at source x = 40, so the box runs from 37.64 to 42.36 and covers 0.36
    // of column 42: 255 x 0.36 / 4.72 = 19.45. Target column 12 is centred on 48; its box starts
    // at 45.64 and misses the bright column.
    const float x0 = 40.0f - 4.72f / 2.0f;
    const float x1 = x0 + 4.72f;
    const float w = x1 - std::floor(x1);
    EXPECT_NEAR(out.pixelAt(10, 40)[0], 255.0f * w / 4.72f, 0.01f);
    EXPECT_FLOAT_EQ(out.pixelAt(12, 40)[0], 0.0f);
}

TEST(CropRotateResize, CropIsTrimmedEvenlyToTheRequestedAspect)
{
    FloatImage src = codedImage(100, 100);
    CropFractions crop{0.25f, 0.25f, 0.25f, 0.25f};
    FloatImage out;
    // The crop is 50 x 50 from (25, 25) and the target is twice as wide as high, so rows 37.5 to
    // 62.5 remain. Whole pixels are taken at this reduction of 1: row 37.5 gives 38 and row 61.5
    // gives 62, with no blend of neighbours.
    src.cropRotateResize(50, 25, &crop, 0, nullptr, &out, false);
    // The crop keeps its 50-pixel width and loses 12.5 rows at top and bottom.
    EXPECT_FLOAT_EQ(out.pixelAt(0, 0)[0], 25.0f);
    EXPECT_FLOAT_EQ(out.pixelAt(0, 0)[1], 38.0f);
    EXPECT_FLOAT_EQ(out.pixelAt(49, 24)[0], 74.0f);
    EXPECT_FLOAT_EQ(out.pixelAt(49, 24)[1], 62.0f);
}

TEST(CropRotateResize, BorderInsetsStayOpaqueBlack)
{
    FloatImage src = codedImage(100, 100);
    PixelInsets band{20, 20, 20, 20};
    FloatImage out;
    src.cropRotateResize(100, 100, nullptr, 0, &band, &out, false);
    // Positions 19 and 80 are the innermost pixels of the bands, and 20 and 79 the outermost kept
    // ones, so a slip of one pixel shows in either direction.
    for (int p : {0, 19, 80, 99}) {
        const float* px = out.pixelAt(p, 50);
        EXPECT_EQ(px[0] + px[1] + px[2], 0.0f) << p;
        EXPECT_EQ(out.pixelAt(50, p)[2], 0.0f) << p;
    }
    EXPECT_GT(out.pixelAt(20, 20)[2], 0.0f);
    EXPECT_GT(out.pixelAt(79, 79)[2], 0.0f);

    FloatImage rgba = codedImage(100, 100, 4);
    // The target is reused with four channels here and one channel below, so it has to take the
    // channel count of its source.
    rgba.cropRotateResize(100, 100, nullptr, 0, &band, &out, false);
    EXPECT_EQ(out.pixelAt(5, 5)[3], 255.0f);

    FloatImage grey(100, 100, 1);
    grey.fill(0, 0, 0, 0); // no-op on grey; set by hand
    for (size_t i = 0; i < grey.sampleCount(); ++i)
        grey.data[i] = 99.0f;
    grey.cropRotateResize(100, 100, nullptr, 0, &band, &out, false);
    EXPECT_EQ(out.pixelAt(5, 5)[0], 0.0f);
    EXPECT_EQ(out.pixelAt(50, 50)[0], 99.0f);
}

class StraightenTest : public ::testing::TestWithParam<float> {};

TEST_P(StraightenTest, NoCornerOfTheFrameShowsOutsideThePhoto)
{
    FloatImage src = codedImage(400, 300);
    FloatImage out;
    src.cropRotateResize(400, 300, nullptr, GetParam(), nullptr, &out, false);
    // A weighted mean of pixels inside the photo cannot fall below blue 10, so a value under 9
    // means that black from outside was mixed in. The picture must be enlarged enough to hide its
    // turned corners.
    int black = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            if (out.pixelAt(x, y)[2] < 9.0f)
                ++black;
    EXPECT_EQ(black, 0);
    // The centre stays where it was.
    EXPECT_NEAR(out.pixelAt(200, 150)[0], 200.0f, 2.0f);
    EXPECT_NEAR(out.pixelAt(200, 150)[1], 150.0f, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Angles, StraightenTest, ::testing::Values(5.0f, -5.0f, 45.0f, 90.0f, 170.0f));

TEST(CropRotateResize, EightBitRunsTheSameGeometry)
{
    ByteImage src(64, 48, 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = src.pixelAt(x, y);
            p[0] = uint8_t(x * 2);
            p[1] = uint8_t(y * 3);
            p[2] = 90;
            p[3] = 255;
        }
    ByteImage out;
    src.cropRotateResize(32, 24, nullptr, 0, nullptr, &out, false);
    EXPECT_EQ(out.fPixelWidth, 4);
    EXPECT_EQ(out.pixelAt(10, 0)[0], 39); // columns 19 and 20: (38 + 40) / 2
    EXPECT_EQ(out.pixelAt(5, 5)[2], 90);  // uniform channel stays exact
    EXPECT_EQ(out.pixelAt(5, 5)[3], 255);
}

TEST(CropRotateResize, DegenerateCropsGiveADefinedPicture)
{
    FloatImage src = codedImage(50, 40);
    // In turn: sides that overlap and leave a negative width, top and bottom that meet and leave
    // no height, everything cut away, and values that are not a number, negative or huge.
    const CropFractions crops[] = {
        {0.6f, 0.6f, 0, 0}, {0, 0, 0.5f, 0.5f}, {1, 1, 1, 1}, {std::nanf(""), 0, -3, 1e30f}};
    for (const CropFractions& c : crops) {
        FloatImage out;
        src.cropRotateResize(10, 8, &c, 3.0f, nullptr, &out, false);
        ASSERT_EQ(out.width, 10);
        for (size_t i = 0; i < out.sampleCount(); ++i)
            ASSERT_TRUE(std::isfinite(out.data[i]));
        FloatImage fromCrop;
        src.cropRotateResize(0, 0, &c, 0, nullptr, &fromCrop, false);
        EXPECT_GE(fromCrop.width, 1);
        EXPECT_GE(fromCrop.height, 1);
    }
    FloatImage out;
    src.cropRotateResize(10, 8, nullptr, std::nanf(""), nullptr, &out, false);
    EXPECT_TRUE(std::isfinite(out.data[0]));

    FloatImage empty;
    // An empty source still returns an object, so the result can be dereferenced; it is the pixel
    // pointer that is null.
    std::unique_ptr<FloatImage> none(empty.cropRotateResize(0, 0, nullptr, 0, nullptr, nullptr, false));
    EXPECT_EQ(none->data, nullptr);
}

TEST(SampleFiltered, UniformAreasStayExact)
{
    FloatImage f(10, 10, 3);
    f.fill(0.1f, 33.3f, 254.9f, 0);
    float out[3] = {0, 0, 0};
    // The 3.7 box covers x 2.45 to 6.15 and y 3.25 to 6.95, with fractional weights at its edges.
    // Weighted sums can drift in the last bits, so exact equality is demanded to keep flat areas
    // flat.
    FloatImage::sampleFiltered(f, 4.3f, 5.1f, 3.7f, out);
    EXPECT_EQ(out[0], 0.1f);
    EXPECT_EQ(out[1], 33.3f);
    EXPECT_EQ(out[2], 254.9f);

    ByteImage b(10, 10, 3);
    b.fill(7, 77, 177, 0);
    uint8_t o8[3] = {0, 0, 0};
    ByteImage::sampleFiltered(b, 4.3f, 5.1f, 3.7f, o8);
    EXPECT_EQ(o8[0], 7);
    EXPECT_EQ(o8[2], 177);
}

TEST(SampleFiltered, TransparentPixelsPullTowardTransparentBlack)
{
    FloatImage f(4, 4, 4);
    f.fill(200, 100, 50, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            for (int k = 0; k < 4; ++k)
                f.pixelAt(x, y)[k] = 0.0f;
    float out[4] = {0, 0, 0, 0};
    // The box spans 1 to 3 in both directions. Colour is averaged without dividing by alpha, so
    // red is (0 + 200) / 2 = 100 and not 200.
    FloatImage::sampleFiltered(f, 2.0f, 2.0f, 2.0f, out);
    // Columns 1 and 2 weigh equally; column 1 is transparent and adds only weight.
    EXPECT_FLOAT_EQ(out[0], 100.0f);
    EXPECT_FLOAT_EQ(out[3], 127.5f);
}

TEST(SampleFiltered, BilinearOnAOnePixelWideSourceStaysInside)
{
    FloatImage thin(1, 5, 3);
    for (int y = 0; y < 5; ++y)
        thin.pixelAt(0, y)[0] = float(y * 10), thin.pixelAt(0, y)[1] = 1, thin.pixelAt(0, y)[2] = 2;
    float out[3] = {-1, -1, -1};
    // At y = 2.5 rows 2 and 3 count equally, (20 + 30) / 2 = 25. At x = 0.7 the right-hand
    // neighbour would be column 1, which does not exist, so column 0 must supply the whole value.
    FloatImage::sampleFiltered(thin, 0.7f, 2.5f, 0.5f, out);
    EXPECT_FLOAT_EQ(out[0], 25.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);

    FloatImage out2;
    thin.cropRotateResize(4, 20, nullptr, 0, nullptr, &out2, false);
    EXPECT_EQ(out2.width, 4);
    for (size_t i = 0; i < out2.sampleCount(); ++i)
        ASSERT_TRUE(std::isfinite(out2.data[i]));

    IntImage dot(1, 1, IntImage::RGBA, IntImage::Depth8);
    dot.fill(BlendColor(1, 0, 0, 1), false);
    Rgba16 p;
    dot.sampleFiltered16(0.4f, 0.6f, 0.25f, p);
    EXPECT_EQ(p.r, 65535);
    EXPECT_EQ(p.a, 65535);
}

TEST(DownsampleFrom, NearestCentreSampleAndScaledInsets)
{
    FloatImage src = codedImage(40, 20);
    // Insets are left, right, top and bottom, and shrink with their own axis: 8 / 4 = 2 and 4 / 4
    // = 1 across, 6 / 2 = 3 and 2 / 2 = 1 down.
    src.borderInsets = {8, 4, 6, 2};
    FloatImage dst(10, 10, 4);
    dst.fill(0, 0, 0, 123);
    dst.downsampleFrom(src);
    EXPECT_FLOAT_EQ(dst.pixelAt(1, 1)[0], 6.0f); // 1 x 4 + 2
    EXPECT_FLOAT_EQ(dst.pixelAt(1, 1)[1], 3.0f); // 1 x 2 + 1
    EXPECT_FLOAT_EQ(dst.pixelAt(1, 1)[3], 123.0f); // RGB into RGBA leaves alpha
    EXPECT_EQ(dst.borderInsets.left, 2);
    EXPECT_EQ(dst.borderInsets.right, 1);
    EXPECT_EQ(dst.borderInsets.top, 3);
    EXPECT_EQ(dst.borderInsets.bottom, 1);
    EXPECT_EQ(dst.scale, 1.0f);
}

TEST(CopyRegionTo, CopiesAndMakesAlphaOpaque)
{
    FloatImage src = codedImage(10, 10);
    src.scale = 3.0f;
    src.borderInsets = {1, 2, 3, 4};
    FloatImage dst(4, 4, 4);
    dst.fill(0, 0, 0, 0);
    // The region starts at source column 8, row 2, so dst (1, 0) is source (9, 2) and dst column 2
    // would need source column 10. Scale and insets are taken over as they are, not adjusted to
    // the offset.
    src.copyRegionTo(dst, 8, 2);
    EXPECT_FLOAT_EQ(dst.pixelAt(1, 0)[0], 9.0f);
    EXPECT_FLOAT_EQ(dst.pixelAt(1, 0)[3], 255.0f);
    EXPECT_FLOAT_EQ(dst.pixelAt(2, 0)[3], 0.0f); // past the right edge: untouched
    EXPECT_EQ(dst.scale, 3.0f);
    EXPECT_EQ(dst.borderInsets.bottom, 4);
}

TEST(IntImageGeometry, ScaledToFitAsksForTheLargestFittingSize)
{
    IntImage wide(400, 200, IntImage::RGB, IntImage::Depth8);
    wide.fill(BlendColor(0.5, 0.5, 0.5, 1), false);
    std::unique_ptr<IntImage> a(wide.scaledToFit(100, 100, nullptr));
    EXPECT_EQ(a->width, 100);
    EXPECT_EQ(a->height, 50);
    IntImage tall(200, 400, IntImage::RGB, IntImage::Depth8);
    tall.fill(BlendColor(0.5, 0.5, 0.5, 1), false);
    std::unique_ptr<IntImage> b(tall.scaledToFit(100, 100, nullptr));
    EXPECT_EQ(b->width, 50);
    EXPECT_EQ(b->height, 100);
    Rgba16 p;
    b->pixel16(20, 70, p);
    EXPECT_EQ(p.r, 127 * 257); // a uniform picture reduces exactly

    // 1000 x 1 into 10 x 10 reduces by 100, which would leave a height of 0.01; it is held at 1 so
    // that the picture does not vanish.
    IntImage line(1000, 1, IntImage::RGB, IntImage::Depth8);
    line.fill(BlendColor(1, 1, 1, 1), false);
    std::unique_ptr<IntImage> c(line.scaledToFit(10, 10, nullptr));
    EXPECT_EQ(c->width, 10);
    EXPECT_EQ(c->height, 1);
}

TEST(IntImageGeometry, TransparentAreasReduceToAlphaZero)
{
    IntImage im(8, 8, IntImage::RGBA, IntImage::Depth16);
    im.fill(BlendColor(1, 0.5, 0, 0), false);
    // Recognisable start values show what the sampler writes: the source's red is 65535, so a red
    // still at 1 was left alone while alpha went from 4 to 0.
    Rgba16 p{1, 2, 3, 4};
    im.sampleFiltered16(4, 4, 3.0f, p);
    EXPECT_EQ(p.a, 0);
    EXPECT_EQ(p.r, 1); // the colour stays what it was

    IntImage out(2, 2, IntImage::RGBA, IntImage::Depth8);
    im.cropRotateResize(2, 2, nullptr, 0, &out);
    Rgba16 q;
    out.pixel16(1, 1, q);
    EXPECT_EQ(q.a, 0);
}

TEST(IntImageGeometry, CropInPixelsAndTargetKeepsItsFormat)
{
    IntImage src(20, 10, IntImage::RGBA, IntImage::Depth8);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            src.setPixel16(x, y, Rgba16{uint16_t(x * 257), uint16_t(y * 257), 0, 65535});
    // This crop counts pixels, not fractions, and the size taken from it is exact: 20 - 5 - 5 = 10
    // wide and 10 - 2 - 3 = 5 high, without the one less of the float version.
    PixelInsets crop{5, 5, 2, 3};
    std::unique_ptr<IntImage> out(src.cropRotateResize(0, 0, &crop, 0, nullptr));
    ASSERT_EQ(out->width, 10);
    ASSERT_EQ(out->height, 5);
    Rgba16 p;
    out->pixel16(0, 0, p);
    EXPECT_EQ(p.r, 5 * 257);
    EXPECT_EQ(p.g, 2 * 257);

    IntImage grey16(3, 3, IntImage::Grey, IntImage::Depth16);
    src.cropRotateResize(10, 5, nullptr, 0, &grey16);
    EXPECT_EQ(grey16.format, IntImage::Grey);
    EXPECT_EQ(grey16.depth, IntImage::Depth16);
    EXPECT_EQ(grey16.width, 10);

    PixelInsets all{30, 30, 30, 30};
    std::unique_ptr<IntImage> tiny(src.cropRotateResize(4, 4, &all, 2.0f, nullptr));
    EXPECT_EQ(tiny->width, 4);
}

TEST(IntImageGeometry, ResampleFromConvertsLayouts)
{
    IntImage src(4, 2, IntImage::RGBA, IntImage::Depth8);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            src.setPixel16(x, y, Rgba16{uint16_t(x * 50 * 257), 0, 0, 65535});
    IntImage same(4, 2, IntImage::RGBA, IntImage::Depth8);
    same.resampleFrom(src);
    EXPECT_EQ(0, std::memcmp(same.data, src.data, src.byteCount()));
    IntImage grey(2, 1, IntImage::Grey, IntImage::Depth16);
    grey.resampleFrom(src);
    // Green and blue are 0, so a grey of 50 x 257 is the red value itself and not a mean of the
    // three.
    EXPECT_EQ(grey.data16()[0], 50 * 257); // pixel (0 x 2 + 1, 0 + 1)
    EXPECT_EQ(grey.data16()[1], 150 * 257);
}

} // namespace
