// The Circular Blur effect: entries, kernels, the largest radius and tile margin, the
// centre, masks, alpha, wide 8-bit kernels and bad values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/Curve.h"
#include "mods/ImageModLuminanceSelector.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/ImageModRadialBlur.h"
#include "tests/support/PatternedImage.h"

namespace {

template <typename T>
ImageBuffer<T> patterned(int w, int h, int ch, unsigned seed = 5)
{
    ImageBuffer<T> im(w, h, ch);
    testsupport::fillPatterned(im, seed);
    return im;
}

std::vector<float> kernel(bool soft, float rho)
{
    std::vector<float> taps(size_t(2 * int(std::ceil(rho)) + 1));
    const int n = soft ? ImageModRadialBlur::softKernel(rho, taps.data()) : ImageModRadialBlur::boxKernel(rho, taps.data());
    taps.resize(size_t(n));
    return taps;
}

TEST(CircularBlur, EntriesAnimatorsAndFactory)
{
    std::unique_ptr<ImageMod> mod(ImageModRadialBlur(0.9f, 10, 0.2f, 2).createInstance());
    EXPECT_EQ(mod->name, GrowString("Radial Blur"));
    EXPECT_EQ(mod->label(), GrowString("Circular Blur"));
    ASSERT_EQ(mod->parameterCount(), 5);
    const char* names[] = {"Amount", "Falloff", "Radius", "Blur Method", "Center"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mod->parameterAt(i)->name, GrowString(names[i]));
    EXPECT_EQ(floatParameterValue(*mod->parameterAt(0)), 0.5f);
    EXPECT_EQ(floatParameterValue(*mod->parameterAt(1)), 50.0f);
    EXPECT_EQ(floatParameterValue(*mod->parameterAt(2)), 1.0f);
    EXPECT_EQ(mod->parameterAt(3)->asChoice()->selectedIndex, 0);
    EXPECT_EQ(mod->parameterAt(0)->asFloat()->displayMaximum, 100.0f);
    EXPECT_EQ(mod->parameterAt(4)->controlStyle, 13);
    EXPECT_EQ(mod->parameterAt(4)->asPixel()->points.items[0].y, -1.0f);
    EXPECT_TRUE(mod->dependsOnFraming());
    ASSERT_EQ(mod->animators.count, 4);
    const int periods[4] = {46, 66, 56, 114};
    for (int i = 0; i < 4; ++i) {
        const auto* a = static_cast<ImageModVarAnimatorFloat*>(mod->animators[i]);
        EXPECT_EQ(a->period, periods[i]) << i;
        EXPECT_EQ(a->target(), mod->parameterAt(i)) << i;
    }
}

struct KernelCase {
    bool soft;
    float rho;
    std::vector<float> taps;
};

class CircularBlurKernelTest : public ::testing::TestWithParam<KernelCase> {};

TEST_P(CircularBlurKernelTest, Taps)
{
    const KernelCase& c = GetParam();
    const std::vector<float> taps = kernel(c.soft, c.rho);
    ASSERT_EQ(taps.size(), c.taps.size());
    for (size_t i = 0; i < taps.size(); ++i)
        EXPECT_NEAR(taps[i], c.taps[i], 1e-6f) << i;
}

INSTANTIATE_TEST_SUITE_P(Table, CircularBlurKernelTest,
                         ::testing::Values(KernelCase{false, 0.3f, {0.1875f, 0.625f, 0.1875f}},
                                           KernelCase{false, 2.0f, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
                                           // l = 2, f = 0.5: inner 1 / 4, ends 1 / 8
                                           KernelCase{false, 1.5f, {0.125f, 0.25f, 0.25f, 0.25f, 0.125f}},
                                           KernelCase{true, 1.0f, {0.25f, 0.5f, 0.25f}},
                                           // n = 2, a = 1/3 and 2/3: sides 2/9 and 7/9, scaled by 1/3
                                           KernelCase{true, 2.0f, {2.0f / 27, 7.0f / 27, 1.0f / 3, 7.0f / 27,
                                                                   2.0f / 27}}));

TEST(CircularBlur, KernelsSumToOne)
{
    for (const float rho : {0.01f, 0.5f, 1.0f, 3.7f, 17.25f, 150.0f}) {
        for (const bool soft : {false, true}) {
            const std::vector<float> taps = kernel(soft, rho);
            double sum = 0;
            for (float t : taps)
                sum += t;
            EXPECT_NEAR(sum, 1.0, 1e-5) << rho << (soft ? " soft" : " box");
            EXPECT_EQ(taps.front(), taps.back());
        }
    }
}

TEST(CircularBlur, LargestRadiusAndTileMargin)
{
    struct Case {
        int method;
        float amount;
        float largest;
        int margin;
    };
    const Case cases[] = {{1, 1, 100, 101}, {2, 1, 100, 101}, {0, 1, 150, 151}, {0, 0.5f, 75, 76}, {1, 0, 0, 1},
                          // From a filter file: held to the entry's 0..1.
                          {1, 7, 100, 101}, {1, -2, 0, 1}, {0, std::nanf(""), 0, 1}};
    for (const Case& c : cases) {
        ImageModRadialBlur mod(c.amount, 50, 1, c.method);
        EXPECT_FLOAT_EQ(mod.largestRadius(4000, 3000), c.largest) << c.method << " " << c.amount;
        EXPECT_EQ(mod.tileMargin(4000, 3000, 3.0f), c.margin) << c.method << " " << c.amount;
        EXPECT_EQ(mod.tileMargin(3000, 4000, 0.5f), c.margin);
    }
}

template <typename T>
void expectCentreKeptAndEdgesBlurred(int method)
{
    ImageModRadialBlur mod(1.0f, 50.0f, 0.5f, method);
    const ImageBuffer<T> input = patterned<T>(81, 61, 4);
    ImageBuffer<T> image(input);
    if constexpr (std::is_same_v<T, float>)
        mod.renderFloat(image, nullptr);
    else
        mod.render8(image, nullptr);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(image.pixelAt(40, 30)[k], input.pixelAt(40, 30)[k]) << k;
    int changed = 0;
    for (size_t i = 0; i < image.sampleCount(); ++i)
        changed += image.data[i] != input.data[i];
    EXPECT_GT(changed, int(image.sampleCount() / 2));
    // Circle leaves alpha alone; the separable methods blur it too.
    int alphaChanged = 0;
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 81; ++x)
            alphaChanged += image.pixelAt(x, y)[3] != input.pixelAt(x, y)[3];
    if (method == 2)
        EXPECT_EQ(alphaChanged, 0);
    else
        EXPECT_GT(alphaChanged, 1000);
}

TEST(CircularBlur, CentreStaysExactEachMethod)
{
    for (const int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        expectCentreKeptAndEdgesBlurred<float>(method);
        expectCentreKeptAndEdgesBlurred<uint8_t>(method);
    }
}

TEST(CircularBlur, AmountZeroAndAZeroMaskLeaveTheImage)
{
    const FloatImage input = patterned<float>(30, 20, 3);
    FloatImage image(input);
    ImageModRadialBlur(0.0f, 50, 1, 1).renderFloat(image, nullptr);
    EXPECT_TRUE(std::equal(image.data, image.data + image.sampleCount(), input.data));

    ImageModLuminanceSelector none(Curve("0 0 1 0"));
    ApplyContext context;
    context.mask = &none;
    none.prepareMask(MaskTarget(image), &context);
    for (const int method : {0, 1, 2}) {
        ImageModRadialBlur(1.0f, 50, 0, method).renderFloat(image, &context);
        EXPECT_TRUE(std::equal(image.data, image.data + image.sampleCount(), input.data)) << method;
    }
}

// Radius 0: the reach is 0, so every pixel but the centre takes the largest radius.
TEST(CircularBlur, RadiusZeroBlursEverythingButTheCentreAlike)
{
    // Vertical stripes of period 2: with one radius everywhere, every pixel of a column
    // parity away from the edges ends up with the same value.
    FloatImage image(81, 41, 3);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 81; ++x)
            for (int k = 0; k < 3; ++k)
                image.pixelAt(x, y)[k] = (x % 2) ? 200.0f : 20.0f;
    ImageModRadialBlur(1.0f, 50, 0, 1).renderFloat(image, nullptr); // M = 81 x 0.025 = 2.025
    EXPECT_EQ(image.pixelAt(40, 20)[0], 20.0f);
    const float odd = image.pixelAt(11, 5)[0], even = image.pixelAt(12, 5)[0];
    EXPECT_GT(odd, 20.0f);
    EXPECT_LT(odd, 200.0f);
    for (int y = 4; y < 37; ++y)
        for (int x = 4; x < 77; ++x) {
            // The unblurred centre reaches the pixels within the kernel's 3 taps of it.
            if (std::abs(x - 40) <= 3 && std::abs(y - 20) <= 3)
                continue;
            ASSERT_NEAR(image.pixelAt(x, y)[0], (x % 2) ? odd : even, 1e-4f) << x << "," << y;
        }
}

// The disc's profile falls to 0 at radius + 1, and every cell beyond ceil(radius) lies at
// least that far away: a disc over a larger window gives the same average.
TEST(CircularBlur, TheDiscHoldsItsWholeProfile)
{
    const FloatImage image = patterned<float>(40, 40, 3, 9);
    for (const float rho : {0.3f, 1.0f, 2.5f, 4.0f, 6.75f}) {
        const int l = int(std::ceil(rho)) + 3, side = 2 * l + 1;
        std::vector<float> wide(size_t(side) * size_t(side));
        float sum = 0;
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                const float di = float(i - l), dj = float(j - l), q = std::sqrt(di * di + dj * dj);
                const float w = q < rho ? 1.0f : (q < rho + 1.0f ? rho + 1.0f - q : 0.0f);
                wide[size_t(j) * size_t(side) + size_t(i)] = w;
                sum += w;
            }
        for (float& w : wide)
            w *= 1.0f / sum;
        float disc[3], reference[3];
        image.discAverageAt(20, 19, rho, disc);
        image.convolveAt(20, 19, wide.data(), side, side, reference);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(disc[k], reference[k]) << rho << " channel " << k;
    }
}

// Wide 8-bit kernels of small taps keep the picture's brightness: the sums are not
// truncated tap by tap.
TEST(CircularBlur, WideEightBitKernelsKeepFlatAreas)
{
    for (const int method : {0, 1, 2}) {
        ByteImage image(400, 300, 3);
        image.fill(200, 120, 40, 255);
        ImageModRadialBlur(1.0f, 50, 0, method).render8(image, nullptr); // radius 10 to 15
        for (size_t i = 0; i < image.sampleCount(); i += 7) {
            const int expected = i % 3 == 0 ? 200 : (i % 3 == 1 ? 120 : 40);
            ASSERT_GE(image.data[i], expected - 1) << method << " at " << i;
            ASSERT_LE(image.data[i], expected) << method << " at " << i;
        }
    }
}

// Masks are read on the picture before any pass writes it: a mask that reads the picture
// gives the same result as the same strengths captured from the unmodified image first.
TEST(CircularBlur, MasksAreReadOnTheUnmodifiedPicture)
{
    for (const int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        const FloatImage input = patterned<float>(64, 48, 3, 21);
        ImageModLuminanceSelector luminance(Curve("0 1 .5 0 1 1"));
        ApplyContext context;
        luminance.prepareMask(MaskTarget(input), &context);
        ImageModBitmapSelector captured;
        captured.captureMaskFloat(luminance, input, nullptr);

        ImageModRadialBlur mod(1.0f, 20.0f, 0.2f, method);
        FloatImage live(input), frozen(input);
        context.mask = &luminance;
        mod.renderFloat(live, &context);
        ApplyContext frozenContext;
        frozenContext.mask = &captured;
        captured.prepareMask(MaskTarget(frozen), &frozenContext);
        mod.renderFloat(frozen, &frozenContext);
        EXPECT_TRUE(std::equal(live.data, live.data + live.sampleCount(), frozen.data));
        EXPECT_FALSE(std::equal(live.data, live.data + live.sampleCount(), input.data));
    }
}

TEST(CircularBlur, BadValuesGiveADefinedPicture)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float amount, falloff, radius, cx, cy;
    };
    const Case cases[] = {{nan, 50, 1, -1, -1},  {1e30f, 50, 1, -1, -1}, {1, 100, 1, -1, -1}, {1, nan, 0, -1, -1},
                          {1, 50, inf, -1, -1},  {1, 50, 1, 1e30f, 1e30f}, {1, 50, 1, -inf, 4}, {1, 1e30f, -1, nan, 3}};
    for (const int method : {0, 1, 2})
        for (const Case& c : cases) {
            ImageModRadialBlur mod(c.amount, c.falloff, c.radius, method);
            mod.centerEntry->asPixel()->points.items[0] = {c.cx, c.cy};
            FloatImage image = patterned<float>(33, 17, 4);
            mod.renderFloat(image, nullptr);
            for (size_t i = 0; i < image.sampleCount(); ++i)
                ASSERT_TRUE(image.data[i] >= 0.0f && image.data[i] <= 255.0f) << i;
            ByteImage bytes = patterned<uint8_t>(33, 17, 3);
            mod.render8(bytes, nullptr);
        }
    // A frame far larger than the image (a geometry made by hand) keeps the kernel within
    // the image's own size.
    RenderGeometry g;
    g.outputWidth = 2000000000;
    g.outputHeight = 2000000000;
    ApplyContext context;
    context.geometry = &g;
    FloatImage image = patterned<float>(20, 10, 3);
    ImageModRadialBlur(1.0f, 50, 0, 2).renderFloat(image, &context);
    EXPECT_GE(ImageModRadialBlur(1.0f, 50, 1, 0).tileMargin(2000000000, 5, 1.0f), 1);
}

} // namespace

// With Radius 0 every pixel but the centre takes the largest radius (here a fractional
// one), so the Circle render is the disc average at that radius of the unblurred picture:
// within 0.01 of a level of the direct sum (ImageBuffer::discAverageAt), and one level for
// 8-bit samples, up to the edges.
template <typename T>
void checkCircleRenderAgainstTheDirectSum(float amount, float tolerance)
{
    ImageBuffer<T> image = patterned<T>(130, 70, 3, 21);
    const ImageBuffer<T> original(image);
    ImageModRadialBlur mod(amount, 50, 0, 2);
    const float rho = mod.largestRadius(130, 70);
    ASSERT_GT(rho, 2.0f);
    ASSERT_NE(rho, std::ceil(rho));
    if constexpr (std::is_same<T, float>::value)
        mod.renderFloat(image, nullptr);
    else
        mod.render8(image, nullptr);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 130; ++x) {
            if (x == 65 && y == 35)
                continue; // the centre keeps its value
            T direct[3];
            original.discAverageAt(x, y, rho, direct);
            for (int k = 0; k < 3; ++k)
                ASSERT_LE(std::fabs(float(image.pixelAt(x, y)[k]) - float(direct[k])), tolerance)
                    << x << "," << y << " channel " << k;
        }
}

TEST(CircularBlur, CircleRenderIsTheDiscAverageFloat) { checkCircleRenderAgainstTheDirectSum<float>(0.9f, 0.01f); }
TEST(CircularBlur, CircleRenderIsTheDiscAverageEightBit) { checkCircleRenderAgainstTheDirectSum<uint8_t>(0.7f, 1.0f); }
