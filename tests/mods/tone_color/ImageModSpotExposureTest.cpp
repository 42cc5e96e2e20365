// Spot Exposure: an Exposure through a spot mask built from its own entries.

#include <gtest/gtest.h>

#include <memory>

#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSpotExposure.h"
#include "tests/mods/tone_color/ToneTestSupport.h"
#include "tests/support/PixelPoints.h"

using namespace tonetest;

namespace {
// Fills in the Points entry only; the tests that need the mod to react call parameterChanged(3)
// themselves, 3 being the index of Points.
void setPoints(ImageModSpotExposure& mod, std::initializer_list<std::pair<float, float>> list)
{
    testsupport::setPixelPoints(mod.pointsEntry->asPixel(), list);
}

// Measured in pixels from pixel (50, 50), so it fits the 100 x 100 images alone: (80, 90) is 30
// and 40 away, which gives 50.
float distanceFromCentre(int x, int y)
{
    return std::sqrt(float((x - 50) * (x - 50) + (y - 50) * (y - 50)));
}
} // namespace

TEST(SpotExposure, Entries)
{
    std::unique_ptr<ImageMod> made(ImageModSpotExposure().createInstance());
    ImageModSpotExposure& s = static_cast<ImageModSpotExposure&>(*made);
    EXPECT_STREQ(s.name.c_str(), "Spot Exposure");
    const char* names[] = {"Amount", "Sharpness", "Method", "Points"};
    ASSERT_EQ(s.parameterCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(s.parameterAt(i)->name.c_str(), names[i]);
    EXPECT_FLOAT_EQ(floatParameterValue(*s.amountEntry), 1.5f);
    EXPECT_FLOAT_EQ(floatParameterValue(*s.sharpnessEntry), 0.5f);
    EXPECT_EQ(s.methodEntry->asChoice()->selectedIndex, 0);
    ASSERT_EQ(s.pointsEntry->asPixel()->points.count, 2);
    EXPECT_EQ(s.pointsEntry->controlStyle, 14);
    ASSERT_EQ(s.pointsEntry->hints.count, 1);
    EXPECT_STREQ(s.pointsEntry->hints[0].c_str(), "drawpointsradiusTool");
}

TEST(SpotExposure, LimitedToItsSpot)
{
    ByteImage input = randomByteImage(100, 100, 3);
    ImageModSpotExposure spot;
    ByteImage im(input);
    spot.render8(im, nullptr);
    ByteImage full(input);
    ImageModExposure(1.5f).render8(full, nullptr);
    // Pixels at a distance of 50 or more are asserted unchanged, so whatever this counts lies
    // within the spot. The bound of 100 is low against the roughly 7850 pixels there.
    int changed = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint8_t* p = im.pixelAt(x, y);
            const uint8_t* q = input.pixelAt(x, y);
            const bool same = p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
            if (distanceFromCentre(x, y) >= 50.0f)
                ASSERT_TRUE(same) << x << "," << y; // twice the radius and beyond
            changed += !same;
        }
    EXPECT_GT(changed, 100);
    // The centre takes the whole exposure.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(im.pixelAt(50, 50)[k], full.pixelAt(50, 50)[k]);

    // Inverted: the centre stays, the far corners take the whole exposure.
    spot.methodEntry->asChoice()->selectedIndex = 1;
    // The corner (0, 0) is about 70.7 from the centre, past the 50 where the spot ends, so the
    // inverted mask is full there and the result equals a plain Exposure.
    FloatImage f = toFloat(input);
    FloatImage fullF = toFloat(input);
    ImageModExposure(1.5f).renderFloat(fullF, nullptr);
    spot.renderFloat(f, nullptr);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(f.pixelAt(50, 50)[k], float(input.pixelAt(50, 50)[k]));
        EXPECT_FLOAT_EQ(f.pixelAt(0, 0)[k], fullF.pixelAt(0, 0)[k]);
    }
}

TEST(SpotExposure, AmountOneAndAnIncomingMask)
{
    ByteImage input = randomByteImage(100, 100, 3);
    ImageModSpotExposure spot;
    // An Amount of 1 is the neutral exposure, so even the centre of the spot must come back
    // unchanged.
    spot.amountEntry->asFloat()->value = 1.0f;
    ByteImage im(input);
    spot.render8(im, nullptr);
    EXPECT_TRUE(sameSamples(im, input));

    // Only where both the tile's mask and the spot are non-zero.
    spot.amountEntry->asFloat()->value = 0.5f;
    // The mask is all or nothing at x = 50, so it cuts the spot in half: (40, 50) may change,
    // while (60, 50), just as near the centre, may not.
    TestMask leftHalf;
    leftHalf.byPosition = [](int x, int) { return x < 50 ? 1.0f : 0.0f; };
    ApplyContext c;
    c.mask = &leftHalf;
    ByteImage masked(input);
    spot.render8(masked, &c);
    int changedLeft = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool same = std::equal(masked.pixelAt(x, y), masked.pixelAt(x, y) + 3, input.pixelAt(x, y));
            if (x >= 50 || distanceFromCentre(x, y) >= 50.0f)
                ASSERT_TRUE(same) << x << "," << y;
            else
                changedLeft += !same;
        }
    EXPECT_GT(changedLeft, 50);
}

TEST(SpotExposure, DraggingTheCentreCarriesTheRimPoint)
{
    ImageModSpotExposure spot;
    // The centre goes from (0.5, 0.5) to (0.6, 0.55) while the rim point keeps its old place. The
    // mod has to notice that only the centre moved and add the same (0.1, 0.05) to the rim: (0.25,
    // 0.5) becomes (0.35, 0.55), and the radius is kept.
    setPoints(spot, {{0.6f, 0.55f}, {0.25f, 0.5f}});
    spot.parameterChanged(3);
    const auto& pts = spot.pointsEntry->asPixel()->points;
    EXPECT_NEAR(pts[1].x, 0.35f, 1e-6f);
    EXPECT_NEAR(pts[1].y, 0.55f, 1e-6f);
    // Now the centre is where the last change left it and only the rim point moves, which resizes
    // the spot and must not pull the centre along. This relies on the mod remembering the points
    // after each change.
    setPoints(spot, {{0.6f, 0.55f}, {0.9f, 0.1f}});
    spot.parameterChanged(3);
    EXPECT_FLOAT_EQ(spot.pointsEntry->asPixel()->points[0].x, 0.6f);
    EXPECT_FLOAT_EQ(spot.pointsEntry->asPixel()->points[1].x, 0.9f);
    // Both moved in one edit (a filter file): both stay where the edit put them.
    setPoints(spot, {{0.2f, 0.2f}, {0.3f, 0.3f}});
    spot.parameterChanged(3);
    EXPECT_FLOAT_EQ(spot.pointsEntry->asPixel()->points[1].x, 0.3f);
    // Other entries change nothing; a list shortened to one point is left alone and renders.
    spot.parameterChanged(0);
    // With the rim point gone, neither the change nor the render may count on a second point, and
    // neither may add one back.
    setPoints(spot, {{0.5f, 0.5f}});
    spot.parameterChanged(3);
    ByteImage im = randomByteImage(20, 20, 3);
    spot.render8(im, nullptr);
    EXPECT_EQ(spot.pointsEntry->asPixel()->points.count, 1);
}
