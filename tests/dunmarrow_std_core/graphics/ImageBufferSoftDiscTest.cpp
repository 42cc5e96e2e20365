/*
 * Checks paintSoftDisc, which blends a colour into the pixels around a centre. Each test fills a
 * small image with known values, paints into it and compares single pixels with results worked out
 * by hand. Covered are the falloff between the two radii, blending over existing alpha, and discs
 * partly or wholly off the image.
 */
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

#include "dunmarrow_std_core/data/ColorRGBA.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ImageBufferSoftDisc, FullInsideTheInnerRadiusFallingToNoneAtTheRadius)
{
    FloatImage image(21, 21, 3);
    std::fill(image.data, image.data + image.sampleCount(), 0.0f);
    image.paintSoftDisc(10, 10, ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f), 2.0f, 4.0f);
    // Coverage by squared distance d2: 1 up to inner^2 = 4, then 1 - (d2 - 4) / (16 - 4).
    struct Probe {
        int dx, dy;
        float value;
    };
    // At (2, 2) d2 is 8, giving 1 - 4/12 = 2/3; at (3, 3) it is 18, past 16, so nothing is
    // painted.
    const Probe probes[] = {{0, 0, 255.0f},  {2, 0, 255.0f}, {1, 1, 255.0f},          {3, 0, 255.0f * 7.0f / 12.0f},
                            {2, 2, 255.0f * 2.0f / 3.0f}, {4, 0, 0.0f}, {3, 3, 0.0f}, {5, 0, 0.0f}};
    for (const Probe& p : probes)
        EXPECT_NEAR(image.pixelAt(10 + p.dx, 10 + p.dy)[1], p.value, 0.01f) << p.dx << "," << p.dy;
    EXPECT_EQ(image.pixelAt(0, 0)[0], 0.0f);
}

TEST(ImageBufferSoftDisc, FourChannelsCompositeOverTheirAlphaAndBytesTruncate)
{
    ByteImage image(5, 5, 4);
    for (size_t p = 0; p < 25; ++p) {
        image.data[p * 4] = 100;
        image.data[p * 4 + 1] = 100;
        image.data[p * 4 + 2] = 100;
        image.data[p * 4 + 3] = 0;
    }
    image.pixelAt(2, 2)[3] = 128;
    image.paintSoftDisc(2, 2, ColorRGBA(200.0f, 0.0f, 50.0f, 127.5f), 1.0f, 1.0f);
    // h = 0.5, l = 0.5, p = 128/255: o = p l + h; c = (c p l + h C) / o.
    const float p = 128.0f / 255.0f, o = p * 0.5f + 0.5f;
    const uint8_t* c = image.pixelAt(2, 2);
    EXPECT_EQ(c[0], uint8_t((100.0f * p * 0.5f + 0.5f * 200.0f) / o));
    EXPECT_EQ(c[2], uint8_t((100.0f * p * 0.5f + 0.5f * 50.0f) / o));
    // 128 * 0.5 + 127.5 = 191.5, stored as 191.
    EXPECT_EQ(c[3], uint8_t(o * 255.0f));
    // A transparent neighbour inside the disc takes the colour at the coverage's opacity.
    const uint8_t* n = image.pixelAt(3, 2);
    // With p = 0 the old 100 drops out: 0.5 * 200 / 0.5 = 200.
    EXPECT_EQ(n[0], 200);
    EXPECT_EQ(n[3], 127);
    EXPECT_EQ(image.pixelAt(0, 0)[3], 0) << "outside the disc";
}

TEST(ImageBufferSoftDisc, ADiscOffTheImageIsClippedOrSkipped)
{
    FloatImage image(6, 4, 1);
    std::fill(image.data, image.data + image.sampleCount(), 10.0f);
    // Pixel (0, 0) has d2 = 1 and takes the full 250; (1, 0) has d2 = 4, beyond 1.5^2 = 2.25.
    image.paintSoftDisc(-1, 0, ColorRGBA(250.0f, 0.0f, 0.0f, 255.0f), 1.0f, 1.5f);
    EXPECT_NEAR(image.pixelAt(0, 0)[0], 250.0f, 1e-3f);
    EXPECT_EQ(image.pixelAt(1, 0)[0], 10.0f);
    image.paintSoftDisc(100, 100, ColorRGBA(250.0f, 0.0f, 0.0f, 255.0f), 1.0f, 3.0f);
    // Row 2 lies inside the image, so only the columns rule this disc out.
    image.paintSoftDisc(-100, 2, ColorRGBA(250.0f, 0.0f, 0.0f, 255.0f), 1.0f, 3.0f);
    EXPECT_EQ(image.pixelAt(0, 3)[0], 10.0f);
}

} // namespace
