/*
 * Renders small hand-made pictures through ImageModErase and checks the alpha it leaves, in 8 bits
 * and in float, for versions 1 and 2 of the mod. The helpers build a one-row picture from a list
 * of colours and a mod with its key, tolerance, falloff and version set; each test then reads
 * alpha back by column. Colour samples are expected to stay as they were, so a picture without an
 * alpha channel must come out unchanged.
 */
#include "mods/utility/ImageModErase.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Samples on the 0 to 255 scale, also when they are meant for a float picture.
struct Rgb {
    float r, g, b;
};

// Lays the colours out as one row, so colour i is found at pixelAt(i, 0). Three samples are
// written per pixel whatever channels says, so it must be at least 3; with 4 the pixel starts
// opaque at 255.
template <typename T>
ImageBuffer<T> pixels(const std::vector<Rgb>& colours, int channels)
{
    ImageBuffer<T> image(int(colours.size()), 1, channels);
    for (size_t i = 0; i < colours.size(); ++i) {
        T* p = image.pixelAt(int(i), 0);
        p[0] = T(colours[i].r);
        p[1] = T(colours[i].g);
        p[2] = T(colours[i].b);
        if (channels == 4)
            p[3] = T(255);
    }
    return image;
}

// Sets the entry values directly and sends no change notice. The tests keep the result in a const
// unique_ptr and take a plain reference, which still lets them call the rendering methods.
std::unique_ptr<ImageModErase> keyed(const ColorRGBA& key, float tolerance, float falloff, int version)
{
    auto mod = std::make_unique<ImageModErase>(key);
    mod->toleranceEntry->asFloat()->value = tolerance;
    mod->falloffEntry->asFloat()->value = falloff;
    mod->setVersion(version);
    return mod;
}

ColorRGBA hsv(float hue, float saturation, float value)
{
    ColorRGBA c;
    c.setHSV(hue, saturation, value);
    return c;
}

// Holds the green key itself and the same green at about half value next to greys, red and blue,
// so a moderate tolerance has pixels on both sides of it.
const std::vector<Rgb> kSpread = {{0, 255, 0},   {0, 128, 0},   {30, 220, 40}, {255, 0, 0},
                                  {120, 120, 120}, {0, 0, 255}, {250, 250, 250}, {10, 60, 10}};

TEST(ImageModErase, EntriesAndDefaults)
{
    ImageModErase mod;
    EXPECT_EQ(mod.name, GrowString("Chroma Key"));
    EXPECT_EQ(mod.version, 2);
    EXPECT_EQ(mod.colorEntry->asColor()->color, ColorRGBA(0.0f, 255.0f, 0.0f, 255.0f));
    EXPECT_EQ(mod.toleranceEntry->asFloat()->value, 0.1f);
    EXPECT_EQ(mod.falloffEntry->asFloat()->value, 0.1f);
    // Compares pointers: the amount must be the falloff entry itself, not an entry of equal value.
    EXPECT_EQ(mod.amountParameter(), mod.falloffEntry);
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(static_cast<ImageModErase&>(*fresh).colorEntry->asColor()->color, mod.colorEntry->asColor()->color);
}

// Tolerance 1 would take a fourth channel to 0 for these same colours, but with three channels
// there is no alpha to write, so no sample may move.
TEST(ImageModErase, ColourOnlyPicturesAreLeftAlone)
{
    for (const int version : {1, 2}) {
        const auto owned = keyed(ColorRGBA(0, 255, 0, 255), 1.0f, 0.5f, version);
        ImageModErase& mod = *owned;
        ByteImage image = pixels<uint8_t>(kSpread, 3);
        const ByteImage before(image);
        mod.render8(image, nullptr);
        FloatImage floats = pixels<float>(kSpread, 3);
        mod.renderFloat(floats, nullptr);
        for (size_t k = 0; k < image.sampleCount(); ++k) {
            EXPECT_EQ(image.data[k], before.data[k]);
            EXPECT_EQ(floats.data[k], float(before.data[k]));
        }
    }
}

// Keep factors of both versions at the hand-checked numbers, and the edges of the range.
TEST(ImageModErase, AlphaFollowsTheColourDistance)
{
    // One pixel and the alpha expected for it. For example, a keep factor k of 0.8174 gives 255 *
    // 0.8174 = 208.4, which is stored as 208 in 8 bits.
    struct Case {
        const char* what;
        int version;
        float tolerance, falloff;
        Rgb pixel;
        int alpha; // 8-bit result from 255
    };
    const Case cases[] = {
        {"the key colour, version 2", 2, 0.1f, 0.1f, {0, 255, 0}, 0},
        {"the key colour, version 1", 1, 0.1f, 0.1f, {0, 255, 0}, 0},
        // dv = 1 - 128/255: t = 0.2227, x = 0.7693, k = 0.8174
        {"half value, version 2", 2, 0.05f, 0.5f, {0, 128, 0}, 208},
        // the value difference weighs 1/255^2: t = 0.0662, k = 0.0682
        {"half value, version 1", 1, 0.05f, 0.5f, {0, 128, 0}, 17},
        {"tolerance 1, version 2", 2, 1.0f, 0.1f, {255, 0, 255}, 0},
        {"tolerance 1, version 1", 1, 1.0f, 0.1f, {255, 0, 255}, 0},
        {"far from the key, version 2", 2, 0.1f, 0.1f, {255, 0, 255}, 255},
        {"far from the key, version 1", 1, 0.1f, 0.1f, {255, 0, 255}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto owned = keyed(ColorRGBA(0, 255, 0, 255), c.tolerance, c.falloff, c.version);
        ImageModErase& mod = *owned;
        // The picture is a single pixel, so data[3] is its alpha and data[1] its green.
        ByteImage image = pixels<uint8_t>({c.pixel}, 4);
        mod.render8(image, nullptr);
        EXPECT_EQ(image.data[3], c.alpha);
        EXPECT_EQ(image.data[1], uint8_t(c.pixel.g)) << "colour samples stay";
        FloatImage floats = pixels<float>({c.pixel}, 4);
        mod.renderFloat(floats, nullptr);
        // The float result keeps the fraction that 8 bits drop, 208.4 against 208, hence the
        // allowance of 1.
        EXPECT_NEAR(floats.data[3], float(c.alpha), 1.0f);
    }
}

// Falloff 0 is the edge case here: with no ramp at all, tolerance 1 must still give exactly 0,
// even for colours far from this reddish key.
TEST(ImageModErase, ToleranceOneClearsEveryPixel)
{
    for (const int version : {1, 2}) {
        const auto owned = keyed(ColorRGBA(200, 30, 90, 255), 1.0f, 0.0f, version);
        ImageModErase& mod = *owned;
        FloatImage image = pixels<float>(kSpread, 4);
        mod.renderFloat(image, nullptr);
        for (int x = 0; x < image.width; ++x)
            EXPECT_EQ(image.pixelAt(x, 0)[3], 0.0f) << version << " " << x;
    }
}

// By the figure worked out above, the half-value green lies 0.2227 from the key, inside the
// tolerance of 0.3, so it is cleared together with the key colour.
TEST(ImageModErase, NoFalloffInVersion2GivesAHardEdge)
{
    const auto owned = keyed(ColorRGBA(0, 255, 0, 255), 0.3f, 0.0f, 2);
        ImageModErase& mod = *owned;
    ByteImage image = pixels<uint8_t>(kSpread, 4);
    mod.render8(image, nullptr);
    int cleared = 0, kept = 0;
    for (int x = 0; x < image.width; ++x) {
        const uint8_t a = image.pixelAt(x, 0)[3];
        EXPECT_TRUE(a == 0 || a == 255) << x << ": " << int(a);
        cleared += a == 0;
        kept += a == 255;
    }
    // Asking for two pixels on both sides keeps the test from passing when the whole row is
    // cleared or the whole row is kept.
    EXPECT_GE(cleared, 2);
    EXPECT_GE(kept, 2);
}

// From hue 350 to hue 10 the plain difference is 340 degrees, but across 0 it is 20, the same as
// from 350 down to 330. Without the wrap, 10 would count as far from the key and come out more
// opaque than 330.
TEST(ImageModErase, HueDistanceGoesTheShortWayRound)
{
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        // The small tolerance and wide falloff put these hues on the ramp, where alpha grows with
        // distance; with a hard edge the three could not be ranked.
        const auto owned = keyed(hsv(350.0f, 1.0f, 1.0f), 0.01f, 0.9f, version);
        ImageModErase& mod = *owned;
        const ColorRGBA at10 = hsv(10.0f, 1.0f, 1.0f), at330 = hsv(330.0f, 1.0f, 1.0f), at30 = hsv(30.0f, 1.0f, 1.0f);
        FloatImage image = pixels<float>({{at10.r, at10.g, at10.b}, {at330.r, at330.g, at330.b},
                                          {at30.r, at30.g, at30.b}}, 4);
        mod.renderFloat(image, nullptr);
        const float a10 = image.pixelAt(0, 0)[3], a330 = image.pixelAt(1, 0)[3], a30 = image.pixelAt(2, 0)[3];
        EXPECT_NEAR(a10, a330, 1e-3f) << "both 20 degrees from the key";
        EXPECT_LT(a10, a30) << "nearer than 40 degrees";
        EXPECT_LT(a10, 255.0f);
    }
}

} // namespace
