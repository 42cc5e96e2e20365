// Highlights and Shadows render float rows four pixels at a time: every sample must equal the
// one-pixel step (version 2 bends the HSV value along a fixed curve, older versions move the
// luminance along a curve built from Amount) on any input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mods/styles/HighlightsShadowsRender.h"
#include "mods/styles/ImageModHighlights.h"
#include "mods/styles/ImageModShadows.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

// Samples that take every branch of the trip through HSV and of the curve's table: zeros of
// both signs, denormals, the table's ends and the samples beside them, values outside 0..255,
// and samples that are not finite numbers.
std::vector<float> awkwardSamples()
{
    return {0.0f,
            -0.0f,
            std::numeric_limits<float>::denorm_min(),
            1e-40f,
            1e-30f,
            0.5f,
            1.0f,
            89.9f,
            127.5f,
            std::nextafter(255.0f, 0.0f),
            255.0f,
            std::nextafter(255.0f, 300.0f),
            256.0f,
            1000.0f,
            3.0e38f,
            -1e-30f,
            -1.0f,
            -255.0f,
            -3.0e38f,
            std::numeric_limits<float>::quiet_NaN(),
            std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity()};
}

// Every triple of the awkward samples, then pixels of fractions and whole levels, then hues
// beside 0 and 360 (red on top, blue a hair above or below green); width 117 leaves short
// runs and a last group of fewer than four pixels.
FloatImage awkwardPicture(int channels)
{
    const std::vector<float> s = awkwardSamples();
    std::vector<float> pixels;
    for (float r : s)
        for (float g : s)
            for (float b : s)
                pixels.insert(pixels.end(), {r, g, b});
    uint32_t state = 7;
    for (int i = 0; i < 4000; ++i) {
        float px[3];
        for (float& v : px) {
            state = state * 1664525u + 1013904223u;
            v = (state >> 31) ? float(state >> 24) : float(state >> 8) * (255.0f / 16777216.0f);
        }
        pixels.insert(pixels.end(), px, px + 3);
    }
    for (float g : {0.0f, 10.0f, 100.0f, 200.0f})
        for (float step : {-1e-3f, -1e-5f, 0.0f, 1e-5f, 1e-3f})
            pixels.insert(pixels.end(), {250.0f, g, g + step});
    const int width = 117;
    const int count = int(pixels.size() / 3);
    FloatImage image(width, (count + width - 1) / width, channels);
    for (int i = 0; i < image.width * image.height; ++i) {
        float* p = image.data + size_t(i) * size_t(channels);
        for (int c = 0; c < 3; ++c)
            p[c] = pixels[size_t(i % count) * 3 + size_t(c)];
        for (int c = 3; c < channels; ++c)
            p[c] = 0.25f * float(i % 7);
    }
    return image;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The render pixel by pixel as the one-pixel step writes it.
void bendByHand(FloatImage& image, const Curve& curve, float s, const tonetest::TestMask* mask)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float w = mask ? s * mask->maskValueFloat(image, x, y, nullptr) : s;
            if (w != 0.0f)
                legacy::bendValue(image.pixelAt(x, y), curve, w);
        }
}

TEST(HighlightsShadowsRender, Version2FloatRendersBitForBitTheOnePixelStep)
{
    const float amounts[] = {0.0f, 0.3f, 0.999f, 1.001f, 1.7f, 2.0f};
    for (bool highlights : {false, true})
        for (int channels : {3, 4})
            for (float amount : amounts)
                for (bool masked : {false, true}) {
                    ImageModShadows shadows(amount, 2);
                    ImageModHighlights lights(amount, 0.0f, 2);
                    ImageMod& mod = highlights ? static_cast<ImageMod&>(lights) : shadows;
                    const Curve& curve = amount > 1.0f ? (highlights ? lights.liftCurve : shadows.liftCurve)
                                                       : (highlights ? lights.lowerCurve : shadows.lowerCurve);
                    tonetest::TestMask mask;
                    // 0 and 1 among the strengths, and one that is not a number.
                    mask.byPosition = [](int x, int y) {
                        return (x + y) % 13 == 5 ? std::nanf("") : float((x * 7 + y * 3) % 6) * 0.2f;
                    };
                    const ApplyContext context = tonetest::maskContext(&mask);
                    const FloatImage source = awkwardPicture(channels);
                    FloatImage rendered(source), byHand(source);
                    mod.renderFloat(rendered, masked ? &context : nullptr);
                    bendByHand(byHand, curve, amount > 1.0f ? amount - 1.0f : 1.0f - amount, masked ? &mask : nullptr);
                    size_t wrong = 0, first = 0;
                    for (size_t k = 0; k < source.sampleCount(); ++k)
                        if (!sameBits(rendered.data[k], byHand.data[k]) && wrong++ == 0)
                            first = k;
                    const std::string what = std::string(highlights ? "Highlights" : "Shadows") + " channels " +
                                             std::to_string(channels) + " amount " + std::to_string(amount) +
                                             (masked ? " masked" : "");
                    EXPECT_EQ(wrong, 0u) << what << ", first at sample " << first << ": "
                                         << rendered.data[first] << " instead of " << byHand.data[first];
                    EXPECT_FALSE(tonetest::sameSamples(rendered, source)) << what;
                }
}

// The older versions build a small luminance curve from Amount; the render moves each pixel's
// luminance along it four pixels at a time, every sample as the one-pixel step gives it.
TEST(HighlightsShadowsRender, Version1FloatRendersBitForBitTheOnePixelStep)
{
    const float amounts[] = {0.0f, 0.3f, 0.999f, 1.001f, 1.7f, 2.0f};
    for (bool highlights : {false, true})
        for (int channels : {3, 4})
            for (float amount : amounts)
                for (bool masked : {false, true}) {
                    ImageModShadows shadows(amount, 1);
                    ImageModHighlights lights(amount, 0.0f, 1);
                    ImageMod& mod = highlights ? static_cast<ImageMod&>(lights) : shadows;
                    CurvePointArray points;
                    points.push(CurvePoint(0.0f, 0.0f));
                    if (highlights) {
                        points.push(CurvePoint(0.5f, 0.5f));
                        points.push(legacy::highlightsPoint(amount));
                    } else {
                        points.push(legacy::shadowsPoint(amount));
                        points.push(CurvePoint(0.5f, 0.5f));
                    }
                    points.push(CurvePoint(1.0f, 1.0f));
                    Curve curve;
                    curve.setPoints(points);
                    tonetest::TestMask mask;
                    mask.byPosition = [](int x, int y) {
                        return (x + y) % 13 == 5 ? std::nanf("") : float((x * 7 + y * 3) % 6) * 0.2f;
                    };
                    const ApplyContext context = tonetest::maskContext(&mask);
                    const FloatImage source = awkwardPicture(channels);
                    FloatImage rendered(source), byHand(source);
                    mod.renderFloat(rendered, masked ? &context : nullptr);
                    for (int y = 0; y < byHand.height; ++y)
                        for (int x = 0; x < byHand.width; ++x)
                            legacy::moveLuminance(byHand, byHand.pixelAt(x, y), curve,
                                                  masked ? mask.maskValueFloat(byHand, x, y, nullptr) : 1.0f);
                    size_t wrong = 0, first = 0;
                    for (size_t k = 0; k < source.sampleCount(); ++k)
                        if (!sameBits(rendered.data[k], byHand.data[k]) && wrong++ == 0)
                            first = k;
                    const std::string what = std::string(highlights ? "Highlights" : "Shadows") + " channels " +
                                             std::to_string(channels) + " amount " + std::to_string(amount) +
                                             (masked ? " masked" : "");
                    EXPECT_EQ(wrong, 0u) << what << ", first at sample " << first << ": "
                                         << rendered.data[first] << " instead of " << byHand.data[first];
                    EXPECT_FALSE(tonetest::sameSamples(rendered, source)) << what;
                }
}

} // namespace
