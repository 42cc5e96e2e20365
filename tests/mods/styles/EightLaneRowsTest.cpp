// The eight-pixel AVX2 rows of the per-pixel effects against their baseline rows on short and
// ragged rows: widths 1 to 17 and a few beyond, three and four samples a pixel, rows of whole
// levels with one odd sample at every place, the second and last row ending the buffer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "mods/Curve.h"
#include "mods/styles/ImageModColorCorrector.h"
#include "mods/styles/ImageModColorFilter.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModDiscolor.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModHighlights.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModRGBSwap.h"
#include "mods/styles/ImageModShadows.h"
#include "mods/tone_color/ColorMethods.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModSplitTone.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

// Plain == would take -0 for +0 and would fail two NaNs; here the sign of a zero counts, while
// NaNs match whatever their payload.
bool sameBitsOrNaN(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// Rows of whole levels (grey pixels in the even rows, so that grey rows are met too) with one
// odd sample placed at `at` (none for at < 0).
FloatImage raggedPicture(int width, int height, int channels, int at, float odd)
{
    FloatImage image(width, height, channels);
    // The seed depends on the width and channels alone, so pictures of one size differ only in the
    // odd sample.
    uint32_t state = 977u + uint32_t(width * 31 + channels);
    for (int y = 0; y < height; ++y) {
        float* row = image.row(y);
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top eight bits of the state give a whole level from 0 to 255; the state itself
            // wraps at 32 bits.
            const float level = float(state >> 24);
            for (int c = 0; c < channels; ++c) {
                state = state * 1664525u + 1013904223u;
                // A fourth sample is 0.5 in every pixel, and even rows repeat one level over the
                // first three. The state steps on for each sample even where its value isn't used.
                row[x * channels + c] = c == 3 ? 0.5f : (y % 2 == 0 ? level : float(state >> 24));
            }
        }
    }
    if (at >= 0) {
        const int samples = width * channels;
        // The odd sample moves one place on in each row and wraps within it: with three samples a
        // row and `at` 2, it is sample 2 of row 0 and sample 0 of row 1. In an even row it also
        // makes a grey pixel coloured, unless it falls on the fourth sample.
        for (int y = 0; y < height; ++y)
            image.row(y)[(at + y) % samples] = odd;
    }
    return image;
}

using Render = std::function<void(FloatImage&)>;

// An effect under test: the name goes into the failure messages, and render builds its mod anew on
// each call and works on the picture in place.
struct Effect {
    std::string name;
    Render render;
};

std::vector<Effect> effects()
{
    // The mask and its context are static because the masked renders run after this function has
    // returned; being static, they also need no capture.
    static tonetest::TestMask mask;
    // The mask runs through 0, 0.25, 0.5 and 0.75 along a row and starts again every four pixels;
    // row 0 starts at 0, row 1 at 0.75. Neighbouring pixels thus never share a mask value.
    mask.byPosition = [](int x, int y) { return float((x * 5 + y * 3) % 4) * 0.25f; };
    static const ApplyContext masked = tonetest::maskContext(&mask);
    std::vector<Effect> list;
    // Loop variables are captured by value here and below, since the lambdas outlive the loops.
    for (const float amount : {25.0f, 100.0f})
        list.push_back({"tonal grain " + std::to_string(amount), [amount](FloatImage& im) {
                            ImageModNoise mod(amount, 20.0f, 0.0f, 1);
                            mod.renderFloat(im, nullptr);
                        }});
    for (const int version : {1, 2})
        for (const float a : {0.5f, 1.5f})
            list.push_back({"gamma v" + std::to_string(version) + " " + std::to_string(a), [a, version](FloatImage& im) {
                                ImageModGammaLegacy mod(a, version);
                                mod.renderFloat(im, nullptr);
                            }});
    list.push_back({"split tone", [](FloatImage& im) {
                        ImageModSplitTone mod(0.7f, ColorRGBA(20, 40, 200, 255), ColorRGBA(250, 200, 30, 255));
                        mod.renderFloat(im, nullptr);
                    }});
    list.push_back({"color filter", [](FloatImage& im) {
                        ImageModColorizeCurve mod(0.8f, Curve("0 .2 .5 .9 1 .3"), ColorRGBA(200, 60, 127.5f, 255),
                                                  ColorMethodColorFilter, 2);
                        mod.renderFloat(im, nullptr);
                    }});
    for (const bool withMask : {false, true}) {
        list.push_back({std::string("shadows") + (withMask ? " masked" : ""), [withMask](FloatImage& im) {
                            ImageModShadows mod(1.6f, 2);
                            mod.renderFloat(im, withMask ? &masked : nullptr);
                        }});
        list.push_back({std::string("highlights") + (withMask ? " masked" : ""), [withMask](FloatImage& im) {
                            ImageModHighlights mod(0.4f, 0.0f, 2);
                            mod.renderFloat(im, withMask ? &masked : nullptr);
                        }});
    }
    list.push_back({"color corrector", [](FloatImage& im) {
                        ImageModColorCorrector mod(0.9f, ColorRGBA(10, 40, 200, 255), ColorRGBA(200, 30, 90, 255),
                                                   ColorRGBA(30, 220, 60, 255));
                        mod.renderFloat(im, nullptr);
                    }});
    list.push_back({"legacy color filter", [](FloatImage& im) {
                        ImageModColorFilter mod(0.6f, ColorRGBA(230, 127.5f, 40, 255));
                        mod.renderFloat(im, nullptr);
                    }});
    list.push_back({"colorcross", [](FloatImage& im) {
                        ImageModColorcross mod(0.8f, 0.3f, 2);
                        mod.renderFloat(im, nullptr);
                    }});
    list.push_back({"rgb swap", [](FloatImage& im) {
                        ImageModRGBSwap mod(ColorRGBA(40, 200, 10, 255), ColorRGBA(250, 0, 90, 255),
                                            ColorRGBA(10, 70, 220, 255));
                        mod.renderFloat(im, nullptr);
                    }});
    list.push_back({"discolor", [](FloatImage& im) {
                        ImageModDiscolor mod(0.8f, 3.0f, ColorRGBA(255, 127, 0, 255), 1.3f, 0.7f);
                        mod.renderFloat(im, nullptr);
                    }});
    return list;
}

TEST(EightLaneRows, ShortAndRaggedRowsRenderAsTheBaselineRows)
{
    // Without AVX2 the baseline rows would only be compared with themselves.
    if (!lanes8::avx2Chosen())
        GTEST_SKIP() << "no AVX2 here";
    // A fraction, a negative zero, values just outside 0 to 255, NaN, infinity, a subnormal and a
    // value near the largest float.
    const float odds[] = {100.25f, -0.0f, 256.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), 1e-40f, 3e38f};
    // Up to 17 pixels is two groups of eight and one left over, so each length of remainder
    // occurs, with and without a full group before it.
    std::vector<int> widths;
    for (int w = 1; w <= 17; ++w)
        widths.push_back(w);
    // These lie about three groups of eight, then one past four groups (33) and six past eight
    // (70).
    for (const int w : {23, 24, 25, 33, 70})
        widths.push_back(w);
    for (const Effect& effect : effects()) {
        bool changed = false; // the effect does something to these pictures
        // Place -1 is the picture without an odd sample. Wide rows try every seventh place; 7
        // shares no factor with 3 or 4, so the places still fall on each channel in turn.
        for (const int channels : {3, 4})
            for (const int width : widths)
                for (int at = -1; at < width * channels; at += (width > 17 ? 7 : 1)) {
                    // Each odd sample at every place within a few widths.
                    const float odd = odds[size_t(at + 1 + width) % (sizeof odds / sizeof odds[0])];
                    // The odd value changes with both the place and the width: at place 0 a width
                    // of 1 takes 256 and a width of 2 takes -3, so eight widths in a row bring all
                    // eight values to one place.
                    const FloatImage source = raggedPicture(width, 2, channels, at, odd);
                    FloatImage wide(source), baseline(source);
                    effect.render(wide);
                    {
                        // The baseline is forced only while this object lives, so its block must
                        // close before the next picture's wide render. The mod is built inside the
                        // block too.
                        lanes8::BaselineForced forced;
                        effect.render(baseline);
                    }
                    size_t slips = 0;
                    for (size_t i = 0; i < source.sampleCount(); ++i)
                        changed = changed || !sameBitsOrNaN(wide.data[i], source.data[i]);
                    // Every mismatch is counted, but only the first three of a picture are
                    // reported.
                    for (size_t i = 0; i < source.sampleCount(); ++i)
                        if (!sameBitsOrNaN(wide.data[i], baseline.data[i]) && slips++ < 3)
                            ADD_FAILURE() << effect.name << ", width " << width << ", " << channels
                                          << " channels, odd " << odd << " at " << at << ": sample " << i << " ("
                                          << source.data[i] << ") is " << wide.data[i] << " in the AVX2 rows, "
                                          << baseline.data[i] << " in the baseline rows";
                    // One bad picture ends the whole test, so the effects after it aren't tried.
                    if (slips)
                        return;
                }
        // Asked only after all the pictures, as an effect may leave a single small one as it was;
        // one that changed none would make the comparison above empty.
        EXPECT_TRUE(changed) << effect.name;
    }
}

} // namespace
