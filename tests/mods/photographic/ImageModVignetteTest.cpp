// The Vignette effect: entries, the falloff law, masks, placed centres and bad values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/FrameFalloff.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/utility/ImageModCrop.h"
#include "platform/Parallel.h"
#include "tests/mods/tone_color/PinnedRenders.h"

namespace {

// A plain grey picture as a starting point: the three colours are v and alpha is 255, so a
// difference found after a render comes from the effect and not from the picture's own detail.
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
    // Both mask reads return this as it is. The render multiplies it by Amount, so 1 leaves the
    // effect whole, 0.5 halves it and 0 switches it off.
    float strength;
    explicit ConstantMask(float s) : ImageModSelector("Constant", ""), strength(s) {}
    // Hands back a new mask of the same strength, which the caller has to own.
    ImageMod* createInstance() const override { return new ConstantMask(strength); }
    float maskValue8(const ByteImage&, int32_t, int32_t, const RenderGeometry*) const override { return strength; }
    float maskValueFloat(const FloatImage&, int32_t, int32_t, const RenderGeometry*) const override
    {
        return strength;
    }
};

// Checks the entries a settings panel would read: their order, defaults, ranges and animators.
// Other tests reach the centre through centerEntry, so its identity with the fourth entry matters
// to them too.
TEST(Vignette, EntriesAnimatorsAndFactory)
{
    // The prototype is built with 0.2, 10 and 0.5, yet the values expected below are 1, 50 and 1:
    // createInstance starts from the defaults and does not copy the settings of the object it is
    // called on.
    std::unique_ptr<ImageMod> mod(ImageModVignette(0.2f, 10, 0.5f).createInstance());
    EXPECT_EQ(mod->name, GrowString("Vignette"));
    EXPECT_EQ(mod->label(), GrowString("Vignette"));
    // An ASSERT and not an EXPECT, because the lines below index entries 0 to 3 and must not run
    // on a shorter list.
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
    // The stored value runs from -1 while the displayed one runs from -100, so the shown number is
    // a hundred times the one the render uses.
    EXPECT_EQ(amount->displayMinimum, -100.0f);
    EXPECT_TRUE(amount->useDisplayRange);
    EXPECT_EQ(mod->parameterAt(2)->asFloat()->maximum, 2.0f);
    const ModParameter* centre = mod->parameterAt(3);
    EXPECT_EQ(centre->controlStyle, 13);
    ASSERT_NE(centre->asPixel(), nullptr);
    // A coordinate of -1 means that no centre is placed, and the middle of the frame is used.
    EXPECT_EQ(centre->asPixel()->points.items[0].x, -1.0f);
    EXPECT_TRUE(centre->asPixel()->trackHover);
    EXPECT_TRUE(centre->asPixel()->allowOutside);
    // The member and the list entry must be the same object. If they were two, a centre set
    // through centerEntry would render but not show in the entries.
    EXPECT_EQ(static_cast<ImageModVignette*>(mod.get())->centerEntry, centre);
    // The distance is measured from the centre of the whole frame and scaled by its diagonal, so
    // the same pixel changes differently when the framing does.
    EXPECT_TRUE(mod->dependsOnFraming());
    // Each pixel is worked out from its own value and position, without neighbours, so a tile
    // needs no border.
    EXPECT_EQ(mod->tileMargin(4000, 3000, 1.0f), 0);
    // Amount, Sharpness and Radius have an animator each and Center has none. The count is
    // asserted first because the loop indexes the list.
    ASSERT_EQ(mod->animators.count, 3);
    const int periods[3] = {46, 39, 56};
    for (int i = 0; i < 3; ++i) {
        // The cast is unchecked, so it relies on the first three animators being float ones. The
        // target test below then shows that animator i drives entry i.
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
    // The distance is 0 at the centre, so the change is 0 and the value has to be exactly equal,
    // not just near.
    EXPECT_EQ(image.pixelAt(50, 50)[0], 200.0f);
    // 10 pixels out: 1.05 x 10 / 142.84 x 255 = 18.745, and 200 - 18.745 = 181.255. At 50 pixels
    // the loss is five times that, 93.727, which leaves 106.273 below and to the left alike.
    EXPECT_NEAR(image.pixelAt(60, 50)[0], 181.2547f, 1e-3);
    EXPECT_NEAR(image.pixelAt(50, 100)[1], 106.2733f, 1e-3);
    EXPECT_NEAR(image.pixelAt(0, 50)[2], 106.2733f, 1e-3);
    EXPECT_NEAR(image.pixelAt(50, 120 - 100)[2], image.pixelAt(50, 80)[2], 1e-6); // symmetric
    EXPECT_EQ(image.pixelAt(0, 0)[3], 255.0f);                                    // alpha untouched

    // The 8-bit render follows the same law with the result stored as a whole number: 181.25
    // becomes 181 and 106.27 becomes 106.
    ByteImage bytes = flat<uint8_t>(101, 101, 3, 200);
    mod.render8(bytes, nullptr);
    EXPECT_EQ(bytes.pixelAt(50, 50)[0], 200);
    EXPECT_EQ(bytes.pixelAt(60, 50)[0], 181); // truncated
    EXPECT_EQ(bytes.pixelAt(50, 0)[0], 106);
}

// With Radius 0 the reach is 0, so there is no ramp: a pixel at distance 0 keeps its value and the
// rest get the full Amount. The placed-centre test uses this to find the centre.
TEST(Vignette, RadiusZeroFullStrengthEverywhereButTheCentre)
{
    ImageModVignette mod(0.5f, 50.0f, 0.0f);
    // An even width has no middle column, and the centre then falls on width / 2: column 10 of 20,
    // while row 5 is the true middle of 11.
    FloatImage image = flat<float>(20, 11, 3, 200);
    mod.renderFloat(image, nullptr);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(image.pixelAt(x, y)[1], (x == 10 && y == 5) ? 200.0f : 200.0f - 127.5f) << x << "," << y;
}

TEST(Vignette, FalloffHundredIsAHardStep)
{
    // Radius 0.5 makes the reach exactly one half-diagonal, since the reach is the half-diagonal
    // times twice the Radius.
    ImageModVignette mod(1.0f, 100.0f, 0.5f);
    FloatImage image = flat<float>(201, 201, 3, 200);
    mod.renderFloat(image, nullptr);
    // The reach is the half-diagonal 142.13; the step lies where t x 1.05 passes 0.5,
    // between 67 (0.4950) and 68 (0.5024) pixels from the centre.
    for (int d = 0; d <= 100; ++d) {
        // Past the step the full change of 255 is taken from 200 and the result is held at 0.
        // Walking right here and up on the next line shows that the step is as far out along both
        // axes.
        EXPECT_EQ(image.pixelAt(100 + d, 100)[0], d <= 67 ? 200.0f : 0.0f) << d;
        EXPECT_EQ(image.pixelAt(100, 100 - d)[0], d <= 67 ? 200.0f : 0.0f) << d;
    }
}

TEST(Vignette, NegativeAmountLightens)
{
    ImageModVignette dark(1.0f, 0.0f, 1.0f), light(-1.0f, 0.0f, 1.0f);
    // 100 leaves room on both sides. At 20 pixels from the centre the change is about 37.5, giving
    // 62.5 and 137.5, so neither picture is clamped and the two differences can be compared.
    FloatImage a = flat<float>(101, 101, 3, 100), b = flat<float>(101, 101, 3, 100);
    dark.renderFloat(a, nullptr);
    light.renderFloat(b, nullptr);
    EXPECT_LT(a.pixelAt(70, 50)[0], 100.0f);
    EXPECT_NEAR(b.pixelAt(70, 50)[0] - 100.0f, 100.0f - a.pixelAt(70, 50)[0], 1e-3);
    EXPECT_EQ(b.pixelAt(50, 50)[0], 100.0f);
    // Full strength in the corners (Radius 0.5: t = 1 there) is clamped at white.
    ImageModVignette corners(-1.0f, 0.0f, 0.5f);
    // Renders over the picture already lightened above. That is harmless for this check, because
    // adding 255 in the corner ends at the 255 limit from any starting value in range.
    corners.renderFloat(b, nullptr);
    EXPECT_EQ(b.pixelAt(0, 0)[0], 255.0f);
}

TEST(Vignette, TheMaskScalesTheAmount)
{
    // A mask of 0.5 on Amount 1 must equal Amount 0.5 without a mask, since the strength of a
    // pixel is the mask value times Amount.
    ImageModVignette full(1.0f, 30.0f, 0.5f), half(0.5f, 30.0f, 0.5f);
    FloatImage masked = flat<float>(40, 30, 3, 180), reference = flat<float>(40, 30, 3, 180);
    ConstantMask mask(0.5f);
    ApplyContext context;
    context.mask = &mask;
    // The context holds only a pointer to the mask, so the mask has to outlive this call.
    full.renderFloat(masked, &context);
    half.renderFloat(reference, nullptr);
    for (size_t i = 0; i < masked.sampleCount(); ++i)
        ASSERT_FLOAT_EQ(masked.data[i], reference.data[i]) << i;

    // A mask of 0 makes the change 0 in every pixel, and the bytes must come back as they were,
    // without losing a level on the way through float.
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
    // Four runs: each scale with and without the crop. The placed point stays the same in all of
    // them, as it is given in full-size photo pixels.
    for (const bool cropped : {false, true})
        for (const float scale : {1.0f, 2.0f}) {
            SCOPED_TRACE(std::string(cropped ? "cropped" : "uncropped") + " at scale " + std::to_string(scale));
            const int w = int(400 / scale), h = int(300 / scale);
            FloatImage source(w, h, 3);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float* p = source.pixelAt(x, y);
                    // Red names the column and green the row, so after a crop the kept pixel still
                    // tells where it came from. The remainder holds both between 20 and 219,
                    // inside the sample range.
                    p[0] = float(x % 200) + 20;
                    p[1] = float(y % 200) + 20;
                    // Blue is the same everywhere and is what shows the effect: 200 - 127.5 = 72.5
                    // in every pixel but the centre.
                    p[2] = 200;
                }
            // Tells the picture that it is a reduced one. Without it the point (240, 130) would be
            // taken as a pixel of the 200 x 150 preview itself, which lies outside its width.
            source.scale = scale;
            ImageModCrop crop;
            crop.parameterAt(1)->asFloat()->value = 0.2f;
            crop.parameterAt(3)->asFloat()->value = 0.1f;
            GrowArray<ImageMod*> list;
            if (cropped)
                list.push(&crop);
            FloatImage target;
            RenderGeometry g;
            // Produces the cropped picture and, in g, the record of how it was framed. The render
            // needs that record to carry the placed point from photo pixels to pixels of the
            // target.
            source.applyGeometryMods(target, list, 0, 0, false, &g);
            // A copy taken before the effect runs, since the render works in place and the
            // original values are needed to find the kept pixel and to read its position colours.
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
            // Exactly one kept pixel means one centre, inside the picture. It also guards the
            // reads below, as kx and ky are still -1 when nothing was kept.
            ASSERT_EQ(kept, 1);
            // The photo pixel under the centre: source pixel (240, 130) / scale.
            EXPECT_EQ(before.pixelAt(kx, ky)[0], float(int(240 / scale) % 200) + 20);
            EXPECT_EQ(before.pixelAt(kx, ky)[1], float(int(130 / scale) % 200) + 20);
        }
}

// Puts not-a-number, infinite and huge values in each setting and in the centre. The first part
// asks only that every sample ends within 0..255; the last part fixes what two of the Amount cases
// must give.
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
        // Comparisons with not-a-number are false, so a sample that turned into one fails here as
        // well as one out of range. Alpha is checked along with the colours.
        for (size_t i = 0; i < image.sampleCount(); ++i)
            ASSERT_TRUE(image.data[i] >= 0.0f && image.data[i] <= 255.0f) << i;
    }
    // Not a number as Amount does nothing; a huge one is full strength.
    ImageModVignette none(nan, 50, 1);
    // One picture serves both renders: the first must leave it at 120, which is then the known
    // start of the second.
    FloatImage image = flat<float>(17, 9, 3, 120);
    none.renderFloat(image, nullptr);
    EXPECT_EQ(image.pixelAt(0, 0)[0], 120.0f);
    // Radius 0 gives the corner the full weight, so the expected 0 depends on the Amount alone.
    ImageModVignette huge(1e30f, 50, 0);
    huge.renderFloat(image, nullptr);
    EXPECT_EQ(image.pixelAt(0, 0)[0], 0.0f);
}

// ---- pinned renders of the shapes the row walk treats apart ----

// Samples with fractions, a few outside 0..255; with awkward, every fifth sample is one of
// the values a float walk can get wrong (alpha included).
template <typename T>
ImageBuffer<T> picture(int w, int h, int channels, uint32_t seed, bool awkward = false)
{
    // Signed zeros, values just past or inside the limits, numbers too small for the normal float
    // range, numbers near its top, infinities and not-a-number. The pinned hashes depend on the
    // order and number of these values.
    static const float kAwkward[] = {-0.0f, 0.0f, -1.0f, -300.0f, 255.0f, 255.5f, 1000.0f, 1e-40f, -1e-40f,
                                     1e-6f, 3e38f, -3e38f, std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), std::nanf(""), 0.5f, 254.99998f};
    ImageBuffer<T> image(w, h, channels);
    // The sequence depends on the seed alone: unsigned arithmetic wraps at 32 bits in a defined
    // way, so the same seed gives the same picture on every platform. A change to these steps
    // changes every pinned hash.
    uint32_t state = seed;
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        if constexpr (std::is_same_v<T, float>) {
            // The upper 24 bits fit a float exactly. 0 gives -10 and the largest value just under
            // 265, so some samples lie below 0 and some above 255.
            image.data[i] = float(state >> 8) * (275.0f / 16777216.0f) - 10.0f;
            // 5 shares no factor with 2, 3 or 4 channels, so the awkward values move through all
            // the channels: with three they fall on samples 0, 2, 1 and so on. The choice reuses
            // the current state, which leaves the samples in between as they would be without
            // awkward.
            if (awkward && i % 5 == 0)
                image.data[i] = kAwkward[(state >> 12) % (sizeof(kAwkward) / sizeof(kAwkward[0]))];
        } else {
            // Takes the top byte, which covers 0 to 255. The awkward flag has no effect here, as a
            // byte cannot hold such values.
            image.data[i] = uint8_t(state >> 24);
        }
    }
    return image;
}

// One picture layout to render. The place of a shape in the table is also the place of its hash in
// each PinnedSetting, so inserting or reordering shapes means the hashes must move with them.
struct PinnedShape {
    const char* name;
    int width, height, channels;
    // bytes chooses the 8-bit render over the float one, masked adds the position mask, and
    // awkward asks picture for the difficult float samples.
    bool bytes, masked, awkward;
    float centreX, centreY; // a placed centre in pixels, or -1 for the frame's middle
    int regionX, regionY;   // with a region: the image is this part of a 517 x 403 output
    bool region;
};

// The whole output of a region shape is 517 x 403, so its centre is (258, 201). For the region at
// (301, 17) that is local column -43, left of the image; for the one at (150, 170) it is (108,
// 31), inside. The smallest shapes are narrower than a group of lanes.
const PinnedShape kPinnedShapes[] = {
    {"float 161x97", 161, 97, 3, false, false, false, -1, -1, 0, 0, false},
    {"float 161x97 centre left outside", 161, 97, 3, false, false, false, -45, 40, 0, 0, false},
    {"float 161x97 centre above right outside", 161, 97, 3, false, false, false, 230, -20, 0, 0, false},
    {"float 161x97 centre on the last column", 161, 97, 3, false, false, false, 160, 96, 0, 0, false},
    {"float 161x97 centre on the first column", 161, 97, 3, false, false, false, 0, 50, 0, 0, false},
    {"float 4 channels 75x33", 75, 33, 4, false, false, false, -1, -1, 0, 0, false},
    {"float 4 channels 75x33 centre right outside", 75, 33, 4, false, false, false, 100, 10, 0, 0, false},
    {"float 1 channel 97x61", 97, 61, 1, false, false, false, -1, -1, 0, 0, false},
    {"float 2 channels 53x41", 53, 41, 2, false, false, false, -1, -1, 0, 0, false},
    {"float awkward 161x97", 161, 97, 3, false, false, true, -1, -1, 0, 0, false},
    {"float awkward 4 channels 75x33", 75, 33, 4, false, false, true, 20, 5, 0, 0, false},
    {"float awkward 1 channel 97x61", 97, 61, 1, false, false, true, -1, -1, 0, 0, false},
    {"8-bit 161x97", 161, 97, 3, true, false, false, -1, -1, 0, 0, false},
    {"8-bit 161x97 centre left outside", 161, 97, 3, true, false, false, -45, 40, 0, 0, false},
    {"8-bit 4 channels 75x33", 75, 33, 4, true, false, false, -1, -1, 0, 0, false},
    {"8-bit 1 channel 97x61", 97, 61, 1, true, false, false, -1, -1, 0, 0, false},
    {"8-bit 2 channels 53x41", 53, 41, 2, true, false, false, 70, 3, 0, 0, false},
    {"float masked 161x97", 161, 97, 3, false, true, false, -1, -1, 0, 0, false},
    {"8-bit masked 161x97", 161, 97, 3, true, true, false, -1, -1, 0, 0, false},
    {"float region, centre left outside", 131, 77, 3, false, false, false, -1, -1, 301, 17, true},
    {"float region, centre inside", 131, 77, 3, false, false, false, -1, -1, 150, 170, true},
    {"float 4 channels region, centre right outside", 131, 77, 4, false, false, false, -1, -1, 10, 300, true},
    {"8-bit region, centre inside", 131, 77, 3, true, false, false, -1, -1, 200, 150, true},
    {"float 5x9", 5, 9, 3, false, false, false, -1, -1, 0, 0, false},
    {"float 4 channels 3x5", 3, 5, 4, false, false, false, -1, -1, 0, 0, false},
    {"float 1x4", 1, 4, 3, false, false, false, -1, -1, 0, 0, false},
    {"8-bit 7x5", 7, 5, 3, true, false, false, -1, -1, 0, 0, false},
    {"8-bit 4 channels 6x3", 6, 3, 4, true, false, false, 2, 1, 0, 0, false},
};
// Sizes the hash lists as well. A list with too many hashes does not compile, and one with too few
// is filled up with zeros.
constexpr size_t kPinnedShapeCount = sizeof(kPinnedShapes) / sizeof(kPinnedShapes[0]);

// Renders one shape with one setting and returns the hash of the result. The picture, mask and
// geometry are built from the shape alone, so a changed hash points to a change in the render or
// in these helpers.
template <typename T>
uint64_t pinnedRender(const PinnedShape& s, float amount, float falloff, float radius)
{
    // The seed comes from the width and channel count, so shapes alike in size, channels and
    // sample type start from the same picture. With Radius 2 and Falloff 100 the plain and masked
    // 161 x 97 shapes even share a hash, because no pixel gets as far as the step.
    ImageBuffer<T> image = picture<T>(s.width, s.height, s.channels, uint32_t(s.width * 131 + s.channels), s.awkward);
    ImageModVignette mod(amount, falloff, radius);
    mod.centerEntry->asPixel()->points.items[0] = {s.centreX, s.centreY};
    struct PositionMask : ConstantMask {
        PositionMask() : ConstantMask(0.0f) {}
        // Strengths from 0 to 1.0 in steps of 0.1 that differ between neighbours: (1, 1) gives 10
        // % 11, so 1.0, and (3, 1) gives 24 % 11 = 2, so 0.2. A mask read at the wrong pixel
        // therefore changes the hash.
        static float at(int32_t x, int32_t y) { return float((x * 7 + y * 3) % 11) * 0.1f; }
        float maskValue8(const ByteImage&, int32_t x, int32_t y, const RenderGeometry*) const override
        {
            return at(x, y);
        }
        float maskValueFloat(const FloatImage&, int32_t x, int32_t y, const RenderGeometry*) const override
        {
            return at(x, y);
        }
    } mask;
    // Filled in every time but handed over only for region shapes. Without it the image counts as
    // the whole frame, and its own middle and diagonal are used.
    RenderGeometry region;
    region.outputWidth = 517;
    region.outputHeight = 403;
    region.regionX = s.regionX;
    region.regionY = s.regionY;
    ApplyContext context;
    context.mask = s.masked ? &mask : nullptr;
    context.geometry = s.region ? &region : nullptr;
    if constexpr (std::is_same_v<T, float>)
        mod.renderFloat(image, &context);
    else
        mod.render8(image, &context);
    return pinned::hashOf(image);
}

// The setting is stored beside its hashes so that the test can notice a row that is out of step
// with its own list. hashes[i] belongs to kPinnedShapes[i].
struct PinnedSetting {
    float amount, falloff, radius;
    uint64_t hashes[kPinnedShapeCount];
};

// Made by the per-pixel walk of every sample, before the rows ran in lanes.
const PinnedSetting kPinnedSettings[] = {
    {1.0f, 50.0f, 1.0f, {
      0x57282781566c86f7ull, 0x435cbf69908a928aull, 0x6b34fdf7e5dd977dull, 0xc8617702fd8f6cb9ull,
      0xa7733685bd8a887cull, 0x96d13a0bcda202efull, 0x829d53d6a6340e01ull, 0xa6508bb1b0bd6edbull,
      0xb30fb3e55f5bfbf3ull, 0xd27ce09155b24c96ull, 0xac4ada53e8e96e28ull, 0x561259c7e41a5b5aull,
      0xb5907dbe8453b7ceull, 0xc14968998f3177dcull, 0x3772344f328b2e4full, 0x14415e10f474f936ull,
      0x97bf2625baaa5790ull, 0x99909e0616631f22ull, 0x70e1483b7875be08ull, 0x1784ae9b1f673877ull,
      0x49543e305e7242c8ull, 0xc85082c7b059d2c6ull, 0x73d87e45ca0f247eull, 0xc3a4b0e6520afa23ull,
      0x56a662c9499b226dull, 0xcb06d255be2b2aacull, 0xbf9a45523581e9f1ull, 0xd6de0175d90d7cbbull}},
    {0.6f, 30.0f, 0.9f, {
      0x553a53376cf3c12full, 0x1fc7256c4703dcceull, 0xd0b92ca6bcff2df6ull, 0xdb863bab1ad86b8dull,
      0xeeb6be786dc1c41aull, 0x517340155623b190ull, 0x4dc6b856c6824613ull, 0x41b1697be61e5c53ull,
      0xef4346aa982ee0c4ull, 0x69ec87257f38a39cull, 0x76f51355bf44f2deull, 0x313948fab57be496ull,
      0x1166ed129c492f4full, 0xf553b562d460761aull, 0x96478248cc4a2165ull, 0x3f4f20b05ac52bb5ull,
      0xc7aa372561a31b28ull, 0x629e52861603ee13ull, 0x6684656b478f07e4ull, 0x6d601fc30cc48e99ull,
      0xb3f1f4099b711ec9ull, 0x18f647f298c67fb7ull, 0xd11c6460ff230073ull, 0xf86ffffdc4af37f2ull,
      0x12a460a849e02b00ull, 0x5f60496f9126538eull, 0x35a5f1859600a41full, 0x006cf20e208c420cull}},
    {-0.5f, 70.0f, 1.5f, {
      0xc92f9483419a3e9aull, 0xe89c4b2816caeef0ull, 0xb9bbbd577ef998fcull, 0x625fd1cfee16616bull,
      0x2ba4a0f85789ad06ull, 0xa07788e24a18c794ull, 0xf73e3c1d31a74ccfull, 0x587fa206357023f2ull,
      0x8a98c4ac821ecd78ull, 0x52ac2b6cb8584ee0ull, 0x0186180e235fa936ull, 0xd68ed76f3e85b144ull,
      0x56a30134a241a016ull, 0x1ab39eacf4af905cull, 0x962d7c1c8c2e2cd6ull, 0xe07103db4ba82b95ull,
      0x8f4e0a99935baad8ull, 0x67b081fa430493c6ull, 0xa472c43ca256c446ull, 0x3cb648e6d8a59d2full,
      0xf7ff893ab7b296afull, 0xb9877eef27863a7bull, 0x9b0bade86b52e978ull, 0xa675d4cd897fd194ull,
      0x759a1099dfd3a608ull, 0x8ecc6148aa62df02ull, 0x53d8813ab615a183ull, 0xb5d95df08a1cfb24ull}},
    {1.0f, 100.0f, 2.0f, {
      0x2dd9c70a1947273aull, 0x51e5b941fb5226b6ull, 0x293664edb6697135ull, 0x75be557e4e729773ull,
      0x2dd9c70a1947273aull, 0x0598b024c9995195ull, 0xc4517145aa0f87b9ull, 0x60e2b4c755e4cd19ull,
      0x2b86aee6912ef71cull, 0x2de03f8d79785dddull, 0xb88984cecde676f6ull, 0x5cbe0157853cd45cull,
      0x09ad9e522a8b2f09ull, 0x4ab304a4211ddbc1ull, 0xb2dfd619beecc845ull, 0x0c801d31ebdd8623ull,
      0xd66eea6a0f7c3626ull, 0x2dd9c70a1947273aull, 0x09ad9e522a8b2f09ull, 0xcbc4447b25fd8171ull,
      0xcbc4447b25fd8171ull, 0x4ca500f89f7ace64ull, 0x9b0bade86b52e978ull, 0x4ddd587a1f02137eull,
      0x2a1ebf79ad037459ull, 0xb662f12362cff86full, 0x95183edc8b9587ffull, 0x0ebb3210cba9056full}},
    {-1.0f, 0.0f, 0.0f, {
      0xd3eb62701f994a04ull, 0xaaf700b7f654956aull, 0xaaf700b7f654956aull, 0x085c59459fd2fc5eull,
      0x69d150d5c1aa11e9ull, 0xd8ad55fbae598684ull, 0x64367272a50a09c3ull, 0xfe580c36f37ec82dull,
      0x19be7b0ea4783a05ull, 0x9da4ebea3b0a7ce2ull, 0x3468fc2032b7b6fbull, 0xbbca784b09b86296ull,
      0x22fc1503131c3e10ull, 0x7ff3a458064a43dbull, 0xf617b69b5d4e42ddull, 0x53f0f82c7283fbc5ull,
      0x773a4d629fb47d23ull, 0x810b69dd83562c60ull, 0x69fd3c1084021817ull, 0xcaff2b763a7ab984ull,
      0x840a21cd3f646b01ull, 0x72e01a4948c2982cull, 0x9a5806dc15c702ebull, 0x176dbe2ea39053aaull,
      0x39cdcf0c1b9a2acbull, 0xb3ce7018918633a9ull, 0x76667b56161d1681ull, 0x19bc705440a1b622ull}},
    {0.83f, 12.0f, 0.4f, {
      0x782a5d489c001f77ull, 0x74e5b2133aea6732ull, 0xb87f5e1e28d1e964ull, 0x3de9e331123cacb2ull,
      0xffe29302b357d9ecull, 0xd6fb33240117270cull, 0x56811ef09118b63eull, 0x99bad723552c15c8ull,
      0x74367cbd4ff35cb8ull, 0x1211c76af8e190cfull, 0x40483160f4714aa3ull, 0xf349585a5869d641ull,
      0x84be9339b72d6151ull, 0xd449db496f6f50a4ull, 0x6697e3d36c58b399ull, 0x1658bf8638821802ull,
      0x24d79790be340a33ull, 0x729cce5da009d01bull, 0xd4e0bf281e474064ull, 0xbb52a9406f0aeefcull,
      0xf32e0ff772b44d06ull, 0x2d88bc10a6def4c5ull, 0x919360766dd9dc05ull, 0x12c49975fb6046ceull,
      0x529bd2eee4b07f52ull, 0x02547fb4800e8c80ull, 0x9a2c31c67177ece5ull, 0x909adb8563a3f95dull}},
};

TEST(Vignette, EveryShapeRendersTheBitsItAlwaysHas)
{
    // The same settings in the same order as kPinnedSettings, kept apart from it so that the table
    // can be printed anew even when its rows no longer fit.
    const float settings[][3] = {{1.0f, 50.0f, 1.0f}, {0.6f, 30.0f, 0.9f}, {-0.5f, 70.0f, 1.5f},
                                 {1.0f, 100.0f, 2.0f}, {-1.0f, 0.0f, 0.0f}, {0.83f, 12.0f, 0.4f}};
    // Any value of the variable, even an empty one, turns the test into a printer of the table.
    const bool print = std::getenv("LUMIYO_PRINT_FINGERPRINTS") != nullptr;
    // The loop uses k to index kPinnedSettings, so the two lists must be equally long. Printing
    // does not read the table and may go ahead when they are not.
    ASSERT_TRUE(print ||
                sizeof(kPinnedSettings) / sizeof(kPinnedSettings[0]) == sizeof(settings) / sizeof(settings[0]));
    for (size_t k = 0; k < sizeof(settings) / sizeof(settings[0]); ++k) {
        const float* v = settings[k];
        if (print)
            std::printf("    {%gf, %gf, %gf, {", v[0], v[1], v[2]);
        for (size_t i = 0; i < kPinnedShapeCount; ++i) {
            const PinnedShape& s = kPinnedShapes[i];
            const uint64_t h =
                s.bytes ? pinnedRender<uint8_t>(s, v[0], v[1], v[2]) : pinnedRender<float>(s, v[0], v[1], v[2]);
            if (print) {
                // The cast fits the argument to the llx format on platforms where uint64_t is
                // another type. Sixteen digits keep leading zeros, and the ull after the format is
                // printed as the suffix of the literal.
                std::printf("%s0x%016llxull", i ? ", " : "", static_cast<unsigned long long>(h));
                continue;
            }
            EXPECT_EQ(kPinnedSettings[k].amount, v[0]);
            EXPECT_EQ(h, kPinnedSettings[k].hashes[i]) << s.name << " at " << v[0] << ", " << v[1] << ", " << v[2];
        }
        if (print)
            std::printf("}},\n");
    }
    // Nothing was compared in this mode, so the test reports itself as skipped and not as passed.
    if (print)
        GTEST_SKIP() << "printed the table";
}

// ---- the row steps in lanes against the written arithmetic ----

const float kAwkwardSamples[] = {-0.0f, 0.0f, -1.0f, -300.0f, 255.0f, 255.5f, 1000.0f, 1e-40f, -1e-40f,
                                 1e-6f, 3e38f, -3e38f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::nanf(""), 0.5f, 254.99998f,
                                 128.25f, 1.0f, -254.5f};
constexpr size_t kAwkwardCount = sizeof(kAwkwardSamples) / sizeof(kAwkwardSamples[0]);

// Compares the stored bits, since == would call -0 and 0 equal and would call a not-a-number
// different from itself.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// Runs darkenRow on rows of many widths and checks each sample against the one-line formula. The
// widths lie below, at and just past multiples of four and eight, so both full groups and
// leftovers at the end of a row are met.
TEST(Vignette, RowStepsGiveTheBitsOfTheWrittenArithmetic)
{
    // Changes as the strengths make them, and a few no render makes.
    const float changes[] = {0.0f, -0.0f, 255.0f, -255.0f, 127.5f, 0.3f, -17.25f, 1e-40f, 3e38f,
                             std::numeric_limits<float>::infinity(), std::nanf(""), 254.99998f, 1.0f};
    constexpr size_t kChanges = sizeof(changes) / sizeof(changes[0]);
    for (int channels = 1; channels <= 4; ++channels)
        for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 37, 300}) {
            std::vector<float> change(static_cast<size_t>(width)), row(static_cast<size_t>(width * channels));
            // A step of 5 through 13 changes meets all of them within 13 pixels, and the channel
            // count shifts the start. The step of 7 through 20 samples below works in the same
            // way.
            for (int x = 0; x < width; ++x)
                change[size_t(x)] = changes[size_t(x * 5 + channels) % kChanges];
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = kAwkwardSamples[(i * 7 + size_t(width)) % kAwkwardCount];
            // The four-lane walk, and the eight-lane one where the processor has it.
            for (const bool avx2 : {false, lanes8::avx2Chosen()}) {
                // darkenRow writes in place, so each pass gets a fresh copy and row keeps the
                // values the formula needs. Where the processor lacks the eight-lane walk, both
                // passes take the four-lane one.
                std::vector<float> rendered(row);
                vignette::darkenRow(rendered.data(), change.data(), width, channels, avx2);
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < channels; ++c) {
                        const size_t i = size_t(x) * size_t(channels) + size_t(c);
                        // Only the first three samples are colours. The fourth must come back bit
                        // for bit, even when it is infinite or not a number, so it is not clamped
                        // either.
                        const float byHand = c < 3 ? clampSample(row[i] - change[size_t(x)]) : row[i];
                        ASSERT_TRUE(sameBits(rendered[i], byHand))
                            << channels << " channels, width " << width << ", pixel " << x << " sample " << c
                            << ": " << row[i] << " less " << change[size_t(x)] << " gave " << rendered[i]
                            << (avx2 ? ", eight lanes" : ", four lanes");
                    }
            }

            // Every byte value against every change.
            std::vector<uint8_t> bytes(size_t(width) * size_t(channels));
            // The start moves on by a whole row until it has passed 255. With one pixel of one
            // channel that is 256 rows holding one value each; a row of 300 pixels needs a single
            // round.
            for (size_t start = 0; start < 256; start += bytes.size()) {
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = uint8_t((start + i * 3) % 256);
                std::vector<uint8_t> darkened(bytes);
                vignette::darkenRow(darkened.data(), change.data(), width, channels);
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < channels; ++c) {
                        const size_t i = size_t(x) * size_t(channels) + size_t(c);
                        // Starts as the untouched byte, so alpha is expected unchanged while a
                        // colour is replaced by its clamped and stored result.
                        uint8_t byHand = bytes[i];
                        if (c < 3)
                            storeSample(byHand, clampSample(float(bytes[i]) - change[size_t(x)]));
                        ASSERT_EQ(darkened[i], byHand) << channels << " channels, width " << width << ", pixel "
                                                       << x << " sample " << c << " less " << change[size_t(x)];
                    }
            }
        }
}

// Checks the row version of the distance ratio against the one-value function, bit for bit. The
// reaches include both zeros, a tiny one and infinity, and the lengths leave different remainders
// after groups of four and eight.
TEST(Vignette, DistanceRatiosGiveTheBitsOfTheWrittenArithmetic)
{
    const float reaches[] = {0.0f, -0.0f, 1.0f, 3.7f, 142.84f, 1e-40f, 3e38f, std::numeric_limits<float>::infinity()};
    for (float reach : reaches)
        for (float dy : {0.0f, 1.0f, 37.0f, 1999.0f, 1073741824.0f})
            for (size_t n : {size_t(1), size_t(3), size_t(4), size_t(6), size_t(9), size_t(15), size_t(3001)}) {
                std::vector<float> squares(n), ratios(n);
                for (size_t i = 0; i < n; ++i) {
                    // Odd positions get 2^30 added, as if the centre were far outside the picture:
                    // i = 2 gives 4, while i = 3 gives 7 + 2^30. Near and huge distances thus
                    // stand side by side in one group of lanes.
                    const float dx = float(int64_t(i) * 3 - 2 + (i % 2 ? 1073741824 : 0));
                    // The first square is 0, so together with dy 0 and reach 0 the centre pixel of
                    // a Radius 0 render is tested too, where a bare division would be 0 / 0.
                    squares[i] = i == 0 ? 0.0f : dx * dx;
                }
                for (const bool avx2 : {false, lanes8::avx2Chosen()}) {
                    // The row version takes dy already squared, because it is the same for the
                    // whole row.
                    vignette::distanceRatios(squares.data(), dy * dy, reach, ratios.data(), n, avx2);
                    for (size_t i = 0; i < n; ++i) {
                        const float byHand = distanceRatio(std::sqrt(squares[i] + dy * dy), reach);
                        ASSERT_TRUE(sameBits(ratios[i], byHand)) << "reach " << reach << ", dy " << dy << ", n " << n
                                                                 << ", i " << i << (avx2 ? ", eight lanes" : "");
                    }
                }
            }
}

// ---- whole renders against the pixel walk, on many threads and on one ----

// The render written out one pixel at a time: each pixel's own distance, ratio and strength
// (the one-value falloff), its change and the hold to 0..255.
template <typename T>
void vignetteByHand(ImageBuffer<T>& image, float amount, float falloff, float radius, float placedX, float placedY,
                    const ImageModSelector* mask)
{
    // Made only for its centre entry, which falloffFrame reads. Nothing is rendered with it.
    ImageModVignette mod(amount, falloff, radius);
    mod.centerEntry->asPixel()->points.items[0] = {placedX, placedY};
    const FalloffFrame frame = falloffFrame(image.width, image.height, image.scale, nullptr, mod.centerEntry);
    const float k = falloffExponent(falloff);
    // Twice the Radius, measured in half-diagonals of the frame: Radius 0.5 reaches exactly to the
    // corner of the frame and Radius 1 twice as far.
    const float reach = falloffReach(frame, 2.0f * radius);
    // A picture with one or two channels has all of them darkened; from four on, alpha is left
    // out.
    const int colours = std::min(image.fPixelWidth, 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The difference is taken in 64 bits before it becomes a float, so a centre far
            // outside the picture does not overflow it. The sign of dy needs no care, as it is
            // squared.
            const float dx = float(std::abs(int64_t(x) - frame.centreX)), dy = float(int64_t(y) - frame.centreY);
            const float e = falloffWeight(distanceRatio(std::sqrt(dx * dx + dy * dy), reach), k);
            float b = amount;
            if (mask) {
                if constexpr (std::is_same_v<T, float>)
                    b = mask->maskValueFloat(image, x, y, nullptr) * amount;
                else
                    b = mask->maskValue8(image, x, y, nullptr) * amount;
            }
            // The order of these products is part of the expected result: float multiplication
            // rounds at each step, and another grouping could differ in the last bit.
            const float change = e * b * 255.0f;
            T* p = image.pixelAt(x, y);
            for (int c = 0; c < colours; ++c)
                storeSample(p[c], clampSample(float(p[c]) - change));
        }
}

// The counts are compared first so that memcmp stays within both pictures. Comparing memory also
// tells -0 from 0, as sameBits does for one value.
template <typename T>
bool sameImage(const ImageBuffer<T>& a, const ImageBuffer<T>& b)
{
    return a.sampleCount() == b.sampleCount() && std::memcmp(a.data, b.data, a.sampleCount() * sizeof(T)) == 0;
}

// The hand-written walk gives the reference once, and both ways of running the real render must
// match it exactly, so neither the split among threads nor the lane width may show in the picture.
TEST(Vignette, LargeRendersOnManyThreadsAndOnOneGiveThePixelWalksBits)
{
    // With the centre on row 550 of 1101, rows 0 to 549 pair with 1100 down to 551. On row 300
    // only rows 0 to 600 have a partner, and with the centre on row 776 of 777 no row lies below
    // it.
    struct Case {
        int width, height, channels;
        bool bytes, masked;
        float amount, falloff, radius, cx, cy;
    };
    // Centres in the middle (every row above it has its mirror below), off the middle (some
    // have), above the picture (none has), and on the last row.
    const Case cases[] = {
        {1501, 1101, 3, false, false, 1.0f, 50.0f, 1.0f, -1, -1},
        {1501, 1101, 3, false, false, 0.7f, 80.0f, 0.6f, 900, 300},
        {1501, 1101, 4, false, false, -0.6f, 20.0f, 1.3f, 200, -40},
        {1501, 1101, 3, false, true, 0.9f, 50.0f, 0.8f, -1, -1},
        {999, 777, 3, true, false, 1.0f, 65.0f, 0.9f, -1, -1},
        {999, 777, 4, true, true, -1.0f, 35.0f, 1.1f, 500, 776},
    };
    struct PositionMask : ConstantMask {
        PositionMask() : ConstantMask(0.0f) {}
        // Eighths from 0 to 1, which a float holds exactly, varying from pixel to pixel so that a
        // row given another row's mask would show.
        static float at(int32_t x, int32_t y) { return float((x * 5 + y * 3) % 9) * 0.125f; }
        float maskValue8(const ByteImage&, int32_t x, int32_t y, const RenderGeometry*) const override
        {
            return at(x, y);
        }
        float maskValueFloat(const FloatImage&, int32_t x, int32_t y, const RenderGeometry*) const override
        {
            return at(x, y);
        }
    } mask;
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                                 std::to_string(c.channels) + (c.bytes ? " 8-bit" : " float") +
                                 (c.masked ? " masked" : "") + " centre " + std::to_string(c.cx) + ", " +
                                 std::to_string(c.cy);
        // The argument is there only for its type: uint8_t or float picks the picture, the
        // reference and the render, and its value is not used.
        const auto check = [&](auto sample) {
            using T = decltype(sample);
            // Kept constant, as the reference and both renders each start from their own copy of
            // it.
            const ImageBuffer<T> source = picture<T>(c.width, c.height, c.channels, 4711);
            ImageBuffer<T> byHand(source);
            vignetteByHand(byHand, c.amount, c.falloff, c.radius, c.cx, c.cy, c.masked ? &mask : nullptr);
            for (const bool serial : {false, true}) {
                // One thread in the four-lane walk, many in the eight-lane one.
                std::optional<lanes8::BaselineForced> forced;
                // The forced baseline lasts as long as the optional, which ends with this round of
                // the loop. The render and the comparison therefore both fall within it, and the
                // next case is free of it again.
                if (serial)
                    forced.emplace();
                ImageModVignette mod(c.amount, c.falloff, c.radius);
                mod.centerEntry->asPixel()->points.items[0] = {c.cx, c.cy};
                ApplyContext context;
                context.mask = c.masked ? &mask : nullptr;
                ImageBuffer<T> rendered(source);
                // The switch is global, so it is set just before the render and taken back right
                // after; otherwise later cases and tests would run on one thread too.
                platform::setForceSerial(serial);
                if constexpr (std::is_same_v<T, float>)
                    mod.renderFloat(rendered, &context);
                else
                    mod.render8(rendered, &context);
                platform::setForceSerial(false);
                EXPECT_TRUE(sameImage(rendered, byHand)) << what << (serial ? " on one thread, four lanes" : " on many");
            }
        };
        if (c.bytes)
            check(uint8_t());
        else
            check(float());
    }
}

} // namespace
