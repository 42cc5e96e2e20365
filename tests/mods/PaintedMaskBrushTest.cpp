// The Painted Mask's brush: the stamp's falloff and its shape for a wide stamp, a dab's
// truncation and clamping at the mask's edges, the box a stroke changed, the exchange an
// undo makes, and strokes and undos while render threads read the mask.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModImageSelector.h"
#include "mods/PaintedMaskBrush.h"
#include "platform/Parallel.h"

namespace {

IntImage grey16(int width, int height, uint16_t value)
{
    IntImage image(width, height, IntImage::Grey, IntImage::Depth16);
    std::fill(image.data16(), image.data16() + size_t(width) * height, value);
    return image;
}

std::vector<int> row(const IntImage& image, int y)
{
    return std::vector<int>(image.data16() + size_t(y) * image.width, image.data16() + size_t(y + 1) * image.width);
}

uint16_t at(const IntImage& image, int x, int y)
{
    return image.data16()[size_t(y) * image.width + x];
}

int refreshRequests(const IntImage& mask)
{
    return int(std::count(mask.strings.begin(), mask.strings.end(), ImageModImageSelector::refreshRequest()));
}

}  // namespace

TEST(BrushStamp, FullInsideTheSharpCoreEasedToZeroAtTheRim)
{
    IntImage stamp;
    buildBrushStamp(stamp, 4, 4, 0.5f);
    ASSERT_EQ(stamp.width, 9);
    ASSERT_EQ(stamp.height, 9);
    EXPECT_EQ(stamp.componentCount, 1);
    EXPECT_EQ(stamp.depth, IntImage::Depth16);
    // Within 2 full; at 3, halfway through the ring, exactly half; at 4, the rim, none.
    EXPECT_EQ(row(stamp, 4), (std::vector<int>{0, 32767, 65535, 65535, 65535, 65535, 65535, 32767, 0}));
    EXPECT_EQ(row(stamp, 0), std::vector<int>(9, 0));
}

TEST(BrushStamp, AWideStampScalesItsRowsToStayRound)
{
    // 9 x 5: rows count 9 / 5 = 1.8 times, so the top row's middle lies 3.6 from the
    // centre: t = 0.1 and (2 t)^1.3 / 2 of full.
    IntImage stamp;
    buildBrushStamp(stamp, 4, 2, 0.0f);
    ASSERT_EQ(stamp.width, 9);
    ASSERT_EQ(stamp.height, 5);
    EXPECT_EQ(at(stamp, 4, 0), int(std::pow(0.2f, 1.3f) / 2.0f * 65535.0f));
    EXPECT_EQ(at(stamp, 4, 0), 4043);
    // Along the middle row: 3 from the centre is t = 0.25, 2 is t = 0.5.
    EXPECT_EQ(at(stamp, 1, 2), 13307);
    EXPECT_EQ(at(stamp, 2, 2), 32767);
    EXPECT_EQ(at(stamp, 4, 2), 65535);
}

TEST(BrushStamp, OddSizesAndSharpnessesStayDrawable)
{
    struct Case {
        int half;
        float sharpness;
        int width;
        int centre;
    };
    const Case cases[] = {
        {0, 0.2f, 1, 65535},
        {-5, 0.2f, 1, 65535},
        {3, 1.0f, 7, 65535},
        {3, std::numeric_limits<float>::quiet_NaN(), 7, 65535},
        {3, 7.0f, 7, 65535},
        {3, -2.0f, 7, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.half);
        IntImage stamp;
        buildBrushStamp(stamp, c.half, c.half, c.sharpness);
        ASSERT_EQ(stamp.width, c.width);
        EXPECT_EQ(at(stamp, c.width / 2, c.width / 2), c.centre);
    }
    // Sharpness 1 is a hard disc: full up to the rim.
    IntImage hard;
    buildBrushStamp(hard, 3, 3, 1.0f);
    EXPECT_EQ(row(hard, 3), (std::vector<int>{65535, 65535, 65535, 65535, 65535, 65535, 65535}));
}

TEST(BrushDab, AddsTruncatedAndHeldToTheSamplesRange)
{
    IntImage stamp = grey16(3, 3, 1000);
    struct Case {
        const char* what;
        uint16_t start;
        float strength;
        int expected;
    };
    const Case cases[] = {
        {"flow squared", 100, 0.04f, 140},
        {"a fraction truncated", 100, 0.0015f, 101},
        {"erasing below 0 stops at 0", 10, -0.04f, 0},
        {"erasing drops the fraction too", 100, -0.0494f, 50},
        {"more than full stops at full", 65500, 1.0f, 65535},
        {"NaN changes nothing", 100, std::numeric_limits<float>::quiet_NaN(), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IntImage mask = grey16(5, 5, c.start);
        applyBrushStamp(mask, stamp, 1, 1, c.strength);
        EXPECT_EQ(at(mask, 2, 2), c.expected);
        EXPECT_EQ(at(mask, 0, 0), c.start) << "outside the stamp";
    }
}

TEST(BrushDab, StampPixelsOffTheMaskAreSkipped)
{
    IntImage stamp = grey16(4, 4, 1000);
    struct Case {
        int left, top;
        int changed;  // pixels of the 5 x 5 mask that change
    };
    const Case cases[] = {{-2, -2, 4}, {3, 3, 4}, {-3, 0, 4}, {-4, 0, 0}, {5, 5, 0}, {-2000000000, 2000000000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.top));
        IntImage mask = grey16(5, 5, 0);
        applyBrushStamp(mask, stamp, c.left, c.top, 1.0f);
        EXPECT_EQ(std::count(mask.data16(), mask.data16() + 25, 1000), c.changed);
    }
}

TEST(BrushDab, ADabIsCentredOnThePointOfThePhoto)
{
    PaintedMaskStore store;
    IntImage stamp;
    buildBrushStamp(stamp, 10, 10, 1.0f);
    paintMaskDab(store, stamp, 0.25f, 0.75f, 1.0f);
    const IntImage& mask = store.painted();
    PixelRect box;
    IntImage empty = grey16(mask.width, mask.height, 0);
    ASSERT_TRUE(differingBox(empty, mask, box));
    // The corner is trunc(0.25 x 2000 - 10 + 1): the dab spans 491..511 around 501.
    EXPECT_EQ(box.x, 491);
    EXPECT_EQ(box.y, 1491);
    EXPECT_EQ(box.width, 21);
    EXPECT_EQ(box.height, 21);
    // Far off the photo nothing is painted, and nothing breaks.
    IntImage before(mask);
    paintMaskDab(store, stamp, 1e30f, -1e30f, 1.0f);
    paintMaskDab(store, stamp, std::numeric_limits<float>::quiet_NaN(), 0.5f, 1.0f);
    EXPECT_FALSE(differingBox(before, store.painted(), box));
}

TEST(DifferingBox, TheSmallestBoxAroundEveryChange)
{
    const IntImage a = grey16(8, 6, 5);
    IntImage b(a);
    PixelRect box;
    EXPECT_FALSE(differingBox(a, b, box)) << "nothing changed";
    b.data16()[size_t(1) * 8 + 6] = 9;
    b.data16()[size_t(4) * 8 + 2] = 0;
    ASSERT_TRUE(differingBox(a, b, box));
    EXPECT_EQ(box.x, 2);
    EXPECT_EQ(box.y, 1);
    EXPECT_EQ(box.width, 5);
    EXPECT_EQ(box.height, 4);
    EXPECT_FALSE(differingBox(a, grey16(8, 5, 5), box)) << "another size";
    EXPECT_FALSE(differingBox(a, IntImage(), box));
}

TEST(MaskExchange, SwapsTheBoxAndAsksForOneRefresh)
{
    PaintedMaskStore store;
    IntImage& mask = store.painted();
    mask.data16()[size_t(11) * mask.width + 21] = 700;
    IntImage box = grey16(3, 2, 42);
    exchangeMaskBox(store, box, 20, 10);
    EXPECT_EQ(at(mask, 20, 10), 42);
    EXPECT_EQ(at(mask, 22, 11), 42);
    EXPECT_EQ(at(mask, 23, 11), 0);
    EXPECT_EQ(at(box, 1, 1), 700) << "the box now holds what it replaced";
    EXPECT_EQ(at(box, 0, 0), 0);
    for (int i = 0; i < 4; ++i)
        exchangeMaskBox(store, box, 20, 10);
    EXPECT_EQ(at(mask, 21, 11), 42);
    EXPECT_EQ(refreshRequests(mask), 1);
    // An empty box (a stroke that changed nothing) leaves the mask and its notes alone.
    mask.strings.clear();
    IntImage none(0, 0, IntImage::Grey, IntImage::Depth16);
    exchangeMaskBox(store, none, 0, 0);
    EXPECT_EQ(refreshRequests(mask), 0);
}

TEST(BrushDab, StrokesAndUndosWhileRendersReadTheMask)
{
    // The pixel operations' own parallel loops run on TBB workers, whose hand-offs the
    // sanitizer cannot see; keep them on the calling threads so it watches only the
    // painter and the renders.
    platform::setForceSerial(true);
    ImageModImageSelector tray;
    std::shared_ptr<PaintedMaskStore> store = tray.maskStore();
    std::vector<std::unique_ptr<ImageMod>> clones;
    for (int t = 0; t < 3; ++t) {
        clones.emplace_back(tray.clone());
        clones.back()->parameterAt(3)->asFloat()->value = t == 0 ? 0.05f : 0.0f;
    }
    IntImage stamp;
    buildBrushStamp(stamp, 6, 6, 0.2f);
    std::atomic<int> rendersDone(0);
    std::thread painter([&] {
        IntImage box = grey16(12, 12, 0);
        for (int i = 0; rendersDone.load() < 3; ++i) {
            // Dabs and undo exchanges land in the part of the mask the renders sample.
            paintMaskDab(*store, stamp, float(i % 40) / 2000.0f, float((i * 7) % 40) / 2000.0f,
                         (i % 3 == 0) ? -0.04f : 0.04f);
            if (i % 5 == 0)
                exchangeMaskBox(*store, box, (i * 3) % 30, (i * 5) % 30);
            if (i % 20 == 0)
                tray.parameterChanged(0);
        }
    });
    std::vector<std::thread> renders;
    for (int t = 0; t < 3; ++t)
        renders.emplace_back([&, t] {
            auto* mask = static_cast<ImageModImageSelector*>(clones[size_t(t)].get());
            FloatImage image(40, 40, 3);
            RenderGeometry g;
            g.outputWidth = 2000;
            g.outputHeight = 2000;
            ApplyContext c;
            c.geometry = &g;
            for (int n = 0; n < 60; ++n) {
                mask->prepareMask(image, &c);
                float sum = 0.0f;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 40; ++x)
                        sum += mask->maskValueFloat(image, x, y);
                EXPECT_GE(sum, 0.0f);
            }
            ++rendersDone;
        });
    for (std::thread& r : renders)
        r.join();
    painter.join();
    platform::setForceSerial(false);
}
