// Picture borders: the frame measured from a picture's transparency, the turn rule, the
// output size capped by the picture, the thumbnail for small outputs, one load per output
// size, and the custom border without a picture.

#include <cstdio>
#include <string>

#include <QColor>

#include <gtest/gtest.h>

#include "mods/utility/ImageModBorderFile.h"
#include "tests/support/HostileMetadata.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/SanitizerBuild.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

BorderImageSource source(const std::string& path, int w, int h)
{
    return BorderImageSource{GrowString(path.c_str()), w, h};
}

// Writing the path alone tells the mod nothing. The call to parameterChanged(0) has to follow it,
// because that is where the mod learns of the new file.
void setFile(ImageMod& mod, const std::string& path)
{
    mod.parameterAt(0)->asFile()->path = GrowString(path.c_str());
    mod.parameterChanged(0);
}

TEST(BorderFile, FrameIsMeasuredFromTheTransparentWindow)
{
    TempFolder folder;
    const std::string path = folder / "frame.png";
    // The clear window spans columns 20 to 169 and rows 10 to 79, both ends included. These are
    // the four numbers expected in the printed line.
    ASSERT_TRUE(testsupport::writePng(path, 200, 100, [](int x, int y) {
        const bool window = x >= 20 && x <= 169 && y >= 10 && y <= 79;
        return window ? QColor(0, 0, 0, 0) : QColor(250, 240, 230, 255);
    }));
    // Measuring prints from inside the constructor, so the capture has to start before the border
    // is built and end straight after it.
    testing::internal::CaptureStdout();
    bool ok = false;
    ImageModBorderFile border(GrowString(path.c_str()), &ok);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
    EXPECT_EQ(printed, "border LRTB pixels 20 169 10 79\n");
    EXPECT_FLOAT_EQ(border.pictureInsets().left, 20.0f * (1.0f / 200.0f));
    // The far sides are measured from the last clear column or row. On the right that is 200 - 169
    // = 31 pixels, or 0.155 of the width, while the left is 20 / 200 = 0.1.
    EXPECT_FLOAT_EQ(border.pictureInsets().right, (200.0f - 169.0f) * (1.0f / 200.0f));
    EXPECT_FLOAT_EQ(border.pictureInsets().top, 10.0f * (1.0f / 100.0f));
    EXPECT_FLOAT_EQ(border.pictureInsets().bottom, (100.0f - 79.0f) * (1.0f / 100.0f));
    EXPECT_FLOAT_EQ(border.pictureAspect(), 2.0f);
}

TEST(BorderFile, OpaquePictureAndOnePixelWindowHaveNoFrame)
{
    TempFolder folder;
    const std::string opaque = folder / "opaque.png";
    ASSERT_TRUE(testsupport::writePng(opaque, 50, 40, [](int, int) { return QColor(10, 20, 30, 255); }));
    bool ok = false;
    ImageModBorderFile a(GrowString(opaque.c_str()), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(a.pictureInsets().left + a.pictureInsets().right + a.pictureInsets().top + a.pictureInsets().bottom,
              0.0f);
    const std::string slit = folder / "slit.png";
    // The slit is one column wide, at x = 25, but covers rows 6 to 29. The two directions are
    // judged apart: the sides get no frame, while the top still does.
    ASSERT_TRUE(testsupport::writePng(slit, 50, 40, [](int x, int y) {
        return x == 25 && y > 5 && y < 30 ? QColor(0, 0, 0, 0) : QColor(10, 20, 30, 255);
    }));
    ImageModBorderFile b(GrowString(slit.c_str()), &ok);
    EXPECT_EQ(b.pictureInsets().left, 0.0f);
    EXPECT_EQ(b.pictureInsets().right, 0.0f);
    EXPECT_GT(b.pictureInsets().top, 0.0f);
}

struct SizeCase {
    float photoW, photoH;
    float outW, outH;
};

class BorderSizeTest : public testing::TestWithParam<SizeCase> {};

// With zero insets the window is the whole picture, so the results depend only on the photo's
// size, the picture's declared size of 2000 x 1500 and whether the picture is turned.
TEST_P(BorderSizeTest, OutputIsTheFramedPhotoAtMostThePicturesSize)
{
    const BorderPictureInsets none{};
    ImageModBorderFile border(GrowString("Frame"), GrowString("Frame"), source("", 2000, 1500), source("", 200, 150),
                              &none);
    float w = 0, h = 0;
    border.outputSize(GetParam().photoW, GetParam().photoH, nullptr, 0.0f, &w, &h);
    EXPECT_FLOAT_EQ(w, GetParam().outW);
    EXPECT_FLOAT_EQ(h, GetParam().outH);
}

// In the third case the picture's ratio is 4:3, so a width of 4000 needs a height of 3000. That is
// twice the picture in each direction, and the output comes down to 2000 x 1500. The last case
// shows that a smaller photo is not enlarged to the picture's size.
const SizeCase kSizeCases[] = {
    {3000, 4000, 1500, 2000},  // portrait: the landscape picture is turned and caps it
    {1200, 1600, 1200, 1600},  // within the turned picture: unchanged
    {4000, 2000, 2000, 1500},  // landscape, wider than the picture's ratio, capped
    {800, 600, 800, 600},
};

INSTANTIATE_TEST_SUITE_P(Photos, BorderSizeTest, testing::ValuesIn(kSizeCases));

TEST(BorderFile, TurnRuleAndAspects)
{
    // The values run left, right, top, bottom, as fractions of the picture's own width and height.
    BorderPictureInsets insets{0.1f, 0.1f, 0.2f, 0.2f};
    ImageModBorderFile border(GrowString("Frame"), GrowString("Frame"), source("", 300, 200), source("", 30, 20),
                              &insets);
    EXPECT_FALSE(border.turnedFor(1.5f));
    EXPECT_TRUE(border.turnedFor(0.5f));
    // A square photo counts as unturned: this landscape picture turns only for an aspect below 1.
    EXPECT_FALSE(border.turnedFor(1.0f));
    EXPECT_FLOAT_EQ(border.frameAspect(1.5f), 1.5f);
    EXPECT_FLOAT_EQ(border.frameAspect(0.5f), 1.0f / 1.5f);
    // Window sides in units of the picture's height: the width is 1 - 0.1 - 0.1 = 0.8 of 1.5, the
    // height 1 - 0.2 - 0.2 = 0.6. Upright the aspect is 1.2 / 0.6 = 2, and turned it is the
    // inverse, 0.5.
    const float b = 0.8f * 1.5f, c = 0.6f;
    EXPECT_FLOAT_EQ(border.windowAspect(2.0f), b / c);
    EXPECT_FLOAT_EQ(border.windowAspect(0.5f), c / b);
    // The band of a turned canvas: bottom band to the left, top to the right, and so on.
    const PixelInsets band = border.geometryBand(0, 0, nullptr, 0.0f, 100, 200);
    // On the turned 100 x 200 canvas, left and right take 0.2 of 100 and top and bottom take 0.1
    // of 200, so all four come to 20.
    EXPECT_EQ(band.left, 20);
    EXPECT_EQ(band.right, 20);
    EXPECT_EQ(band.top, 20);
    EXPECT_EQ(band.bottom, 20);
    const PixelInsets flat = border.geometryBand(0, 0, nullptr, 0.0f, 300, 200);
    // Unturned, the fractions apply directly: 0.1 of 300 is 30 and 0.2 of 200 is 40.
    EXPECT_EQ(flat.left, 30);
    EXPECT_EQ(flat.top, 40);
}

// The folder must stay the first member. Members are initialised in declaration order and both
// paths are built from it. The plain red thumbnail and plain blue main picture let a single
// painted pixel tell which file was used.
struct Pictures {
    TempFolder folder;
    std::string thumb = folder / "thumb.png";
    std::string main = folder / "main.png";
    Pictures()
    {
        testsupport::writePng(thumb, 300, 200, [](int, int) { return QColor(255, 0, 0, 255); });
        testsupport::writePng(main, 600, 400, [](int, int) { return QColor(0, 0, 255, 255); });
    }
};

TEST(BorderFile, ThumbnailServesOutputsUpToItsWidth)
{
    Pictures p;
    ImageModBorderFile border(GrowString("Frame"), GrowString("Frame"), source(p.main, 600, 400),
                              source(p.thumb, 300, 200), nullptr);
    // An output exactly as wide as the thumbnail, 300, still uses it and comes out red. One more
    // column switches to the main picture and comes out blue.
    ByteImage exact(300, 200, 3);
    border.render8(exact, nullptr);
    EXPECT_EQ(exact.row(10)[0], 255);
    EXPECT_EQ(exact.row(10)[2], 0);
    ByteImage wider(301, 200, 3);
    border.render8(wider, nullptr);
    EXPECT_EQ(wider.row(10)[0], 0);
    EXPECT_EQ(wider.row(10)[2], 255);
}

// The loaded picture is kept for the last output size. The second 400 x 300 render reuses it, and
// a change of width alone, to 420, forces a second load.
TEST(BorderFile, SameOutputSizeTwiceLoadsOnce)
{
    Pictures p;
    ImageModBorderFile border(GrowString("Frame"), GrowString("Frame"), source(p.main, 600, 400),
                              source(p.thumb, 300, 200), nullptr);
    FloatImage image(400, 300, 3);
    border.renderFloat(image, nullptr);
    border.renderFloat(image, nullptr);
    EXPECT_EQ(border.pictureLoads(), 1);
    FloatImage other(420, 300, 3);
    border.renderFloat(other, nullptr);
    EXPECT_EQ(border.pictureLoads(), 2);
    // A clone starts without the picture.
    std::unique_ptr<ImageMod> clone(border.createInstance());
    auto* copy = static_cast<ImageModBorderFile*>(clone.get());
    copy->renderFloat(image, nullptr);
    // The clone's count starts from zero, so its first render brings it to 1 even though the
    // original has already loaded this size. The path is carried over, which is what lets the
    // clone load by itself.
    EXPECT_EQ(copy->pictureLoads(), 1);
    EXPECT_STREQ(copy->mainPicture().path.c_str(), p.main.c_str());
}

TEST(BorderFile, TurnedPictureIsReadClockwise)
{
    TempFolder folder;
    const std::string path = folder / "corner.png";
    // 40 x 20 landscape picture with its top-left quarter red.
    testsupport::writePng(path, 40, 20, [](int x, int y) {
        return x < 20 && y < 10 ? QColor(255, 0, 0, 255) : QColor(0, 0, 0, 255);
    });
    ImageModBorderFile border(GrowString("Frame"), GrowString("Frame"), source(path, 40, 20), source(path, 40, 20),
                              nullptr);
    // The portrait output has the picture's sides exchanged, 20 x 40 for 40 x 20, so each output
    // pixel matches one picture pixel and no resampling blurs the colours checked below.
    ByteImage portrait(20, 40, 3);
    border.render8(portrait, nullptr);
    // Output (X, Y) shows picture (Y, W - 1 - X): the top-right corner is the red quarter.
    EXPECT_EQ(portrait.row(0)[19 * 3], 255);
    // Output (0, 0) reads picture (0, 19), in the black lower half. Output (19, 39) reads picture
    // (39, 0), in the black right half. A turn the other way would put the red quarter at the
    // bottom left.
    EXPECT_EQ(portrait.row(0)[0], 0);
    EXPECT_EQ(portrait.row(39)[19 * 3], 0);
}

TEST(BorderFile, WindowLetsThePhotoThrough)
{
    TempFolder folder;
    const std::string path = folder / "window.png";
    testsupport::writePng(path, 100, 100, [](int x, int y) {
        return x >= 10 && x < 90 && y >= 10 && y < 90 ? QColor(0, 0, 0, 0) : QColor(200, 100, 50, 255);
    });
    bool ok = false;
    ImageModBorderFile border(GrowString(path.c_str()), &ok);
    ASSERT_TRUE(ok);
    FloatImage image(100, 100, 3);
    image.fill(0.2f, 0.4f, 0.6f, 1.0f);
    // The photo's sample is read back after the fill, so the check does not depend on the scale
    // that fill uses.
    const float before = image.row(50)[50 * 3];
    border.renderFloat(image, nullptr);
    EXPECT_FLOAT_EQ(image.row(50)[50 * 3], before);
    // Pixel (2, 2) lies in the opaque 10-pixel frame, where the picture's 200 replaces the photo.
    // Float samples here run on the 0 to 255 scale.
    EXPECT_FLOAT_EQ(image.row(2)[2 * 3], 200.0f);
}

TEST(BorderFileCustom, EmptyOrBadFilePaintsNothing)
{
    ImageModBorderFileCustom custom;
    EXPECT_STREQ(custom.name.c_str(), "Custom File Border");
    testing::internal::CaptureStdout();
    // Without an inner border the photo's aspect comes back unchanged, and the call also prints
    // it, hence the capture around it.
    EXPECT_FLOAT_EQ(custom.frameAspect(1.25f), 1.25f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "and aspect 1.250000\n");
    ByteImage image(30, 20, 3);
    image.fill(0.5f, 0.5f, 0.5f, 1.0f);
    ByteImage before(image);
    custom.render8(image, nullptr);
    EXPECT_EQ(0, std::memcmp(image.data, before.data, image.sampleCount()));
    TempFolder folder;
    const std::string text = folder / "notapicture.png";
    FILE* f = std::fopen(text.c_str(), "w");
    std::fputs("hello", f);
    std::fclose(f);
    // The file exists but is no picture. The path is accepted, no inner border results, and
    // rendering must still leave every byte as it was.
    setFile(custom, text);
    EXPECT_EQ(custom.innerBorder(), nullptr);
    custom.render8(image, nullptr);
    EXPECT_EQ(0, std::memcmp(image.data, before.data, image.sampleCount()));
}

TEST(BorderFileCustom, PictureFileBuildsTheInnerBorderAndClonesKeepIt)
{
    TempFolder folder;
    const std::string path = folder / "frame.png";
    testsupport::writePng(path, 200, 100, [](int x, int y) {
        return x >= 20 && x < 180 && y >= 10 && y < 90 ? QColor(0, 0, 0, 0) : QColor(255, 255, 255, 255);
    });
    ImageModBorderFileCustom custom;
    setFile(custom, path);
    ASSERT_NE(custom.innerBorder(), nullptr);
    // Once a picture is loaded, its own ratio of 200 / 100 is the answer and the photo's 1.5 no
    // longer passes through.
    EXPECT_FLOAT_EQ(custom.frameAspect(1.5f), 2.0f);
    std::unique_ptr<ImageMod> clone(custom.createInstance());
    auto* copy = static_cast<ImageModBorderFileCustom*>(clone.get());
    // The clone has its inner border straight away, with no parameterChanged call on it.
    ASSERT_NE(copy->innerBorder(), nullptr);
    EXPECT_FLOAT_EQ(copy->innerBorder()->pictureInsets().left, custom.innerBorder()->pictureInsets().left);
}

}  // namespace

// A border picture carrying 1000 unfinished ICC segments (65 MB) is read as quickly as a
// plain one: the metadata once took 16 s of every load.
TEST(BorderFile, APictureOfAThousandUnfinishedProfileSegmentsLoadsQuickly)
{
    TempFolder folder;
    const std::string path = folder / "frame.jpg";
    ASSERT_TRUE(hostilemetadata::writeBytes(path, hostilemetadata::jpegWithIncompleteIcc(1000)));
    // The clock starts after the large file has been written, so only building the border is
    // timed.
    const double started = hostilemetadata::processSeconds();
    testing::internal::CaptureStdout();
    bool ok = false;
    ImageModBorderFile border(GrowString(path.c_str()), &ok);
    testing::internal::GetCapturedStdout();
    const double seconds = hostilemetadata::processSeconds() - started;
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(border.pictureAspect(), 1.0f);
    // Sanitizer instrumentation slows the code down, so the time limit holds for ordinary builds
    // only. The load itself is checked in both.
    if (!testsupport::kSanitizerBuild)
        EXPECT_LT(seconds, 1.0);
}
