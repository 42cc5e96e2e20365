// A masked stack rendered whole and region by region through the pipeline: each region,
// rendered with its tile margin at the origin the geometry gives, matches the whole render,
// so the viewer's zoomed regions agree with the full picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/ImageModHueSelector.h"
#include "mods/ImageModSpotSelector.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/tone_color/ImageModDynamics.h"
#include "mods/tone_color/ImageModSpotExposure.h"

namespace {

// The first two channels wrap at 256, which gives hard edges, and the third is a smooth wave
// between 28 and 228. The samples depend on the coordinates alone.
std::unique_ptr<FloatImage> photo(int w, int h)
{
    std::unique_ptr<FloatImage> im(new FloatImage(w, h, 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = im->pixelAt(x, y);
            p[0] = float((x * 7 + y * 3) % 256);
            p[1] = float((x * x + y * 11) % 256);
            p[2] = 128.0f + 100.0f * std::sin(float(x + y) * 0.1f);
        }
    return im;
}

// Each call builds its own pipeline, so only the mods in the stack carry state from one render to
// the next. The pipeline gets a copy of the input, which leaves the caller's picture intact for
// later tiles and comparisons.
FloatImage renderWith(std::vector<ImageMod*>& stack, const FloatImage& input, const RenderGeometry& geometry)
{
    ProcessingPipeline pipeline(false);
    GrowArray<ImageMod*> list;
    for (ImageMod* m : stack)
        list.push(m);
    FloatImage in(input);
    FloatImage out;
    pipeline.renderLock.lock();
    // The geometry must be in place before render runs; the pointer is set to the pipeline's own
    // copy, not to the caller's object.
    pipeline.ownGeometry = geometry;
    pipeline.geometry = &pipeline.ownGeometry;
    pipeline.render(list, &in, &out);
    return out;
}

// Renders the stack over the whole picture, then tile by tile with the stack's margin, and
// compares every tile's pixels with the whole render.
void expectRegionsMatch(std::vector<ImageMod*> stack, float tolerance)
{
    // With tiles of 40 x 30 this size gives 4 x 4 tiles, the last column 30 wide and the last row
    // 10 high, so cut-off tiles are covered too.
    const int W = 150, H = 100;
    std::unique_ptr<FloatImage> input = photo(W, H);
    RenderGeometry whole;
    whole.outputWidth = W;
    whole.outputHeight = H;
    const FloatImage full = renderWith(stack, *input, whole);
    ASSERT_EQ(full.width, W);
    // The largest change of a sample guards the tile comparison: a stack that did nothing would
    // match everywhere and prove nothing.
    float changed = 0.0f;
    for (size_t i = 0; i < full.sampleCount(); ++i)
        changed = std::max(changed, std::fabs(full.data[i] - input->data[i]));
    ASSERT_GT(changed, 5.0f) << "the stack should visibly change the picture";

    int margin = 0;
    // One margin serves the whole stack: the largest a mod asks for, not the sum.
    for (ImageMod* m : stack)
        margin = std::max(margin, m->tileMargin(W, H, 1.0f));
    const int tw = 40, th = 30;
    for (int ty = 0; ty < H; ty += th)
        for (int tx = 0; tx < W; tx += tw) {
            // The margin is cut at the picture's edges. With a margin of 10, the tile at tx = 40
            // takes x from 30 up to 90, while the tile at tx = 0 has no margin on its left.
            const int x0 = std::max(0, tx - margin), y0 = std::max(0, ty - margin);
            const int x1 = std::min(W, tx + tw + margin), y1 = std::min(H, ty + th + margin);
            FloatImage part(x1 - x0, y1 - y0, 3);
            for (int y = y0; y < y1; ++y)
                std::copy(input->pixelAt(x0, y), input->pixelAt(x1, y), part.pixelAt(0, y - y0));
            // The output size stays that of the whole picture and only the origin moves, so a mask
            // can place the part within the full picture.
            RenderGeometry region = whole;
            region.regionX = x0;
            region.regionY = y0;
            const FloatImage out = renderWith(stack, part, region);
            ASSERT_EQ(out.width, x1 - x0);
            // Only the tile's own pixels are compared, since those in the margin may lack
            // neighbours. With x0 = 30, picture pixel 45 is found at 15 in the part.
            for (int y = ty; y < std::min(H, ty + th); ++y)
                for (int x = tx; x < std::min(W, tx + tw); ++x)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_NEAR(out.pixelAt(x - x0, y - y0)[k], full.pixelAt(x, y)[k], tolerance)
                            << "tile " << tx << "," << ty << " pixel " << x << "," << y;
        }
}

// A gradient across the picture's diagonal, so both region coordinates matter.
void diagonal(ImageModGradientSelector& g)
{
    ImageModVariableDataPixel* p = g.parameterAt(3)->asPixel();
    p->points[0].x = 0.1f;
    p->points[0].y = 0.9f;
    p->points[1].x = 0.8f;
    p->points[1].y = 0.2f;
}

} // namespace

TEST(MaskedRegionRender, GradientMaskedBlur)
{
    ImageModGradientSelector gradient;
    diagonal(gradient);
    ImageModBlur blur(80.0f, 90.0f, 0);
    // A failed ASSERT inside the helper returns from the helper only, so the second blur is still
    // checked after the first one fails.
    expectRegionsMatch({&gradient, &blur}, 1e-3f);
    ImageModBlur box(100.0f, 100.0f, 1);
    expectRegionsMatch({&gradient, &box}, 1e-3f);
}

TEST(MaskedRegionRender, SpotMaskedDynamicsAndSpotExposure)
{
    ImageModSpotSelector spot;
    ImageModDynamics dynamics(70.0f, 90.0f, 0);
    ImageModSpotExposure exposure;
    expectRegionsMatch({&spot, &dynamics, &exposure}, 1e-3f);
}

TEST(MaskedRegionRender, TwoMasksOnACircleBlur)
{
    ImageModHueSelector hue;
    ImageModGradientSelector gradient;
    diagonal(gradient);
    ImageModBlur circle(60.0f, 100.0f, 2);
    expectRegionsMatch({&hue, &gradient, &circle}, 1e-3f);
}
