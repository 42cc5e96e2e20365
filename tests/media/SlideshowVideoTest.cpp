// The video loops: where a photo lands in a frame, how many frames it gets, the sizes
// of the photo-plus-audio video; real slideshows and videos probed with ffprobe; and,
// over a scripted writer and reader, the retries, the cancel, the track that never
// delivers and the colour-profile tile's conversion.

#include "media/SlideshowVideo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <QColor>

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/DMMediaLoader.h"
#include "media/DMMediaSaver.h"
#include "tests/support/MediaClips.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// ---- pure pieces ----

TEST(SlideshowVideo, PhotoFitsTheFrameAsLargeAsItsAspectAllows)
{
    // The expected values are width, height, x and y. 3000 x 600 is limited by the width: 600 *
    // 1920 / 3000 = 384, and (1080 - 384) / 2 = 348 above it. 1080 x 1920 is limited by the
    // height: 607.5 is cut to 607 and the margin 656.5 to 656. Small photos are enlarged, and a
    // photo without width gives all zeros.
    const struct {
        int photoWidth, photoHeight;
        FittedPhoto expected;
    } cases[] = {
        {4000, 3000, {1440, 1080, 240, 0}}, {640, 480, {1440, 1080, 240, 0}},   {3000, 600, {1920, 384, 0, 348}},
        {1080, 1920, {607, 1080, 656, 0}},  {1920, 1080, {1920, 1080, 0, 0}}, {1920, 500, {1920, 500, 0, 290}},
        {100, 1080, {100, 1080, 910, 0}},   {0, 10, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const FittedPhoto fit = fitPhotoInFrame(c.photoWidth, c.photoHeight, 1920, 1080);
        EXPECT_EQ(fit.width, c.expected.width) << c.photoWidth << " x " << c.photoHeight;
        EXPECT_EQ(fit.height, c.expected.height) << c.photoWidth << " x " << c.photoHeight;
        EXPECT_EQ(fit.x, c.expected.x) << c.photoWidth << " x " << c.photoHeight;
        EXPECT_EQ(fit.y, c.expected.y) << c.photoWidth << " x " << c.photoHeight;
    }
}

TEST(SlideshowVideo, TimingGivesEachPhotoWholeFrames)
{
    // A second has 30 frames and part frames are dropped: 0.05 s is 1.5 frames and gives 1, while
    // 0.015 s is 0.45 and gives none. Times that are not finite give none either. The last row's
    // total, 30000 * 100000, is more than a 32-bit int holds, hence the int64_t.
    const struct {
        float seconds;
        int photos;
        int framesPerPhoto;
        int64_t totalFrames;
    } cases[] = {
        {5.0f, 3, 150, 450},        {5.0f, 12, 150, 1800}, {1.0f, 1, 30, 30}, {0.05f, 2, 1, 2},
        {0.015f, 4000, 0, 0},       {0.0f, 3, 0, 0},       {NAN, 3, 0, 0},    {INFINITY, 3, 0, 0},
        {1000.0f, 100000, 30000, 3000000000LL},
    };
    for (const auto& c : cases) {
        const SlideshowTiming timing = slideshowTiming(c.seconds, c.photos);
        EXPECT_EQ(timing.framesPerPhoto, c.framesPerPhoto) << c.seconds << " s, " << c.photos;
        EXPECT_EQ(timing.totalFrames, c.totalFrames) << c.seconds << " s, " << c.photos;
    }
    EXPECT_FLOAT_EQ(slideshowTiming(5.0f, 3).totalTime, 15.0f);
    EXPECT_EQ(slideshowProgressText(1, 450), "Writing frame 1 of 450");
    EXPECT_EQ(audioVideoProgressText(42), "Processing: 42% Completed...");
}

TEST(SlideshowVideo, FittingToTheTrackSharesItEqually)
{
    // Track lengths are a count over a scale. Both rows describe one minute, 2646000 / 44100 and
    // 1800000 / 30000, shared by 12 photos.
    EXPECT_FLOAT_EQ(secondsPerPhotoForAudio({60 * 44100, 44100}, 12), 5.0f);
    EXPECT_FLOAT_EQ(secondsPerPhotoForAudio({1800000, 30000}, 12), 5.0f);
    // 4000 photos over a minute leave no whole frame each: refused before writing.
    EXPECT_EQ(slideshowTiming(secondsPerPhotoForAudio({1800000, 30000}, 4000), 4000).framesPerPhoto, 0);
    // A scale of 0 has no length in seconds; the answer is 0 rather than the result of a division
    // by zero.
    EXPECT_EQ(secondsPerPhotoForAudio({1800000, 0}, 12), 0.0f);
}

TEST(SlideshowVideo, PhotoPlusAudioSizeIsCappedAndEven)
{
    // The longer side is brought down to 3840 and the other follows in proportion: 6000 * 3840 /
    // 8000 = 2880. 100 * 3840 / 20000 = 19.2 is cut to 19. Smaller sizes are left alone.
    const struct {
        int width, height, cappedWidth, cappedHeight;
    } caps[] = {
        {8000, 6000, 3840, 2880}, {3000, 6000, 1920, 3840}, {3840, 3840, 3840, 3840}, {640, 480, 640, 480},
        {20000, 100, 3840, 19},
    };
    for (const auto& c : caps) {
        int width = c.width, height = c.height;
        // Both numbers are changed in place.
        capVideoWithAudioSize(width, height);
        EXPECT_EQ(width, c.cappedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(height, c.cappedHeight) << c.width << " x " << c.height;
    }
    // A separate step from the cap, which can leave an odd side such as 19. Odd sides go down by
    // one, since 4:2:0 video stores its colour at half the width and height.
    int width = 1921, height = 1081;
    makeVideoSizeEven(width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
}

// ---- a progress that records and can cancel ----

class RecordingProgress : public VideoProgress {
public:
    void setText(const DMString& text) override { texts.push_back(text); }
    // Answers true from the poll numbered cancelAtPoll onwards and keeps doing so, as a user's
    // cancel would. With 0 it only counts.
    bool processEvents() override
    {
        ++polls;
        if (cancelAtPoll > 0 && polls >= cancelAtPoll)
            cancelled = true;
        return cancelled;
    }
    // Adds up the time without waiting, so the tests of retries run at full speed.
    void pause(float seconds) override { paused += seconds; ++pauses; }

    std::vector<DMString> texts;
    int polls = 0;
    int cancelAtPoll = 0;  // 0 never
    bool cancelled = false;
    int pauses = 0;
    float paused = 0;
};

// ---- real files ----

class SlideshowFilesTest : public testing::Test {
protected:
    // Writes a picture of one colour, so a sample from any spot inside it identifies the photo.
    // EXPECT is used because the ASSERT macros cannot be used in a function that returns a value.
    std::string photo(const std::string& name, QColor colour, int width = 80, int height = 60)
    {
        const std::string path = folder / name;
        EXPECT_TRUE(testsupport::writePng(path, width, height, [colour](int, int) { return colour; }));
        return path;
    }
    // Callers pass a lower rate where only the length of the sound matters.
    std::string sine(const std::string& name, double seconds, uint32_t rate = 44100)
    {
        const std::string path = folder / name;
        testsupport::writeSineWav(path, seconds, rate);
        return path;
    }
    // The colour at the centre of every n-th frame of the video.
    std::vector<std::array<int, 3>> centreColours(const std::string& path, int every)
    {
        // A video that cannot be opened gives an empty list, which the caller's check of the size
        // then reports.
        std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
        std::vector<std::array<int, 3>> colours;
        if (!reader->open(path))
            return colours;
        IntImage frame;
        VideoLoaderSaverTime time;
        // Sound that comes along with the frames lands here and is not used.
        AudioBlock scratch;
        // Each frame is decoded in turn and counted, even those not kept; with every = 150 the
        // colours come from frames 0, 150, 300 and so on.
        for (int k = 0; reader->nextVideoFrame(frame, time, scratch) == DMMediaLoader::Delivered; ++k)
            if (k % every == 0)
                colours.push_back(testsupport::rgb16At(frame, frame.width / 2, frame.height / 2));
        return colours;
    }

    TempFolder folder;
    // gtest builds a new fixture for each test, so the record starts empty. Within one test it
    // adds up over several runs.
    RecordingProgress progress;
};

bool near(const std::array<int, 3>& colour16, int r, int g, int b)
{
    // Dividing by 257 brings a 16-bit sample back to 0..255: 65535 gives 255. The tolerance of 24
    // levels leaves room for the losses of video coding.
    const int levels[3] = {r, g, b};
    for (int k = 0; k < 3; ++k)
        if (std::abs(colour16[k] / 257 - levels[k]) > 24)
            return false;
    return true;
}

TEST_F(SlideshowFilesTest, ThreePhotosAtFiveSecondsMakeFifteenSecondsOfMainProfileVideo)
{
    SlideshowJob job;
    // The last photo is upright: in the 64 x 48 frame it becomes 36 x 48 with margins at the
    // sides, and the frame's centre still lies on it.
    job.photos = {photo("red.png", QColor(220, 30, 30)), folder / "missing.png", photo("blue.png", QColor(30, 30, 220), 60, 80)};
    job.width = 64;
    job.height = 48;
    job.quality = 0.5f;
    job.outputPath = folder / "show.mp4";
    job.secondsPerPhoto = 5.0f;
    std::unique_ptr<DMMediaSaver> writer(createMediaSaver());
    const VideoOutcome outcome = writeSlideshow(job, *writer, progress);

    EXPECT_EQ(outcome.status, VideoOutcome::Written);
    EXPECT_FALSE(outcome.cancelled);
    // The photo that cannot be read is named in the outcome but does not make the whole video
    // fail.
    EXPECT_EQ(outcome.unreadablePhotos, std::vector<DMString>{job.photos[1]});
    // One text for each frame, 3 * 150, so the black frames of the missing photo count as well.
    ASSERT_EQ(progress.texts.size(), 450u);
    EXPECT_EQ(progress.texts.front(), "Writing frame 1 of 450");
    EXPECT_EQ(progress.texts.back(), "Writing frame 450 of 450");

    auto found = testsupport::probeStreams(job.outputPath);
    EXPECT_EQ(found["video.codec_name"], "h264");
    EXPECT_EQ(found["video.profile"], "Main");
    EXPECT_EQ(found["video.nb_frames"], "450");
    EXPECT_EQ(found["video.width"], "64");
    EXPECT_EQ(found["video.height"], "48");
    // std::stod throws on an empty string, so a missing duration must end the test here.
    ASSERT_FALSE(found["video.duration"].empty());
    // The expected length is about 15.00005 s, so the tolerance of 0.002 would take 15 s exactly
    // as well.
    EXPECT_NEAR(std::stod(found["video.duration"]), 450 * 10000.0 / 299999.0, 0.002);
    // Asked with count(), because reading through operator[] would add the key.
    EXPECT_EQ(found.count("audio.codec_name"), 0u) << "an audio stream without audio";

    // Frames 0, 150 and 300: red, then black for the photo that failed, then blue.
    const auto colours = centreColours(job.outputPath, 150);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_TRUE(near(colours[0], 220, 30, 30));
    EXPECT_TRUE(near(colours[1], 0, 0, 0));
    EXPECT_TRUE(near(colours[2], 30, 30, 220));
}

TEST_F(SlideshowFilesTest, AShortTrackLoopsToTheEndOfTheSlideshow)
{
    // A 3 s tone under 7.5 s, and a 1 s MP3 (a decoder with its own start and end
    // padding) under 3 s.
    testsupport::MediaClips clips;
    // Three photos each: 3 * 2.5 s is 225 frames, and 3 * 1 s is 90.
    const struct {
        std::string track;
        float secondsPerPhoto;
        const char* frames;
        double seconds;
    } cases[] = {{sine("three.wav", 3.0), 2.5f, "225", 7.5}, {clips.path("tone.mp3"), 1.0f, "90", 3.0}};
    const std::vector<DMString> photos = {photo("a.png", Qt::red), photo("b.png", Qt::green),
                                          photo("c.png", Qt::blue)};
    for (const auto& c : cases) {
        std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
        reader->setSkipVideo(true);
        ASSERT_TRUE(reader->open(c.track)) << c.track;
        SlideshowJob job;
        job.photos = photos;
        // The job holds a plain pointer, so the reader has to stay alive until writeSlideshow
        // returns. The path goes with it because a track that has ended is opened again.
        job.audio = reader.get();
        job.audioPath = c.track;
        job.width = 32;
        job.height = 32;
        job.quality = 0.2f;
        job.outputPath = folder / "looped.mov";
        job.secondsPerPhoto = c.secondsPerPhoto;
        std::unique_ptr<DMMediaSaver> writer(createMediaSaver());
        testing::internal::CaptureStdout();
        const VideoOutcome outcome = writeSlideshow(job, *writer, progress);
        const std::string printed = testing::internal::GetCapturedStdout();
        writer.reset();

        EXPECT_EQ(outcome.status, VideoOutcome::Written) << c.track;
        // The printed line shows that the track really ran out during the run, so the sound after
        // it can only come from looping.
        EXPECT_NE(printed.find("END OF STREAM"), std::string::npos) << c.track;
        auto found = testsupport::probeStreams(job.outputPath);
        EXPECT_EQ(found["audio.codec_name"], "aac") << c.track;
        ASSERT_FALSE(found["audio.duration"].empty()) << c.track;
        // The sound lasts as long as the slideshow, not as long as the track: 7.5 s from a 3 s
        // tone.
        EXPECT_NEAR(std::stod(found["audio.duration"]), c.seconds, 0.1) << c.track;
        EXPECT_EQ(found["video.nb_frames"], c.frames) << c.track;
    }
}

TEST_F(SlideshowFilesTest, PhotoPlusAudioGetsOneFramePerStartedSecond)
{
    // A low rate keeps the sound encoder's work small where the rate does not matter;
    // ten seconds at 44100 Hz end exactly on a frame's edge.
    const struct {
        // A second that has begun gets a frame: 10.5 s gives 11. A length that ends on a whole
        // second must not gain one, so 10.0 s stays at 10.
        double seconds;
        uint32_t rate;
        const char* frames;
    } cases[] = {{10.5, 8000, "11"}, {10.0, 44100, "10"}, {2.0, 8000, "2"}};
    for (const auto& c : cases) {
        const std::string track = sine("track.wav", c.seconds, c.rate);
        std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
        reader->setSkipVideo(true);
        ASSERT_TRUE(reader->open(track));
        IntImage frame(64, 48, IntImage::RGB, IntImage::Depth8);
        frame.fill(BlendColor(0.2, 0.4, 0.6, 1), true);
        const std::string out = folder / "photo.mp4";
        std::unique_ptr<DMMediaSaver> writer(createMediaSaver());
        // A new record for each case, because the percentages start again with each video.
        RecordingProgress steps;
        const VideoOutcome outcome =
            writeVideoWithAudio(frame, 64, 48, 0.3f, 1, out, *reader, *writer, steps);
        writer.reset();
        EXPECT_EQ(outcome.status, VideoOutcome::Written) << c.seconds;
        auto found = testsupport::probeStreams(out);
        EXPECT_EQ(found["video.nb_frames"], c.frames) << c.seconds;
        ASSERT_FALSE(found["audio.duration"].empty());
        EXPECT_NEAR(std::stod(found["audio.duration"]), c.seconds, 0.05) << c.seconds;
        // The share of the track written so far, rising, shown only when it changes.
        ASSERT_FALSE(steps.texts.empty());
        // The first text must already be above 0, so a line saying 0% would fail.
        int last = 0;
        for (const DMString& text : steps.texts) {
            int percent = -1;
            ASSERT_EQ(std::sscanf(text.c_str(), "Processing: %d%% Completed...", &percent), 1) << text;
            // sscanf does not report a mismatch after the number, so the text is built again from
            // the number and compared as a whole.
            EXPECT_EQ(text, audioVideoProgressText(percent));
            EXPECT_GT(percent, last) << text;
            last = percent;
        }
        EXPECT_GE(last, 90) << c.seconds;
        // 100% does not appear among the texts: the last share shown lies between 90 and 99.
        EXPECT_LE(last, 99) << c.seconds;
    }
}

TEST_F(SlideshowFilesTest, AnUnwritableFolderIsReportedAndLeavesNoFile)
{
    SlideshowJob job;
    job.photos = {photo("a.png", Qt::red)};
    job.width = 32;
    job.height = 32;
    // The parent folder does not exist, so the writer cannot open its file.
    job.outputPath = folder / "no such folder/show.mp4";
    job.secondsPerPhoto = 0.1f;
    std::unique_ptr<DMMediaSaver> writer(createMediaSaver());
    testing::internal::CaptureStdout();
    EXPECT_EQ(writeSlideshow(job, *writer, progress).status, VideoOutcome::OpenFailed);
    testing::internal::GetCapturedStdout();
    // The writer is opened before any progress is shown.
    EXPECT_TRUE(progress.texts.empty());
}

// ---- a scripted writer and reader ----

// Counts what it is given; frames fail as scripted and, like the real writer, a
// frame that failed takes no time.
class ScriptedWriter : public DMMediaSaver {
public:
    // Keeps what it was opened with for the checks and for its two clocks. Sound counts as on only
    // when the audio argument is 1.
    bool open(const DMString&, int width, int height, VideoLoaderSaverTime duration, int audio, int rate, float,
              int) override
    {
        opened = opens;
        frameDuration = duration;
        sampleRate = rate;
        audioOn = audio == 1;
        lastFrame.create(width, height, IntImage::RGB, IntImage::Depth8);
        return opens;
    }
    bool writeVideoFrame(const IntImage& frame) override
    {
        // Counted before the script is asked, so attempt numbers start at 1.
        ++attempts;
        if (failing(attempts))
            return false;
        ++frames;
        // A copy, so a test can look at the picture after the run is over.
        lastFrame.copyFrom(frame, true, true);
        return true;
    }
    // Time moves only with frames that were written, so a retried frame keeps its place. The count
    // is widened before the multiplication to keep long videos from overflowing.
    VideoLoaderSaverTime videoTime() const override
    {
        return {uint64_t(frameDuration.count) * uint64_t(frames), frameDuration.scale};
    }
    bool writeAudio(const AudioBlock& block) override
    {
        // Two values make one sample, so the count divided by the sample rate gives seconds in
        // audioTime().
        samples += block.size() / 2;
        return true;
    }
    VideoLoaderSaverTime audioTime() const override { return {samples, int32_t(sampleRate)}; }
    // Succeeds only for a file that was opened and, unless refusesEmptyFile is cleared, has at
    // least one frame.
    bool finish() override
    {
        ++finishes;
        return opened && (frames > 0 || !refusesEmptyFile);
    }
    void abandon() override { ++abandons; }

    bool opens = true;
    bool refusesEmptyFile = true;  // as the real writer, which cannot finish a file without frames
    // Without a script no attempt fails.
    std::function<bool(int attempt)> failing = [](int) { return false; };
    bool opened = false;
    bool audioOn = false;
    VideoLoaderSaverTime frameDuration;
    int sampleRate = 44100;
    int attempts = 0;
    int frames = 0;
    uint64_t samples = 0;
    int finishes = 0;
    int abandons = 0;
    IntImage lastFrame;
};

// A track that opens and has sound but ends before giving any.
class EmptyTrack : public DMMediaLoader {
public:
    bool open(const DMString&) override { ++opens; return true; }
    int readVideoFrame(IntImage&, VideoLoaderSaverTime&) override { return EndOfStream; }
    // Ends at the very first read and empties the block, so a caller that loops the track by
    // reopening it gains nothing and could go on for ever.
    int readAudio(AudioBlock& block, VideoLoaderSaverTime&) override
    {
        block.clear();
        ++reads;
        return EndOfStream;
    }
    void close() override {}
    bool isOpen() const override { return true; }
    bool hasAudio() const override { return true; }
    bool hasVideo() const override { return false; }
    int audioSampleRate() const override { return 44100; }
    // Claims one second of sound that never arrives.
    VideoLoaderSaverTime duration() const override { return {30000, 30000}; }

    int opens = 0;
    int reads = 0;
};

// Runs slideshows of real small photos into the scripted writer, so a test can count attempts,
// pauses and polls without encoding a video.
class SlideshowScriptTest : public SlideshowFilesTest {
protected:
    // The photos are as large as the frame, 16 x 12, so they fill it without margins.
    SlideshowJob job(int photos, float seconds)
    {
        SlideshowJob j;
        for (int k = 0; k < photos; ++k)
            j.photos.push_back(photo("p" + std::to_string(k) + ".png", QColor(100, 150, 200), 16, 12));
        j.width = 16;
        j.height = 12;
        j.outputPath = folder / "out.mp4";
        j.secondsPerPhoto = seconds;
        return j;
    }
    // Uses the fixture's writer and progress, so the counts of several runs in one test add up.
    // Printed text is caught and dropped.
    VideoOutcome run(const SlideshowJob& j)
    {
        testing::internal::CaptureStdout();
        VideoOutcome outcome = writeSlideshow(j, writer, progress);
        testing::internal::GetCapturedStdout();
        return outcome;
    }
    ScriptedWriter writer;
};

TEST_F(SlideshowScriptTest, AFrameFailingForAWhileIsRetriedInItsPlace)
{
    // Attempts 4, 5 and 6 fail. Two photos of 0.1 s need 3 frames each, so 6 frames take 9
    // attempts, with a pause of 0.01 s after each failure.
    writer.failing = [](int attempt) { return attempt >= 4 && attempt < 7; };
    const VideoOutcome outcome = run(job(2, 0.1f));
    EXPECT_EQ(outcome.status, VideoOutcome::Written);
    EXPECT_EQ(writer.frames, 6);
    EXPECT_EQ(writer.attempts, 9);
    EXPECT_EQ(progress.pauses, 3);
    EXPECT_FLOAT_EQ(progress.paused, 0.03f);
    // Six frames of 10000 ticks: the failed attempts left no gap in the video's time.
    EXPECT_EQ(writer.videoTime().count, 6u * 10000u);
}

TEST_F(SlideshowScriptTest, AFrameThatNeverWritesIsGivenUpAndReported)
{
    writer.failing = [](int attempt) { return attempt >= 2; };
    const VideoOutcome outcome = run(job(3, 1.0f));
    EXPECT_EQ(outcome.status, VideoOutcome::WriteFailed);
    EXPECT_EQ(writer.frames, 1);
    // The first frame takes one attempt; the second uses up the whole allowance, and the remaining
    // 88 frames are not tried.
    EXPECT_EQ(writer.attempts, 1 + kFrameAttempts);
    // Giving up still finishes the file once, unlike a cancel, which abandons it.
    EXPECT_EQ(writer.finishes, 1);
    // The text is set once per frame and not again for each retry.
    EXPECT_EQ(progress.texts.size(), 2u);
}

TEST_F(SlideshowScriptTest, NoFrameOrAWriterThatDoesNotOpenWritesNothing)
{
    // 0.01 s is 0.3 of a frame, so there is nothing to show and the writer is not even asked to
    // open.
    EXPECT_EQ(run(job(3, 0.01f)).status, VideoOutcome::OpenFailed);
    EXPECT_FALSE(writer.opened);
    writer.opens = false;
    EXPECT_EQ(run(job(1, 1.0f)).status, VideoOutcome::OpenFailed);
    // Holds for both runs, since they share the writer.
    EXPECT_EQ(writer.attempts, 0);
}

// A cancel stops at the frame during which it came, also in the middle of a photo that
// lasts as long as its track, and the file is abandoned, not finished.
TEST_F(SlideshowScriptTest, ACancelStopsAtTheFrameThatNoticedItAndKeepsNothing)
{
    const std::string track = sine("minute.wav", 60.0, 8000);
    // For the third row, poll 1 comes before photo one, polls 2 to 4 after its three frames, poll
    // 5 before photo two and poll 6 after its first frame: 4 frames. In the last row attempts 1
    // and 2 succeed, and attempts 3 and 4 fail at polls 4 and 5, so a cancel also ends the
    // retries. In the first row poll 31 follows frame 30.
    const struct {
        const char* what;
        int photos;
        float seconds;
        bool withTrack;
        int cancelAtPoll;  // one poll before each photo, one after each frame attempt
        int failingFrom;   // attempts from this one on fail; 0 none
        int frames;
    } cases[] = {
        {"one photo for a minute's track, cancelled after a second", 1, 60.0f, true, 31, 0, 30},
        {"the same without a track", 1, 60.0f, false, 3, 0, 2},
        {"in the second photo's first frame", 3, 0.1f, false, 6, 0, 4},
        {"before the first photo", 3, 0.1f, false, 1, 0, 0},
        {"while a frame keeps failing", 2, 1.0f, false, 5, 3, 2},
    };
    for (const auto& c : cases) {
        // Hides the fixture's writer so that each case starts its counts at zero; run() would use
        // the shared one and is not called here.
        ScriptedWriter writer;
        writer.failing = [from = c.failingFrom](int attempt) { return from > 0 && attempt >= from; };
        RecordingProgress steps;
        steps.cancelAtPoll = c.cancelAtPoll;
        std::unique_ptr<DMMediaLoader> reader;
        SlideshowJob j = job(c.photos, c.seconds);
        if (c.withTrack) {
            reader.reset(createMediaLoader());
            reader->setSkipVideo(true);
            ASSERT_TRUE(reader->open(track));
            // The reader is declared outside the if so that it outlives the run that uses this
            // pointer.
            j.audio = reader.get();
            j.audioPath = track;
        }
        testing::internal::CaptureStdout();
        const VideoOutcome outcome = writeSlideshow(j, writer, steps);
        testing::internal::GetCapturedStdout();
        // The status alone does not tell a cancelled run from a finished one, so a caller has to
        // look at cancelled too.
        EXPECT_EQ(outcome.status, VideoOutcome::Written) << c.what << ": a cancel is no failure";
        EXPECT_TRUE(outcome.cancelled) << c.what;
        EXPECT_EQ(writer.frames, c.frames) << c.what;
        EXPECT_EQ(steps.polls, c.cancelAtPoll) << c.what << ": polled on after the cancel";
        EXPECT_EQ(writer.abandons, 1) << c.what;
        EXPECT_EQ(writer.finishes, 0) << c.what;
    }
}

// With the real writer a cancelled slideshow leaves the folder as it was: a video
// already at the path keeps its bytes, and no partial or temporary file stays.
TEST_F(SlideshowFilesTest, ACancelledSlideshowLeavesTheFolderAsItWas)
{
    const std::string red = photo("red.png", Qt::red);
    for (const bool existing : {false, true}) {
        // A folder of its own, so the photo's file does not turn up in the listing.
        const TempFolder out;
        const std::string target = out / "show.mp4";
        if (existing)
            testsupport::writeFile(target, "an earlier video");
        SlideshowJob job;
        job.photos = {red};
        job.width = 32;
        job.height = 32;
        job.quality = 0.5f;
        job.outputPath = target;
        // 1800 frames, far more than are written before the cancel comes.
        job.secondsPerPhoto = 60.0f;
        RecordingProgress steps;
        steps.cancelAtPoll = 10;
        std::unique_ptr<DMMediaSaver> writer(createMediaSaver());
        testing::internal::CaptureStdout();
        const VideoOutcome outcome = writeSlideshow(job, *writer, steps);
        testing::internal::GetCapturedStdout();
        // The writer is destroyed first, so the listing shows what is left after its own clean-up.
        writer.reset();
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_EQ(outcome.status, VideoOutcome::Written);
        // Poll 1 comes before the photo and polls 2 to 10 after frames 1 to 9, so the cancel is
        // noticed after the ninth text.
        EXPECT_EQ(steps.texts.size(), 9u) << "frames written after the cancel";
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out.path()))
            names.push_back(entry.path().filename().string());
        // The full list of names is compared, so a leftover under any other name fails as well.
        EXPECT_EQ(names, existing ? std::vector<std::string>{"show.mp4"} : std::vector<std::string>{});
        if (existing)
            EXPECT_TRUE(testsupport::readFile(target) == "an earlier video") << "the earlier video was replaced";
    }
}

TEST_F(SlideshowScriptTest, ATrackThatNeverDeliversStopsTheSound)
{
    EmptyTrack track;
    SlideshowJob j = job(2, 0.2f);
    j.audio = &track;
    // Needed for opening the track again after its end.
    j.audioPath = "track.wav";
    const VideoOutcome outcome = run(j);
    EXPECT_EQ(outcome.status, VideoOutcome::Written);
    // The sound stream was set up, because the track says that it has audio; it simply stays empty
    // while the video goes on.
    EXPECT_TRUE(writer.audioOn);
    // 0.2 s is 6 frames for each of the two photos, none lost to the silent track.
    EXPECT_EQ(writer.frames, 12);
    EXPECT_EQ(track.opens, 1);  // reopened once, then left alone
    EXPECT_EQ(writer.samples, 0u);
}

// The tile's profile is converted to sRGB, not to the display's: with an Adobe RGB
// display the old way would leave Adobe RGB pixels unchanged.
TEST_F(SlideshowScriptTest, TheProfileTileConvertsToSrgbWhateverTheDisplay)
{
    const std::vector<uint8_t> adobe = builtInProfile(DMColorManager::ProfileAdobeRgb);
    // The override lasts beyond this test unless it is withdrawn, which the last line does with
    // nullopt.
    overrideDisplayProfileForTesting(adobe);
    // 0.04 s is 1.2 frames and gives one, which is then the writer's last frame.
    SlideshowJob plain = job(1, 0.04f);
    run(plain);
    // Copied now, because the next run writes over lastFrame.
    const IntImage unconverted = writer.lastFrame;

    ImageModColorProfile tile(DMColorManager::ProfileAdobeRgb, nullptr);
    SlideshowJob tagged = plain;
    // The job holds a pointer to the tile, so the tile must outlive the runs, and switching it off
    // later takes effect without a new job.
    tagged.mods.push(&tile);
    run(tagged);
    IntImage expected = unconverted;
    // The wanted pixels come from the plain frame, converted in place from Adobe RGB to sRGB.
    ASSERT_TRUE(convertBetweenProfiles(expected, adobe, builtInProfile(DMColorManager::ProfileSrgb)));

    Rgba16 before, after, wanted;
    // The centre of the 16 x 12 frame.
    unconverted.pixel16(8, 6, before);
    writer.lastFrame.pixel16(8, 6, after);
    expected.pixel16(8, 6, wanted);
    // More than 5 of 255 levels in red: enough to tell a conversion from the small differences of
    // 2 allowed below.
    EXPECT_GT(std::abs(int(after.r) - int(before.r)) / 257, 5) << "no conversion";
    EXPECT_NEAR(after.r / 257, wanted.r / 257, 2);
    EXPECT_NEAR(after.g / 257, wanted.g / 257, 2);
    EXPECT_NEAR(after.b / 257, wanted.b / 257, 2);

    // A tile that is switched off must leave the sample exactly as it was, which also shows that
    // the change above came from the tile.
    tile.enabled = false;
    run(tagged);
    writer.lastFrame.pixel16(8, 6, after);
    EXPECT_EQ(after.r, before.r);
    overrideDisplayProfileForTesting(std::nullopt);
}

}  // namespace
