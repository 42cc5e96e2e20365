// The real program on an X server makes a slideshow of two photos as a new user does:
// from the File menu through each of its dialogs to the finished video, with the
// progress box counting the frames while it writes.

#include <array>
#include <memory>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "media/DMMediaLoader.h"
#include "tests/screenshots/ProgramScript.h"
#include "tests/screenshots/ShotPixels.h"
#include "tests/support/MediaClips.h"
#include "tests/support/TempFolder.h"

using testsupport::countPixels;
using testsupport::readFile;
using testsupport::shot;
using testsupport::TempFolder;

namespace {

// Rows of light (text) pixels in the area.
int lightRows(const QImage& image, const QRect& area)
{
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        rows += countPixels(image, QRect(area.left(), y, area.width(), 1), [](QRgb p) { return qGray(p) > 190; })
                    ? 1
                    : 0;
    return rows;
}

}  // namespace

TEST(ProgramSlideshow, TwoPhotosBecomeAVideoThroughTheFileMenu)
{
    TempFolder folder;
    ASSERT_TRUE(testsupport::runProgramScript("run_slideshow.sh", folder))
        << readFile(folder / "titles") << readFile(folder / "stderr.txt");
    EXPECT_EQ(readFile(folder / "titles"), "Choose Slideshow Files\nChoose multiple files for slideshow\nAdd Audio\n"
                                           "Slideshow Settings\nChoose Save Options\nChoose Output File\n"
                                           "Saving Video\n");

    // The progress box, centred on the screen, says which frame it writes: the end of
    // its text lies right of the small main window, where the screen is otherwise black.
    const QRect textEnd(830, 450, 60, 25);
    const QImage progress = shot(folder, "progress.png");
    ASSERT_FALSE(progress.isNull());
    EXPECT_GT(lightRows(progress, textEnd), 5);
    const QImage done = shot(folder, "done.png");
    ASSERT_FALSE(done.isNull());
    EXPECT_EQ(lightRows(done, textEnd), 0) << "the progress box is still up";

    // 320 x 240 as typed, five seconds each: the red photo, then the blue one, both
    // fitted and centred on black.
    const std::string video = folder / "show.mov";
    auto found = testsupport::probeStreams(video);
    EXPECT_EQ(found["video.codec_name"], "h264");
    EXPECT_EQ(found["video.nb_frames"], "300");
    EXPECT_EQ(found["video.width"], "320");
    EXPECT_EQ(found["video.height"], "240");
    EXPECT_EQ(found.count("audio.codec_name"), 0u);
    std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    ASSERT_TRUE(reader->open(video));
    IntImage frame;
    VideoLoaderSaverTime time;
    AudioBlock scratch;
    std::array<int, 3> first{}, second{}, secondSide{};
    for (int k = 0; reader->nextVideoFrame(frame, time, scratch) == DMMediaLoader::Delivered && k <= 200; ++k) {
        if (k == 10)
            first = testsupport::rgb16At(frame, 160, 120);
        if (k == 200) {
            second = testsupport::rgb16At(frame, 160, 120);
            secondSide = testsupport::rgb16At(frame, 20, 120);
        }
    }
    EXPECT_GT(first[0] / 257, 150);
    EXPECT_LT(first[2] / 257, 100);
    EXPECT_GT(second[2] / 257, 150);
    EXPECT_LT(second[0] / 257, 100);
    // The portrait photo leaves black bands at the sides.
    EXPECT_LT(secondSide[0] / 257 + secondSide[1] / 257 + secondSide[2] / 257, 40);
}
