// The real program on an X server makes a slideshow of two photos as a new user does:
// from the File menu through each of its dialogs to the finished video, with the
// progress box counting the frames while it writes; and cancels a long one.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A slideshow of one photo over a minute of music, fitted to the track at 1920 x 1080,
// cancelled a second into the writing: the box goes and the partial video with it
// within a second of the click, and nothing but the main window is left up.
TEST(ProgramSlideshow, ACancelledSlideshowStopsWithinASecond)
{
    TempFolder folder;
    ASSERT_TRUE(testsupport::runProgramScript("run_slideshow_cancel.sh", folder))
        << readFile(folder / "titles") << readFile(folder / "stderr.txt");
    EXPECT_EQ(readFile(folder / "titles"), "Choose Slideshow Files\nChoose multiple files for slideshow\nAdd Audio\n"
                                           "Choose Audio File\nSlideshow Settings\nChoose Save Options\n"
                                           "Choose Output File\nSaving Video\n");
    const std::string box = readFile(folder / "box_ms");
    const std::string emptied = readFile(folder / "folder_ms");
    ASSERT_FALSE(box.empty() || emptied.empty());
    EXPECT_LT(std::atoi(box.c_str()), 1000) << "the progress box went after " << box;
    EXPECT_NE(box, "never\n");
    EXPECT_LT(std::atoi(emptied.c_str()), 1000) << "the partial video went after " << emptied;
    EXPECT_NE(emptied, "never\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder / "videos"));
    EXPECT_EQ(readFile(folder / "windows_after"), "Lumiyo\n") << "a message after the cancel";

    // Fitted to the track: one photo for all 1800 frames, of which the cancel left most.
    const std::string printed = readFile(folder / "stdout.txt");
    const size_t last = printed.rfind("Writing frame ");
    ASSERT_NE(last, std::string::npos);
    int written = 0, total = 0;
    ASSERT_EQ(std::sscanf(printed.c_str() + last, "Writing frame %d of %d", &written, &total), 2);
    EXPECT_EQ(total, 1800);
    EXPECT_GE(written, 30);
    EXPECT_LT(written, 1500);
}
