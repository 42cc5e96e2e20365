// The Colorcross look: three channel curves that Remix regenerates.

#include "mods/styles/ImageModColorcross.h"

#include <gtest/gtest.h>

#include <optional>

#include "mods/tone_color/ColourLanesAvx2.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

// With Remix 0 the expected points are plain literals, and EXPECT_FLOAT_EQ allows four units in
// the last place. Points 0 and 4 are the ends of the curve, 1 to 3 the inner points.
TEST(ImageModColorcross, CurvesAtRemixZero)
{
    // Channel 0: (0.36745358, 0.30429876), (0.42377156, 0.6161897), (0.7281497, 0.8325781).
    const Curve red = ImageModColorcross::channelCurve(0, 0.0f);
    // An assertion here, since points 1 to 3 are read next and a shorter curve would be indexed
    // past its end.
    ASSERT_EQ(red.pointCount(), 5);
    EXPECT_FLOAT_EQ(red.point(1).x, 0.36745357513427734f);
    EXPECT_FLOAT_EQ(red.point(1).y, 0.3042987585067749f);
    EXPECT_FLOAT_EQ(red.point(2).x, 0.42377156019210815f);
    EXPECT_FLOAT_EQ(red.point(2).y, 0.61618971824646f);
    EXPECT_FLOAT_EQ(red.point(3).x, 0.7281497120857239f);
    EXPECT_FLOAT_EQ(red.point(3).y, 0.8325781226158142f);
    const Curve blue = ImageModColorcross::channelCurve(2, 0.0f);
    EXPECT_FLOAT_EQ(blue.point(1).x, 0.1776483952999115f);
    EXPECT_FLOAT_EQ(blue.point(3).y, 0.7244601845741272f);
}

TEST(ImageModColorcross, InnerPointsStayNearTheDiagonalAndInOrder)
{
    for (int i = 0; i < 3; ++i)
        for (float r = -2000.0f; r < 2000.0f; r += 3.3f) {
            const Curve c = ImageModColorcross::channelCurve(i, r);
            ASSERT_EQ(c.pointCount(), 5);
            EXPECT_EQ(c.point(0).x, 0.0f);
            EXPECT_EQ(c.point(4).y, 1.0f);
            for (int l = 1; l <= 3; ++l) {
                ASSERT_GE(c.point(l).x, c.point(l - 1).x);
                ASSERT_GE(c.point(l).y, c.point(l - 1).y);
                // Neighbouring places on the diagonal are 0.25 apart and each inner point may
                // stray 0.1175, so two of them can approach by 0.235 at most and cannot swap. For
                // l = 2 the range is 0.3825 to 0.6175; the 1e-6 is room for float rounding.
                ASSERT_LE(std::fabs(c.point(l).x - l * 0.25f), 0.1175f + 1e-6f);
                ASSERT_LE(std::fabs(c.point(l).y - l * 0.25f), 0.1175f + 1e-6f);
            }
        }
    // Remix 0 and 2 differ (the curves follow half the Remix).
    EXPECT_NE(ImageModColorcross::channelCurve(1, 0.0f), ImageModColorcross::channelCurve(1, 2.0f));
}

TEST(ImageModColorcross, BlackAndWhiteStayAndMidGreyMovesInBothTwins)
{
    ImageModColorcross look(1.0f, 0.0f, 2);
    // Pixel n starts at data[4 * n]: black at 0, white at 4, grey at 8, each with an alpha of 9 as
    // its fourth sample.
    ByteImage b = tonetest::pixels8({{0, 0, 0, 9}, {255, 255, 255, 9}, {128, 128, 128, 9}}, 4);
    FloatImage f = tonetest::toFloat(b);
    look.render8(b, nullptr);
    look.renderFloat(f, nullptr);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.data[k], 0);
        EXPECT_EQ(b.data[4 + k], 255);
        EXPECT_EQ(f.data[k], 0.0f);
        EXPECT_EQ(f.data[4 + k], 255.0f);
        EXPECT_NE(b.data[8 + k], 128) << "channel " << k;
        EXPECT_NE(f.data[8 + k], 128.0f) << "channel " << k;
        // The twins part only by the final truncation.
        EXPECT_EQ(float(b.data[8 + k]), std::trunc(f.data[8 + k]));
    }
    EXPECT_EQ(b.data[11], 9);
    EXPECT_EQ(f.data[11], 9.0f);
}

TEST(ImageModColorcross, TheMixFollowsAmountAndIgnoresTheMask)
{
    const FloatImage input = tonetest::toFloat(tonetest::randomByteImage(17, 3, 3, 8));
    ImageModColorcross full(1.0f, 5.0f, 2), part(0.3f, 5.0f, 2);
    FloatImage a(input), b(input);
    full.renderFloat(a, nullptr);
    // A mask of 0 would cancel the effect if it were applied, so the mix below and the count of 0
    // queries together show that it is left out.
    tonetest::TestMask mask(0.0f);
    const ApplyContext context = tonetest::maskContext(&mask);
    part.renderFloat(b, &context);
    EXPECT_EQ(mask.queries.load(), 0);
    // If the full render takes 100 to 150, Amount 0.3 must give 0.3 x 150 + 0.7 x 100 = 115.
    for (size_t i = 0; i < input.sampleCount(); ++i)
        EXPECT_NEAR(b.data[i], 0.3f * a.data[i] + 0.7f * input.data[i], 1e-3f);
}

// Float pixels of three or four channels run four at a time; each colour sample must keep
// the bits of the written form 255 a curve(v / 255) + (1 - a) v with its channel's curve,
// alpha untouched, for awkward samples in any lane and in the pixels left over at the end of
// a row.
TEST(ImageModColorcross, FloatRendersBitForBitTheWrittenArithmetic)
{
    // Through the baseline build and, where the processor has it, the AVX2 one.
    for (const bool baseline : {true, false})
    for (const float amount : {1.0f, 0.55f})
        for (const float remix : {0.0f, 73.5f})
            for (const int channels : {3, 4}) {
                // The optional keeps this object alive until the iteration ends, so it covers both
                // the construction of the mod and its render.
                std::optional<lanes8::BaselineForced> forced;
                if (baseline)
                    forced.emplace();
                ImageModColorcross mod(amount, remix, 2);
                // 37 and 181 are each one more than a multiple of four, so whole groups of four
                // leave one pixel over.
                const FloatImage source = tonetest::awkwardSampleImage(37, 181, channels);
                FloatImage rendered(source);
                mod.renderFloat(rendered, nullptr);
                const Curve curves[3] = {ImageModColorcross::channelCurve(0, remix),
                                         ImageModColorcross::channelCurve(1, remix),
                                         ImageModColorcross::channelCurve(2, remix)};
                size_t slips = 0;
                for (size_t i = 0; i < source.sampleCount(); ++i) {
                    const int c = int(i % size_t(channels));
                    const float v = source.data[i];
                    // Order counts for equal bits: amount x 255 comes first, and v is multiplied
                    // by 1 / 255, not divided by 255. At Amount 1 the second term is still 0 x v,
                    // which makes an infinite sample NaN.
                    const float expected =
                        c == 3 ? v : amount * 255.0f * curves[c].valueAt(v * (1.0f / 255.0f)) + (1.0f - amount) * v;
                    // The count goes up on each mismatch, but only the first five are printed.
                    if (!tonetest::sameBitsOrNaN(expected, rendered.data[i]) && slips++ < 5)
                        ADD_FAILURE() << "sample " << i << " = " << v << ": " << rendered.data[i] << " instead of "
                                      << expected << " (amount " << amount << ", remix " << remix << ", "
                                      << channels << " channels" << (baseline ? ", baseline" : "") << ")";
                }
                EXPECT_EQ(slips, 0u);
            }
}

} // namespace
