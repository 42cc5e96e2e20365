// The Vignette effect: entries, the falloff law, masks, placed centres and bad values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/utility/ImageModCrop.h"

namespace {

template <typename T>
ImageBuffer<T> flat(int w, int h, int channels, float v)
{
    ImageBuffer<T> im(w, h, channels);
    im.fill(v, v, v, 255);
    return im;
}

// A mask of one strength everywhere.
class ConstantMask : public ImageModSelector {
public:
    float strength;
    explicit ConstantMask(float s) : ImageModSelector("Constant", ""), strength(s) {}
    ImageMod* createInstance() const override { return new ConstantMask(strength); }
    float maskValue8(const ByteImage&, int32_t, int32_t, const RenderGeometry*) const override { return strength; }
    float maskValueFloat(const FloatImage&, int32_t, int32_t, const RenderGeometry*) const override
    {
        return strength;
    }
};

TEST(Vignette, EntriesAnimatorsAndFactory)
{
    std::unique_ptr<ImageMod> mod(ImageModVignette(0.2f, 10, 0.5f).createInstance());
    EXPECT_EQ(mod->name, GrowString("Vignette"));
    EXPECT_EQ(mod->label(), GrowString("Vignette"));
    ASSERT_EQ(mod->parameterCount(), 4);
    const char* names[] = {"Amount", "Sharpness", "Radius", "Center"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mod->parameterAt(i)->name, GrowString(names[i]));
    EXPECT_EQ(mod->parameterAt(1)->caption(), GrowString("Falloff"));
    EXPECT_EQ(floatParameterValue(*mod->parameterAt(0)), 1.0f);
    EXPECT_EQ(floatParameterValue(*mod->parameterAt(1)), 50.0f);
    EXPECT_EQ(floatParameterValue(*mod->parameterAt(2)), 1.0f);
    const ImageModVariableDataFloat* amount = mod->parameterAt(0)->asFloat();
    EXPECT_EQ(amount->minimum, -1.0f);
    EXPECT_EQ(amount->displayMinimum, -100.0f);
    EXPECT_TRUE(amount->useDisplayRange);
    EXPECT_EQ(mod->parameterAt(2)->asFloat()->maximum, 2.0f);
    const ModParameter* centre = mod->parameterAt(3);
    EXPECT_EQ(centre->controlStyle, 13);
    ASSERT_NE(centre->asPixel(), nullptr);
    EXPECT_EQ(centre->asPixel()->points.items[0].x, -1.0f);
    EXPECT_TRUE(centre->asPixel()->trackHover);
    EXPECT_TRUE(centre->asPixel()->allowOutside);
    EXPECT_EQ(static_cast<ImageModVignette*>(mod.get())->centerEntry, centre);
    EXPECT_TRUE(mod->dependsOnFraming());
    EXPECT_EQ(mod->tileMargin(4000, 3000, 1.0f), 0);
    ASSERT_EQ(mod->animators.count, 3);
    const int periods[3] = {46, 39, 56};
    for (int i = 0; i < 3; ++i) {
        const auto* a = static_cast<ImageModVarAnimatorFloat*>(mod->animators[i]);
        EXPECT_EQ(a->period, periods[i]);
        EXPECT_EQ(a->target(), mod->parameterAt(i));
    }
}

// Falloff 0 gives a linear ramp: on a 101 x 101 frame with Radius 1 the reach is
// sqrt(2 x 50.5^2) x 2 = 142.84, so a pixel d from the centre loses 1.05 d / 142.84 x 255.
TEST(Vignette, LinearRampAtFalloffZeroAndTheCentreKept)
{
    ImageModVignette mod(1.0f, 0.0f, 1.0f);
    FloatImage image = flat<float>(101, 101, 4, 200);
    mod.renderFloat(image, nullptr);
    EXPECT_EQ(image.pixelAt(50, 50)[0], 200.0f);
    EXPECT_NEAR(image.pixelAt(60, 50)[0], 181.2547f, 1e-3);
    EXPECT_NEAR(image.pixelAt(50, 100)[1], 106.2733f, 1e-3);
    EXPECT_NEAR(image.pixelAt(0, 50)[2], 106.2733f, 1e-3);
    EXPECT_NEAR(image.pixelAt(50, 120 - 100)[2], image.pixelAt(50, 80)[2], 1e-6); // symmetric
    EXPECT_EQ(image.pixelAt(0, 0)[3], 255.0f);                                    // alpha untouched

    ByteImage bytes = flat<uint8_t>(101, 101, 3, 200);
    mod.render8(bytes, nullptr);
    EXPECT_EQ(bytes.pixelAt(50, 50)[0], 200);
    EXPECT_EQ(bytes.pixelAt(60, 50)[0], 181); // truncated
    EXPECT_EQ(bytes.pixelAt(50, 0)[0], 106);
}

TEST(Vignette, RadiusZeroFullStrengthEverywhereButTheCentre)
{
    ImageModVignette mod(0.5f, 50.0f, 0.0f);
    FloatImage image = flat<float>(20, 11, 3, 200);
    mod.renderFloat(image, nullptr);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(image.pixelAt(x, y)[1], (x == 10 && y == 5) ? 200.0f : 200.0f - 127.5f) << x << "," << y;
}

TEST(Vignette, FalloffHundredIsAHardStep)
{
    ImageModVignette mod(1.0f, 100.0f, 0.5f);
    FloatImage image = flat<float>(201, 201, 3, 200);
    mod.renderFloat(image, nullptr);
    // The reach is the half-diagonal 142.13; the step lies where t x 1.05 passes 0.5,
    // between 67 (0.4950) and 68 (0.5024) pixels from the centre.
    for (int d = 0; d <= 100; ++d) {
        EXPECT_EQ(image.pixelAt(100 + d, 100)[0], d <= 67 ? 200.0f : 0.0f) << d;
        EXPECT_EQ(image.pixelAt(100, 100 - d)[0], d <= 67 ? 200.0f : 0.0f) << d;
    }
}

TEST(Vignette, NegativeAmountLightens)
{
    ImageModVignette dark(1.0f, 0.0f, 1.0f), light(-1.0f, 0.0f, 1.0f);
    FloatImage a = flat<float>(101, 101, 3, 100), b = flat<float>(101, 101, 3, 100);
    dark.renderFloat(a, nullptr);
    light.renderFloat(b, nullptr);
    EXPECT_LT(a.pixelAt(70, 50)[0], 100.0f);
    EXPECT_NEAR(b.pixelAt(70, 50)[0] - 100.0f, 100.0f - a.pixelAt(70, 50)[0], 1e-3);
    EXPECT_EQ(b.pixelAt(50, 50)[0], 100.0f);
    // Full strength in the corners (Radius 0.5: t = 1 there) is clamped at white.
    ImageModVignette corners(-1.0f, 0.0f, 0.5f);
    corners.renderFloat(b, nullptr);
    EXPECT_EQ(b.pixelAt(0, 0)[0], 255.0f);
}

TEST(Vignette, TheMaskScalesTheAmount)
{
    ImageModVignette full(1.0f, 30.0f, 0.5f), half(0.5f, 30.0f, 0.5f);
    FloatImage masked = flat<float>(40, 30, 3, 180), reference = flat<float>(40, 30, 3, 180);
    ConstantMask mask(0.5f);
    ApplyContext context;
    context.mask = &mask;
    full.renderFloat(masked, &context);
    half.renderFloat(reference, nullptr);
    for (size_t i = 0; i < masked.sampleCount(); ++i)
        ASSERT_FLOAT_EQ(masked.data[i], reference.data[i]) << i;

    ConstantMask none(0.0f);
    context.mask = &none;
    ByteImage bytes = flat<uint8_t>(40, 30, 3, 180);
    full.render8(bytes, &context);
    for (size_t i = 0; i < bytes.sampleCount(); ++i)
        ASSERT_EQ(bytes.data[i], 180) << i;
}

// With Radius 0 only the centre pixel keeps its value, which shows where the centre is: a
// centre placed on a photo pixel stays on it at full size and in a half-size preview, with
// and without a crop.
TEST(Vignette, PlacedCentreHitsTheSamePhotoPixelAtEveryScale)
{
    for (const bool cropped : {false, true})
        for (const float scale : {1.0f, 2.0f}) {
            SCOPED_TRACE(std::string(cropped ? "cropped" : "uncropped") + " at scale " + std::to_string(scale));
            const int w = int(400 / scale), h = int(300 / scale);
            FloatImage source(w, h, 3);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float* p = source.pixelAt(x, y);
                    p[0] = float(x % 200) + 20;
                    p[1] = float(y % 200) + 20;
                    p[2] = 200;
                }
            source.scale = scale;
            ImageModCrop crop;
            crop.parameterAt(1)->asFloat()->value = 0.2f;
            crop.parameterAt(3)->asFloat()->value = 0.1f;
            GrowArray<ImageMod*> list;
            if (cropped)
                list.push(&crop);
            FloatImage target;
            RenderGeometry g;
            source.applyGeometryMods(target, list, 0, 0, false, &g);
            const FloatImage before(target);

            ImageModVignette mod(0.5f, 50.0f, 0.0f);
            mod.centerEntry->asPixel()->points.items[0] = {240.0f, 130.0f};
            ApplyContext context;
            context.geometry = &g;
            mod.renderFloat(target, &context);
            int kept = 0, kx = -1, ky = -1;
            for (int y = 0; y < target.height; ++y)
                for (int x = 0; x < target.width; ++x)
                    if (target.pixelAt(x, y)[2] == before.pixelAt(x, y)[2]) {
                        ++kept;
                        kx = x;
                        ky = y;
                    }
            ASSERT_EQ(kept, 1);
            // The photo pixel under the centre: source pixel (240, 130) / scale.
            EXPECT_EQ(before.pixelAt(kx, ky)[0], float(int(240 / scale) % 200) + 20);
            EXPECT_EQ(before.pixelAt(kx, ky)[1], float(int(130 / scale) % 200) + 20);
        }
}

TEST(Vignette, BadValuesGiveADefinedPicture)
{
    struct Case {
        float amount, sharpness, radius, cx, cy;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{nan, 50, 1, -1, -1}, {1e30f, 50, 1, -1, -1}, {1, nan, 1, -1, -1}, {1, 1e30f, 1, -1, -1},
                          {1, 50, nan, -1, -1}, {1, 50, inf, -1, -1},   {1, 50, 1, 1e30f, -1e30f},
                          {1, 50, 1, inf, 3},   {-inf, -inf, -inf, nan, nan}};
    for (const Case& c : cases) {
        ImageModVignette mod(c.amount, c.sharpness, c.radius);
        mod.centerEntry->asPixel()->points.items[0] = {c.cx, c.cy};
        FloatImage image = flat<float>(17, 9, 4, 120);
        mod.renderFloat(image, nullptr);
        for (size_t i = 0; i < image.sampleCount(); ++i)
            ASSERT_TRUE(image.data[i] >= 0.0f && image.data[i] <= 255.0f) << i;
    }
    // Not a number as Amount does nothing; a huge one is full strength.
    ImageModVignette none(nan, 50, 1);
    FloatImage image = flat<float>(17, 9, 3, 120);
    none.renderFloat(image, nullptr);
    EXPECT_EQ(image.pixelAt(0, 0)[0], 120.0f);
    ImageModVignette huge(1e30f, 50, 0);
    huge.renderFloat(image, nullptr);
    EXPECT_EQ(image.pixelAt(0, 0)[0], 0.0f);
}

} // namespace
