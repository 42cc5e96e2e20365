#include "mods/styles/ImageModGammaLegacy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "mods/tone_color/ColourLanesAvx2.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModGammaLegacy, AmountTwoByVersion)
{
    ByteImage v2 = pixels8({{0, 1, 200}});
    ImageModGammaLegacy(2.0f, 2).render8(v2, nullptr);
    EXPECT_EQ(v2.data[0], 0);
    EXPECT_EQ(v2.data[1], 255);
    EXPECT_EQ(v2.data[2], 255);
    ByteImage v1 = pixels8({{0, 1, 200}});
    ImageModGammaLegacy(2.0f, 1).render8(v1, nullptr); // exponent 0: every sample white
    EXPECT_EQ(v1.data[0], 255);
    EXPECT_EQ(v1.data[1], 255);
    EXPECT_EQ(v1.data[2], 255);
}

TEST(ImageModGammaLegacy, AmountHalfSquaresInBothVersions)
{
    for (int version : {1, 2}) {
        ByteImage image = pixels8({{128, 255, 0}});
        ImageModGammaLegacy(0.5f, version).render8(image, nullptr);
        EXPECT_EQ(image.data[0], int(255.0 * std::pow(128.0 / 255.0, 2.0))) << version;
        EXPECT_EQ(image.data[1], 255);
        EXPECT_EQ(image.data[2], 0);
    }
}

TEST(ImageModGammaLegacy, Version2LightensAndTruncatesTheTermBeforeSubtracting)
{
    ByteImage image = pixels8({{128, 100, 10}});
    ImageModGammaLegacy(1.5f, 2).render8(image, nullptr);
    const int values[] = {128, 100, 10};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(image.data[k], 255 - int(255.0 * std::pow((255.0 - values[k]) / 255.0, 2.0))) << k;
}

// Amount 1.5 on 128. Version 2 lightens: 255 - 255 (127 / 255)^2 = 191.749; the 8-bit render
// truncates the term 63.251 before subtracting it, so it stores 192, not 191. Other
// versions raise to 2 - a = 0.5: 255 (128 / 255)^0.5 = 180.665, 8-bit 180.
TEST(ImageModGammaLegacy, AmountOneAndAHalfOn128)
{
    struct Case {
        int version;
        float exact;
        int stored;
    };
    for (const Case& c : {Case{2, 191.749f, 192}, Case{1, 180.665f, 180}}) {
        ImageModGammaLegacy mod(1.5f, c.version);
        ByteImage image = pixels8({{128, 128, 128}});
        mod.render8(image, nullptr);
        FloatImage f = toFloat(pixels8({{128, 128, 128}}));
        mod.renderFloat(f, nullptr);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(image.data[k], c.stored) << c.version;
            EXPECT_NEAR(f.data[k], c.exact, 1e-3) << c.version;
        }
    }
}

TEST(ImageModGammaLegacy, FloatVersion2ClampsFirstOtherVersionsKeepWhatTheyLighten)
{
    FloatImage v2(1, 1, 3);
    v2.data[0] = 300.0f;
    v2.data[1] = -10.0f;
    v2.data[2] = 100.0f;
    ImageModGammaLegacy(0.5f, 2).renderFloat(v2, nullptr);
    EXPECT_NEAR(v2.data[0], 255.0f, 1e-3);
    EXPECT_NEAR(v2.data[1], 0.0f, 1e-3);
    // Other versions: a lightening curve (exponent 2 - 1.5 = 0.5) keeps a sample above 255
    // above it, 255 x sqrt(1020 / 255) = 510; a darkening one (exponent 2, or 1000 at Amount
    // 0.001, where 300 would overflow) holds it at 255, the top of its curve. An Amount
    // beyond 0..2 (a hand-edited file) renders as the nearest limit.
    const struct {
        float amount, in, out;
    } rows[] = {{1.5f, 1020.0f, 510.0f}, {1.5f, 255.0f, 255.0f}, {0.5f, 300.0f, 255.0f},
                {0.001f, 300.0f, 255.0f}, {0.0f, 1e4f, 255.0f}, {0.5f, 127.5f, 63.75f},
                {22.0f, 100.0f, 255.0f}, {-20.0f, 100.0f, 0.0f}, {-20.0f, 300.0f, 255.0f}};
    for (const auto& row : rows) {
        FloatImage v1(1, 1, 3);
        v1.data[0] = row.in;
        v1.data[1] = 0.0f;
        v1.data[2] = 100.0f;
        ImageModGammaLegacy mod(1.0f, 1);
        mod.parameterAt(0)->asFloat()->value = row.amount;
        mod.renderFloat(v1, nullptr);
        EXPECT_FLOAT_EQ(v1.data[0], row.out) << row.amount << " " << row.in;
    }
}

TEST(ImageModGammaLegacy, OlderVersionsTakeSamplesBelowZeroAsZero)
{
    // Samples below 0 come from unclamped stages before this one; a fractional power of a
    // negative base has no real value.
    for (const float amount : {0.7f, 1.5f}) {
        FloatImage image(1, 1, 3);
        image.data[0] = -10.0f;
        image.data[1] = 0.0f;
        image.data[2] = 100.0f;
        ImageModGammaLegacy(amount, 1).renderFloat(image, nullptr);
        EXPECT_EQ(image.data[0], 0.0f) << amount;
        EXPECT_EQ(image.data[1], 0.0f) << amount;
        const double e = amount >= 1.0f ? 2.0 - amount : 1.0 / amount;
        EXPECT_FLOAT_EQ(image.data[2], float(255.0 * std::pow(100.0 / 255.0, e))) << amount;
    }
}

TEST(ImageModGammaLegacy, AmountOneIsUntouchedInEveryVersion)
{
    for (const int version : {1, 2, 7}) {
        const ByteImage input = randomByteImage(5, 4, 4, 9);
        ByteImage image(input);
        ImageModGammaLegacy(1.0f, version).render8(image, nullptr);
        EXPECT_TRUE(sameSamples(image, input)) << version;
    }
}

TEST(ImageModGammaLegacy, TheMaskIsNotConsulted)
{
    TestMask mask(0.0f);
    const ApplyContext context = maskContext(&mask);
    ByteImage image = pixels8({{128, 128, 128}});
    ImageModGammaLegacy(0.5f, 2).render8(image, &context);
    EXPECT_NE(image.data[0], 128);
    EXPECT_EQ(mask.queries.load(), 0);
}

TEST(ImageModGammaLegacy, EntriesAndFactory)
{
    ImageModGammaLegacy mod(0.7f, 1);
    EXPECT_STREQ(mod.name.c_str(), "Gamma");
    EXPECT_STREQ(mod.label().c_str(), "Exposure");
    EXPECT_EQ(mod.amountParameter(), mod.parameterAt(0));
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 2);
    EXPECT_EQ(cloneOf(mod)->version, 1);
    EXPECT_TRUE(cloneOf(mod)->equals(mod));
}

// Float rows as the curve writes them, sample by sample: rows of whole levels (read from a
// table of the 256 levels), rows where one sample is not a whole level, and rows of awkward
// and fractional samples, on 1, 3 and 4 channels (alpha kept), at both versions.
TEST(ImageModGammaLegacy, FloatRowsGiveTheBitsOfTheWrittenCurve)
{
    const auto written = [](float s, float a, int version) {
        if (version == 2) {
            const double v = static_cast<double>(clampSample(s));
            if (a > 1.0f) {
                const double e = 1.0 / (2.0 - double(a));
                return static_cast<float>(255.0 - 255.0 * std::pow((255.0 - v) / 255.0, e));
            }
            return static_cast<float>(255.0 * std::pow(v / 255.0, 1.0 / double(a)));
        }
        const double e = a >= 1.0f ? 2.0 - double(a) : 1.0 / double(a);
        const double top = e > 1.0 ? 255.0 : HUGE_VAL;
        const double v = s > 0 ? (s < top ? static_cast<double>(s) : top) : 0.0;
        return static_cast<float>(255.0 * std::pow(v / 255.0, e));
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float awkward[] = {0.0f, -0.0f, 1e-45f, 1e-40f, 0.5f, 1.0f, 254.99998f, 255.0f, 255.00002f, 300.0f, 1020.0f,
                             3e38f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), -0.25f, -300.0f, 127.5f, 1e-6f};
    constexpr int kWidth = 67; // not a multiple of four, in pixels or in samples
    constexpr int kRows = 8;
    for (const int channels : {1, 3, 4}) {
        FloatImage image(kWidth, kRows, channels);
        uint32_t state = 7;
        for (int x = 0; x < kWidth * channels; ++x) {
            state = state * 1664525u + 1013904223u;
            image.row(0)[x] = float(state % 256);                             // whole levels
            image.row(1)[x] = x == kWidth * channels - 1 ? 17.25f : float(x % 256); // one is not
            image.row(2)[x] = awkward[size_t(x) % (sizeof awkward / sizeof awkward[0])];
            image.row(3)[x] = float(state >> 8) * 0x1p-24f * 280.0f - 10.0f; // fractions
            // Whole levels but for one sample in the second eight: a fraction, -0, 256, -3.
            const float odd[] = {100.5f, -0.0f, 256.0f, -3.0f};
            for (int k = 0; k < 4; ++k)
                image.row(4 + k)[x] = x == 13 ? odd[k] : float((state >> 16) % 256);
        }
        for (const int version : {1, 2})
            for (const float a : {0.0f, 0.001f, 0.3f, 0.5f, 0.77f, 1.3f, 1.5f, 1.999f, 2.0f})
                // Through the baseline build and, where the processor has it, the AVX2 one.
                for (const bool baseline : {true, false}) {
                std::optional<lanes8::BaselineForced> forced;
                if (baseline)
                    forced.emplace();
                FloatImage out = image;
                ImageModGammaLegacy mod(a, version);
                mod.renderFloat(out, nullptr);
                for (int y = 0; y < kRows; ++y)
                    for (int x = 0; x < kWidth * channels; ++x) {
                        const float s = image.row(y)[x];
                        const bool alpha = channels == 4 && x % 4 == 3;
                        const float expected = alpha ? s : written(s, a, version);
                        ASSERT_EQ(bitsOf(out.row(y)[x]), bitsOf(expected))
                            << "v" << version << " amount " << a << ", " << channels << " channels, row " << y
                            << " sample " << x << ": " << s << (baseline ? ", baseline" : "");
                    }
                }
    }
}

} // namespace
