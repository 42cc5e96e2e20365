#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"

#include <gtest/gtest.h>

namespace {

struct CornerCase {
    int x, y;
    float cover; // of the white colour over black
};

// Radius 5 on a black 20 x 20 image without insets: the top-left arc is centred on (4, 4)
// and the top-right one on (15, 4). Cover (2 - v)^3 / 8 with v = clamp(5 - dist, 0, 2).
const CornerCase kCorner[] = {
    {0, 0, 1.0f},      // dist 5.657: outside the arc
    {4, 0, 0.125f},    // dist 4: one pixel inside
    {0, 4, 0.125f},
    {3, 0, 0.17708f},  // dist 4.123
    {1, 1, 0.23985f},  // dist 4.243
    {2, 0, 0.39880f},  // dist 4.472
    {2, 2, 0.0f},      // dist 2.828: more than two pixels inside
    {4, 4, 0.0f},      // the centre itself
    {1, 2, 0.0f},      // dist 3.606: cover 0.028, not above 0.1, so the pixel keeps its value
    {3, 1, 0.0f},      // dist 3.162: cover 0.0005
    {19, 0, 1.0f},
    {15, 0, 0.125f},
    {19, 19, 1.0f},
    {0, 19, 1.0f},
    {10, 0, 0.0f},     // between the squares
    {5, 5, 0.0f},
};

TEST(PaintRoundedCorners, CoverFollowsTheArc)
{
    FloatImage f(20, 20, 4);
    f.fill(0, 0, 0, 0);
    ByteImage b(20, 20, 3);
    b.fill(0, 0, 0, 255);
    f.paintRoundedCorners(0, 0, 0, 0, 5, ColorRGBA(255, 255, 255, 255), nullptr);
    b.paintRoundedCorners(0, 0, 0, 0, 5, ColorRGBA(255, 255, 255, 255), nullptr);
    for (const CornerCase& c : kCorner) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_NEAR(f.pixelAt(c.x, c.y)[0], 255.0f * c.cover, 0.01f);
        EXPECT_NEAR(f.pixelAt(c.x, c.y)[3], 255.0f * c.cover, 0.01f); // alpha takes the colour's
        EXPECT_NEAR(b.pixelAt(c.x, c.y)[1], 255.0f * c.cover, 1.0f);
        EXPECT_LE(b.pixelAt(c.x, c.y)[1], 255.0f * c.cover + 1e-3f); // the integer part
    }
}

TEST(PaintRoundedCorners, InsetsMoveTheSquaresAndOverlapsTakeTheLaterSquare)
{
    FloatImage f(30, 30, 3);
    f.fill(0, 0, 0, 255);
    f.paintRoundedCorners(3, 4, 5, 6, 5, ColorRGBA(200, 200, 200, 255), nullptr);
    EXPECT_EQ(f.pixelAt(3, 5)[0], 200.0f);  // the window's top-left pixel
    EXPECT_EQ(f.pixelAt(2, 5)[0], 0.0f);    // the band itself is the border's to paint
    EXPECT_EQ(f.pixelAt(25, 23)[0], 200.0f); // bottom-right: w - right - 1, h - bottom - 1

    // A window 6 wide with radius 5: the squares overlap; the right one wins there.
    FloatImage narrow(6, 12, 3);
    narrow.fill(0, 0, 0, 255);
    narrow.paintRoundedCorners(0, 0, 0, 0, 5, ColorRGBA(255, 255, 255, 255), nullptr);
    // Column 4 lies in both squares; as part of the right one (centre column 1) its
    // distance from (1, 4) at row 0 is 5, cover 1.
    EXPECT_EQ(narrow.pixelAt(4, 0)[0], 255.0f);
    EXPECT_EQ(narrow.pixelAt(1, 0)[0], 255.0f * 0.125f);
}

TEST(PaintRoundedCorners, RegionsMatchTheWholeImage)
{
    const int W = 41, H = 33;
    FloatImage whole(W, H, 3);
    whole.fill(10, 20, 30, 255);
    const FloatImage original(whole);
    RenderGeometry g;
    g.outputWidth = W;
    g.outputHeight = H;
    const ColorRGBA c(240, 100, 50, 255);
    whole.paintRoundedCorners(2, 3, 4, 5, 9, c, &g);
    for (int ry = 0; ry < H; ry += 7)
        for (int rx = 0; rx < W; rx += 9) {
            const int w = std::min(11, W - rx), h = std::min(8, H - ry);
            FloatImage part(w, h, 3);
            part.fill(10, 20, 30, 255);
            RenderGeometry r = g;
            r.regionX = rx;
            r.regionY = ry;
            part.paintRoundedCorners(2, 3, 4, 5, 9, c, &r);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(part.pixelAt(x, y)[k], whole.pixelAt(rx + x, ry + y)[k])
                            << rx << "," << ry << " " << x << "," << y;
        }
    // Nothing at all for radius 0, and nothing outside the squares.
    FloatImage untouched(original);
    untouched.paintRoundedCorners(0, 0, 0, 0, 0, c, nullptr);
    EXPECT_EQ(untouched.pixelAt(0, 0)[0], 10.0f);
    EXPECT_EQ(whole.pixelAt(20, 16)[0], 10.0f);
}

} // namespace
