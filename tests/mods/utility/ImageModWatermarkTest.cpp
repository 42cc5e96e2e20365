// Watermark: the box, the resized picture, the margin and the corner of the defaults,
// the anchors, Scale 0 at the picture's own size (half in a half-size preview), and
// opacity 0.

#include <cstring>
#include <memory>
#include <string>

#include <QColor>

#include <gtest/gtest.h>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/utility/ImageModWatermark.h"
#include "tests/support/HostileMetadata.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/SanitizerBuild.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

// An opaque blue picture of 400 x 200 on disk for as long as the object lives. The folder is
// declared before the path because members initialise in that order and the path is built from the
// folder.
struct Logo {
    TempFolder folder;
    std::string path = folder / "logo.png";
    Logo() { testsupport::writePng(path, 400, 200, [](int, int) { return QColor(0, 0, 255, 255); }); }
};

// Gives a mod whose parameters all keep their defaults except the picture path. The path is
// written straight into the parameter's field, so parameterChanged(0) has to follow to tell the
// mod about it.
std::unique_ptr<ImageModWatermark> watermarkOf(const std::string& path)
{
    auto mod = std::make_unique<ImageModWatermark>();
    mod->parameterAt(0)->asFile()->path = GrowString(path.c_str());
    mod->parameterChanged(0);
    return mod;
}

TEST(Watermark, DefaultsOnA3000By2000Frame)
{
    Logo logo;
    auto mod = watermarkOf(logo.path);
    EXPECT_EQ(mod->stage(), 2);
    RenderGeometry g;
    g.outputWidth = 3000;
    g.outputHeight = 2000;
    // The region is a 20 x 20 window of the large frame, placed 10 pixels left of and above the
    // expected corner: 2350 - 2340 = 10 and 1650 - 1640 = 10. The picture should therefore start
    // at local pixel (10, 10).
    g.regionX = 2340;
    g.regionY = 1640;
    ApplyContext context;
    context.geometry = &g;
    ByteImage region(20, 20, 3);
    region.fill(0.0f, 0.0f, 0.0f, 1.0f);
    mod->render8(region, &context);
    // Box 450 x 300; the 2:1 picture covers it at 600 x 300; margin 50; corner (2350, 1650).
    EXPECT_EQ(mod->sharedInfo()->resized.width, 600);
    EXPECT_EQ(mod->sharedInfo()->resized.height, 300);
    // Index 2 is the blue sample of a three-channel pixel. Pixel (10, 10) is blue while its left,
    // upper and diagonal neighbours stay black, so a shift of one pixel in either direction fails.
    EXPECT_EQ(region.row(9)[9 * 3 + 2], 0);
    EXPECT_EQ(region.row(10)[10 * 3 + 2], 255);
    EXPECT_EQ(region.row(9)[10 * 3 + 2], 0);
    EXPECT_EQ(region.row(10)[9 * 3 + 2], 0);
}

struct AnchorCase {
    int anchor;
    int x, y;
};

class WatermarkAnchorTest : public testing::TestWithParam<AnchorCase> {};

TEST_P(WatermarkAnchorTest, CornerOfEachAnchor)
{
    int x = 0, y = 0;
    ImageModWatermark::placement(GetParam().anchor, 3000, 2000, 600, 300, 50, &x, &y);
    EXPECT_EQ(x, GetParam().x);
    EXPECT_EQ(y, GetParam().y);
}

// Each row is the anchor and the expected top left corner for a 600 x 300 picture with margin 50
// in a 3000 x 2000 frame. Centred axes ignore the margin: (3000 - 600) / 2 = 1200 and (2000 - 300)
// / 2 = 850. The unlisted anchor 99 pins the fallback, where the margin is added to the far
// corner: 2400 + 50 = 2450 and 1700 + 50 = 1750.
const AnchorCase kAnchors[] = {
    {0, 2350, 1650}, {1, 50, 1650}, {2, 2350, 50}, {3, 50, 50},    {4, 50, 850},
    {5, 2350, 850},  {6, 1200, 50}, {7, 1200, 1650}, {8, 1200, 850}, {99, 2450, 1750},
};

INSTANTIATE_TEST_SUITE_P(Anchors, WatermarkAnchorTest, testing::ValuesIn(kAnchors));

TEST(Watermark, ScaleZeroDrawsThePicturesOwnSizeAndHalfInAHalfSizePreview)
{
    Logo logo;
    auto mod = watermarkOf(logo.path);
    mod->parameterAt(3)->asFloat()->value = 0.0f;
    FloatImage full(1000, 800, 3);
    mod->renderFloat(full, nullptr);
    EXPECT_EQ(mod->sharedInfo()->resized.width, 400);
    EXPECT_EQ(mod->sharedInfo()->resized.height, 200);
    FloatImage preview(500, 400, 3);
    // A scale of 2 marks a preview at half size, so 400 x 200 must become 200 x 100. The same mod
    // renders both images, which also shows that a resized picture from the earlier render is not
    // reused at the wrong size.
    preview.scale = 2.0f;
    mod->renderFloat(preview, nullptr);
    EXPECT_EQ(mod->sharedInfo()->resized.width, 200);
    EXPECT_EQ(mod->sharedInfo()->resized.height, 100);
}

TEST(Watermark, CenterIgnoresOffsetAndOpacityZeroChangesNothing)
{
    Logo logo;
    auto a = watermarkOf(logo.path);
    auto b = watermarkOf(logo.path);
    for (auto* mod : {a.get(), b.get()})
        mod->parameterAt(1)->asChoice()->selectedIndex = 8;
    // Only b gets an offset; with anchor 8 on both, the two renders must still match byte for
    // byte.
    b->parameterAt(2)->asFloat()->value = 40.0f;
    ByteImage ia(300, 200, 3), ib(300, 200, 3);
    ia.fill(0.5f, 0.5f, 0.5f, 1.0f);
    ib.fill(0.5f, 0.5f, 0.5f, 1.0f);
    a->render8(ia, nullptr);
    b->render8(ib, nullptr);
    EXPECT_EQ(0, std::memcmp(ia.data, ib.data, ia.sampleCount()));

    auto clear = watermarkOf(logo.path);
    clear->parameterAt(4)->asFloat()->value = 0.0f;
    ByteImage image(300, 200, 4);
    // 53 is odd, so the pattern runs through all 256 byte values before it repeats, and the alpha
    // samples vary as well. A render that rounds or rewrites samples at opacity 0 would show up in
    // the comparison.
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = uint8_t((i * 53) & 0xff);
    ByteImage before(image);
    clear->render8(image, nullptr);
    EXPECT_EQ(0, std::memcmp(image.data, before.data, image.sampleCount()));
}

TEST(Watermark, CompositesUnpremultipliedOverATransparentPixel)
{
    TempFolder folder;
    const std::string path = folder / "half.png";
    testsupport::writePng(path, 10, 10, [](int, int) { return QColor(255, 255, 255, 128); });
    auto mod = watermarkOf(path);
    mod->parameterAt(1)->asChoice()->selectedIndex = 8;
    mod->parameterAt(3)->asFloat()->value = 100.0f;  // covers the frame
    FloatImage image(10, 10, 4);
    image.fill(0.0f, 0.0f, 0.0f, 0.0f);
    mod->renderFloat(image, nullptr);
    // Over nothing the picture keeps its own colour at its own alpha.
    EXPECT_NEAR(image.row(5)[5 * 4 + 0], 255.0f, 0.01f);
    EXPECT_NEAR(image.row(5)[5 * 4 + 3], 128.0f, 0.6f);
}

}  // namespace

// A watermark picture carrying 1000 unfinished ICC segments (65 MB) is read as quickly as
// a plain one: the metadata once took 16 s of every load.
TEST(Watermark, APictureOfAThousandUnfinishedProfileSegmentsLoadsQuickly)
{
    TempFolder folder;
    const std::string path = folder / "logo.jpg";
    ASSERT_TRUE(hostilemetadata::writeBytes(path, hostilemetadata::jpegWithIncompleteIcc(1000)));
    auto mod = watermarkOf(path);
    mod->parameterAt(3)->asFloat()->value = 0.0f;
    FloatImage frame(300, 200, 3);
    // The clock starts after the mod is set up, so only the render is timed.
    const double started = hostilemetadata::processSeconds();
    mod->renderFloat(frame, nullptr);
    const double seconds = hostilemetadata::processSeconds() - started;
    EXPECT_EQ(mod->sharedInfo()->resized.width, 64);
    EXPECT_EQ(mod->sharedInfo()->resized.height, 64);
    // Sanitizer instrumentation slows the code, so the time limit is left out there; the size
    // checks still run.
    if (!testsupport::kSanitizerBuild)
        EXPECT_LT(seconds, 1.0);
}
