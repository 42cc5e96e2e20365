#include "mods/tone_color/ImageModSaturation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModSaturation, AmountZeroGivesLinearLumaInVersion1AndRmsLuminanceInVersion2)
{
    ImageModSaturation v1(0.0f, 1);
    FloatImage a = toFloat(pixels8({{200, 100, 50}}));
    v1.renderFloat(a, nullptr);
    const float linear = float(0.299 * 200 + 0.587 * 100 + 0.114 * 50);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a.data[k], linear, 1e-3);

    ImageModSaturation v2(0.0f, 2);
    FloatImage b = toFloat(pixels8({{200, 100, 50}}));
    v2.renderFloat(b, nullptr);
    const float rms = float(std::sqrt(0.299 * 200 * 200 + 0.587 * 100 * 100 + 0.114 * 50 * 50));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(b.data[k], rms, 1e-3);
    ByteImage c = pixels8({{200, 100, 50}});
    v2.render8(c, nullptr);
    EXPECT_EQ(c.data[0], int(rms));
}

TEST(ImageModSaturation, FactorRisesSteeplyAndIsCapped)
{
    // 1.5 doubles the distance from grey (version 1).
    ImageModSaturation mod(1.5f, 1);
    FloatImage image = toFloat(pixels8({{150, 100, 100}}));
    const float l = float(0.299 * 150 + 0.587 * 100 + 0.114 * 100);
    mod.renderFloat(image, nullptr);
    EXPECT_NEAR(image.data[0], 150 * 2.0f + l * (1 - 2.0f), 1e-3);
    // At 2 (and far beyond) every channel that differs from grey is driven to 0 or 255.
    for (float amount : {2.0f, 50.0f}) {
        for (int version : {1, 2}) {
            ImageModSaturation strong(amount, version);
            ByteImage px = pixels8({{200, 100, 50}});
            strong.render8(px, nullptr);
            EXPECT_EQ(px.data[0], 255);
            EXPECT_EQ(px.data[2], 0);
        }
    }
    // The cap 1.99999 gives the factor 1 / (2 - 1.99999) in single precision: finite, so a
    // grey pixel stays grey at Amount 2, and a pixel a hair off grey moves by that factor.
    // Its products reach 1e7, where one float step is 1, so the moved samples are good to a
    // level (exact comparisons would only hold for one rounding order: a compiler that fuses
    // the expectation's multiply and add gets 170.09 where the render gets 170).
    const float factor = 1.0f / (2.0f - 1.99999f);
    EXPECT_GT(factor, 99000.0f);
    EXPECT_LT(factor, 100000.0f);
    for (float amount : {1.99999f, 2.0f, 7.0f}) {
        ImageModSaturation capped(amount, 1);
        FloatImage near(2, 1, 3);
        const float in[6] = {100.001f, 100.0f, 100.0f, 77.0f, 77.0f, 77.0f};
        std::copy(in, in + 6, near.data);
        const float y = float(0.299 * in[0] + 0.587 * in[1] + 0.114 * in[2]);
        capped.renderFloat(near, nullptr);
        for (int k = 0; k < 2; ++k) {
            const double exact = double(in[k]) * factor + double(y) * (1.0 - double(factor));
            EXPECT_NEAR(near.data[k], exact, 1.0) << amount << " sample " << k;
        }
        EXPECT_GT(near.data[0], in[0] + 60.0f) << amount; // moved by about 0.0007 x 1e5
        for (int k = 3; k < 6; ++k)
            EXPECT_FLOAT_EQ(near.data[k], 77.0f) << amount;
    }
}

TEST(ImageModSaturation, GreyPixelsAndGreyImagesStay)
{
    for (int version : {1, 2}) {
        ImageModSaturation mod(0.2f, version);
        ByteImage image = pixels8({{0, 0, 0}, {77, 77, 77}, {255, 255, 255}});
        const ByteImage input(image);
        mod.render8(image, nullptr);
        EXPECT_TRUE(sameSamples(image, input)) << version;
        ByteImage grey(3, 1, 1);
        grey.data[0] = 10;
        grey.data[1] = 128;
        grey.data[2] = 250;
        const ByteImage greyInput(grey);
        mod.render8(grey, nullptr);
        EXPECT_TRUE(sameSamples(grey, greyInput)) << version;
    }
}

TEST(ImageModSaturation, FactoryMakesVersion2AndCloneKeepsTheVersion)
{
    ImageModSaturation legacy(0.5f, 1);
    std::unique_ptr<ImageMod> fresh(legacy.createInstance());
    EXPECT_EQ(fresh->version, 2);
    EXPECT_EQ(cloneOf(legacy)->version, 1);
}

} // namespace
