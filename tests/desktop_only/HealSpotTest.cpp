// The heal of one spot on a 16-bit region: a dark dot on a flat field goes, nothing
// farther than the spot's diameter from its centre changes, and spots at every corner and
// edge (source blocks reaching past the region) read and write only inside it.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "desktop_only/HealSpot.h"
#include "dunmarrow_std_core/graphics/IntImage.h"

namespace {

constexpr uint16_t kField = 40000;

// A flat opaque field with a dark disc of that radius at (x, y).
IntImage fieldWithDot(int width, int height, int x, int y, int dotRadius)
{
    IntImage image(width, height, IntImage::RGBA, IntImage::Depth16);
    uint16_t* s = image.data16();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const bool dot = (c - x) * (c - x) + (r - y) * (r - y) <= dotRadius * dotRadius;
            uint16_t* p = s + image.pixelIndex(c, r) * 4;
            p[0] = p[1] = p[2] = dot ? 2000 : kField;
            p[3] = 65535;
        }
    return image;
}

uint16_t red(const IntImage& image, int x, int y)
{
    return image.data16()[image.pixelIndex(x, y) * 4];
}

TEST(HealSpot, ADarkDotOnAFlatFieldGoesAndFarPixelsStay)
{
    const int e = 20, cx = 60, cy = 60;
    IntImage region = fieldWithDot(121, 121, cx, cy, 4);
    const IntImage before = region;
    healSpot(region, cx, cy, float(e));
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            const int v = red(region, x, y);
            if (d > e + 1.0) {
                ASSERT_EQ(v, red(before, x, y)) << x << "," << y;
                ASSERT_EQ(region.data16()[region.pixelIndex(x, y) * 4 + 3], 65535);
            } else if (d <= e / 4.0) {
                // Where the dot was, the field shows again (within rounding of 16 blends).
                ASSERT_NEAR(v, kField, 40) << x << "," << y;
            }
        }
}

// Heals at every corner and in the middle of every edge, on regions clipped as at the
// photo's edges and on one smaller than the spot: only the region is touched (the
// sanitizer build reads past nothing), and the field there stays the field.
TEST(HealSpot, SpotsAtTheCornersAndEdgesStayInsideTheRegion)
{
    struct Case {
        int width, height;
        int e;
    };
    for (const Case c : {Case{37, 37, 12}, Case{64, 40, 9}, Case{5, 7, 40}, Case{1, 1, 3}}) {
        const int xs[] = {0, c.width / 2, c.width - 1};
        const int ys[] = {0, c.height / 2, c.height - 1};
        for (int x : xs)
            for (int y : ys) {
                SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(x) +
                             "," + std::to_string(y));
                IntImage region = fieldWithDot(c.width, c.height, -100, -100, 0);
                healSpot(region, x, y, float(c.e));
                for (int r = 0; r < c.height; ++r)
                    for (int q = 0; q < c.width; ++q)
                        ASSERT_NEAR(red(region, q, r), kField, 40) << q << "," << r;
            }
    }
}

TEST(HealSpot, NothingHappensWithoutASpotOrAPicture)
{
    IntImage region = fieldWithDot(20, 20, 10, 10, 2);
    const IntImage before = region;
    healSpot(region, 10, 10, 0.5f);
    EXPECT_EQ(std::memcmp(region.data16(), before.data16(), region.byteCount()), 0);
    IntImage empty;
    healSpot(empty, 0, 0, 10.0f);
    EXPECT_FALSE(empty.hasBuffer());
}

}  // namespace
