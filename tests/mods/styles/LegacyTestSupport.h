#pragma once
// Fixtures shared by the legacy effect tests: cut-out regions of a picture, and the check
// that an effect at its neutral setting leaves the image and asks no mask.

#include <functional>
#include <memory>
#include <string>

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
inline FloatImage awkwardPixels(int channels)
{
    FloatImage image = tonetest::awkwardSampleImage(37, 181, channels);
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

} // namespace legacytest
