// The painted mask: sampling through the geometry, smoothing requests, sharing with
// clones, bounds, and painting while render threads read the mask.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModImageSelector.h"
#include "platform/Parallel.h"

namespace {

// An output as large as the mask, uncropped: output pixel (x, y) reads mask pixel (x, y).
RenderGeometry maskSizedGeometry()
{
    RenderGeometry g;
    g.outputWidth = 2000;
    g.outputHeight = 2000;
    return g;
}

void paint(ImageModImageSelector& mask, int x, int y, uint16_t v)
{
    std::shared_ptr<IntImage> image = mask.maskImage();
    std::unique_lock<std::mutex> hold = mask.lockMask();
    image->data16()[size_t(y) * 2000 + size_t(x)] = v;
}

bool refreshQueued(ImageModImageSelector& mask)
{
    std::unique_lock<std::mutex> hold = mask.lockMask();
    const auto& s = mask.maskImage()->strings;
    return std::find(s.begin(), s.end(), ImageModImageSelector::refreshRequest()) != s.end();
}

} // namespace

TEST(ImageSelector, EntriesAndEmptyMask)
{
    ImageModImageSelector mask;
    EXPECT_STREQ(mask.name.c_str(), "Painted Mask");
    ASSERT_EQ(mask.parameterCount(), 6);
    EXPECT_STREQ(mask.parameterAt(0)->asTag()->tagText.c_str(), "ImageModImageSelector Image");
    FloatImage im(10, 10, 3);
    RenderGeometry g = maskSizedGeometry();
    ApplyContext c;
    c.geometry = &g;
    // Nothing painted yet: 0, or 1 inverted.
    mask.prepareMask(im, &c);
    EXPECT_EQ(mask.maskValueFloat(im, 3, 3), 0.0f);
    mask.parameterAt(4)->asChoice()->selectedIndex = 1;
    mask.prepareMask(im, &c);
    EXPECT_EQ(mask.maskValueFloat(im, 3, 3), 1.0f);
    EXPECT_FALSE(mask.existingMaskStore());
    // The mask starts at 0 everywhere.
    std::shared_ptr<IntImage> painted = mask.maskImage();
    EXPECT_EQ(painted->width, 2000);
    EXPECT_EQ(painted->format, IntImage::Grey);
    EXPECT_EQ(painted->depth, IntImage::Depth16);
    EXPECT_EQ(painted->data16()[12345], 0);
}

TEST(ImageSelector, SamplesThroughTheGeometry)
{
    ImageModImageSelector mask;
    paint(mask, 7, 5, 65535);
    paint(mask, 1007, 1005, 32768);
    FloatImage im(20, 20, 3);
    RenderGeometry g = maskSizedGeometry();
    ApplyContext c;
    c.geometry = &g;
    mask.prepareMask(im, &c);
    EXPECT_FLOAT_EQ(mask.maskValueFloat(im, 7, 5), 1.0f);
    EXPECT_FLOAT_EQ(mask.maskValueFloat(im, 8, 5), 0.0f);
    // Without a geometry the painted mask has nowhere to lie: 0.
    mask.prepareMask(im, nullptr);
    EXPECT_EQ(mask.maskValueFloat(im, 7, 5), 0.0f);
    // A region renders at its origin.
    RenderGeometry region = g;
    region.regionX = 1000;
    region.regionY = 1000;
    c.geometry = &region;
    mask.prepareMask(im, &c);
    EXPECT_NEAR(mask.maskValueFloat(im, 7, 5), 32768.0f / 65535.0f, 1e-6f);
}

TEST(ImageSelector, ClonesSeeLaterStrokes)
{
    ImageModImageSelector mask;
    mask.maskImage();
    std::unique_ptr<ImageMod> clone(mask.clone());
    ImageModImageSelector* copy = static_cast<ImageModImageSelector*>(clone.get());
    paint(mask, 3, 4, 65535);
    FloatImage im(10, 10, 3);
    RenderGeometry g = maskSizedGeometry();
    ApplyContext c;
    c.geometry = &g;
    copy->prepareMask(im, &c);
    EXPECT_FLOAT_EQ(copy->maskValueFloat(im, 3, 4), 1.0f);
}

TEST(ImageSelector, SmoothingRequests)
{
    ImageModImageSelector mask;
    for (int y = 900; y < 1100; ++y)
        for (int x = 900; x < 1100; ++x)
            paint(mask, x, y, 65535);
    FloatImage im(10, 10, 3);
    RenderGeometry g = maskSizedGeometry();
    g.regionX = 1095;
    g.regionY = 1000;
    ApplyContext c;
    c.geometry = &g;

    // Extra Smoothing 0: the raw mask is read and the request stays queued.
    mask.parameterChanged(3);
    EXPECT_TRUE(refreshQueued(mask));
    mask.prepareMask(im, &c);
    EXPECT_FLOAT_EQ(mask.maskValueFloat(im, 4, 0), 1.0f);
    EXPECT_FLOAT_EQ(mask.maskValueFloat(im, 5, 0), 0.0f);
    EXPECT_TRUE(refreshQueued(mask));

    // Extra Smoothing 0.5: rebuilt with radius 125, the request consumed.
    mask.parameterAt(3)->asFloat()->value = 0.5f;
    mask.parameterChanged(3);
    mask.prepareMask(im, &c);
    EXPECT_FALSE(refreshQueued(mask));
    const float inside = mask.maskValueFloat(im, 4, 0);
    const float outside = mask.maskValueFloat(im, 5, 0);
    EXPECT_GT(inside, 0.3f);
    EXPECT_LT(inside, 1.0f);
    EXPECT_GT(outside, 0.3f);
    IntImage expected;
    {
        std::unique_lock<std::mutex> hold = mask.lockMask();
        expected.copyFrom(*mask.maskImage(), true, true);
    }
    expected.boxBlur(125);
    EXPECT_NEAR(inside, expected.data16()[1000 * 2000 + 1099] / 65535.0f, 1e-6f);
    // A second request is queued once only.
    mask.parameterChanged(0);
    mask.parameterChanged(0);
    std::unique_lock<std::mutex> hold = mask.lockMask();
    EXPECT_EQ(mask.maskImage()->strings.size(), 1u);
}

TEST(ImageSelector, OddGeometriesAndSmallPicturesStayInBounds)
{
    ImageModImageSelector mask;
    paint(mask, 1999, 1999, 65535);
    FloatImage im(50, 50, 3);
    struct Case {
        int w, h, regionX, regionY, cropLeft;
    } cases[] = {{1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {50, 50, 100000, 100000, 0}, {50, 50, -5000, -5000, 0},
                 {10, 10, 0, 0, -30}};
    for (const Case& k : cases) {
        RenderGeometry g;
        g.outputWidth = k.w;
        g.outputHeight = k.h;
        g.regionX = k.regionX;
        g.regionY = k.regionY;
        g.cropLeft = k.cropLeft;
        ApplyContext c;
        c.geometry = &g;
        mask.prepareMask(im, &c);
        for (int y = 0; y < 50; y += 7)
            for (int x = 0; x < 50; x += 7) {
                const float v = mask.maskValueFloat(im, x, y);
                ASSERT_GE(v, 0.0f);
                ASSERT_LE(v, 1.0f);
            }
    }
    // The shared picture replaced by a smaller one: reads stay inside it.
    {
        std::unique_lock<std::mutex> hold = mask.lockMask();
        IntImage& painted = *mask.maskImage();
        painted.reallocate(10, 10, IntImage::Grey, IntImage::Depth16);
        for (int i = 0; i < 100; ++i)
            painted.data16()[i] = 65535;
    }
    RenderGeometry g = maskSizedGeometry();
    ApplyContext c;
    c.geometry = &g;
    mask.prepareMask(im, &c);
    EXPECT_FLOAT_EQ(mask.maskValueFloat(im, 49, 49), 1.0f);
}

TEST(BitmapSelector, CaptureSmallerThanTheImageReadsWithinBounds)
{
    ImageModImageSelector painted;
    {
        std::unique_lock<std::mutex> hold = painted.lockMask();
        painted.maskImage()->data16()[0] = 65535;
    }
    RenderGeometry g = maskSizedGeometry();
    ApplyContext c;
    c.geometry = &g;
    FloatImage small(4, 3, 3);
    painted.prepareMask(small, &c);
    ImageModBitmapSelector bitmap;
    bitmap.captureMaskFloat(painted, small, &g);
    FloatImage large(40, 30, 3);
    EXPECT_FLOAT_EQ(bitmap.maskValueFloat(large, 0, 0), 1.0f);
    EXPECT_EQ(bitmap.maskValueFloat(large, 1, 0), 0.0f);
    EXPECT_EQ(bitmap.maskValueFloat(large, 39, 29), 0.0f); // beyond the capture
    EXPECT_EQ(bitmap.maskValueFloat(large, -1, 5), 0.0f);
}

// Painting on one thread (the interface: strokes and smoothing edits on the tray's mask)
// while render clones prepare and sample on others, as the viewer's render thread does:
// under ThreadSanitizer this shows that the shared mask's reads and writes never race.
TEST(ImageSelector, PaintingWhileRendering)
{
    // The pixel operations' own parallel loops run on TBB workers, whose hand-offs the
    // sanitizer cannot see; keep them on the calling threads so it watches only the
    // painter and the renders.
    platform::setForceSerial(true);
    ImageModImageSelector tray;
    tray.maskImage();
    // The interface hands clones to the renderers before they start.
    std::vector<std::unique_ptr<ImageMod>> clones;
    for (int t = 0; t < 3; ++t) {
        clones.emplace_back(tray.clone());
        clones.back()->parameterAt(3)->asFloat()->value = 0.1f;
    }
    // The painter keeps painting until every render is done, so strokes and samples overlap.
    std::atomic<int> rendersDone(0);
    std::thread painter([&] {
        for (int i = 0; rendersDone.load() < 3; ++i) {
            // Strokes land inside the part of the mask the renders sample.
            paint(tray, (i * 7) % 40, (i * 11) % 40, uint16_t(i * 300));
            if (i % 50 == 0) {
                tray.parameterAt(3)->asFloat()->value = (i % 100 == 0) ? 0.1f : 0.0f;
                tray.parameterChanged(3);
            }
        }
    });
    std::vector<std::thread> renders;
    for (int t = 0; t < 3; ++t)
        renders.emplace_back([&, t] {
            ImageModImageSelector* mask = static_cast<ImageModImageSelector*>(clones[size_t(t)].get());
            FloatImage im(40, 40, 3);
            RenderGeometry g = maskSizedGeometry();
            ApplyContext c;
            c.geometry = &g;
            for (int n = 0; n < 200; ++n) {
                mask->prepareMask(im, &c);
                float sum = 0.0f;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 40; ++x)
                        sum += mask->maskValueFloat(im, x, y);
                EXPECT_GE(sum, 0.0f);
            }
            ++rendersDone;
        });
    for (std::thread& r : renders)
        r.join();
    painter.join();
    platform::setForceSerial(false);
}
