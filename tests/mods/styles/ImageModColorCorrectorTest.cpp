// Color Correction: pinned fingerprints of its renders with colours that shift (the whole-list
// fingerprints reach only its grey defaults), and its float rows held to the written
// arithmetic on samples of every kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/Curve.h"
#include "mods/styles/ImageModColorCorrector.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "tests/mods/styles/LegacyTestSupport.h"
#include "tests/mods/tone_color/PinnedRenders.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

// One row for each entry of cases(), under the same name and in the same order. A case added,
// renamed or moved there needs the same change here.
const pinned::Case kPinned[] = {
    {"1974 colours 1.000000", {0x7bf67ab294a400a5ull, 0x7bf67ab294a400a5ull, 0x2809c1a53c8bde25ull, 0x2809c1a53c8bde25ull, 0x86fbafc4c33d31c2ull, 0xbd36f45fc3ee9b05ull, 0x7b966065d2ac1cceull, 0xfdad2fe036846cfbull}},
    {"1974 colours 0.500000", {0x2186f88b98f27c6dull, 0x2186f88b98f27c6dull, 0xc789d482746419c3ull, 0xc789d482746419c3ull, 0x267b72e32cdada7bull, 0x3bad7f81b7efff96ull, 0xe5cd03c6da43519aull, 0xf2f012ebe2a6da4bull}},
    {"1974 colours 0.013000", {0x13e858041ee4c927ull, 0x13e858041ee4c927ull, 0xa81062cd17352f2aull, 0xa81062cd17352f2aull, 0x77f30701afb0f5c4ull, 0xf92ccb8880dc37e6ull, 0xae775c825940432full, 0x45b8ede6b0ae612aull}},
    {"red green blue", {0xab2e1e4c8aa22dbbull, 0xab2e1e4c8aa22dbbull, 0xc49f682f9e7a901full, 0xc49f682f9e7a901full, 0x3014dbf264f113e0ull, 0xcc2503b6984ff451ull, 0x27e553ff54536953ull, 0x0cc3a232eaca167aull}},
    {"blue red green 0.8", {0x03a781bbc412e5ceull, 0x03a781bbc412e5ceull, 0x7eb5639aae76733aull, 0x7eb5639aae76733aull, 0xc3a0eab853b8f009ull, 0x19d1fd2d88333562ull, 0xf54235fc543b0ff3ull, 0xb0244066d3d6963bull}},
    {"shadows only", {0xf18f87eeac4fe581ull, 0xf18f87eeac4fe581ull, 0x9eb64745469c67edull, 0x9eb64745469c67edull, 0x923c63a73123f5e3ull, 0xacdbfd3e2b8beedeull, 0x63ab3093fea7c31aull, 0x7caa8afa2811ae9full}},
    {"highlights only", {0xf4a9775026be8ce6ull, 0xf4a9775026be8ce6ull, 0x640266e459fddf7eull, 0x640266e459fddf7eull, 0x63af93498adbca9full, 0x19e32991d2a18056ull, 0xb94d7c272b4b8a24ull, 0x3e6ff3aaa2bd33b3ull}},
    {"beyond the range", {0xc62fc3e2b2c5ac72ull, 0xc62fc3e2b2c5ac72ull, 0x772d2a99974b9fbdull, 0x772d2a99974b9fbdull, 0x58515a64d6abecc6ull, 0x9cef7bb8d8ef78a9ull, 0x32ad17427dffb51cull, 0x9ffed843b6113982ull}},
    {"grey", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull, 0xcdb3d328b2384bc8ull, 0x529a80500e5d5aefull, 0x9a7cb0da4f3102caull}},
};

// The colours of the 1974 look, a pure red, green and blue, and others with negative and
// above-range components (a filter file may hold them).
std::vector<pinned::Made> cases()
{
    const ColorRGBA warm(96.97183f, 60.338024f, 0.0f, 255.0f), cream(255.0f, 250.8264f, 209.75806f, 255.0f),
        cool(209.75806f, 234.46584f, 255.0f, 255.0f);
    const ColorRGBA red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    // Each entry is a name and a function that builds the mod. The functions run after cases() has
    // returned, so they capture the colours by value; references to these locals would dangle.
    std::vector<pinned::Made> c;
    // std::to_string writes six decimals, so 0.013 becomes the 0.013000 of the table's row name.
    for (const float amount : {1.0f, 0.5f, 0.013f})
        c.push_back({"1974 colours " + std::to_string(amount),
                     [=] { return std::make_unique<ImageModColorCorrector>(amount, warm, cream, cool); }});
    c.push_back({"red green blue", [=] { return std::make_unique<ImageModColorCorrector>(1.0f, red, green, blue); }});
    c.push_back({"blue red green 0.8", [=] { return std::make_unique<ImageModColorCorrector>(0.8f, blue, red, green); }});
    c.push_back({"shadows only", [=] { return std::make_unique<ImageModColorCorrector>(0.7f, red, ColorRGBA(), ColorRGBA()); }});
    c.push_back({"highlights only", [=] {
                     return std::make_unique<ImageModColorCorrector>(1.0f, ColorRGBA(), ColorRGBA(), ColorRGBA(10, 200, 90, 255));
                 }});
    // The first colour has a mean of 640 / 3 = 213.33 and so shifts of -513.33, -173.33 and
    // 686.67, large enough to drive samples into the clamp.
    c.push_back({"beyond the range", [=] {
                     return std::make_unique<ImageModColorCorrector>(1.0f, ColorRGBA(-300, 40, 900, 255), ColorRGBA(500, -20, 0, 255),
                                                                     ColorRGBA(0, 0, -1000, 255));
                 }});
    // Equal components equal their mean, so each shift is 0.
    c.push_back({"grey", [=] {
                     const ColorRGBA g(70, 70, 70, 255);
                     return std::make_unique<ImageModColorCorrector>(1.0f, g, g, g);
                 }});
    return c;
}

TEST(ImageModColorCorrector, RendersTheBitsItAlwaysHas)
{
    // The row count comes from the table itself, so it cannot fall out of step with the rows.
    pinned::check(cases(), kPinned, sizeof(kPinned) / sizeof(kPinned[0]));
}

// The render as written, one pixel at a time: each band's weight read off its curve at the
// pixel's luminance on entry, then the three shifts three times over, each step clamped.
void correctByHand(FloatImage& image, float amount, const ColorRGBA colours[3])
{
    // The strings list points as x y pairs over luminance from 0 to 1. The first band is full up
    // to 0.25 and gone at 0.5, the second peaks at 0.5, the third starts at 0.5 and is full from
    // 0.75. At each listed point the three weights add up to 1.
    const Curve bands[3] = {Curve("0 1 0.25 1 0.5 0 0.75 0 1 0"), Curve("0 0 0.25 0 0.5 1 0.75 0 1 0"),
                            Curve("0 0 0.25 0 0.5 0 0.75 1 1 1")};
    float shift[3][3];
    for (int i = 0; i < 3; ++i) {
        // A shift is a component less the colour's mean, so it carries the tint but not the
        // brightness. The warm colour has a mean of 52.44 and shifts of 44.54, 7.90 and -52.44.
        // The mean is a product with a float constant; dividing by 3 could change the last bit,
        // and the result is compared bit for bit.
        const float mean = (colours[i].r + colours[i].g + colours[i].b) * 0.33333334f;
        shift[i][0] = colours[i].r - mean;
        shift[i][1] = colours[i].g - mean;
        shift[i][2] = colours[i].b - mean;
    }
    // Taken in double and narrowed once, for the same reason. At Amount 1 and full weight each
    // pass adds 0.3 of the shift, so three passes add 0.9 of it: 44.54 moves red by about 40.1
    // unless the clamp stops it.
    const float strength = float(double(amount) * 0.3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float* p = image.pixelAt(x, y);
            // Read once, before the pixel changes. Taking the luminance again in each pass would
            // move the weights as the colour shifts and give another result.
            const float l = pixelLuma(p, image.fPixelWidth) / 255.0f;
            const float weight[3] = {strength * bands[0].valueAt(l), strength * bands[1].valueAt(l),
                                     strength * bands[2].valueAt(l)};
            // The clamp after each step makes the order matter. With a ceiling of 255, 250 + 10 -
            // 10 ends at 245 but 250 - 10 + 10 at 250, so the shifts cannot be added up first or
            // the loops swapped.
            for (int repeat = 0; repeat < 3; ++repeat)
                for (int i = 0; i < 3; ++i)
                    for (int k = 0; k < 3; ++k)
                        p[k] = clampSample(p[k] + shift[i][k] * weight[i]);
        }
}

// The legacy effects' awkward pixels, and greys whose luminance falls on each entry of a curve
// table, or just below or above it.
FloatImage awkwardLumas(int channels, int width)
{
    const FloatImage awkward = legacytest::awkwardPixels(channels, width);
    // Three greys for each of 2048 entries make 6144 pixels, rounded up to whole rows: a width of
    // 141 takes 44 rows, 6204 pixels.
    const int greyRows = (3 * 2048 + awkward.width - 1) / awkward.width;
    FloatImage image(awkward.width, awkward.height + greyRows, channels);
    // The awkward pixels fill the first rows. One straight copy is enough because both images have
    // the same width and channel count.
    std::copy(awkward.data, awkward.data + awkward.sampleCount(), image.data);
    for (int i = 0; i < awkward.width * greyRows; ++i) {
        // Three pixels in a row share one entry. The entries are 255 / 2047 apart, so the last one
        // falls at 255, and the remainder starts again from 0 for the pixels that fill up the last
        // row.
        const float node = float(i / 3 % 2048) * (255.0f / 2047.0f);
        // The first of the three is the entry itself, the second the next float below, the third
        // the next float above. Aiming at 300 gives the entry at 255 an upper neighbour too; at 0
        // the lower neighbour is 0 again.
        const float grey = i % 3 == 0 ? node : std::nextafter(node, i % 3 == 1 ? 0.0f : 300.0f);
        float* p = image.pixelAt(i % awkward.width, awkward.height + i / awkward.width);
        p[0] = p[1] = p[2] = grey;
        // The alpha values vary, and correctByHand never writes them, so a render that touched
        // alpha would show.
        if (channels == 4)
            p[3] = float(i % 256);
    }
    return image;
}

TEST(ImageModColorCorrector, FloatRendersBitForBitTheWrittenArithmetic)
{
    // An infinite red makes the mean infinite: the red shift is infinity less infinity, not a
    // number, and the green and blue shifts are minus infinity. Where the band's weight is 0,
    // those products are not numbers either.
    const float inf = std::numeric_limits<float>::infinity();
    const ColorRGBA warm(96.97183f, 60.338024f, 0.0f, 255.0f), cream(255.0f, 250.8264f, 209.75806f, 255.0f),
        cool(209.75806f, 234.46584f, 255.0f, 255.0f);
    const ColorRGBA settings[][3] = {{warm, cream, cool},
                                     {ColorRGBA(255, 0, 0, 255), ColorRGBA(0, 255, 0, 255), ColorRGBA(0, 0, 255, 255)},
                                     {ColorRGBA(-300, 40, 900, 255), ColorRGBA(500, -20, 0, 255), ColorRGBA(0, 0, -1000, 255)},
                                     {ColorRGBA(), ColorRGBA(1, 2, 3, 255), ColorRGBA()},
                                     // Shifts of 0 beside others; a colour of infinities, whose
                                     // shifts are not numbers.
                                     {ColorRGBA(10, 10, 40, 255), ColorRGBA(0, 30, 30, 255), ColorRGBA(20, 20, 20, 255)},
                                     {ColorRGBA(60, 20, 10, 255), ColorRGBA(inf, 0, 0, 255), ColorRGBA(0, 0, 255, 255)}};
    // Both the eight-lane rows (where the processor has AVX2) and the four-lane ones.
    for (const bool baseline : {false, true})
        for (const int channels : {3, 4})
            for (const auto& colours : settings)
                for (const float amount : {1.0f, 0.37f, 1e-30f}) {
                    // Declared inside the innermost loop, so the forcing object lasts for one
                    // combination only and is gone before the next. It has to exist before the mod
                    // is built and rendered.
                    std::optional<lanes8::BaselineForced> forced;
                    if (baseline)
                        forced.emplace();
                    ImageModColorCorrector mod(amount, colours[0], colours[1], colours[2]);
                    // Rows of a few groups of eight and a tail, and rows of several stretches of
                    // groups.
                    const FloatImage source = awkwardLumas(channels, amount == 1.0f ? 141 : 37);
                    // The hand version works in place, so each side needs its own copy. A row of
                    // 37 pixels is 4 groups of eight and 5 over; one of 141 is 17 groups and 5
                    // over.
                    FloatImage rendered(source), byHand(source);
                    mod.renderFloat(rendered, nullptr);
                    correctByHand(byHand, amount, colours);
                    // Plain equality would not do: a value that is not a number differs from
                    // itself, and -0 equals 0.
                    legacytest::expectSameBits(rendered, byHand,
                                               std::to_string(channels) + " channels, Amount " + std::to_string(amount) +
                                                   ", first colour " + std::to_string(colours[0].r) +
                                                   (baseline ? ", four lanes" : ""));
                    // Guards against two renders that agree because neither did anything. Even at
                    // Amount 1e-30 a shift of 44.54 adds about 1.3e-29 in a step, which is lost on
                    // a sample of 100 but changes a sample of 0.
                    EXPECT_FALSE(tonetest::sameSamples(rendered, source));
                }
}

} // namespace
