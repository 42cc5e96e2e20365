// Highlights and Shadows render float rows four pixels at a time, and version 2 eight at a time
// where the processor has AVX2: every sample must equal the one-pixel step (version 2 bends the
// HSV value along a fixed curve, older versions move the luminance along a curve built from
// Amount) on any input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/HighlightsShadowsRender.h"
#include "mods/styles/ImageModHighlights.h"
#include "mods/styles/ImageModShadows.h"
#include "mods/tone_color/ColourLanesAvx2.h"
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

// Version 2 of Highlights or Shadows at amount rendered on rendered (masked: under a mask whose
// strengths include 0, 1 and one that is not a number) against the one-pixel step on byHand,
// both copies of one picture: the samples whose bits differ, the first of them in first.
size_t version2Differences(bool highlights, float amount, bool masked, FloatImage& rendered, FloatImage& byHand,
                           size_t& first)
{
    ImageModShadows shadows(amount, 2);
    ImageModHighlights lights(amount, 0.0f, 2);
    ImageMod& mod = highlights ? static_cast<ImageMod&>(lights) : shadows;
    const Curve& curve = amount > 1.0f ? (highlights ? lights.liftCurve : shadows.liftCurve)
                                       : (highlights ? lights.lowerCurve : shadows.lowerCurve);
    tonetest::TestMask mask;
    mask.byPosition = [](int x, int y) {
        return (x + y) % 13 == 5 ? std::nanf("") : float((x * 7 + y * 3) % 6) * 0.2f;
    };
    const ApplyContext context = tonetest::maskContext(&mask);
    mod.renderFloat(rendered, masked ? &context : nullptr);
    bendByHand(byHand, curve, amount > 1.0f ? amount - 1.0f : 1.0f - amount, masked ? &mask : nullptr);
    size_t wrong = 0;
    first = 0;
    for (size_t k = 0; k < rendered.sampleCount(); ++k)
        if (!sameBits(rendered.data[k], byHand.data[k]) && wrong++ == 0)
            first = k;
    return wrong;
}

TEST(HighlightsShadowsRender, Version2FloatRendersBitForBitTheOnePixelStep)
{
    const float amounts[] = {0.0f, 0.3f, 0.999f, 1.001f, 1.7f, 2.0f};
    for (bool highlights : {false, true})
        for (int channels : {3, 4})
            for (float amount : amounts)
                for (bool masked : {false, true}) {
                    const FloatImage source = awkwardPicture(channels);
                    FloatImage rendered(source), byHand(source);
                    size_t first = 0;
                    const size_t wrong =
                        version2Differences(highlights, amount, masked, rendered, byHand, first);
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

// Version 2 bends float rows of three and four samples a pixel eight pixels at a time where the
// processor has AVX2, four at a time otherwise and in the rows' tails: the samples below take
// the rarest branches of the trip through HSV and of the curve's table.

using Pixel = std::vector<float>;

constexpr float kInf = std::numeric_limits<float>::infinity();

float up(float v, int steps)
{
    for (int i = 0; i < steps; ++i)
        v = std::nextafter(v, kInf);
    return v;
}

float down(float v, int steps)
{
    for (int i = 0; i < steps; ++i)
        v = std::nextafter(v, -kInf);
    return v;
}

// A quiet not-a-number that carries a payload: where two not-a-numbers meet, which one a
// sum keeps depends on the order of its terms.
float nanWithPayload(uint32_t payload)
{
    const uint32_t bits = 0x7fc00000u | payload;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Single samples for every triple: zeros of both signs, denormals (alone and scaled into
// denormal units), the curve table's ends (254.99998 is exactly 1 in units, 255 just above;
// 254.9 sits in the table's last interval), values outside 0..255 and samples that are not
// finite numbers, not-a-numbers of both signs and with a payload among them.
std::vector<float> edgeSamples()
{
    return {0.0f,
            -0.0f,
            std::numeric_limits<float>::denorm_min(),
            1e-40f,
            -1e-40f,
            1e-30f,
            0.5f,
            1.0f,
            127.5f,
            254.9f,
            std::nextafter(255.0f, 0.0f),
            255.0f,
            256.0f,
            1000.0f,
            3.0e38f,
            -1.0f,
            -255.0f,
            -3.0e38f,
            std::numeric_limits<float>::quiet_NaN(),
            -std::numeric_limits<float>::quiet_NaN(),
            nanWithPayload(0x12345),
            kInf,
            -kInf};
}

// Pixels on and beside every sector's edge: the pure hues at several levels, each sample then
// nudged a few steps up and down; red on top with blue a hair above green, whose hue falls a
// hair below 0 and lands on 360 (then 0) or in the sixth sector; greys; pixels whose value is
// 0 or below with colour in them.
std::vector<Pixel> edgePixels()
{
    std::vector<Pixel> pixels;
    for (float level : {255.0f, 100.0f, 1.0f, 1e-30f})
        for (const Pixel& hue : std::vector<Pixel>{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}}) {
            const Pixel pure = {hue[0] * level, hue[1] * level, hue[2] * level};
            pixels.push_back(pure);
            for (int c = 0; c < 3; ++c)
                for (int steps : {1, 2, 3}) {
                    Pixel nudged = pure;
                    nudged[c] = up(pure[c], steps);
                    pixels.push_back(nudged);
                    nudged[c] = down(pure[c], steps);
                    pixels.push_back(nudged);
                }
            // Halfway between the edges too: the middle of each sector.
            pixels.push_back({pure[0] + 0.5f * level * hue[1], pure[1] + 0.5f * level * hue[2],
                              pure[2] + 0.5f * level * hue[0]});
        }
    for (float g : {0.0f, 10.0f, 100.0f, 200.0f}) {
        float b = g;
        for (int k = 0; k < 80; ++k, b = std::nextafter(b, kInf))
            pixels.push_back({250.0f, g, b});
    }
    // Green and blue on top with the next channel a hair below it: hues just under 120 and 240.
    for (int steps : {1, 2, 5, 20}) {
        pixels.push_back({0.0f, 200.0f, down(200.0f, steps)});
        pixels.push_back({down(200.0f, steps), 0.0f, 200.0f});
    }
    for (float v : {0.0f, -0.0f, 1e-40f, 0.5f, 127.0f, 254.9f, 255.0f, 300.0f, -4.0f})
        pixels.push_back({v, v, v});
    pixels.push_back({0.0f, -1.0f, -5.0f});
    pixels.push_back({-0.0f, -3.0f, 0.0f});
    pixels.push_back({-1.0f, -2.0f, -3.0f});
    pixels.push_back({-3.0e38f, 0.0f, 3.0e38f});
    pixels.push_back({-200.0f, 300.0f, 40.0f});
    return pixels;
}

// Every triple of the awkward samples, the edge pixels and pseudo-random pixels of fractions
// and whole levels.
std::vector<Pixel> fixturePixels()
{
    const std::vector<float> s = edgeSamples();
    std::vector<Pixel> pixels;
    for (float r : s)
        for (float g : s)
            for (float b : s)
                pixels.push_back({r, g, b});
    const std::vector<Pixel> edges = edgePixels();
    pixels.insert(pixels.end(), edges.begin(), edges.end());
    uint32_t state = 11;
    for (int i = 0; i < 2000; ++i) {
        Pixel px(3);
        for (float& v : px) {
            state = state * 1664525u + 1013904223u;
            v = (state >> 31) ? float(state >> 24) : float(state >> 8) * (255.0f / 16777216.0f);
        }
        pixels.push_back(px);
    }
    return pixels;
}

FloatImage pictureOf(const std::vector<Pixel>& pixels, int width, int channels)
{
    const int count = int(pixels.size());
    FloatImage image(width, (count + width - 1) / width, channels);
    for (int i = 0; i < image.width * image.height; ++i) {
        float* p = image.data + size_t(i) * size_t(channels);
        for (int c = 0; c < 3; ++c)
            p[c] = pixels[size_t(i % count)][size_t(c)];
        for (int c = 3; c < channels; ++c)
            p[c] = 0.25f * float(i % 7 + c);
    }
    return image;
}

// The fixture reaches the branches it is there for: every sector, the sixth one (a hue a
// hair below 360 whose sixth rounds to 6), a hue that lands on 360 exactly and wraps to 0, a
// value of exactly 1 and one in the table's last interval, and a coloured pixel of value 0.
TEST(HighlightsShadowsLanes, FixtureReachesTheRareBranches)
{
    bool sector[7] = {};
    bool wrapped = false, one = false, lastInterval = false, blackWithColour = false;
    for (const Pixel& px : fixturePixels()) {
        if (!std::isfinite(px[0]) || !std::isfinite(px[1]) || !std::isfinite(px[2]))
            continue;
        float h, s, v;
        rgbToHsvF(px.data(), &h, &s, &v);
        const int i = int(h * 0.016666668f);
        if (s != 0.0f && i >= 0 && i <= 6)
            sector[i] = true;
        // Red on top, the raw hue 60 (g - b) / d just below 0: h + 360 rounds to 360.
        const float r = px[0] * 0.003921569f, g = px[1] * 0.003921569f, b = px[2] * 0.003921569f;
        const float d = r - std::min(g, b);
        if (r > g && r > b && 60.0f * (g - b) / d < 0.0f && 60.0f * (g - b) / d + 360.0f == 360.0f)
            wrapped = true;
        one = one || v == 1.0f;
        lastInterval = lastInterval || (v < 1.0f && v * 2047.0f >= 2046.0f);
        blackWithColour = blackWithColour || (v == 0.0f && s != 0.0f);
    }
    for (int i = 0; i <= 6; ++i)
        EXPECT_TRUE(sector[i]) << "sector " << i;
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(one);
    EXPECT_TRUE(lastInterval);
    EXPECT_TRUE(blackWithColour);
}

struct Form {
    bool baseline;
    const char* name;
};

// Every form of the rows against the one-pixel step: the eight-lane rows (where the processor
// has them) and the four-lane ones with the baseline forced, 3, 4 and 5 samples a pixel (five
// take the four-lane rows only), widths that leave every tail of eight and of four, with and
// without a mask.
TEST(HighlightsShadowsLanes, EveryRowFormRendersTheOnePixelStep)
{
    const std::vector<Pixel> pixels = fixturePixels();
    const Form forms[] = {{false, "AVX2 where there"}, {true, "baseline forced"}};
    const float amounts[] = {0.0f, 0.35f, 1.7f, 2.0f};
    const int widths[] = {1, 3, 7, 8, 9, 12, 15, 16, 17, 29, 64, 67, 117};
    for (const Form& form : forms) {
        std::unique_ptr<lanes8::BaselineForced> forced;
        if (form.baseline)
            forced = std::make_unique<lanes8::BaselineForced>();
        for (bool highlights : {false, true})
            for (int channels : {3, 4, 5})
                for (float amount : amounts)
                    for (bool masked : {false, true})
                        for (int width : widths) {
                            const FloatImage source = pictureOf(pixels, width, channels);
                            FloatImage rendered(source), byHand(source);
                            size_t first = 0;
                            const size_t wrong =
                                version2Differences(highlights, amount, masked, rendered, byHand, first);
                            ASSERT_EQ(wrong, 0u)
                                << form.name << ", " << (highlights ? "Highlights" : "Shadows") << " channels "
                                << channels << " width " << width << " amount " << amount << (masked ? " masked" : "")
                                << ": first at pixel " << first / size_t(channels) << " sample " << first % size_t(channels)
                                << ", " << rendered.data[first] << " instead of " << byHand.data[first];
                        }
    }
}

// A curve without its whole table reads as its first entry (or 0 with none) at every value;
// the rows take that value in every form, as the one-pixel step does.
TEST(HighlightsShadowsLanes, ACurveWithoutItsWholeTableBendsToItsOneValue)
{
    const std::vector<Pixel> pixels = fixturePixels();
    for (int entries : {0, 1, 100})
        for (bool avx2 : {false, lanes8::avx2Chosen()})
            for (int channels : {3, 4})
                for (bool masked : {false, true}) {
                    Curve curve = ImageModShadows(1.7f, 2).liftCurve;
                    curve.table.items[0] = 0.3f;
                    curve.table.count = entries;
                    tonetest::TestMask mask;
                    mask.byPosition = [](int x, int y) { return float((x * 5 + y) % 4) * 0.25f; };
                    const FloatImage source = pictureOf(pixels, 29, channels);
                    FloatImage rendered(source), byHand(source);
                    for (int y = 0; y < rendered.height; ++y)
                        legacy::detail::bendValueRow(rendered, y, curve, 0.7f, masked ? &mask : nullptr, nullptr, avx2);
                    bendByHand(byHand, curve, 0.7f, masked ? &mask : nullptr);
                    size_t wrong = 0, first = 0;
                    for (size_t k = 0; k < rendered.sampleCount(); ++k)
                        if (!sameBits(rendered.data[k], byHand.data[k]) && wrong++ == 0)
                            first = k;
                    EXPECT_EQ(wrong, 0u) << entries << " entries, " << (avx2 ? "AVX2" : "baseline") << ", channels "
                                         << channels << (masked ? " masked" : "") << ": first at sample " << first
                                         << ", " << rendered.data[first] << " instead of " << byHand.data[first];
                    EXPECT_FALSE(tonetest::sameSamples(rendered, source));
                }
}

} // namespace
