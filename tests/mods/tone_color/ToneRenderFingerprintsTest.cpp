// Pinned fingerprints of the tone effects that render through other effects or through colour
// models (Spot Exposure, Advanced Contrast in its four methods, Multi Tool at every version)
// and of Shadows and Highlights on samples the legacy table does not try (whole levels, and
// samples that are not numbers, infinite, negative, above 255 or denormal). Each case is
// rendered nine ways: float with fractions, the same masked, float of whole levels with the
// awkward samples, the same masked, a float picture large enough for the per-render curve
// tables, the same masked, 8-bit, 8-bit masked and 4-channel float. Renders that change speed must not change
// a bit.
//
// LUMIYO_PRINT_FINGERPRINTS=1 prints the table of the build under test instead of checking.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"
#include "mods/styles/ImageModHighlights.h"
#include "mods/styles/ImageModShadows.h"
#include "mods/tone_color/ImageModAdvancedContrast.h"
#include "mods/tone_color/ImageModMultiTool.h"
#include "mods/tone_color/ImageModSpotExposure.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"
#include "tests/support/PixelPoints.h"

namespace {

// The small pictures hold 160 x 120 = 19200 pixels, a quarter of the 320 x 240 one in renderAll.
// The size goes into the hash as well as the samples, so changing either number changes all pinned
// values except the two of the large picture.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Folds bytes into h one at a time and returns the running value, so a result passed back in as h
// continues the same hash: shape first and samples after give what one call over both in a row
// would give. A size of 0 returns h unchanged. The start value is part of the pinned numbers, and
// multi-byte values are read in memory order, so the result depends on the machine's byte order.
uint64_t fnv1a(const void* bytes, size_t size, uint64_t h = 1469598103934665603ull)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        // The xor comes before the multiply, as FNV-1a has it, so that the multiply spreads the
        // last byte too. The unsigned product wraps modulo 2^64, which the language defines.
        h ^= b[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Every sample's bits, except that a sample that is not a number counts as one NaN: which of
// two NaN operands an operation passes on is the compiler's choice of operand order, and the
// sanitizer builds use another compiler.
template <typename T>
uint64_t hashOf(const ImageBuffer<T>& image)
{
    // The shape is hashed ahead of the samples so that the same samples laid out as 160 x 120 and
    // as 120 x 160 get different results. Three int32_t in an array leave no padding bytes to
    // disturb the hash.
    const int32_t shape[3] = {image.width, image.height, image.fPixelWidth};
    uint64_t h = fnv1a(shape, sizeof(shape));
    // Only floats have NaNs to fold together; for bytes this branch is not compiled and the buffer
    // is hashed in one go below.
    if constexpr (std::is_same_v<T, float>) {
        // Replaces a NaN whatever its sign or payload. Infinities, denormals and -0.0 keep their
        // own bits, so a render that turns -0.0 into 0.0 still changes the hash although the two
        // compare equal.
        const float canonical = std::numeric_limits<float>::quiet_NaN();
        // Going sample by sample gives the same number as one call over the buffer when no sample
        // is a NaN, because each call starts from the previous result.
        for (size_t i = 0; i < image.sampleCount(); ++i)
            h = fnv1a(std::isnan(image.data[i]) ? &canonical : &image.data[i], sizeof(float), h);
        return h;
    }
    return fnv1a(image.data, image.sampleCount() * sizeof(T), h);
}

// Fills the picture from a linear congruential generator, so a seed gives the same samples on each
// run: the integer steps wrap modulo 2^32 and involve no library random source. Values run from 0
// to just under 255 and nearly all have a fraction, which is what the whole-level tables cannot
// answer.
FloatImage fractionPicture(int width, int height, int channels, uint32_t seed)
{
    FloatImage image(width, height, channels);
    uint32_t state = seed;
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        // The low bits of such a generator repeat after short periods, so the next line drops the
        // lowest eight.
        state = state * 1664525u + 1013904223u;
        // The 24 bits left fit a float exactly, and so does the factor 255 / 2^24. A value of
        // 8388608 gives 127.5, and the largest, 16777215, gives the float one step below 255.
        image.data[i] = float(state >> 8) * (255.0f / 16777216.0f);
    }
    return image;
}

// Whole levels 0..255 as a photo from an 8-bit file gives them, every tenth row scattered
// with the samples a float pipeline can hand on: not a number, infinities, negative zero,
// denormals, values below 0 and above 255, and levels a hair off a whole number.
FloatImage levelPicture(int width, int height, int channels, uint32_t seed)
{
    FloatImage image(width, height, channels);
    uint32_t state = seed;
    // The position in this list is what the generator picks, so adding, removing or moving an
    // entry changes the pictures and their pinned hashes. 1e-40f lies below the smallest normal
    // float and is a denormal. 89.99999f is the float one step under 90, so with 90.0f it tries
    // both the near side and the exact centre of the contrast cases around 90; the neighbour of
    // 128 does the same for those around 128.
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         -0.0f,
                         std::numeric_limits<float>::denorm_min(),
                         -std::numeric_limits<float>::denorm_min(),
                         1e-40f,
                         -3.5f,
                         -300.0f,
                         255.5f,
                         256.0f,
                         1000.0f,
                         3.0e38f,
                         std::nextafter(255.0f, 0.0f),
                         std::nextafter(255.0f, 300.0f),
                         std::nextafter(0.0f, 1.0f),
                         std::nextafter(128.0f, 0.0f),
                         0.5f,
                         89.99999f,
                         90.0f};
    // Derived from the array, so the index below stays in range when the list changes length.
    const size_t oddCount = sizeof(odd) / sizeof(odd[0]);
    for (int y = 0; y < height; ++y) {
        float* row = image.row(y);
        for (int i = 0; i < width * channels; ++i) {
            // The state moves once per sample, in odd rows and plain ones alike, so whether a
            // sample is replaced does not shift the values that follow it.
            state = state * 1664525u + 1013904223u;
            // The top eight bits give a whole level from 0 to 255, exact in a float.
            row[i] = float(state >> 24);
            // Rows 3, 13, 23 and so on have about a third of their samples replaced, and the other
            // rows stay whole levels, so both pure rows and mixed ones are rendered. The test and
            // the index reuse other bits of the same state instead of stepping the generator
            // again.
            if (y % 10 == 3 && (state >> 8) % 3 == 0)
                row[i] = odd[(state >> 12) % oddCount];
        }
    }
    return image;
}

// Gives the mask eleven strengths from 0 to 1 that change from pixel to pixel: along the top row x
// = 0, 1, 2, 3 give remainders 0, 7, 3, 10 and so strengths 0, 0.7, 0.3 and 1. Pixels with no
// effect, full effect and a blend thus sit side by side. Coordinates must not be negative, or the
// remainder would be too.
void shapeMask(tonetest::TestMask& mask)
{
    mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 11) * 0.1f; };
}

// Renders one effect over a copy of the source and returns the hash of the result. The caller
// passes a newly made effect and keeps its source unchanged for the next case.
template <typename T>
uint64_t renderHash(ImageMod& mod, const ImageBuffer<T>& source, bool masked)
{
    // The render works in place, and renderAll hands the same source to all the cases, so it must
    // not be written to.
    ImageBuffer<T> image(source);
    tonetest::TestMask mask;
    shapeMask(mask);
    ApplyContext context;
    // The unmasked render still gets a context, with a null mask in it, instead of a null context.
    // The context only borrows the mask, which is why the mask is declared first and lives through
    // the render.
    context.mask = masked ? &mask : nullptr;
    tone::renderStep(mod, image, &context);
    return hashOf(image);
}

// One setting of one effect. The key has to match a key in kPinned character for character, as
// that text is the only link between a render and its pinned row.
struct Case {
    std::string key;
    // Called once per variant, nine times for a case, so that no render starts from an effect that
    // has already rendered another picture. It runs after cases() has returned, so a maker must
    // hold its values by copy.
    std::function<std::unique_ptr<ImageMod>()> make;
};

// Stores the value first and then reports the change, so that whatever the effect derives in
// parameterChanged sees the new value. The index must be that of a float entry: the result of
// asFloat is used unchecked.
void setFloat(ImageMod& mod, int index, float value)
{
    mod.parameterAt(index)->asFloat()->value = value;
    mod.parameterChanged(index);
}

void setMaximumEntries(ImageMod& mod)
{
    // Entries that are not floats give a null asFloat and are skipped. The entries are set in
    // ascending order with a notification after each, so during one notification the later entries
    // still hold their defaults.
    for (int32_t i = 0; i < mod.parameters.count; ++i)
        if (ImageModVariableDataFloat* f = mod.parameters[i]->asFloat())
            setFloat(mod, i, f->sliderMaximum);
}

// Lists the 59 settings: 5 of Spot Exposure, 20 of Advanced Contrast, 18 of Multi Tool and 16 of
// Shadows and Highlights. Nothing is rendered here. Their order only decides the order of printing
// and checking, since pinned rows are found by key; a new setting needs a row in kPinned too.
std::vector<Case> cases()
{
    std::vector<Case> out;
    // Returns a maker, not an effect: the inner lambda copies the seven arguments, which are gone
    // by the time it runs.
    const auto spot = [](float amount, float sharpness, int method, float cx, float cy, float rx, float ry) {
        return [=] {
            auto mod = std::make_unique<ImageModSpotExposure>();
            // The two float entries go through setFloat and are announced with parameterChanged;
            // the method and the two points are written straight into their entries.
            setFloat(*mod, 0, amount);
            setFloat(*mod, 1, sharpness);
            mod->methodEntry->asChoice()->selectedIndex = method;
            testsupport::setPixelPoints(mod->pointsEntry->asPixel(), {{cx, cy}, {rx, ry}});
            return std::unique_ptr<ImageMod>(std::move(mod));
        };
    };
    out.push_back({"Spot Exposure default", [] { return std::make_unique<ImageModSpotExposure>(); }});
    out.push_back({"Spot Exposure maximum", [] {
                       auto mod = std::make_unique<ImageModSpotExposure>();
                       setMaximumEntries(*mod);
                       return std::unique_ptr<ImageMod>(std::move(mod));
                   }});
    out.push_back({"Spot Exposure darker inverted", spot(0.4f, 0.2f, 1, 0.3f, 0.6f, 0.45f, 0.7f)});
    out.push_back({"Spot Exposure soft off centre", spot(1.8f, 0.0f, 0, 0.71f, 0.13f, 0.9f, 0.2f)});
    out.push_back({"Spot Exposure hard edge", spot(0.05f, 0.97f, 0, 0.5f, 0.5f, 0.5f, 0.8f)});

    const char* methods[] = {"RGB", "Luminance", "Value", "Lightness"};
    // Amount and centre. The centres 0 and 255 are the ends of the curve, where one side has no
    // width: a curve that divides by c or by 255 - c must not take that side there.
    const float contrast[][2] = {{2.0f, 255.0f}, {0.0f, 0.0f}, {0.5f, 90.0f}, {1.6f, 128.0f}, {1.3f, 0.0f}};
    // The index m is both the label in the key and the method passed to the effect, so the order
    // of the names has to follow the effect's own numbering.
    for (int m = 0; m < 4; ++m)
        for (const auto& ac : contrast) {
            const float a = ac[0], c = ac[1];
            char key[96];
            // The keys depend on %g, which prints six significant digits without trailing zeros:
            // 2.0f becomes 2 and 1.6f becomes 1.6, not 1.60000002. Another format would leave the
            // pinned keys unmatched.
            std::snprintf(key, sizeof key, "Advanced Contrast %s %g %g", methods[m], a, c);
            out.push_back({key, [=] { return std::unique_ptr<ImageMod>(new ImageModAdvancedContrast(a, c, m)); }});
        }

    // Values for entries 0, 1 and 2. In kPinned the row of 50s has equal hashes with and without
    // the mask, and versions 2 and 3 agree on all six rows, so a change that parts those two
    // versions shows up here.
    const float multi[][3] = {{50, 50, 50}, {100, 100, 100}, {0, 0, 0}, {20, 80, 30}, {70, 35, 65}, {80, 50, 10}};
    for (int version = 1; version <= 3; ++version)
        for (const auto& e : multi) {
            char key[96];
            std::snprintf(key, sizeof key, "Multi Tool v%d %g %g %g", version, e[0], e[1], e[2]);
            // Capturing e by copy stores the three floats themselves, as e refers to an array; a
            // reference capture would dangle once cases() returns.
            out.push_back({key, [=] {
                               auto mod = std::make_unique<ImageModMultiTool>(version);
                               for (int k = 0; k < 3; ++k)
                                   setFloat(*mod, k, e[k]);
                               return std::unique_ptr<ImageMod>(std::move(mod));
                           }});
        }

    // Each amount is tried on Shadows and on Highlights at both versions, which makes the 16
    // cases.
    const float amounts[] = {2.0f, 0.0f, 1.4f, 0.7f};
    for (int version = 1; version <= 2; ++version)
        for (float a : amounts) {
            char key[96];
            std::snprintf(key, sizeof key, "Shadows v%d %g", version, a);
            // Case copies the text into its own string, so the buffer can be written again for
            // Highlights straight after.
            out.push_back({key, [=] { return std::unique_ptr<ImageMod>(new ImageModShadows(a, version)); }});
            std::snprintf(key, sizeof key, "Highlights v%d %g", version, a);
            // The second argument stays 0 in all these cases and is not part of the key.
            out.push_back({key, [=] { return std::unique_ptr<ImageMod>(new ImageModHighlights(a, 0.0f, version)); }});
        }
    return out;
}

// The hashes of one case, in the order renderAll lists the variants. Pinned::hashes and kVariants
// use the same order, and nothing but position ties them together.
struct Renders {
    std::string key;
    std::vector<uint64_t> hashes;
};

// Builds the five source pictures once, then renders each case over them in nine variants, 531
// renders in all. The sizes, channel counts and seeds are as much a part of the pinned numbers as
// the effects are.
std::vector<Renders> renderAll()
{
    const FloatImage fractions = fractionPicture(kWidth, kHeight, 3, 2024);
    const FloatImage levels = levelPicture(kWidth, kHeight, 3, 99);
    // Above the pixel count from which the tone effects tabulate their curves.
    const FloatImage large = levelPicture(320, 240, 3, 5);
    // The 4-channel picture is rendered only without a mask, which is why there are nine variants
    // and not ten.
    const FloatImage float4 = fractionPicture(kWidth, kHeight, 4, 77);
    const ByteImage byte3 = tonetest::randomByteImage(kWidth, kHeight, 3, 4242);
    std::vector<Renders> out;
    for (const Case& c : cases()) {
        Renders r;
        r.key = c.key;
        // Generic because the sources are float and byte pictures; the type of the source decides
        // which kind of render is hashed.
        const auto hash = [&](const auto& source, bool masked) {
            std::unique_ptr<ImageMod> mod = c.make();
            return renderHash(*mod, source, masked);
        };
        // The order here is the order of the pinned columns. Swapping two entries makes the
        // columns disagree although no render has changed.
        r.hashes = {hash(fractions, false), hash(fractions, true), hash(levels, false), hash(levels, true),
                    hash(large, false),     hash(large, true),     hash(byte3, false),  hash(byte3, true),
                    hash(float4, false)};
        out.push_back(r);
    }
    return out;
}

// One row of the pinned table. A tenth value would not compile, but a row with fewer than nine is
// filled up with zeros and then fails the comparison.
struct Pinned {
    const char* key;
    uint64_t hashes[9];
};

// Rows in the form the printing mode writes, so its output can replace them directly. Equal
// numbers in one column mean the same picture came out: the four Advanced Contrast methods at 2
// 255 and at 0 0 share their first hash. A number should change only when a change in the rendered
// picture is intended.
const Pinned kPinned[] = {
    {"Spot Exposure default", {0x273c047b779ac141ull, 0xb863f8d941fa3d71ull, 0x285e05c85d170eddull, 0x396ca626df93dc8aull, 0xda7bd01eccd33ee0ull, 0x03f8df2902336493ull, 0x70cb3a17fb73f381ull, 0x3615a3ac4e1923e8ull, 0xcb81104b29372c87ull}},
    {"Spot Exposure maximum", {0xab22a714fc51e548ull, 0xba943a3acbd43e78ull, 0x37412ce24ad816c7ull, 0xef0ee351785f7dd3ull, 0x40a568f1f5634d89ull, 0xb0f0f1349bc0241full, 0xde260e4057d6dbabull, 0x620d9639a741a1baull, 0x516b1252d973d97full}},
    {"Spot Exposure darker inverted", {0x363a7643ba5f9b1full, 0xe74e4d2f121940fcull, 0x62b240d2f0971c93ull, 0xd0c6c8d231afc7f0ull, 0xa886f5396a115e4aull, 0x4b3f3ddfb2fde265ull, 0x4307ce19bf2f2242ull, 0xe667b846ce2e9c98ull, 0xa85c36d974680aadull}},
    {"Spot Exposure soft off centre", {0xf34480c72e331d39ull, 0x0c1c95cfb642a7f8ull, 0xb05f556676ac95fdull, 0x45458331289e45feull, 0x5e2a05cdb218b9d7ull, 0x56f9bb05787e6716ull, 0x1cee27cb65b8da7cull, 0x6a0fc730d33c5204ull, 0x320282183abd1060ull}},
    {"Spot Exposure hard edge", {0x24efe8b254301927ull, 0x5257bc87498e3f1dull, 0x53b7379e4caeededull, 0x3a7120d416eaaabfull, 0xbfca1c7601a19c8aull, 0x921d9339aa732d0cull, 0xda8a3cb1be50b66eull, 0xf7f986878b977ef4ull, 0xc2951347c0f4955full}},
    {"Advanced Contrast RGB 2 255", {0xc151b8e8ad198858ull, 0xf95b59ad223d1cbeull, 0xbe07bf539a4e03c2ull, 0xecee46903f6ea5f5ull, 0x4d1e9fff9bca01f4ull, 0xd8ebe9d61cd9f96full, 0x6da168d39cc7cb5bull, 0xf934528b8d77313bull, 0x7a33b48d2544ccaaull}},
    {"Advanced Contrast RGB 0 0", {0xc151b8e8ad198858ull, 0x0adc5f0fa2919994ull, 0x4420cd7e9c931308ull, 0x5e51db71470a7278ull, 0xe47498509d815e22ull, 0xffb6f1d1f662cba0ull, 0x3881ea109e516858ull, 0x31a1512af49bd707ull, 0x7a33b48d2544ccaaull}},
    {"Advanced Contrast RGB 0.5 90", {0xa0f9e63659f62dc0ull, 0xb7d83caae4db48adull, 0x19186ffaaee7d935ull, 0xfa0da4cce9f00d41ull, 0x766eb813a41d9078ull, 0x3777c70a5485d9f7ull, 0x8a9ed05bb0e52e1dull, 0x44515e07086c0f5eull, 0x338efde35d01ff30ull}},
    {"Advanced Contrast RGB 1.6 128", {0xcf17aa8d01f539a4ull, 0x9d19b919aa60457bull, 0xf005e113cf979997ull, 0x8345bdf7a5c2039full, 0x64e64fd84d96df86ull, 0x2e7286cdb59c8c5dull, 0x26e37cfcece217f5ull, 0xc915721b4b430609ull, 0x6cde6eb3b9bbfe38ull}},
    {"Advanced Contrast RGB 1.3 0", {0x36f5efce7b10cd22ull, 0xa6825921a22f8b94ull, 0xe401c4e8d2f66bcfull, 0xd49784cc3f7c8565ull, 0xfe6c7d618d291a0eull, 0xf82422d59fa67d97ull, 0xc3e2445f450ea343ull, 0x52ce88aea8ae4a1cull, 0x4efc4d4842cb5f24ull}},
    {"Advanced Contrast Luminance 2 255", {0xc151b8e8ad198858ull, 0x862acd4d33e99d6cull, 0x303c0fbac68a827cull, 0xb61486ed37e23c33ull, 0x66812e4749870aacull, 0xd1b05ff45b041570ull, 0x3881ea109e516858ull, 0xeaa6e135548cacd7ull, 0x7a33b48d2544ccaaull}},
    {"Advanced Contrast Luminance 0 0", {0xc151b8e8ad198858ull, 0xed164b6e33bbcd6cull, 0x62a484e278bc3a38ull, 0xc06a6cf252c3eea2ull, 0xc1296a935287d3f6ull, 0x36c1c3cb5221eb68ull, 0x3881ea109e516858ull, 0x962bb614ce931750ull, 0x7a33b48d2544ccaaull}},
    {"Advanced Contrast Luminance 0.5 90", {0x1aa2f32c9a90908full, 0x4e21f492999c1eccull, 0x9a46413497fd017aull, 0x33fa5873fd31cabaull, 0xb0920e5084e6e566ull, 0xeb0f74407f28e50eull, 0x495848b4037b0a61ull, 0x47771236cdce7c8aull, 0x930a3e6e41586cd6ull}},
    {"Advanced Contrast Luminance 1.6 128", {0x6aa393597ec7f391ull, 0x1d5a25b1f7668d58ull, 0xa530b930a60f68dcull, 0xd5e07b99f4503e38ull, 0x7de86597219a433eull, 0xaacd14ef068889aeull, 0x07c50d1fedb6e963ull, 0x05f0fe1abc72caebull, 0x8350d11172b0b2b3ull}},
    {"Advanced Contrast Luminance 1.3 0", {0x5d37a72be68c720eull, 0xee1914fce3cc7856ull, 0x74c80d771538490eull, 0x1c27d7d704896f26ull, 0xa9b0f88b57a8c506ull, 0x517de123751db303ull, 0xe8144edcbc1fbe28ull, 0xe754a7fbf740b254ull, 0xacce114d36fed60full}},
    {"Advanced Contrast Value 2 255", {0xc151b8e8ad198858ull, 0x6a1d22900e7767faull, 0x6983b7135840ef06ull, 0x71fc67629a46d100ull, 0x20fed1830d595fc6ull, 0xb89a858aef8a72b8ull, 0x18098ad15d38786dull, 0xa4afaec4358ad0dfull, 0x7a33b48d2544ccaaull}},
    {"Advanced Contrast Value 0 0", {0xc151b8e8ad198858ull, 0x5f623bdab69200d2ull, 0x4cff186626accb4dull, 0x4234409e0bbff737ull, 0x941733195b6e4d99ull, 0xbca3df7c8ad5af4dull, 0x3881ea109e516858ull, 0xd1adcdd241a52d8full, 0x7a33b48d2544ccaaull}},
    {"Advanced Contrast Value 0.5 90", {0x63fcb8dc9c3dc21cull, 0xacf24e2e72647c1dull, 0xfc075f709413ee7dull, 0x733c6c59681776bcull, 0xf7e9c5523e9ac2d2ull, 0xdf0ae233ec162495ull, 0xc384c68de4db9f10ull, 0x009506f9b140cadbull, 0x9ba921659c39fa11ull}},
    {"Advanced Contrast Value 1.6 128", {0xfd6721be3dcccbe1ull, 0xa6ccd1fbc6373618ull, 0x1b0aea09baef63aeull, 0x819448a920c83e68ull, 0x8a47bdb5a7576612ull, 0xaf7dd5a6a2740f40ull, 0x664ad916c947d10cull, 0xffd4dfd40309e121ull, 0x2a1d383429e317dfull}},
    {"Advanced Contrast Value 1.3 0", {0x9b8e20dd3cd911b5ull, 0xe11f7fd81559ea2eull, 0x904c314c75a835cdull, 0x5b129bdc7389db67ull, 0xe620d3965948e3a5ull, 0x9a2cd70ead1dbd82ull, 0xf8b54a3289ad1e55ull, 0x1c1551b16d727cbeull, 0xaae072dcfbd506b8ull}},
    {"Advanced Contrast Lightness 2 255", {0xc151b8e8ad198858ull, 0x187ee1c236cde562ull, 0xc5ccbfa95986bfe0ull, 0xc9b75eca09861b32ull, 0xf7a4b84f9f594502ull, 0x1a7cf809cc59691full, 0x3881ea109e516858ull, 0x3e9a6eb6d777868eull, 0x7a33b48d2544ccaaull}},
    {"Advanced Contrast Lightness 0 0", {0xc151b8e8ad198858ull, 0x95a6e7b1940a9e5eull, 0x1e6358cf61091eebull, 0x73a962db6f1730d2ull, 0xba4da69f96323208ull, 0x91d199651e76270full, 0x3881ea109e516858ull, 0x1b4cc4307c27a9b6ull, 0x7a33b48d2544ccaaull}},
    {"Advanced Contrast Lightness 0.5 90", {0x3f9f19b504e6fd74ull, 0x002d20440f464fd9ull, 0x9394c7f9801543b2ull, 0xf57f07d1c5d5d91dull, 0x57dce7ef1c26e019ull, 0x13ef860694c82cf1ull, 0x694ea3b89f9df526ull, 0x03298b9998407ae7ull, 0x11b79be741e193e8ull}},
    {"Advanced Contrast Lightness 1.6 128", {0xbba7bba4e2fde0a5ull, 0x4ec5fd8522c4385eull, 0x62994af23c79a69full, 0x5c970ef36cc56bf9ull, 0xf897283f89546e8bull, 0xacd59e7dc3d0de8cull, 0x2e443ee2c26519f3ull, 0xd462805f125c21aaull, 0x3968d2af392e1c98ull}},
    {"Advanced Contrast Lightness 1.3 0", {0xb1b375652d84ec1aull, 0x3a49def705365593ull, 0x5b8d6b8d7f9e4140ull, 0x4d761b49263fec37ull, 0x1f57c3ff55507b6full, 0x8fbadb173620fa04ull, 0xb594fc3d6f6e11dbull, 0x6fa7d1f9b869840dull, 0x780c24b45975b01dull}},
    {"Multi Tool v1 50 50 50", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x1cdc2c053648aaadull, 0x1cdc2c053648aaadull, 0x469e1e24e90beae4ull, 0x469e1e24e90beae4ull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull}},
    {"Multi Tool v1 100 100 100", {0xb2c4cfd410978e58ull, 0xb2c4cfd410978e58ull, 0xac5269d0afd08a72ull, 0xac5269d0afd08a72ull, 0x756b9bae0505ece9ull, 0x756b9bae0505ece9ull, 0x91c6465b70918fd7ull, 0x91c6465b70918fd7ull, 0x544252f2b1aa0e1aull}},
    {"Multi Tool v1 0 0 0", {0xac59c9daf0163c58ull, 0xdd49b6ac3c6f0cdaull, 0xac59c9daf0163c58ull, 0xd5ec427f3669aae0ull, 0x92e950170f1482ebull, 0x34a625e91b4b714bull, 0xf2e414cd344de658ull, 0x24156662a732e3baull, 0x67852b9c0e55f182ull}},
    {"Multi Tool v1 20 80 30", {0xaa40f1eeadeace45ull, 0x07e99e58f1cb3a9dull, 0x955e9c7c9e941edeull, 0xf1bde56840ea14a8ull, 0x659cf48326d3ec3eull, 0xb19dfb1df3d98f15ull, 0x22c4feeb7ac8afe1ull, 0x44012308b0a65e32ull, 0x66d22f2255745158ull}},
    {"Multi Tool v1 70 35 65", {0xeb4ae3d1d99e66ffull, 0x9a3c1ddd9d2a8813ull, 0x37b5bcedadbd9a4bull, 0xa3173009e66f3ac8ull, 0xc878ced4ac615ee0ull, 0xa9a03d2a32c8c9a7ull, 0x2ac84d957b3f67e3ull, 0xf9ffdab13bb17a7cull, 0x37724a4d38051620ull}},
    {"Multi Tool v1 80 50 10", {0xcffc7f0ab51008e7ull, 0xf67d855c1420f49bull, 0x0bdae2e82cff1814ull, 0x9b9f4ca3050ea01eull, 0xb477371bb5dcb0dcull, 0x4b909bf9d9e45f58ull, 0x6cb16e8b8dd8ad3bull, 0x052e971472261ff8ull, 0x3df89a73b4add3d3ull}},
    {"Multi Tool v2 50 50 50", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x1cdc2c053648aaadull, 0x1cdc2c053648aaadull, 0x469e1e24e90beae4ull, 0x469e1e24e90beae4ull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull}},
    {"Multi Tool v2 100 100 100", {0xb2c4cfd410978e58ull, 0x0af9f498ffb3bc17ull, 0xac5269d0afd08a72ull, 0x8c77a651835e2e33ull, 0x756b9bae0505ece9ull, 0x68f0a402da7a270aull, 0x91c6465b70918fd7ull, 0xe07f58da70d093fcull, 0x544252f2b1aa0e1aull}},
    {"Multi Tool v2 0 0 0", {0xac59c9daf0163c58ull, 0x204815fb40e98a10ull, 0xac59c9daf0163c58ull, 0xc38f8422a6663a17ull, 0x92e950170f1482ebull, 0xe8514dd6b8d3b2b6ull, 0xf2e414cd344de658ull, 0x6a191cb6add0e8b3ull, 0x67852b9c0e55f182ull}},
    {"Multi Tool v2 20 80 30", {0x842ff426d30ce2beull, 0xdb9ac1e9802c5a3eull, 0xe89610d23271582cull, 0xf88b9c80d25a4c5bull, 0x98fabb87bb404768ull, 0x23360dc6fa0e5bd4ull, 0xa2adb707fe9a2fa9ull, 0x316cbe658d6bc8dfull, 0x5a0bad1d046b1e01ull}},
    {"Multi Tool v2 70 35 65", {0x481c848d3d8f9e9eull, 0xd920e7a9d6ce11b5ull, 0xf8573d6502c7358bull, 0xad88525750058765ull, 0x1da57b2d1f6356d1ull, 0x3221c1ab2d11751bull, 0x2ac84d957b3f67e3ull, 0xa0243dcdf1623408ull, 0xe8e2aeff3a52eeafull}},
    {"Multi Tool v2 80 50 10", {0x31e7fd971ef288e3ull, 0x889d0050e0be1306ull, 0x924ea31f427ea01aull, 0x5f9419bdae6f8c85ull, 0xbe6bb36657210c8full, 0xd67380dd3f241bc9ull, 0x6cb16e8b8dd8ad3bull, 0xd31abc61d415a3eaull, 0x64915d00d7bbd00full}},
    {"Multi Tool v3 50 50 50", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x1cdc2c053648aaadull, 0x1cdc2c053648aaadull, 0x469e1e24e90beae4ull, 0x469e1e24e90beae4ull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull}},
    {"Multi Tool v3 100 100 100", {0xb2c4cfd410978e58ull, 0x0af9f498ffb3bc17ull, 0xac5269d0afd08a72ull, 0x8c77a651835e2e33ull, 0x756b9bae0505ece9ull, 0x68f0a402da7a270aull, 0x91c6465b70918fd7ull, 0xe07f58da70d093fcull, 0x544252f2b1aa0e1aull}},
    {"Multi Tool v3 0 0 0", {0xac59c9daf0163c58ull, 0x204815fb40e98a10ull, 0xac59c9daf0163c58ull, 0xc38f8422a6663a17ull, 0x92e950170f1482ebull, 0xe8514dd6b8d3b2b6ull, 0xf2e414cd344de658ull, 0x6a191cb6add0e8b3ull, 0x67852b9c0e55f182ull}},
    {"Multi Tool v3 20 80 30", {0x842ff426d30ce2beull, 0xdb9ac1e9802c5a3eull, 0xe89610d23271582cull, 0xf88b9c80d25a4c5bull, 0x98fabb87bb404768ull, 0x23360dc6fa0e5bd4ull, 0xa2adb707fe9a2fa9ull, 0x316cbe658d6bc8dfull, 0x5a0bad1d046b1e01ull}},
    {"Multi Tool v3 70 35 65", {0x481c848d3d8f9e9eull, 0xd920e7a9d6ce11b5ull, 0xf8573d6502c7358bull, 0xad88525750058765ull, 0x1da57b2d1f6356d1ull, 0x3221c1ab2d11751bull, 0x2ac84d957b3f67e3ull, 0xa0243dcdf1623408ull, 0xe8e2aeff3a52eeafull}},
    {"Multi Tool v3 80 50 10", {0x31e7fd971ef288e3ull, 0x889d0050e0be1306ull, 0x924ea31f427ea01aull, 0x5f9419bdae6f8c85ull, 0xbe6bb36657210c8full, 0xd67380dd3f241bc9ull, 0x6cb16e8b8dd8ad3bull, 0xd31abc61d415a3eaull, 0x64915d00d7bbd00full}},
    {"Shadows v1 2", {0xdc306bcc5661514full, 0x0aad9a14f4a7a1a6ull, 0x1e81f8aeeb8183a8ull, 0xb04e7612283fa831ull, 0x6b1131ef9068e5b2ull, 0x31ca1e1586df0e05ull, 0x51ae6e6e5a54a5eeull, 0x38f3e6676a9f06b5ull, 0xb0b2d30085d9ef60ull}},
    {"Highlights v1 2", {0x9f5881bf28a13a07ull, 0x403cc5bba47f1060ull, 0xd5833c9276dc4680ull, 0x663f24eb38e5d07bull, 0xfa971740fbe116eaull, 0x116d1de79c623ebaull, 0xf2343de31c74da48ull, 0xe7e211509c4eaecaull, 0xf8f6d2df316c04a0ull}},
    {"Shadows v1 0", {0xbd88887b163db586ull, 0xdcea1c4f47ae51c5ull, 0x23d0ddc2a6de6c0eull, 0xf7080efbcf3dfc7aull, 0x813d24ed069867f7ull, 0xb6b4cc0e8a29901bull, 0x6965ab11421615d5ull, 0xdbe2b46bc04f97e3ull, 0x1f2a1245ac384036ull}},
    {"Highlights v1 0", {0xe5e39053b9b61820ull, 0x92d9558b48c385abull, 0xbfecf0e0cf63ae6dull, 0x1118b3bc4faf5028ull, 0x3b11460f91dde716ull, 0x78a5bb80fd83f59cull, 0xd4d182c9e7ca3ff3ull, 0x60771c60bf7daf02ull, 0x823eb275391c8f66ull}},
    {"Shadows v1 1.4", {0x7541cdb838e40d2dull, 0xed9ca902b879a62cull, 0x279c12ff097e045dull, 0xf0817c5ebbd0d44aull, 0xcfa943ad3b868e9aull, 0xdaf3b039bc43096dull, 0xac78dedaa824732dull, 0x87f803b2176785d2ull, 0x05dd7846d9663207ull}},
    {"Highlights v1 1.4", {0x4ba17f184aaf6114ull, 0x57009aea62f69ab1ull, 0x1e2373d4274a2deeull, 0x7e974036e6333c4dull, 0xe01607c952f58d73ull, 0xdc6bacb0855fad86ull, 0x7f2e6a25e07d61fcull, 0xfad2ab37e0f877a5ull, 0x83b1da4ed8ed0110ull}},
    {"Shadows v1 0.7", {0x8fe448f0c0bfa2a2ull, 0x9e95d57d13ae5e12ull, 0x410c4b997a50c26cull, 0xe32db595c3d75244ull, 0x8d35a4eda5ddbf4eull, 0x4718bb42f470767dull, 0x060b564a15aff599ull, 0xf9ca544bdf0707edull, 0x7377f934be3d3700ull}},
    {"Highlights v1 0.7", {0x59a9457a26eb4489ull, 0x453424cd244eb611ull, 0x3b5264e043f02b53ull, 0x150245a5b88ae816ull, 0x9180fbde78b79dc2ull, 0x2fb72102aadd8a0eull, 0xfebc9bee42df7833ull, 0x5fd6b47ce42e5a22ull, 0x5235adc0ccb40f37ull}},
    {"Shadows v2 2", {0x2ce4ff2176546eb8ull, 0xf0a74380ded8c014ull, 0x9e12f5b9047cd13cull, 0xff14df1ec483c90bull, 0xbcd86798f79c8bfbull, 0xcfa13f9bddde0288ull, 0x8520c8daa4ce721aull, 0xeece8f1681d679c2ull, 0x6a66a3c8c6190e3eull}},
    {"Highlights v2 2", {0x1fc788247d7838daull, 0x45abbfba6af882f7ull, 0xc0da9b99967b97bfull, 0x17128d10be3f3a12ull, 0x787b01e12b097808ull, 0x10543ee9e5198ec8ull, 0xd65b1ec306c99ea4ull, 0x095269975df14e71ull, 0xfcdf5e6d76837a4full}},
    {"Shadows v2 0", {0x8445161e783c785aull, 0xa5783d27c9e2c90aull, 0x3e3f2fd82a8be560ull, 0xcc7b6c14f84332edull, 0x4ae7973aa50fda60ull, 0x4161ed03865daa69ull, 0xd89d6001eae8bb38ull, 0x3a2647ffc18fdd3dull, 0x95d816915d9af8cdull}},
    {"Highlights v2 0", {0xe455fe31d8640a5full, 0x87561c5ab059a16dull, 0xece9ec1653491757ull, 0x6f29ac63ed3cdfe0ull, 0x08b6ae52175044a0ull, 0x5386bcae9f71d7daull, 0x384ed915937b8126ull, 0xac431bc8185b71f7ull, 0x490ad85c7e0e5081ull}},
    {"Shadows v2 1.4", {0x7a2df22fbfe31f65ull, 0x53eb07471419f601ull, 0xf867c9537e8fc909ull, 0xf7b131dedcc9eb85ull, 0x762fc4813ee95ee0ull, 0x8c23df13fdb15af2ull, 0x49e6575758f5a27aull, 0x6c9264efe82cff6full, 0x98ccfd4947abc507ull}},
    {"Highlights v2 1.4", {0xc1523a293d78cae0ull, 0x5c6a53c98c5777c5ull, 0xe74df4cdc25e2d58ull, 0x2ac50eebf6d62215ull, 0xe25a8d0782bbccaeull, 0xe9e1e212c5f983c1ull, 0x4c20013845f8cbe5ull, 0x3d54d86dd8a06efcull, 0xab6e208a4adf16b8ull}},
    {"Shadows v2 0.7", {0x51eb83729571764bull, 0x677740aa771f7216ull, 0x7850e64f76ea383eull, 0xab3fdb554e1076e8ull, 0x2f8cc40c38fc796cull, 0xfcc0c7e16083d6dfull, 0x4b2e62e1e5c6d16bull, 0x6c729bbdf3f9b68bull, 0x59fcf8953252498full}},
    {"Highlights v2 0.7", {0x105cc39c2b797c72ull, 0x68a3513744a9c237ull, 0x97153e9aba9d4b0cull, 0x3d7770e43ec054c7ull, 0xce0280f0ebd465b6ull, 0xdd2c5ce50e3cf151ull, 0xf75cb6b8b4575d9dull, 0xa63b1da3451575bbull, 0x1f0db42ae99a5438ull}},
};

// Renders all cases, then either prints them or compares them with kPinned by key. It checks both
// ways: a render without a pinned row fails in the loop, and a pinned row without a render shows
// in the count at the end.
TEST(ToneRenderFingerprints, EveryCaseRendersTheBitsItAlwaysHas)
{
    const std::vector<Renders> renders = renderAll();
    // Only the presence of the variable counts, so setting it to 0 prints as well.
    if (std::getenv("LUMIYO_PRINT_FINGERPRINTS")) {
        for (const Renders& r : renders) {
            // Writes the opening of a C++ initializer; the loop adds the hashes padded to 16 hex
            // digits, with a comma before each but the first. The cast is there because uint64_t
            // is not unsigned long long on every platform, and the format expects that type.
            std::printf("    {\"%s\", {", r.key.c_str());
            for (size_t k = 0; k < r.hashes.size(); ++k)
                std::printf("%s0x%016llxull", k ? ", " : "", static_cast<unsigned long long>(r.hashes[k]));
            std::printf("}},\n");
        }
        // Leaves the test at once, so a printing run compares nothing and is reported as skipped,
        // not passed.
        GTEST_SKIP() << "printed the table";
    }
    // Names for the failure messages, indexed by the same k as the hashes.
    static const char* const kVariants[] = {"float", "float masked", "levels",       "levels masked",
                                            "large", "large masked", "8-bit",        "8-bit masked",
                                            "float, 4 channels"};
    std::map<std::string, std::vector<uint64_t>> pinned;
    // The 9 is the length of Pinned::hashes. Should two rows carry the same key, the later one
    // replaces the earlier.
    for (const Pinned& p : kPinned)
        pinned[p.key] = std::vector<uint64_t>(p.hashes, p.hashes + 9);
    for (const Renders& r : renders) {
        const auto it = pinned.find(r.key);
        if (it == pinned.end()) {
            // A failure that does not stop the test, so the remaining cases are still compared in
            // the same run.
            ADD_FAILURE() << r.key << ": no pinned fingerprint";
            continue;
        }
        // The loop runs over the rendered hashes and indexes the pinned ones and kVariants with
        // the same k, so another variant needs all three lists extended together. EXPECT_EQ goes
        // on after a mismatch, and the set of failing names helps to place the cause: masked
        // variants alone point to the blending, large ones alone to the curve tables.
        for (size_t k = 0; k < r.hashes.size(); ++k)
            EXPECT_EQ(r.hashes[k], it->second[k]) << r.key << ", " << kVariants[k];
    }
    // Unmatched renders have already failed above, so this finds leftover rows. Renaming one case
    // keeps both counts at 59 and is reported only in the loop.
    EXPECT_EQ(renders.size(), pinned.size()) << "a pinned case is no longer rendered";
}

} // namespace
