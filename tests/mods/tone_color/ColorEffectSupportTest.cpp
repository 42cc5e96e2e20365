#include "mods/tone_color/ColorEffectSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using tonetest::bitsOf;
using tonetest::fromBits;

// The library's own functions, called through pointers the compiler cannot see through, so
// that it neither folds nor inlines them with rules of its own.
float (*volatile gLibraryFmax)(float, float) = fmaxf;
float (*volatile gLibraryFmin)(float, float) = fminf;
float (*volatile gLibraryFmod)(float, float) = fmodf;

std::vector<float> awkwardValues()
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> v = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-40f, -1e-40f, 1e-45f, 3e38f, -3e38f, inf, -inf,
                            std::nanf(""), -std::nanf(""), fromBits(0x7fc12345u), fromBits(0xffd54321u), 0.003921569f, 255.0f, 1.0000001f,
                            0.99999994f};
    return v;
}

TEST(ColorEffectSupport, LibraryMaxAndMinGiveTheCLibrarysBitsForEveryPairOfAwkwardValues)
{
    const std::vector<float> values = awkwardValues();
    for (float x : values)
        for (float y : values) {
            EXPECT_EQ(bitsOf(colorfx::libraryMax(x, y)), bitsOf(gLibraryFmax(x, y))) << x << ", " << y;
            EXPECT_EQ(bitsOf(colorfx::libraryMin(x, y)), bitsOf(gLibraryFmin(x, y))) << x << ", " << y;
        }
}

TEST(ColorEffectSupport, Modulo360GivesTheLibrarysBits)
{
    uint64_t differences = 0;
    float example = 0.0f;
    auto check = [&](float x) {
        if (bitsOf(colorfx::modulo360(x)) != bitsOf(gLibraryFmod(x, 360.0f))) {
            if (differences++ == 0)
                example = x;
        }
    };
    for (float x : awkwardValues())
        check(x);
    // Every float within 2^16 steps of each edge of the subtracted range, on both sides.
    for (float edge : {0.0f, 360.0f, 720.0f, 1080.0f, 1440.0f}) {
        const uint32_t b = bitsOf(edge);
        for (uint32_t k = 0; k < 65536; ++k) {
            check(fromBits(b + k));
            if (b >= k)
                check(fromBits(b - k));
            check(-fromBits(b + k));
        }
    }
    // And a spread over every exponent, both signs.
    for (uint64_t b = 0; b <= 0xffffffffull; b += 4099)
        check(fromBits(uint32_t(b)));
    EXPECT_EQ(differences, 0u) << "first at " << example;
}

} // namespace
