/*
 * Pins down the pixels drawDiscMask paints and the entries the 4x4 matrix helpers produce. The
 * mask tests start from a uniform image, draw one disc around its middle pixel, then read single
 * pixels or compare whole images byte for byte. The matrix tests check signs and positions of a
 * rotation's entries, then that a chain of products is undone by its inverse.
 */
#include "dunmarrow_std_core/graphics/DiscMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dunmarrow_std_core/graphics/Transform4.h"
#include "platform/Parallel.h"

namespace {

ByteImage blank(int w, int h, uint8_t fill = 0)
{
    // A nonzero fill lets a test tell an untouched pixel from one painted 0.
    ByteImage image(w, h, 3);
    std::memset(image.data, fill, image.sampleCount());
    return image;
}

bool same(const ByteImage& a, const ByteImage& b)
{
    // The counts are compared first, so memcmp never reads past the shorter buffer.
    return a.sampleCount() == b.sampleCount() && std::memcmp(a.data, b.data, a.sampleCount()) == 0;
}

TEST(DiscMask, RadiiAndFalloff)
{
    // The centre is pixel (20, 20), so along row 20 the distance is x - 20; at x = 35 the expected
    // value is int(0.58333 x 190) = 110.
    ByteImage image = blank(41, 41, 7);
    image.drawDiscMask(10, 20, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(image.pixelAt(20, 20)[0], 190);
    EXPECT_EQ(image.pixelAt(30, 20)[0], 190); // on the inner radius
    EXPECT_EQ(image.pixelAt(40, 20)[0], 0);   // on the outer radius: int(0 x 190)
    EXPECT_EQ(image.pixelAt(40, 20)[1], 0);
    // Between: the linear falloff of the squared distance, 15^2 = 225 of 100..400.
    EXPECT_EQ(image.pixelAt(35, 20)[0], int((1.0f - 125.0f / 300.0f) * 190.0f));
    // Beyond the outer radius the pixel keeps its values.
    EXPECT_EQ(image.pixelAt(0, 0)[0], 7);
    EXPECT_EQ(image.pixelAt(0, 0)[1], 7);
}

TEST(DiscMask, EqualRadiiGiveNoRing)
{
    ByteImage image = blank(31, 31, 9);
    // With both radii 8 the falloff span is 64 - 64 = 0, yet a pixel at distance exactly 8, such
    // as (23, 15), must be painted in full.
    image.drawDiscMask(8, 8, 1.0f, 1.0f, 0.0f);
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x) {
            const int d2 = (x - 15) * (x - 15) + (y - 15) * (y - 15);
            EXPECT_EQ(image.pixelAt(x, y)[0], d2 <= 64 ? 190 : 9) << x << "," << y;
        }
}

TEST(DiscMask, UnitScalesIgnoreTheAngle)
{
    ByteImage a = blank(37, 29), b = blank(37, 29);
    a.drawDiscMask(5, 13, 1.0f, 1.0f, 0.0f);
    b.drawDiscMask(5, 13, 1.0f, 1.0f, 33.0f);
    EXPECT_TRUE(same(a, b));
}

TEST(DiscMask, ASquashMakesAnEllipseTurnedByTheAngle)
{
    ByteImage flat = blank(61, 61), turned = blank(61, 61);
    flat.drawDiscMask(10, 20, 1.0f, 0.5f, 0.0f);
    // Half height: 10 pixels up is the outer edge, 15 to the side still inside.
    EXPECT_EQ(flat.pixelAt(30, 20)[0], 0);
    EXPECT_GT(flat.pixelAt(45, 30)[0], 0);
    EXPECT_EQ(flat.pixelAt(30, 15)[0], 0);
    // A quarter turn swaps the axes: 15 pixels down is now in the ring, while 15 across counts as
    // 15 / 0.5 = 30, beyond the outer radius 20.
    turned.drawDiscMask(10, 20, 1.0f, 0.5f, 90.0f);
    EXPECT_GT(turned.pixelAt(30, 45)[0], 0);
    EXPECT_EQ(turned.pixelAt(45, 30)[0], 0);
    // Rows in parallel equal a serial run.
    ByteImage serial = blank(61, 61);
    // The setting outlasts the draw, so it is cleared straight afterwards.
    platform::setForceSerial(true);
    serial.drawDiscMask(10, 20, 1.0f, 0.5f, 90.0f);
    platform::setForceSerial(false);
    EXPECT_TRUE(same(serial, turned));
}

TEST(Matrix4x4, RotationAboutZ)
{
    double m[16];
    rotationMatrix4x4(m, 0.0f, 0.0f, 1.0f, 30.0f);
    // Narrowed to float because the entries hold single-precision values; EXPECT_DOUBLE_EQ would
    // reject the full double cosine.
    const double c = double(float(std::cos(30.0 * 0.017453292519943295)));
    const double s = double(float(std::sin(30.0 * 0.017453292519943295)));
    EXPECT_DOUBLE_EQ(m[0], c);
    EXPECT_DOUBLE_EQ(m[5], c);
    EXPECT_DOUBLE_EQ(m[1], -s);
    EXPECT_DOUBLE_EQ(m[4], s);
    // (x, y) maps to (c x + s y, -s x + c y).
    const double x = 3.0, y = -2.0;
    EXPECT_NEAR(m[0] * x + m[4] * y + m[12], c * x + s * y, 1e-12);
    EXPECT_NEAR(m[1] * x + m[5] * y + m[13], -s * x + c * y, 1e-12);
    EXPECT_EQ(m[15], 1.0);
}

TEST(Matrix4x4, InverseUndoesTheTransform)
{
    double q[16], step[16];
    matrix4x4Identity(q);
    matrix4x4Translate(step, 20.0, 10.0, 0.0);
    multiplyMatrix4x4(q, step);
    rotationMatrix4x4(step, 0.0f, 0.0f, 1.0f, 40.0f);
    multiplyMatrix4x4(q, step);
    matrix4x4Scale(step, 2.0, 0.5, 1.0);
    multiplyMatrix4x4(q, step);
    double inv[16];
    // The inversion overwrites its argument, so q is kept for the product.
    std::memcpy(inv, q, sizeof q);
    invertMatrix4x4(inv);
    double product[16];
    std::memcpy(product, q, sizeof q);
    multiplyMatrix4x4(product, inv);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0 : 0.0, 1e-5) << i;
    // A singular matrix keeps its adjugate and stays finite.
    double zero[16];
    matrix4x4Scale(zero, 0.0, 1.0, 1.0);
    invertMatrix4x4(zero);
    for (const double v : zero)
        EXPECT_TRUE(std::isfinite(v));
}

} // namespace
