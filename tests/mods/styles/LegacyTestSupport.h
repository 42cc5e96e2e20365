#pragma once
// Fixtures shared by the legacy effect tests: cut-out regions of a picture, and the check
// that an effect at its neutral setting leaves the image and asks no mask.

#include <functional>
#include <memory>
#include <string>

#include "mods/tone_color/ColourLanesAvx2.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace legacytest {

// A float image with every sample at one value.
inline FloatImage uniform(int width, int height, int channels, float value)
{
    FloatImage image(width, height, channels);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = value;
    return image;
}

// A copy of the w x h region of the image whose top-left is (x0, y0).
template <typename T>
ImageBuffer<T> regionOf(const ImageBuffer<T>& whole, int x0, int y0, int w, int h)
{
    ImageBuffer<T> part(w, h, whole.fPixelWidth);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < whole.fPixelWidth; ++k)
                part.pixelAt(x, y)[k] = whole.pixelAt(x + x0, y + y0)[k];
    return part;
}

struct NeutralCase {
    const char* what;
    std::function<ImageMod*()> make;
};

// Each case renders both twins under a half-strength mask: every sample stays bit for bit,
// and no mask value is asked for.
inline void expectNeutral(const std::vector<NeutralCase>& cases, const ByteImage& bytes, const FloatImage& floats)
{
    for (const NeutralCase& c : cases) {
        std::unique_ptr<ImageMod> mod(c.make());
        tonetest::TestMask mask(0.5f);
        const ApplyContext context = tonetest::maskContext(&mask);
        ByteImage b(bytes);
        mod->render8(b, &context);
        FloatImage f(floats);
        mod->renderFloat(f, &context);
        EXPECT_TRUE(tonetest::sameSamples(b, bytes)) << c.what;
        EXPECT_TRUE(tonetest::sameSamples(f, floats)) << c.what;
        EXPECT_EQ(mask.queries.load(), 0) << c.what;
    }
}

// Awkward float pixels for the legacy colour and luminance effects: the awkward samples, then lumas of exactly 0 and 255, a grey at the centre 90
// and negative and huge lumas.
inline FloatImage awkwardPixels(int channels, int width = 37)
{
    FloatImage image = tonetest::awkwardSampleImage(width, 181, channels);
    const float greys[] = {0.0f, 255.0f, 90.0f, -5.0f, 400.0f, 1e-40f};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k)
            image.pixelAt(5 + i, 100)[k] = greys[i];
    return image;
}

inline void expectSameBits(const FloatImage& rendered, const FloatImage& byHand, const std::string& what)
{
    size_t slips = 0;
    for (size_t i = 0; i < rendered.sampleCount(); ++i)
        if (!tonetest::sameBitsOrNaN(rendered.data[i], byHand.data[i]) && slips++ < 5)
            ADD_FAILURE() << what << ": sample " << i << " is " << rendered.data[i] << " instead of " << byHand.data[i];
    EXPECT_EQ(slips, 0u) << what;
}

// A weighted sum of a pixel's three colour samples, as the luma takes it: the terms
// weight[k] x (sample[channel[k]] x scale[k], in float) in double, added first to second, then
// the third, taken as a float.
struct SampleSum {
    int channel[3] = {0, 1, 2};
    double weight[3] = {0.299, 0.587, 0.114};
    float scale[3] = {1.0f, 1.0f, 1.0f};
};

// Writes across row y from x = 0 (up to 24 pixels) pixels of ordinary samples (0..255) whose
// sum comes out otherwise when its terms are added in another order, a + (b + c) or
// (a + c) + b: about one pixel in 20000 does, too few for a slip in the order to show on
// random samples alone.
inline void putOrderSensitivePixels(FloatImage& image, int y, const SampleSum& sum = SampleSum())
{
    uint32_t state = 2718;
    const auto sample = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) * (255.0f / 16777216.0f);
    };
    for (int x = 0; x < image.width && x < 24;) {
        const float p[3] = {sample(), sample(), sample()};
        double t[3];
        for (int k = 0; k < 3; ++k)
            t[k] = sum.weight[k] * double(p[sum.channel[k]] * sum.scale[k]);
        const float written = float(t[0] + t[1] + t[2]);
        if (written == float(t[0] + (t[1] + t[2])) && written == float(t[0] + t[2] + t[1]))
            continue;
        for (int k = 0; k < 3; ++k)
            image.pixelAt(x, y)[k] = p[k];
        ++x;
    }
}

// Runs check(what) twice: with the eight-lane (AVX2) builds of the rows where the processor has
// them, then with only their baseline four-lane forms, so that on a machine with AVX2 both are
// held to the same arithmetic.
template <typename Check>
void onBothLaneWidths(Check&& check)
{
    check(std::string(lanes8::avx2Chosen() ? "AVX2" : "baseline"));
    const lanes8::BaselineForced baseline;
    check(std::string("baseline"));
}

} // namespace legacytest
