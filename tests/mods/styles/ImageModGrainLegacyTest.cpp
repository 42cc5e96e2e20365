#include "mods/styles/ImageModGrainLegacy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModVarAnimator.h"
#include "tests/mods/styles/LegacyTestSupport.h"
#include "tests/mods/tone_color/PinnedRenders.h"

namespace {

using namespace tonetest;
using legacytest::regionOf;

TEST(ImageModGrainLegacy, RadiusFollowsTheFrameAndNeverFallsBelowHalf)
{
    ImageModGrainLegacy mod(25.0f, 100.0f, 50.0f);
    float raw = -1.0f;
    // Below 400 pixels the radius is held at 0.5 for any Scale.
    EXPECT_EQ(mod.grainRadius(399, 200, 1.0f, &raw), 0.5f);
    EXPECT_LT(raw, 0.5f);
    EXPECT_GT(raw, 0.0f);
    // 900 pixels at Scale 100: (900 x 1.25e-5 - 0.005) x 100 + 0.5.
    EXPECT_FLOAT_EQ(mod.grainRadius(300, 900, 1.0f), 1.125f);
    // A half-size preview of the same picture: the same radius in full-resolution terms.
    // Half size: the same frame in full-resolution pixels, the radius divided by the scale.
    EXPECT_FLOAT_EQ(mod.grainRadius(450, 150, 2.0f), 1.125f / 2.0f);
    // A scale of 0 or less counts as 1.
    EXPECT_EQ(mod.grainRadius(900, 10, 0.0f), mod.grainRadius(900, 10, 1.0f));
    EXPECT_EQ(mod.grainRadius(900, 10, -3.0f), mod.grainRadius(900, 10, 1.0f));
    EXPECT_EQ(mod.tileMargin(900, 10, 1.0f), 4); // ceil(2.25) + 1
    for (const int size : {0, 1, 50, 399, 4000})
        EXPECT_GE(mod.tileMargin(size, size, 1.0f), 2) << size;
}

TEST(ImageModGrainLegacy, AmountZeroChangesNothing)
{
    const ByteImage input = randomByteImage(40, 30, 4, 3);
    ImageModGrainLegacy mod(0.0f, 50.0f, 50.0f);
    ByteImage b(input);
    mod.render8(b, nullptr);
    EXPECT_TRUE(sameSamples(b, input));
    FloatImage f = toFloat(input);
    mod.renderFloat(f, nullptr);
    EXPECT_TRUE(sameSamples(f, toFloat(input)));
}

TEST(ImageModGrainLegacy, EachThreadStartsFromSeedOne)
{
    const FloatImage input = toFloat(randomByteImage(50, 30, 4, 4));
    ImageModGrainLegacy mod(60.0f, 40.0f, 30.0f);
    const auto renderOnNewThread = [&] {
        FloatImage image(input);
        std::thread([&] { mod.renderFloat(image, nullptr); }).join();
        return image;
    };
    const FloatImage first = renderOnNewThread();
    EXPECT_TRUE(sameSamples(first, renderOnNewThread()));
    EXPECT_FALSE(sameSamples(first, input));
    // On one thread the draws go on: the next render's grains differ.
    FloatImage again(input), next(input);
    seedThreadRand15(1);
    mod.renderFloat(again, nullptr);
    mod.renderFloat(next, nullptr);
    EXPECT_TRUE(sameSamples(again, first));
    EXPECT_FALSE(sameSamples(again, next));
    // The grain touches every sample, alpha too, and float results stay in 0..255.
    bool alphaMoved = false;
    for (int i = 0; i < 50 * 30; ++i)
        alphaMoved |= first.data[i * 4 + 3] != input.data[i * 4 + 3];
    EXPECT_TRUE(alphaMoved);
    for (size_t i = 0; i < first.sampleCount(); ++i)
        ASSERT_TRUE(first.data[i] >= 0.0f && first.data[i] <= 255.0f);
}

TEST(ImageModGrainLegacy, RegionAndWholeAgreeInTheBorderBand)
{
    // A 900-pixel frame at Scale 100 has grains of radius 1.125 (kernel 3 x 3) and a band of
    // 4.2 pixels. The top rows of a region along the frame's top edge are stamped only by
    // grains of both renders' bands, whose draws come from the table.
    const int W = 900, H = 40;
    const ByteImage whole = randomByteImage(W, H, 3, 5);
    ImageModGrainLegacy mod(80.0f, 100.0f, 50.0f);
    RenderGeometry g;
    g.outputWidth = W;
    g.outputHeight = H;
    ApplyContext c;
    c.geometry = &g;
    ByteImage full(whole);
    mod.render8(full, &c);
    const int x0 = 450, w = 200;
    ByteImage part = regionOf(whole, x0, 0, w, H);
    g.regionX = x0;
    mod.render8(part, &c);
    // The two top rows, away from the region's left and right bands.
    const ByteImage top = regionOf(part, 20, 0, w - 40, 2);
    EXPECT_TRUE(sameSamples(top, regionOf(full, x0 + 20, 0, w - 40, 2)));
    EXPECT_FALSE(sameSamples(top, regionOf(whole, x0 + 20, 0, w - 40, 2)));
}

TEST(ImageModGrainLegacy, TwinsOfOneSeedAgreeUpToTruncation)
{
    // Mid-range samples: near 0 and 255 the 8-bit render clamps every blend while the float
    // render clamps once at the end, which may part them by more.
    ByteImage input = randomByteImage(60, 40, 3, 6);
    for (size_t i = 0; i < input.sampleCount(); ++i)
        input.data[i] = uint8_t(70 + input.data[i] / 2);
    ImageModGrainLegacy mod(50.0f, 60.0f, 70.0f);
    ByteImage b(input);
    seedThreadRand15(1);
    mod.render8(b, nullptr);
    FloatImage f = toFloat(input);
    seedThreadRand15(1);
    mod.renderFloat(f, nullptr);
    // Each grain blend truncates in the 8-bit render; overlapping grains add a level or two.
    EXPECT_LE(largestTwinGap(b, f), 3.0f);
}

TEST(ImageModGrainLegacy, EntriesFactoryAndHoverPeriods)
{
    ImageModGrainLegacy mod;
    EXPECT_STREQ(mod.name.c_str(), "Grain Legacy");
    EXPECT_STREQ(mod.label().c_str(), "Grain Legacy");
    EXPECT_EQ(mod.frameInterval(), 0.4f);
    ASSERT_EQ(mod.animators.count, 3);
    const auto period = [&](int i) { return static_cast<ImageModVarAnimatorFloat*>(mod.animators.items[i])->period; };
    EXPECT_EQ(period(0), 5); // 2.348 s
    EXPECT_EQ(period(1), 8); // 3.577 s
    EXPECT_EQ(period(2), 7); // 3 s
    mod.setVersion(3);
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 3);
    EXPECT_EQ(fresh->parameterAt(2)->asFloat()->value, 50.0f);
}

// Renders large enough to be cut into many row blocks, pinned from the walk that stamped one
// grain after another on the calling thread: every sample, and where the thread's sequence
// stands after the render, as it always was. The frames reach kernels from 1 x 1 to 61 x 61,
// the edge band's table draws, regions of a larger frame and a half-size preview.
struct LargeGrain {
    const char* what;
    int width, height, channels;
    bool bytes;
    float amount, scale, uniformity;
    int frameWidth, frameHeight, regionX, regionY; // a frame of 0 x 0: no geometry
    float previewScale;
    uint64_t hash;
    uint32_t stateAfter;
};

const LargeGrain kLargeGrains[] = {
    {"defaults, float", 1200, 800, 3, false, 25.0f, 25.0f, 50.0f, 0, 0, 0, 0, 1.0f, 0x1b081993d2238646ull, 3267973005u},
    {"defaults, 8-bit", 1200, 800, 3, true, 25.0f, 25.0f, 50.0f, 0, 0, 0, 0, 1.0f, 0x309639e5e9f634a0ull, 3267973005u},
    {"strong and even, 4 channels", 1100, 900, 4, false, 80.0f, 100.0f, 20.0f, 0, 0, 0, 0, 1.0f, 0x110d1dfb9e9c638bull, 444802931u},
    {"uneven, 8-bit 4 channels", 700, 1300, 4, true, 100.0f, 60.0f, 90.0f, 0, 0, 0, 0, 1.0f, 0x1ad0dfb4f864b901ull, 2216188369u},
    {"smallest grains, grey", 900, 700, 1, false, 60.0f, 1.0f, 0.0f, 0, 0, 0, 0, 1.0f, 0x4ff617a225ce639bull, 4192479929u},
    {"region of a large frame", 900, 700, 3, false, 70.0f, 100.0f, 50.0f, 24000, 16000, 5000, 3001, 1.0f, 0x689fc8d8a41579d4ull, 1793865881u},
    {"region, 8-bit", 800, 600, 3, true, 50.0f, 40.0f, 75.0f, 12000, 9000, 777, 4321, 1.0f, 0x3cbbcf1eade65d14ull, 1704252737u},
    {"half-size preview", 1000, 700, 3, false, 40.0f, 80.0f, 30.0f, 4000, 2800, 0, 0, 0.5f, 0xc95ead978b3924d5ull, 2322416225u},
};

// Whole levels and fractions, with a dark corner and a bright one so that the grains'
// shadow and highlight weights are reached.
FloatImage grainPicture(int width, int height, int channels)
{
    FloatImage image(width, height, channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                float v = float((x * 7 + y * 13 + c * 61) % 256);
                if ((x + 3 * y) % 5 == 0)
                    v += 0.375f;
                if (x < width / 8 && y < height / 8)
                    v *= 0.1f;
                if (x > width - width / 8 && y > height - height / 8)
                    v = 240.0f + v / 16.0f;
                image.pixelAt(x, y)[c] = v;
            }
    return image;
}

ByteImage bytesOf(const FloatImage& f)
{
    ByteImage b(f.width, f.height, f.fPixelWidth);
    for (size_t i = 0; i < f.sampleCount(); ++i)
        b.data[i] = uint8_t(f.data[i]);
    return b;
}

template <typename T>
void renderLarge(const LargeGrain& g, ImageBuffer<T>& image)
{
    ImageModGrainLegacy mod(g.amount, g.scale, g.uniformity);
    RenderGeometry geometry;
    geometry.outputWidth = g.frameWidth;
    geometry.outputHeight = g.frameHeight;
    geometry.regionX = g.regionX;
    geometry.regionY = g.regionY;
    geometry.scale = g.previewScale;
    ApplyContext context;
    context.geometry = &geometry;
    const bool framed = g.frameWidth > 0;
    if constexpr (std::is_same_v<T, uint8_t>)
        mod.render8(image, framed ? &context : nullptr);
    else
        mod.renderFloat(image, framed ? &context : nullptr);
}

TEST(ImageModGrainLegacy, LargeRendersGiveTheBitsOfTheGrainByGrainWalk)
{
    const bool print = std::getenv("LUMIYO_PRINT_FINGERPRINTS") != nullptr;
    for (const LargeGrain& g : kLargeGrains) {
        SCOPED_TRACE(g.what);
        const FloatImage picture = grainPicture(g.width, g.height, g.channels);
        seedThreadRand15(1u);
        uint64_t hash;
        if (g.bytes) {
            ByteImage image = bytesOf(picture);
            renderLarge(g, image);
            hash = pinned::hashOf(image);
        } else {
            FloatImage image(picture);
            renderLarge(g, image);
            hash = pinned::hashOf(image);
        }
        const uint32_t after = threadRand15State();
        if (print) {
            std::printf("    {\"%s\", ..., 0x%016llxull, %uu},\n", g.what, static_cast<unsigned long long>(hash), after);
            continue;
        }
        EXPECT_EQ(hash, g.hash);
        EXPECT_EQ(after, g.stateAfter);
    }
}

} // namespace
