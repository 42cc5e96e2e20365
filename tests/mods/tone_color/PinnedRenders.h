#pragma once
// Pinned render fingerprints of single effects: each case is rendered from eight fixed
// pictures (float, float masked, 8-bit, 8-bit masked, 4-channel float, float with samples
// outside 0..255 and not-a-number ones, a dark float picture, a dark 8-bit one) and hashed.
// A faster render must give the same eight hashes; a changed hash is a changed photo.
//
// LUMIYO_PRINT_FINGERPRINTS=1 prints the cases' table instead of checking it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "mods/ImageMod.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace pinned {

constexpr int kVariants = 8;

struct Case {
    const char* key;
    uint64_t hashes[kVariants];
};

// 160 x 120 cuts into row blocks on any machine with more than one thread.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

inline uint64_t fnv1a(const void* bytes, size_t size, uint64_t h = 1469598103934665603ull)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
    return h;
}

// With oneNaN, every float sample that is not a number counts as one NaN: which of two NaN
// operands an operation passes on is the compiler's choice, and the sanitizer builds use
// another compiler.
template <typename T>
uint64_t hashOf(const ImageBuffer<T>& image, bool oneNaN = false)
{
    const int32_t shape[3] = {image.width, image.height, image.fPixelWidth};
    if constexpr (std::is_same_v<T, float>) {
        if (oneNaN) {
            uint64_t h = fnv1a(shape, sizeof(shape));
            const float canonical = std::numeric_limits<float>::quiet_NaN();
            for (size_t i = 0; i < image.sampleCount(); ++i)
                h = fnv1a(std::isnan(image.data[i]) ? &canonical : &image.data[i], sizeof(float), h);
            return h;
        }
    }
    return fnv1a(image.data, image.sampleCount() * sizeof(T), fnv1a(shape, sizeof(shape)));
}

// Float samples with fractions within 0..255 times `scale`.
inline FloatImage floatPicture(int channels, uint32_t seed, float scale = 1.0f)
{
    FloatImage image(kWidth, kHeight, channels);
    uint32_t state = seed;
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        image.data[i] = float(state >> 8) * (255.0f / 16777216.0f) * scale;
    }
    return image;
}

// Mostly ordinary samples, with every sixth one awkward: negative, above 255, 0 and 255
// exactly, tiny, huge, infinite, not a number.
inline FloatImage awkwardPicture()
{
    static const float kAwkward[] = {-0.0f, 0.0f, -1.0f, -300.0f, 255.0f, 255.5f, 1000.0f, 1e-40f,
                                     1e-6f, 3e38f, -3e38f, std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), std::nanf(""), 0.5f, 254.99998f};
    FloatImage image = floatPicture(3, 99);
    uint32_t state = 7;
    for (size_t i = 0; i < image.sampleCount(); i += 6) {
        state = state * 1664525u + 1013904223u;
        image.data[i] = kAwkward[(state >> 16) % (sizeof(kAwkward) / sizeof(kAwkward[0]))];
    }
    return image;
}

inline ByteImage darkBytes()
{
    ByteImage image = tonetest::randomByteImage(kWidth, kHeight, 3, 515);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = uint8_t(image.data[i] / 3);
    return image;
}

template <typename T>
uint64_t renderHash(ImageMod& mod, const ImageBuffer<T>& source, bool masked, bool oneNaN = false)
{
    ImageBuffer<T> image(source);
    tonetest::TestMask mask;
    mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 11) * 0.1f; };
    ApplyContext context;
    context.mask = masked ? &mask : nullptr;
    // An effect that measures the picture first measures this one, as the pipeline does.
    if (mod.needsAnalysis()) {
        ImageBuffer<T> measured(source);
        if constexpr (std::is_same_v<T, uint8_t>)
            mod.analyze8(measured, &context);
        else
            mod.analyzeFloat(measured, &context);
    }
    for (int pass = 0; pass < mod.passCount(); ++pass) {
        context.passIndex = pass;
        tone::renderStep(mod, image, &context);
    }
    return hashOf(image, oneNaN);
}

inline std::vector<uint64_t> renderAll(ImageMod& mod, bool oneNaN = false)
{
    static const FloatImage float3 = floatPicture(3, 2024);
    static const FloatImage float4 = floatPicture(4, 77);
    static const ByteImage byte3 = tonetest::randomByteImage(kWidth, kHeight, 3, 4242);
    static const FloatImage awkward = awkwardPicture();
    static const FloatImage darkFloat = floatPicture(3, 31, 0.35f);
    static const ByteImage darkByte = darkBytes();
    return {renderHash(mod, float3, false, oneNaN),   renderHash(mod, float3, true, oneNaN),
            renderHash(mod, byte3, false, oneNaN),    renderHash(mod, byte3, true, oneNaN),
            renderHash(mod, float4, false, oneNaN),   renderHash(mod, awkward, false, oneNaN),
            renderHash(mod, darkFloat, false, oneNaN), renderHash(mod, darkByte, false, oneNaN)};
}

// Every Float entry at the top of its slider, each change told to the mod.
inline void setMaximumEntries(ImageMod& mod)
{
    for (int32_t i = 0; i < mod.parameters.count; ++i) {
        ImageModVariableDataFloat* f = mod.parameters[i]->asFloat();
        if (!f)
            continue;
        f->value = f->sliderMaximum;
        mod.parameterChanged(i);
    }
}

struct Made {
    std::string key;
    std::function<std::unique_ptr<ImageMod>()> make;
};

// Renders every case and checks it against the table (or prints the table); oneNaN as in
// hashOf.
inline void check(const std::vector<Made>& cases, const Case* table, size_t tableSize, bool oneNaN = false)
{
    static const char* const kNames[kVariants] = {"float",        "float masked",      "8-bit",
                                                  "8-bit masked", "float, 4 channels", "float, awkward samples",
                                                  "dark float",   "dark 8-bit"};
    const bool print = std::getenv("LUMIYO_PRINT_FINGERPRINTS") != nullptr;
    ASSERT_TRUE(print || cases.size() == tableSize) << "a case has no pinned fingerprint, or a pinned one is gone";
    for (size_t c = 0; c < cases.size(); ++c) {
        std::unique_ptr<ImageMod> mod = cases[c].make();
        const std::vector<uint64_t> hashes = renderAll(*mod, oneNaN);
        if (print) {
            std::printf("    {\"%s\", {", cases[c].key.c_str());
            for (size_t k = 0; k < hashes.size(); ++k)
                std::printf("%s0x%016llxull", k ? ", " : "", static_cast<unsigned long long>(hashes[k]));
            std::printf("}},\n");
            continue;
        }
        ASSERT_EQ(cases[c].key, table[c].key);
        for (int k = 0; k < kVariants; ++k)
            EXPECT_EQ(hashes[k], table[c].hashes[k]) << cases[c].key << ", " << kNames[k];
    }
}

} // namespace pinned
