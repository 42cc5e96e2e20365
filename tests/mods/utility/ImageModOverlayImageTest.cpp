// Image Overlay: the Fill and Fit sizes and placement, the default Freeform covering the
// frame, opacity 0 leaving the photo bit for bit, a 16-bit RGB picture compositing
// opaque, the record shared by copies, and files that cannot be pictures.

#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>

#include <QColor>

#include <gtest/gtest.h>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "media/EffectPictures.h"
#include "mods/utility/ImageModOverlayImage.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

// Index of the positioning entry. The values chosen in these tests are 0 for Fill, 1 for Fit and 2
// for Freeform.
constexpr int kPositioning = 4;

// Follows the order of a user's edit: the value is set first, then parameterChanged is told which
// entry it was. The picture itself is not needed until a render, so a path to a missing or damaged
// file still gives a mod.
std::unique_ptr<ImageModOverlayImage> overlayOf(const std::string& path, int positioning)
{
    auto mod = std::make_unique<ImageModOverlayImage>();
    mod->parameterAt(0)->asFile()->path = GrowString(path.c_str());
    mod->parameterChanged(0);
    mod->parameterAt(kPositioning)->asChoice()->selectedIndex = positioning;
    mod->parameterChanged(kPositioning);
    return mod;
}

// A region of a 3000 x 2000 frame.
RenderGeometry frameRegion(int x, int y)
{
    RenderGeometry g;
    g.outputWidth = 3000;
    g.outputHeight = 2000;
    g.regionX = x;
    g.regionY = y;
    return g;
}

// An opaque red picture, 200 by 100, in a folder that lives as long as this object. The path's
// initialiser uses folder, so folder has to stay declared first.
struct TwoToOne {
    TempFolder folder;
    std::string path = folder / "wide.png";
    TwoToOne()
    {
        testsupport::writePng(path, 200, 100, [](int, int) { return QColor(255, 0, 0, 255); });
    }
};

// Fill takes the larger of the two ratios 3000/200 = 15 and 2000/100 = 20, giving 4000 x 2000. Fit
// takes the smaller, giving 3000 x 1500 and a gap of (2000 - 1500) / 2 = 250 rows above and below.
TEST(OverlayImage, FillCoversTheFrameAndFitLeavesGaps)
{
    TwoToOne picture;
    auto fill = overlayOf(picture.path, 0);
    FloatImage region(20, 20, 3);
    // The region starts at frame row 240, so its 20 rows straddle row 250, where the fitted
    // picture begins.
    const RenderGeometry g = frameRegion(0, 240);
    ApplyContext context;
    context.geometry = &g;
    // Capturing has to start before the render and end with GetCapturedStdout, as the timing
    // message is printed while the picture is being resized.
    testing::internal::CaptureStdout();
    fill->renderFloat(region, &context);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("time to process constrained: "), std::string::npos);
    EXPECT_EQ(fill->sharedInfo()->resized.width, 4000);
    EXPECT_EQ(fill->sharedInfo()->resized.height, 2000);
    EXPECT_FLOAT_EQ(region.row(0)[0], 255.0f);

    auto fit = overlayOf(picture.path, 1);
    FloatImage fitRegion(20, 20, 3);
    fitRegion.fill(0.0f, 0.0f, 0.0f, 1.0f);
    fit->renderFloat(fitRegion, &context);
    EXPECT_EQ(fit->sharedInfo()->resized.width, 3000);
    EXPECT_EQ(fit->sharedInfo()->resized.height, 1500);
    // Frame rows 240..249 lie in the 250-pixel gap above the picture; 250 on show it.
    EXPECT_FLOAT_EQ(fitRegion.row(9)[0], 0.0f);
    // Region row 10 is frame row 240 + 10 = 250, the first one with picture in it.
    EXPECT_FLOAT_EQ(fitRegion.row(10)[0], 255.0f);
}

TEST(OverlayImage, DefaultFreeformCoversTheWholeFrame)
{
    TwoToOne picture;
    auto mod = overlayOf(picture.path, 2);
    ByteImage image(60, 40, 3);
    // The photo is pure blue, so its red samples show how much of the red overlay covers a pixel:
    // two thirds of 255 is 170.
    image.fill(0.0f, 0.0f, 1.0f, 1.0f);
    mod->render8(image, nullptr);
    // Every pixel is fully covered but those of the first column: their first sub-samples
    // fall a third of a pixel before the picture, which is stretched 3.33 times across
    // (truncation keeps the rows' first sub-samples, 2.5 times, on the picture), so they
    // take two thirds of it.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_NEAR(image.row(y)[x * 3], x == 0 ? 170 : 255, 1) << x << "," << y;
}

TEST(OverlayImage, OpacityZeroLeavesThePhotoBitForBit)
{
    TwoToOne picture;
    for (int positioning : {0, 1, 2}) {
        auto mod = overlayOf(picture.path, positioning);
        // Entry 2 is the opacity. At 0 the positioning must make no difference, even by rounding.
        mod->parameterAt(2)->asFloat()->value = 0.0f;
        ByteImage image(64, 48, 4);
        // The alpha samples vary as well, so compositing that forces alpha to opaque would show
        // up.
        for (size_t i = 0; i < image.sampleCount(); ++i)
            image.data[i] = uint8_t((i * 37) & 0xff);
        ByteImage before(image);
        mod->render8(image, nullptr);
        EXPECT_EQ(0, std::memcmp(image.data, before.data, image.sampleCount())) << positioning;
    }
}

TEST(OverlayImage, SixteenBitRgbPictureCompositesOpaque)
{
    TempFolder folder;
    const std::string path = folder / "green.tif";
    // The pixels are given with a fourth value of 0, but the file is RGB and has no place for it.
    // Were that 0 used as alpha, the grey would remain; the loaded record is RGBA and the picture
    // draws as full green.
    ASSERT_TRUE(testsupport::writeSixteenBit(path, 40, 20, IntImage::RGB,
                                             [](int, int) { return Rgba16{0, 65535, 0, 0}; }));
    auto mod = overlayOf(path, 0);
    FloatImage image(30, 30, 3);
    image.fill(0.5f, 0.5f, 0.5f, 1.0f);
    mod->renderFloat(image, nullptr);
    EXPECT_EQ(mod->sharedInfo()->picture.format, IntImage::RGBA);
    // Fill enlarges 40 x 20 by 1.5 to 60 x 30, so the centre pixel is well inside the picture.
    EXPECT_NEAR(image.row(15)[15 * 3 + 0], 0.0f, 1e-3);
    EXPECT_NEAR(image.row(15)[15 * 3 + 1], 255.0f, 1e-2);
}

TEST(OverlayImage, CopiesShareOnePictureAndANewFileLoadsAgain)
{
    TwoToOne picture;
    auto mod = overlayOf(picture.path, 2);
    // createInstance alone gives a new mod; copyFrom is what makes it point at the same record.
    std::unique_ptr<ImageMod> copy(mod->createInstance());
    copy->copyFrom(*mod);
    EXPECT_EQ(static_cast<ImageModOverlayImage*>(copy.get())->sharedInfo(), mod->sharedInfo());
    ByteImage image(10, 10, 3);
    copy->render8(image, nullptr);
    // The copy did the loading, and the first mod sees the path because the record is one and the
    // same.
    EXPECT_STREQ(mod->sharedInfo()->loadedPath.c_str(), picture.path.c_str());
    // The notice alone empties loadedPath, although the path was not edited, so a file changed on
    // disk under the same name is not taken as loaded.
    mod->parameterChanged(0);
    EXPECT_STREQ(mod->sharedInfo()->loadedPath.c_str(), "");
}

TEST(OverlayImage, PositioningShowsBoundsOrPoints)
{
    ImageModOverlayImage mod;
    EXPECT_TRUE(mod.parameterAt(1)->visible);
    EXPECT_FALSE(mod.parameterAt(5)->visible);
    // Visibility follows parameterChanged, not the index by itself: Freeform hides entry 1 and
    // shows entry 5, the other way round from a new mod.
    mod.parameterAt(kPositioning)->asChoice()->selectedIndex = 2;
    mod.parameterChanged(kPositioning);
    EXPECT_FALSE(mod.parameterAt(1)->visible);
    EXPECT_TRUE(mod.parameterAt(5)->visible);
    EXPECT_EQ(mod.parameterAt(3)->asChoice()->optionGroups.items[0].count, 12);
}

TEST(OverlayImage, FilesThatAreNoPicturesLeaveThePhotoAndAreReportedOnce)
{
    TempFolder folder;
    const std::string fifo = folder / "pipe.png";
    // Opening a pipe for reading normally waits for a writer, and there is none here. A loader
    // that opened it like a plain file would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = folder / "words.png";
    FILE* f = std::fopen(text.c_str(), "w");
    std::fputs("not a picture", f);
    std::fclose(f);
    for (const std::string& path : {fifo, text, folder / "missing.png"}) {
        auto mod = overlayOf(path, 0);
        ByteImage image(16, 16, 3);
        image.fill(0.25f, 0.5f, 0.75f, 1.0f);
        ByteImage before(image);
        // The counter is shared by the whole process, so the test compares against its value just
        // before. Two renders must add a single report, which means the mod remembers that its
        // file failed.
        const int reports = effectPictureProblemCount();
        mod->render8(image, nullptr);
        mod->render8(image, nullptr);
        EXPECT_EQ(effectPictureProblemCount(), reports + 1) << path;
        EXPECT_EQ(0, std::memcmp(image.data, before.data, image.sampleCount())) << path;
    }
}

TEST(OverlayImage, AnEmptyPathOrNoRecordDrawsNothing)
{
    // No path was ever set, so the render must return without creating a record.
    ImageModOverlayImage mod;
    ByteImage image(8, 8, 3);
    image.fill(0.1f, 0.2f, 0.3f, 1.0f);
    ByteImage before(image);
    mod.render8(image, nullptr);
    EXPECT_EQ(mod.sharedInfo(), nullptr);
    EXPECT_EQ(0, std::memcmp(image.data, before.data, image.sampleCount()));
}

}  // namespace
