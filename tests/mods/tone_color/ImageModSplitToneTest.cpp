/*
 * Holds Split Tone to its arithmetic from three sides. Small images with results worked out by
 * hand cover the default Tint method, equal colours and grey images. A table of pinned
 * fingerprints then covers the colour methods, with fingerprintCases() building the mods that the
 * table's rows name. Last, the float Tint render is compared bit for bit with tintByHand, a plain
 * loop over the pixels, in both the baseline and the wide rows. A deliberate change to the Tint
 * arithmetic therefore touches the worked values, the fingerprints and the loop together.
 */
#include "mods/tone_color/ImageModSplitTone.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"
#include "mods/tone_color/ColorMethods.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "tests/mods/styles/LegacyTestSupport.h"
#include "tests/mods/tone_color/PinnedRenders.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModSplitTone, BlackTakesTheDarkColourAndWhiteTheLight)
{
    // The default colours have fractions, and the byte render drops them: 24.4155 becomes 24 and
    // 220.667 becomes 220, where rounding would give 221. Alpha keeps its 9.
    ImageModSplitTone mod; // Tint, Amount 1
    ByteImage image = pixels8({{0, 0, 0, 9}, {255, 255, 255, 9}}, 4);
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 0);
    EXPECT_EQ(image.data[1], 24);
    EXPECT_EQ(image.data[2], 101);
    EXPECT_EQ(image.data[3], 9);
    EXPECT_EQ(image.data[4], 255);
    EXPECT_EQ(image.data[5], 220);
    EXPECT_EQ(image.data[6], 107);

    // 127.5 is half of 255, so the tone is the plain average of the two colours: 122.54 in green
    // and 104.29 in blue.
    FloatImage f(1, 1, 3);
    f.data[0] = f.data[1] = f.data[2] = 127.5f;
    mod.renderFloat(f, nullptr);
    EXPECT_NEAR(f.data[0], 127.5f, 0.01f);
    EXPECT_NEAR(f.data[1], (24.415525f + 220.66708f) * 0.5f, 0.01f);
    EXPECT_NEAR(f.data[2], (101.20623f + 107.36842f) * 0.5f, 0.01f);
}

TEST(ImageModSplitTone, EqualColoursActLikeOneColour)
{
    // With equal colours the luminance cancels out, since l c + (1 - l) c = c, and only the Amount
    // is left to see: red 120 + 4 = 124, green 24 + 40 = 64, blue 54 + 100 = 154.
    ImageModSplitTone mod(0.6f, ColorRGBA(200, 40, 90, 255), ColorRGBA(200, 40, 90, 255));
    FloatImage f = toFloat(pixels8({{10, 100, 250}}));
    mod.renderFloat(f, nullptr);
    EXPECT_NEAR(f.data[0], 0.6f * 200 + 0.4f * 10, 1e-3f);
    EXPECT_NEAR(f.data[1], 0.6f * 40 + 0.4f * 100, 1e-3f);
    EXPECT_NEAR(f.data[2], 0.6f * 90 + 0.4f * 250, 1e-3f);
}

TEST(ImageModSplitTone, GreyImageUsesItsOneSampleAsLuminance)
{
    // With one channel there is room for one component of the tone, and it is the red one: 0 from
    // the dark colour, 255 from the light.
    ImageModSplitTone mod;
    ByteImage image(2, 1, 1);
    image.data[0] = 0;
    image.data[1] = 255;
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 0);   // dark colour's red
    EXPECT_EQ(image.data[1], 255); // light colour's red
}

TEST(ImageModSplitTone, EntriesAndFactory)
{
    ImageModSplitTone mod;
    // A version set on the maker must not pass to the instance it creates, which starts at 1.
    mod.setVersion(4);
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 1);
    ASSERT_EQ(fresh->parameterCount(), 4);
    auto* split = static_cast<ImageModSplitTone*>(fresh.get());
    // colorMethodEntry is a second pointer to entry 3, not an entry of its own. It has to point
    // into the same instance, or a method chosen through it, as fingerprintCases() does, would
    // miss the mod being rendered.
    EXPECT_EQ(split->colorMethodEntry, split->parameterAt(3));
    EXPECT_EQ(split->colorMethodEntry->asChoice()->selectedIndex, 1);
    EXPECT_EQ(fresh->animators.count, 3);
    EXPECT_STREQ(fresh->label().c_str(), "Split Tone");
}

} // namespace

// Pinned fingerprints of Split Tone through every colour method, at its defaults and Amounts
// in between (see PinnedRenders.h): a faster render must keep every bit.
namespace {

// The rows bear the names that fingerprintCases() gives, in the same order, with eight
// fingerprints each. Keep the two in step when a case is added, renamed or moved.
const pinned::Case kPinned[] = {
    {"default", {0x559db874967f89e0ull, 0x51781636d9dbe20bull, 0xb59c8458696b50e0ull, 0x5d40b494c9ec1705ull, 0x64feed702e96085bull, 0x67fda1fa264e4495ull, 0x4eb4b33bc2085233ull, 0x9586889178d2fb7eull}},
    {"1983", {0x1943eb69b87f965cull, 0x656c812aae44e1b7ull, 0x832b8ac2a7e215d3ull, 0xa4aca6d56a859e60ull, 0x6e80b255b86ec7a7ull, 0xfddaf68d3454da07ull, 0x23516d802a702660ull, 0xf607e933ab902e76ull}},
    {"Plastic", {0xd69087ba29c5294full, 0x77f2965ee66c11e9ull, 0xe98c4cb2639714dcull, 0xa144546fd9bc30e3ull, 0xe0353f09f9cacbfeull, 0x7feac6945aa87708ull, 0xebe8a8882d219070ull, 0xd73a133e17210779ull}},
    {"method 0", {0xda87fe83178ed4d7ull, 0x17346b05bc7c777aull, 0x356646fe448e1363ull, 0xc68de6128333da92ull, 0x2d6a5b1fe46525abull, 0xb4de0c93522192ddull, 0x7e796fbb37816f0bull, 0x9d4e7203b4470434ull}},
    {"method 1", {0x50475ccfaa67633dull, 0x5db9437efeab5546ull, 0x067ff07d6f35ddacull, 0x06aba18d4441da51ull, 0x8cc9a2ff0ec274aeull, 0xeac5fa1162e265afull, 0x44b1304bcbb565e4ull, 0x3ad58b846cb9e9a9ull}},
    {"method 2", {0xc3418f9a2df50f04ull, 0x75378dc0d2009727ull, 0x48f25a81d5241e9bull, 0x68fa622dcfae6cecull, 0xd0d635cf8cef71a7ull, 0x16ec6ffdd103de81ull, 0x45b0b1f150ba1806ull, 0xa6683041b4e9520cull}},
    {"method 3", {0x9e6beedf8762ad52ull, 0xa8d48d88ce2062adull, 0x435ad48d1803ce92ull, 0xd919bd6def722d68ull, 0xaf879f593b4b2c38ull, 0xb2e66af56ad93c43ull, 0xe80d5ced9e5c8323ull, 0x40820b27819b4c88ull}},
    {"method 4", {0x11ba3aa123e4918eull, 0x86950057c1d1461full, 0xe3b8929065c8ee8cull, 0x2b35ffdd1625382cull, 0x674a7a0df2a73afeull, 0x313a6f9f128061aaull, 0x2f780a1e35db72faull, 0xb548d29995a48f50ull}},
    {"method 5", {0x4e1da47c134e7e0cull, 0x3a9a6a5b1ebd454bull, 0xb28c179b538b2e28ull, 0x2bb1256db633d065ull, 0xbd5d2b50323b26e5ull, 0x028069cf11a36fb1ull, 0x1bf6cd3482348225ull, 0x8f5fa91d3fd24ae3ull}},
    {"method 6", {0x25e3e68661153052ull, 0x5e07b94ec6bcd7eeull, 0xcaac7aa7eaafd213ull, 0xeccbfe989098232cull, 0x355c6ed54b66cbdfull, 0x37461175ebee95bfull, 0x22781a23817abddfull, 0x9bf710a0a6aeb790ull}},
    {"method 7", {0xede455298ee6e3e3ull, 0x7b04f9fc58813fffull, 0x901c703575a7bc53ull, 0xe13e22b8c6dab505ull, 0x14269df0334dd531ull, 0x2aedc0a4da912cd2ull, 0xccb2b3c816c4d5fdull, 0x5dfca0e041cd8e3full}},
    {"beyond the range", {0x6e5f67efaa99c8e3ull, 0x14a43aaff0811e4full, 0x84b8cde6e12e4f4eull, 0x5a8db02852a00f5bull, 0x3d46ca59795cf05full, 0x3e997b2bef86d5bbull, 0x641d95036dee2b4eull, 0xa2ba8f8f1712c512ull}},
};

// Each case pairs a name with a function that builds a new mod on every call, so no state passes
// from one render to another.
std::vector<pinned::Made> fingerprintCases()
{
    std::vector<pinned::Made> c;
    c.push_back({"default", [] { return std::make_unique<ImageModSplitTone>(); }});
    c.push_back({"1983", [] {
                     return std::make_unique<ImageModSplitTone>(0.389f, ColorRGBA(0.0f, 24.415525f, 101.20623f, 255.0f),
                                                                ColorRGBA(255.0f, 220.66708f, 107.36842f, 255.0f));
                 }});
    c.push_back({"Plastic", [] {
                     return std::make_unique<ImageModSplitTone>(0.389f, ColorRGBA(130.8261f, 2.180433f, 32.38427f, 255.0f),
                                                                ColorRGBA(4.249996f, 255.0f, 130.71521f, 255.0f));
                 }});
    // The bound is ColorMethodCount while the table lists methods 0 to 7, so a new colour method
    // adds a case here that needs a row there. The lambda must copy the index: it runs after this
    // loop has ended, when a reference to it would dangle.
    for (int method = 0; method < ColorMethodCount; ++method)
        c.push_back({"method " + std::to_string(method), [=] {
                         auto mod = std::make_unique<ImageModSplitTone>(0.6f, ColorRGBA(200, 10, 90, 255),
                                                                        ColorRGBA(30, 250, 160, 255));
                         // The constructor call above takes only the Amount and the colours, so
                         // the method is chosen through its entry afterwards.
                         mod->colorMethodEntry->asChoice()->selectedIndex = method;
                         return mod;
                     }});
    // Colour components below 0 and above 255 at full Amount pin what the render does with tones
    // outside the sample range.
    c.push_back({"beyond the range", [] {
                     return std::make_unique<ImageModSplitTone>(1.0f, ColorRGBA(-100, 300, 20, 255), ColorRGBA(900, -5, 255, 255));
                 }});
    return c;
}

TEST(ImageModSplitTone, RendersTheBitsItAlwaysHas)
{
    pinned::check(fingerprintCases(), kPinned, sizeof(kPinned) / sizeof(kPinned[0]));
}

} // namespace

namespace {

// The Tint method as written, one pixel at a time: the two colours mixed by the pixel's
// luminance, then drawn in by the Amount.
void tintByHand(FloatImage& image, float amount, const ColorRGBA& dark, const ColorRGBA& light)
{
    // Needs three channels or more; a fourth is left as it is. The luminance is taken before any
    // channel is overwritten, as all three depend on the original pixel.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float* p = image.pixelAt(x, y);
            const float l = pixelLuma(p, image.fPixelWidth) * 0.003921569f;
            // Keep both products as they stand: dark + l (light - dark) is equal on paper but
            // rounds differently, and the comparison is by bits.
            const float tone[3] = {l * light.r + (1.0f - l) * dark.r, l * light.g + (1.0f - l) * dark.g,
                                   l * light.b + (1.0f - l) * dark.b};
            for (int c = 0; c < 3; ++c)
                p[c] = amount * tone[c] + (1.0f - amount) * p[c];
        }
}

TEST(ImageModSplitTone, FloatTintRendersBitForBitTheWrittenArithmetic)
{
    // The last pair lies partly outside 0..255, so a clamp slipped into the tone would show up.
    const std::pair<ColorRGBA, ColorRGBA> colours[] = {
        {ColorRGBA(0.0f, 24.415525f, 101.20623f, 255.0f), ColorRGBA(255.0f, 220.66708f, 107.36842f, 255.0f)},
        {ColorRGBA(130.8261f, 2.180433f, 32.38427f, 255.0f), ColorRGBA(4.249996f, 255.0f, 130.71521f, 255.0f)},
        {ColorRGBA(-100, 300, 20, 255), ColorRGBA(900, -5, 255, 255)}};
    // Through the baseline build and, where the processor has it, the AVX2 one.
    for (const bool baseline : {true, false})
        for (const int channels : {3, 4})
            for (const auto& [dark, light] : colours)
                for (const float amount : {1.0f, 0.389f, 1e-30f}) {
                    // Lives to the end of the iteration, so it covers the render below and is
                    // released before the next setting. Left empty, it forces nothing.
                    std::optional<lanes8::BaselineForced> forced;
                    if (baseline)
                        forced.emplace();
                    // At Amount 1e-30 the float 1 - Amount is exactly 1, so a sample of 100 stays
                    // 100, while a green of 0 under the first dark colour becomes about 2.4e-29. A
                    // shortcut that skips tiny Amounts would lose that.
                    ImageModSplitTone mod(amount, dark, light);
                    const FloatImage source = legacytest::awkwardPixels(channels);
                    FloatImage rendered(source), byHand(source);
                    mod.renderFloat(rendered, nullptr);
                    tintByHand(byHand, amount, dark, light);
                    legacytest::expectSameBits(rendered, byHand,
                                               std::to_string(channels) + " channels, Amount " +
                                                   std::to_string(amount) + ", dark red " + std::to_string(dark.r) +
                                                   (baseline ? ", baseline" : ""));
                    // Shows that the tint changed something, so the match above is not between two
                    // untouched images.
                    EXPECT_FALSE(sameSamples(rendered, source));
                }
}

} // namespace
