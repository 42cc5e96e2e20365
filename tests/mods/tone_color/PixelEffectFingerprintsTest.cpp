// Pinned fingerprints of the per-pixel tone effects that the camera looks run block by block
// (Saturation, Contrast, Brightness, Coloring Curve, R,G,B Curves, Vignette): each at its
// default entries, with every Float entry at its slider's top, and at settings in between,
// rendered float, float masked, 8-bit, 8-bit masked, 4-channel float and, large enough for
// the render-wide tables of the float paths, a 320 x 240 float image, also in a region of a
// larger output. A change of these numbers is a change of what users' photos look like.
//
// LUMIYO_PRINT_FINGERPRINTS=1 prints the table of the build under test instead of checking.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/ImageModBrightness.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/PinnedRenders.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

// Float samples with fractions, a few below 0 and above 255 as earlier effects leave them.
FloatImage floatPicture(int width, int height, int channels, uint32_t seed)
{
    // The samples depend on the seed and these constants alone. Changing either, or the order in
    // which samples are filled, changes the pinned hashes of every float render.
    FloatImage image(width, height, channels);
    uint32_t state = seed;
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly. Scaling by 275 / 2^24 and
        // subtracting 10 spreads the samples from -10 to about 265, so both ends of 0..255 are
        // overrun.
        image.data[i] = float(state >> 8) * (275.0f / 16777216.0f) - 10.0f;
    }
    return image;
}

template <typename T>
uint64_t renderHash(ImageMod& mod, const ImageBuffer<T>& source, bool masked, const RenderGeometry* geometry)
{
    // Rendering works in place and the source is shared by all cases, so each render gets its own
    // copy.
    ImageBuffer<T> image(source);
    tonetest::TestMask mask;
    // Eleven strengths from 0 to 1, with neighbours far apart: along the first row they start 0,
    // 0.7, 0.3. A mask read at the wrong pixel therefore changes the hash.
    mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 11) * 0.1f; };
    ApplyContext context;
    context.mask = masked ? &mask : nullptr;
    context.geometry = geometry;
    // A single step at the context's initial pass index, with no analysis before it. An effect
    // that needs several passes or has to measure the picture first belongs with
    // pinned::renderHash, which does both.
    tone::renderStep(mod, image, &context);
    return pinned::hashOf(image);
}

// A recipe for one effect rather than the effect itself, so each run starts from a new one. make
// returns an owning pointer that the caller must take over.
struct Case {
    const char* key;
    std::function<ImageMod*()> make;
    // When set, the float arguments given in make are only a starting point: setMaximumEntries
    // replaces them before rendering.
    bool maximum;
};

// The order is part of the contract with kPinned, because rows are matched by index and the keys
// are then compared. A new case needs its row at the same place in the table.
std::vector<Case> cases()
{
    // The makers run after this function has returned, so those using region and colour capture
    // them by value; a reference would dangle.
    const Curve region("0.000000 0.556522 0.360870 0.621739 0.680435 0.389130 1.000000 0.347826");
    const ColorRGBA colour(124.0f, 116.0f, 75.0f, 255.0f);
    return {
        {"Saturation v1 default", [] { return new ImageModSaturation(1.0f, 1); }, false},
        {"Saturation v1 maximum", [] { return new ImageModSaturation(1.0f, 1); }, true},
        {"Saturation v1 0.37", [] { return new ImageModSaturation(0.37f, 1); }, false},
        {"Saturation v2 maximum", [] { return new ImageModSaturation(1.0f, 2); }, true},
        {"Saturation v2 1.41", [] { return new ImageModSaturation(1.41f, 2); }, false},
        {"Contrast v1 maximum", [] { return new ImageModContrast(1.0f, 90.0f, 1); }, true},
        {"Contrast v1 1.3 at 60", [] { return new ImageModContrast(1.3f, 60.0f, 1); }, false},
        {"Contrast v2 default", [] { return new ImageModContrast(1.0f, 90.0f, 2); }, false},
        {"Contrast v2 maximum", [] { return new ImageModContrast(1.0f, 90.0f, 2); }, true},
        {"Contrast v2 0.62", [] { return new ImageModContrast(0.62f, 90.0f, 2); }, false},
        {"Brightness maximum", [] { return new ImageModBrightness(1.0f); }, true},
        {"Brightness 1.17", [] { return new ImageModBrightness(1.17f); }, false},
        {"Brightness 0.71", [] { return new ImageModBrightness(0.71f); }, false},
        {"Coloring Curve default", [] { return new ImageModColorizeCurve(); }, false},
        {"Coloring Curve maximum", [] { return new ImageModColorizeCurve(); }, true},
        {"Coloring Curve method 0", [=] { return new ImageModColorizeCurve(0.8f, region, colour, 0, 2); }, false},
        {"Coloring Curve method 2", [=] { return new ImageModColorizeCurve(0.6f, region, colour, 2, 2); }, false},
        {"Coloring Curve method 4", [=] { return new ImageModColorizeCurve(0.9f, region, colour, 4, 2); }, false},
        {"RGB Curves default", [] { return new ImageModRGBCurves(); }, false},
        {"RGB Curves four curves",
         [] {
             // The second curve is the plain diagonal, so one curve that changes nothing runs
             // beside three that do, at a strength of 0.7.
             return new ImageModRGBCurves(Curve("0 0 .3 .5 1 1"), Curve(0), Curve("0 .1 1 .9"), Curve("0 0 .5 .4 1 1"),
                                          0.7f);
         },
         false},
        {"RGB Curves combined only",
         [] { return new ImageModRGBCurves(Curve(0), Curve(0), Curve(0), Curve("0 .2 .6 .5 1 1"), 1.0f); }, false},
        {"Vignette default", [] { return new ImageModVignette(); }, false},
        {"Vignette maximum", [] { return new ImageModVignette(); }, true},
        {"Vignette 0.6 30 0.9", [] { return new ImageModVignette(0.6f, 30.0f, 0.9f); }, false},
        {"Vignette -0.5 70 1.5", [] { return new ImageModVignette(-0.5f, 70.0f, 1.5f); }, false},
    };
}

struct Renders {
    std::string key;
    std::vector<uint64_t> hashes;
};

// Both tests call this, so the normal and the baseline builds see the same pictures, cases and
// order of renders. Only the hashes are kept; each rendered image is dropped once hashed.
std::vector<Renders> renderAll()
{
    const FloatImage float3 = floatPicture(160, 120, 3, 2024);
    const FloatImage float4 = floatPicture(160, 120, 4, 77);
    const FloatImage large = floatPicture(320, 240, 3, 5150);
    const ByteImage byte3 = tonetest::randomByteImage(160, 120, 3, 4242);
    // Places the 320 x 240 picture at (60, 130) in a 500 x 410 output. It ends at (380, 370),
    // inside the output but off its centre, so an effect that works from the position in the
    // output must give a different result than for the picture alone.
    RenderGeometry region;
    region.outputWidth = 500;
    region.outputHeight = 410;
    region.regionX = 60;
    region.regionY = 130;
    std::vector<Renders> out;
    for (const Case& c : cases()) {
        // One effect serves all seven renders of a case, so anything it carries over from one
        // image to the next would show in the later hashes.
        std::unique_ptr<ImageMod> mod(c.make());
        if (c.maximum)
            pinned::setMaximumEntries(*mod);
        Renders r;
        r.key = c.key;
        // The order of these seven must match the columns of kPinned. The last two differ only in
        // the geometry: their hashes are equal for the colour effects, while three of the four
        // Vignette rows differ, as its shading depends on position.
        r.hashes = {renderHash(*mod, float3, false, nullptr), renderHash(*mod, float3, true, nullptr),
                    renderHash(*mod, byte3, false, nullptr),  renderHash(*mod, byte3, true, nullptr),
                    renderHash(*mod, float4, false, nullptr), renderHash(*mod, large, false, nullptr),
                    renderHash(*mod, large, false, &region)};
        out.push_back(r);
    }
    return out;
}

struct Pinned {
    const char* key;
    // One entry for each render in renderAll. The comparison runs to the length of the rendered
    // list, so a render added there needs this size and every row extended with it.
    uint64_t hashes[7];
};

// Made by the renders before they were split into prepared rows.
const Pinned kPinned[] = {
    {"Saturation v1 default", {0x77612607a499c2aeull, 0x77612607a499c2aeull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0x54e4448e0ccb4601ull, 0x64d2284c9895411full, 0x64d2284c9895411full}},
    {"Saturation v1 maximum", {0xc5b0124d0ce52026ull, 0xba99dad580c1a5d3ull, 0x31278f4014d0362cull, 0x4139a9106b8d872full, 0xce513b19243af040ull, 0x5cbe9b8978e32b00ull, 0x5cbe9b8978e32b00ull}},
    {"Saturation v1 0.37", {0xec24ab0f45ef6a7dull, 0xc4decd733b3ee5afull, 0xe873624604ecc679ull, 0x08ad28928944a109ull, 0xef946192de3e5dafull, 0x13834612662468c5ull, 0x13834612662468c5ull}},
    {"Saturation v2 maximum", {0xa0a0d98c107e817cull, 0xd540275c9a6292bcull, 0xc200c2f56d474487ull, 0x00cb8b2f70a20df9ull, 0xa2b22d179a2650adull, 0x062878f2a67d7e97ull, 0x062878f2a67d7e97ull}},
    {"Saturation v2 1.41", {0x5e71fbfbb8c33ff4ull, 0xf23f8fd47288fdf4ull, 0x29640fd3470db8f2ull, 0x4350cfa48ec1cba1ull, 0xf82f6c696d9d0b04ull, 0x2a66752d2442e783ull, 0x2a66752d2442e783ull}},
    {"Contrast v1 maximum", {0xc0fdff1567b63b8cull, 0x71f0f6ffb00b6653ull, 0x6da168d39cc7cb5bull, 0xf934528b8d77313bull, 0x19c5e3fd1fcfbccbull, 0x9242476ff6d9cec7ull, 0x9242476ff6d9cec7ull}},
    {"Contrast v1 1.3 at 60", {0x84e7ed8fb2d5cb7full, 0x9efcb2fb542fddb4ull, 0x1c545f7671299e6cull, 0x37772a052bd2b7d9ull, 0x50453b2f9842c9ddull, 0xef9dc3c82ea58806ull, 0xef9dc3c82ea58806ull}},
    {"Contrast v2 default", {0x77612607a499c2aeull, 0x77612607a499c2aeull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0x54e4448e0ccb4601ull, 0x64d2284c9895411full, 0x64d2284c9895411full}},
    {"Contrast v2 maximum", {0xf548a37d1aafe4d0ull, 0xaf98a276bda307feull, 0xa1ff813775b5ea19ull, 0x04a7e81e07c63d8bull, 0xebb565c97bdb81edull, 0x8372dfc1e3154829ull, 0x8372dfc1e3154829ull}},
    {"Contrast v2 0.62", {0xe15e534aa9af14d8ull, 0xa6140faaeaada0feull, 0x9c4c7adc8b5ae97aull, 0x9cf1187e86ee1b1bull, 0x73d5f37f59b93ca7ull, 0xc83f0fa2123793b8ull, 0xc83f0fa2123793b8ull}},
    {"Brightness maximum", {0xb2c4cfd410978e58ull, 0xc5fdeb7d7d2a6a17ull, 0xa92d18f3d4315758ull, 0xebba8167fad171ecull, 0x639526bbf4399525ull, 0x8401d3a5d784aaebull, 0x8401d3a5d784aaebull}},
    {"Brightness 1.17", {0x02076b60dee5a5b7ull, 0xca5a252304d7fdcaull, 0x59e3f7bc7846f29full, 0xfc1a1e3eda98424full, 0x32f9441d31f184ceull, 0xddf7580a1789e183ull, 0xddf7580a1789e183ull}},
    {"Brightness 0.71", {0x106f07e480aecf70ull, 0x619572dddafc07f6ull, 0x4947af3890efed46ull, 0xaf405bb660f10966ull, 0x9c8bc7840d08a973ull, 0x9326b989fa3a44e0ull, 0x9326b989fa3a44e0ull}},
    {"Coloring Curve default", {0x3fff70fd7cc9c699ull, 0x17e62bba89cd85b2ull, 0x3c97262ed10d9fc0ull, 0xa39210e616da43fdull, 0xbe4a38c174eefd11ull, 0x9c0731ba18db449bull, 0x9c0731ba18db449bull}},
    {"Coloring Curve maximum", {0x3fff70fd7cc9c699ull, 0x17e62bba89cd85b2ull, 0x3c97262ed10d9fc0ull, 0xa39210e616da43fdull, 0xbe4a38c174eefd11ull, 0x9c0731ba18db449bull, 0x9c0731ba18db449bull}},
    {"Coloring Curve method 0", {0x6a133d5cd18ba1c7ull, 0xc8865d7a01848b85ull, 0x6a9d2e71eee94893ull, 0xab514f5c65174d85ull, 0xf15e80dd85e35cacull, 0x46f7bc8d0ace8d1full, 0x46f7bc8d0ace8d1full}},
    {"Coloring Curve method 2", {0x024c30e12dc6bed5ull, 0x38370b9fd82f6dacull, 0x1eabe372c9220079ull, 0x86275f08535c5cf2ull, 0xa5662bbafc86931full, 0x38820b7b3b0486e2ull, 0x38820b7b3b0486e2ull}},
    {"Coloring Curve method 4", {0xb52311af63d19815ull, 0xef46db150002c279ull, 0x2c9c4085c1448e16ull, 0xd3a5e02426ccfbaaull, 0x1632d86772553e9aull, 0x22fd15314cf5a7f3ull, 0x22fd15314cf5a7f3ull}},
    {"RGB Curves default", {0x77612607a499c2aeull, 0x77612607a499c2aeull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0x54e4448e0ccb4601ull, 0x64d2284c9895411full, 0x64d2284c9895411full}},
    {"RGB Curves four curves", {0x64290b1eb7530e05ull, 0x63a170b19e86e0f4ull, 0x3e0784c0e5255994ull, 0xd68286f27e918ad2ull, 0x944f91a5329ce3f4ull, 0x7020bbc893a22826ull, 0x7020bbc893a22826ull}},
    {"RGB Curves combined only", {0x3b66c8f5d3fbb403ull, 0x6427e9ec45c33d13ull, 0x74094a5c3e11721dull, 0x6c1056669ae318b5ull, 0x452c488a6d4bae58ull, 0x4beebe35430d1f25ull, 0x4beebe35430d1f25ull}},
    {"Vignette default", {0x12092b802c823dfbull, 0x8a413b7bb91b0f4dull, 0x20ccd38ce41c301aull, 0x69bd495758ae1c6bull, 0xf6ce73345258eed3ull, 0xc3873697670bd133ull, 0x25c5962b6d466e1aull}},
    {"Vignette maximum", {0x50f3545365954cfdull, 0x50f3545365954cfdull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xc8b6eb3ce42816aaull, 0x8f3a0b61139ffcedull, 0x8f3a0b61139ffcedull}},
    {"Vignette 0.6 30 0.9", {0x7d779417bdf3111dull, 0xaff23610a4df86b3ull, 0x70ec5aae5f4e4850ull, 0xc0cb639a6ad0eb4dull, 0x6e1b936b4064648eull, 0xc5ead0b7a6f76c90ull, 0x505c58a61db32e8cull}},
    {"Vignette -0.5 70 1.5", {0x6d6ea1177e4c0af6ull, 0x1e7d3cfd9d5c00d9ull, 0xf1f095532ad73613ull, 0x6abc76f77b53ef7cull, 0x8eb72b622d2217e7ull, 0x3ce47947aa71b6a3ull, 0x42b60a477f1ec968ull}},
};

// Compares rows by index; way is put in front of the case name in failure messages to tell which
// build was rendered.
void expectPinned(const std::vector<Renders>& renders, const char* way)
{
    // Must end the function on failure, since the loop uses the index of renders to read kPinned.
    ASSERT_EQ(renders.size(), sizeof(kPinned) / sizeof(kPinned[0]));
    for (size_t i = 0; i < renders.size(); ++i) {
        // Only an expectation, so after a renamed or moved case the hashes are still compared and
        // reported.
        EXPECT_EQ(renders[i].key, kPinned[i].key);
        for (size_t k = 0; k < renders[i].hashes.size(); ++k)
            EXPECT_EQ(renders[i].hashes[k], kPinned[i].hashes[k]) << way << renders[i].key << ", way " << k;
    }
}

TEST(PixelEffectFingerprints, EveryCaseRendersTheBitsItAlwaysHas)
{
    const std::vector<Renders> renders = renderAll();
    if (std::getenv("LUMIYO_PRINT_FINGERPRINTS")) {
        for (const Renders& r : renders) {
            // Prints each row as an initializer in the form kPinned uses, so the output can
            // replace the table's rows directly.
            std::printf("    {\"%s\", {", r.key.c_str());
            for (size_t k = 0; k < r.hashes.size(); ++k)
                std::printf("%s0x%016llxull", k ? ", " : "", static_cast<unsigned long long>(r.hashes[k]));
            std::printf("}},\n");
        }
        // Skipping leaves the test here, so a printed table is reported as skipped and not as a
        // passed comparison.
        GTEST_SKIP() << "printed the table";
    }
    expectPinned(renders, "");
}

// The rows that have an AVX2 build forced onto their baseline builds, as on a processor
// without AVX2: the same bits.
TEST(PixelEffectFingerprints, TheBaselineBuildsRenderTheSameBits)
{
    // Needs a name to last until the end of the test; an unnamed temporary would be gone before
    // renderAll starts.
    const lanes8::BaselineForced baseline;
    // Compared with the same table as the normal run, so the two builds are held equal through it.
    // The print variable is not consulted here, and this check still runs when the other test only
    // prints.
    expectPinned(renderAll(), "baseline builds: ");
}

} // namespace
