/*
 * Checks the video saver at three levels: its pure arithmetic (bit rate, key-frame spacing, time
 * stamps, YUY2 pixels), the counters that pace sound against picture, and whole files written to a
 * temporary folder. The file tests follow one path: create a saver, open it, write frames and
 * audio blocks, finish. They then look at the result with ffprobe, ffmpeg or the project's own
 * loader. Finishing has to come before such a look, because the target name holds the new video
 * only from then on. Small helpers build flat images, a coloured patch on grey and a sine tone, so
 * expected values can be worked out by hand.
 */
#include "media/DMMediaSaver.h"
#include "media/DMMediaSaverWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "media/DMMediaLoader.h"
#include "tests/support/MediaClips.h"

namespace {

namespace fs = std::filesystem;
using testsupport::probe;
using testsupport::TempFolder;

// Given as {count, scale}: one frame lasts 10000 ticks of 1/299999 s. The odd scale is useful
// because sums miss round values: three frames end at 30000/299999 = 0.1000003 s, which shows up
// rounding mistakes that an exact 30 frames per second would hide.
constexpr VideoLoaderSaverTime kSlideshowFrame{10000, 299999}; // 29.9999 frames per second

// ---- the pure pieces: encoder settings, stamps, the YUY2 conversion ----

struct BitRateCase {
    int width, height;
    float quality;
    uint32_t bitRate;
};

TEST(DMMediaSaverTest, MeanBitRateRunsFromBaseToTenBitsPerPixel)
{
    // At 1920 x 1080 there are 2,073,600 pixels. Quality 0 gives 0.3 bit for each, 622,080, and
    // quality 1 gives 10 bits, 20,736,000. The frame rate takes no part in the result.
    for (const BitRateCase& c : {BitRateCase{1920, 1080, 0.0f, 622080}, BitRateCase{1920, 1080, 1.0f, 20736000},
                                 BitRateCase{2, 1, 1.0f, 20}})
        EXPECT_EQ(videoMeanBitRate(c.width, c.height, c.quality), c.bitRate) << c.width << " q " << c.quality;
    // 0.25^1.5 = 0.125 of the way: (20736000 - 622080) / 8 + 622080.
    EXPECT_EQ(videoMeanBitRate(1920, 1080, 0.25f), 3136320u);
}

struct GopCase {
    float fps, quality;
    uint32_t gop;
};

TEST(DMMediaSaverTest, GopSizeRunsFromTwiceToAQuarterOfTheFrameRate)
{
    // The result is cut, not rounded: 2 x 29.9999 = 59.9998 gives 59 and 30 / 4 = 7.5 gives 7. At
    // one frame per second and full quality 0.25 becomes 0, so code that uses the value has to
    // cope with a zero.
    for (const GopCase& c : {GopCase{30.0f, 0.0f, 60}, GopCase{30.0f, 1.0f, 7}, GopCase{29.9999f, 0.0f, 59},
                             GopCase{29.9999f, 1.0f, 7}, GopCase{1.0f, 1.0f, 0}, GopCase{1.0f, 0.0f, 2}})
        EXPECT_EQ(videoGopSize(c.fps, c.quality), c.gop) << c.fps << " q " << c.quality;
}

TEST(DMMediaSaverTest, StampsAreTruncatedHundredNanoseconds)
{
    // 30000 / 299999 s is 1,000,003.33 units of 100 ns, and the fraction is dropped.
    EXPECT_EQ(toHundredNanoseconds({30000, 299999}), 1000003);
    EXPECT_EQ(toHundredNanoseconds({3, 1}), 30000000);
    EXPECT_EQ(toHundredNanoseconds({1024, 44100}), 232199);
    // A scale of zero yields 0 instead of a division by zero.
    EXPECT_EQ(toHundredNanoseconds({7, 0}), 0);
    // The first argument counts elements over both channels: 2048 elements are 1024 sample frames,
    // hence the same 232199 as above.
    EXPECT_EQ(audioBlockDuration(2048, 2, 44100), 232199);
    // One element is only half a stereo frame. Incomplete frames count for nothing, so the
    // duration is 0 and not the 113 units that half a frame would last.
    EXPECT_EQ(audioBlockDuration(1, 2, 44100), 0);
    EXPECT_EQ(audioBlockDuration(88200, 2, 44100), 10000000);
}

// Fills an image by repeating the samples over its components, in storage order. One value
// therefore makes grey in any format, while a colour needs one value per component, as in four for
// RGBA. The list must not be empty, since its size is the divisor of the index.
IntImage solidImage(int width, int height, int format, int depth, std::initializer_list<int> samples)
{
    IntImage image(width, height, format, depth);
    const std::vector<int> values(samples);
    const size_t n = size_t(width) * height * image.componentCount;
    for (size_t i = 0; i < n; ++i) {
        const int v = values[i % values.size()];
        if (depth == IntImage::Depth16)
            image.data16()[i] = uint16_t(v);
        else
            image.data8()[i] = uint8_t(v);
    }
    return image;
}

// One conversion: the source image, the output size, which may differ from the image's, and the
// expected bytes at both ends of the output. Checking the two corners is enough to tell picture
// from padding.
struct Yuy2Case {
    const char* what;
    IntImage image;
    int width, height;
    std::vector<uint8_t> first;  // Y0 U Y1 V of the top-left macro-pixel
    std::vector<uint8_t> last;   // of the bottom-right one
};

TEST(DMMediaSaverTest, Yuy2ConversionUsesTheLimitedRangeFormulas)
{
    const std::vector<uint8_t> black{16, 128, 16, 128};
    std::vector<Yuy2Case> cases;
    cases.push_back({"grey 16-bit 65535", solidImage(4, 2, IntImage::Grey, IntImage::Depth16, {65535}), 4, 2,
                     {235, 128, 235, 128}, {235, 128, 235, 128}});
    cases.push_back({"zero 16-bit RGB", solidImage(4, 2, IntImage::RGB, IntImage::Depth16, {0}), 4, 2, black, black});
    // Red: Y = 0.257 x 255 + 16 = 81.5, U = 128 - 0.148 x 255 = 90.3, V = 0.439 x 255 + 128 = 239.9.
    cases.push_back({"red 8-bit RGBA, alpha ignored", solidImage(2, 1, IntImage::RGBA, IntImage::Depth8, {255, 0, 0, 0}),
                     2, 1, {81, 90, 81, 239}, {81, 90, 81, 239}});
    // The high byte of a 16-bit sample: 0x80FF reads as 128, Y = 0.859 x 128 + 16 = 125.95.
    cases.push_back({"16-bit high byte", solidImage(2, 1, IntImage::RGB, IntImage::Depth16, {0x80FF}), 2, 1,
                     {125, 128, 125, 128}, {125, 128, 125, 128}});
    // A smaller image is padded with black to the right and below.
    cases.push_back({"padded", solidImage(2, 1, IntImage::Grey, IntImage::Depth8, {255}), 4, 2,
                     {235, 128, 235, 128}, black});
    // A pair whose second pixel lies outside the image is black as a whole.
    cases.push_back({"odd image width", solidImage(3, 1, IntImage::Grey, IntImage::Depth8, {255}), 4, 1,
                     {235, 128, 235, 128}, black});
    // A larger image is cut.
    cases.push_back({"cut", solidImage(8, 8, IntImage::RGB, IntImage::Depth8, {255, 255, 255}), 2, 2,
                     {235, 128, 235, 128}, {235, 128, 235, 128}});
    // An image without any pixels must still fill the whole output with black.
    cases.push_back({"no pixels", IntImage(), 2, 2, black, black});
    for (const Yuy2Case& c : cases) {
        // YUY2 takes two bytes per pixel. The buffer starts out as 7, a value that none of the
        // cases expects, so bytes the conversion leaves unwritten in the compared corners make the
        // test fail.
        std::vector<uint8_t> out(size_t(c.width) * 2 * c.height, 7);
        convertFrameToYuy2(c.image, c.width, c.height, out.data());
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), c.first) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(out.end() - 4, out.end()), c.last) << c.what;
    }
}

// Two neighbouring pixels share one U and one V but keep their own luma. Red beside blue tells the
// possible choices apart: averaging the pair would move U well away from red's 90.
TEST(DMMediaSaverTest, PairChromaComesFromItsFirstPixel)
{
    IntImage image(2, 1, IntImage::RGB, IntImage::Depth8);
    const uint8_t pixels[] = {255, 0, 0, 0, 0, 255}; // red, then blue
    std::copy(pixels, pixels + 6, image.data8());
    uint8_t out[4];
    convertFrameToYuy2(image, 2, 1, out);
    EXPECT_EQ(out[0], 81);  // red's luma
    EXPECT_EQ(out[1], 90);  // red's U
    EXPECT_EQ(out[2], 40);  // blue's luma: 0.098 x 255 + 16 = 40.99, truncated
    EXPECT_EQ(out[3], 239); // red's V
}

// ---- the writer ----

IntImage patchFrame(int width, int height, int r, int g, int b)
{
    // Multiplying by 257 stretches 8-bit levels over the full 16-bit range: 255 x 257 = 65535, and
    // the high byte stays the original level. The background is grey 40.
    IntImage frame = solidImage(width, height, IntImage::RGB, IntImage::Depth16, {40 * 257, 40 * 257, 40 * 257});
    // The patch covers the middle half in both directions. For 96 x 64 that is x from 24 to 71 and
    // y from 16 to 47, so samples at the centre and near a corner are clear of its edges.
    for (int y = height / 4; y < height * 3 / 4; ++y)
        for (int x = width / 4; x < width * 3 / 4; ++x)
            frame.setPixel16(x, y, Rgba16{uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257), 65535});
    return frame;
}

// Makes interleaved stereo at 440 Hz. The firstFrame argument carries the phase on, so blocks
// written one after another join without a click. Signed samples are stored as their unsigned
// 16-bit pattern, which readers have to cast back.
AudioBlock sineBlock(size_t frames, size_t firstFrame, int rate, bool rightSilent = false)
{
    AudioBlock block(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(firstFrame + i) / rate;
        const int16_t v = int16_t(std::lround(12000.0 * std::sin(2 * M_PI * 440.0 * t)));
        block[2 * i] = uint16_t(v);
        block[2 * i + 1] = rightSilent ? 0u : uint16_t(v);
    }
    return block;
}

// Writes `frames` frames and a sine of `seconds` at 44100 Hz, paced as the slideshow does.
void writeClip(DMMediaSaver& saver, const IntImage& frame, int frames, double seconds)
{
    const size_t totalSamples = size_t(seconds * 44100);
    size_t written = 0;
    for (int i = 0; i < frames; ++i) {
        // A failed ASSERT in a helper leaves only the helper. The calling test carries on and is
        // merely marked as failed.
        ASSERT_TRUE(saver.writeVideoFrame(frame));
        // The second condition is what ends this loop once the tone is used up. Ninety slideshow
        // frames last 3.00001 s and the tone exactly 3 s, so the saver can still ask for sound
        // when none is left; the loop would then hand over empty blocks without end.
        while (saver.needsAudio() && written < totalSamples) {
            const size_t n = std::min<size_t>(1024, totalSamples - written);
            ASSERT_TRUE(saver.writeAudio(sineBlock(n, written, 44100)));
            written += n;
        }
    }
    // Sound that reaches beyond the last frame is written here, as the pacing above stops asking
    // for it once it has caught up with the picture.
    while (written < totalSamples) {
        const size_t n = std::min<size_t>(1024, totalSamples - written);
        ASSERT_TRUE(saver.writeAudio(sineBlock(n, written, 44100)));
        written += n;
    }
}

// A field that ffprobe did not report arrives as empty text. Turning it into -1 makes the
// comparison fail with a readable message, where std::stod would throw.
double number(const std::string& text) { return text.empty() ? -1.0 : std::stod(text); }

// The parameter is the file extension without its dot; each value runs the test below once.
class DMMediaSaverContainerTest : public testing::TestWithParam<const char*> {};

TEST_P(DMMediaSaverContainerTest, WritesMainProfileH264AndAacInAnMp4)
{
    TempFolder folder;
    const std::string path = folder / (std::string("clip.") + GetParam());
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    ASSERT_TRUE(saver->open(path, 320, 240, kSlideshowFrame, 1, 44100, 0.5f, 1));
    const IntImage frame = patchFrame(320, 240, 200, 60, 30);
    writeClip(*saver, frame, 90, 3.0);
    // 90 frames x 10000 ticks, counted when frames are written and before the file is finished.
    EXPECT_EQ(saver->videoTime().count, 900000u);
    ASSERT_TRUE(saver->finish());

    auto video = probe(path, "v:0", "stream=codec_name,profile,width,height,duration,color_space,color_range,"
                                    "color_primaries,color_transfer,pix_fmt");
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["profile"], "Main");
    EXPECT_EQ(video["pix_fmt"], "yuv420p");
    EXPECT_EQ(video["width"], "320");
    EXPECT_EQ(video["height"], "240");
    // This tag names the BT.601 matrix, the one the YUY2 formulas use, and "tv" their limited
    // range. A change to the formulas needs matching tags, or players will show shifted colours.
    EXPECT_EQ(video["color_space"], "smpte170m");
    EXPECT_EQ(video["color_range"], "tv");
    EXPECT_EQ(video["color_primaries"], "bt709");
    EXPECT_EQ(video["color_transfer"], "bt709");
    // One frame's length, about 0.033 s, is the tolerance for both durations.
    const double frame30 = 10000.0 / 299999.0;
    EXPECT_NEAR(number(video["duration"]), 3.0, frame30);
    auto audio = probe(path, "a:0", "stream=codec_name,sample_rate,channels,duration");
    EXPECT_EQ(audio["codec_name"], "aac");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    EXPECT_NEAR(number(audio["duration"]), 3.0, frame30);
    // ".m4v" too goes through the plain mp4 muxer.
    auto format = probe(path, "", "format=format_name:format_tags=major_brand");
    EXPECT_NE(format["format_name"].find("mp4"), std::string::npos);
    EXPECT_EQ(format["TAG:major_brand"], "isom");
    // The fourth frame is stamped 1,000,003 (0.1000003 s).
    std::string times;
    testsupport::runCommand("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time"
                            " -of csv=p=0 " + testsupport::quoted(path), &times);
    std::istringstream lines(times);
    std::vector<double> stamps;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            stamps.push_back(number(line));
    ASSERT_EQ(stamps.size(), 90u) << times;
    // Index 3 is the fourth frame. The tolerance leaves room for the six decimals ffprobe prints.
    EXPECT_NEAR(stamps[3], 0.1000003, 2e-6);

    // The patch decoded (BT.601, as tagged) comes back within 6 levels.
    std::string rgb;
    // The filter counts from zero and picks frame 45, in the middle of the clip, as raw RGB with
    // three bytes per pixel and no header.
    testsupport::runCommand("ffmpeg -v error -nostdin -i " + testsupport::quoted(path)
                                + " -vf 'select=eq(n\\,45)' -frames:v 1 -f rawvideo -pix_fmt rgb24 -",
                            &rgb);
    // Must hold before the pointer below is used: it reads row 120, column 160 straight from the
    // buffer.
    ASSERT_EQ(rgb.size(), size_t(320 * 240 * 3));
    const uint8_t* centre = reinterpret_cast<const uint8_t*>(rgb.data()) + (120 * 320 + 160) * 3;
    EXPECT_NEAR(centre[0], 200, 6);
    EXPECT_NEAR(centre[1], 60, 6);
    EXPECT_NEAR(centre[2], 30, 6);
}

INSTANTIATE_TEST_SUITE_P(Extensions, DMMediaSaverContainerTest, testing::Values("mp4", "m4v"));

TEST(DMMediaSaverTest, CountersGiveTheTimesAndThePacing)
{
    TempFolder folder;
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    ASSERT_TRUE(saver->open(folder / "pace.mov", 64, 48, kSlideshowFrame, 1, 44100, 1.0f, 1));
    // With both clocks at zero the sound is not behind, so a writer starts with a video frame.
    EXPECT_FALSE(saver->needsAudio());
    EXPECT_TRUE(saver->audioCaughtUp());
    const IntImage frame = patchFrame(64, 48, 128, 128, 128);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(saver->writeVideoFrame(frame));
    EXPECT_EQ(saver->videoTime().count, 30000u);
    EXPECT_EQ(saver->videoTime().scale, 299999);
    EXPECT_TRUE(saver->needsAudio());
    EXPECT_FALSE(saver->audioCaughtUp());
    // 0.1000003 s of video wants 4411 sample frames: 4410 are not enough.
    ASSERT_TRUE(saver->writeAudio(sineBlock(4410, 0, 44100)));
    EXPECT_EQ(saver->audioTime().count, 4410u);
    EXPECT_EQ(saver->audioTime().scale, 44100);
    EXPECT_TRUE(saver->needsAudio());
    // A single sample frame tips the balance: 0.1000003 s x 44100 = 4410.01, which only 4411
    // covers. Pacing thus compares exact times, not rounded sample counts.
    ASSERT_TRUE(saver->writeAudio(sineBlock(1, 4410, 44100)));
    EXPECT_FALSE(saver->needsAudio());
    EXPECT_TRUE(saver->audioCaughtUp());
    // Nothing to write is a success; an empty block moves nothing.
    EXPECT_TRUE(saver->writeAudio(AudioBlock()));
    EXPECT_EQ(saver->audioTime().count, 4411u);
    EXPECT_TRUE(saver->finish());
}

// A block with an odd number of elements ends on a left sample whose right partner comes in the
// next block. The saver has to carry it over between calls.
TEST(DMMediaSaverTest, AnOddBlockKeepsLeftAndRightInPlace)
{
    TempFolder folder;
    const std::string path = folder / "odd.mp4";
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    ASSERT_TRUE(saver->open(path, 64, 48, {1000, 30000}, 1, 44100, 0.5f, 1));
    // Right silent, left a tone, handed over in blocks of 1023 elements: with the odd
    // element written at once every other block would swap the channels.
    const AudioBlock all = sineBlock(44100, 0, 44100, true);
    size_t at = 0;
    for (int i = 0; at < all.size(); ++i) {
        // Three blocks hold about 1534 sample frames, 0.035 s, close to the 1/30 s of one video
        // frame, so picture and sound advance roughly together.
        if (i % 3 == 0)
            ASSERT_TRUE(saver->writeVideoFrame(patchFrame(64, 48, 128, 128, 128)));
        const size_t n = std::min<size_t>(1023, all.size() - at);
        ASSERT_TRUE(saver->writeAudio(AudioBlock(all.begin() + long(at), all.begin() + long(at + n))));
        at += n;
    }
    // Halving each block by itself would lose the odd elements: 86 blocks x 511 plus 111 from the
    // last make 44057, not 44100.
    EXPECT_EQ(saver->audioTime().count, 44100u); // elements counted, halved
    ASSERT_TRUE(saver->finish());

    std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    reader->setSkipVideo(true);
    ASSERT_TRUE(reader->open(path));
    double left = 0, right = 0;
    size_t frames = 0;
    AudioBlock block;
    VideoLoaderSaverTime time;
    // The loop takes 3 as the sign of a delivered block and stops at any other result.
    while (reader->readAudio(block, time) == 3) {
        for (size_t k = 0; k + 1 < block.size(); k += 2) {
            // The cast through int16_t restores the sign; without it small negative samples would
            // count as values near 65535.
            left += std::abs(int16_t(uint16_t(block[k])));
            right += std::abs(int16_t(uint16_t(block[k + 1])));
        }
        frames += block.size() / 2;
    }
    // AAC codes sound in packets of 1024 sample frames, so the decoded length may differ by
    // padding; two packets are allowed.
    EXPECT_NEAR(double(frames), 44100.0, 2048.0);
    // Swapped channels in every other block would bring the two sums close together, far from this
    // ratio.
    EXPECT_GT(left, 1000.0 * right);
}

TEST(DMMediaSaverTest, AnOddWidthLosesAColumn)
{
    TempFolder folder;
    const std::string path = folder / "odd.mp4";
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    // An odd width is accepted and cut to the even number below, 641 to 640, while an odd height
    // makes open fail, as a later test shows.
    ASSERT_TRUE(saver->open(path, 641, 360, kSlideshowFrame, 0, 44100, 0.2f, 1));
    const IntImage frame = patchFrame(641, 360, 90, 90, 90);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(saver->writeVideoFrame(frame));
    ASSERT_TRUE(saver->finish());
    auto video = probe(path, "v:0", "stream=width,height");
    EXPECT_EQ(video["width"], "640");
    EXPECT_EQ(video["height"], "360");
    EXPECT_TRUE(probe(path, "a:0", "stream=codec_name").empty()); // audio off: no sound track
}

TEST(DMMediaSaverTest, OneFramePerSecondAtFullQualityStillWrites)
{
    TempFolder folder;
    const std::string path = folder / "still.mov";
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    // These settings give a key-frame spacing of 0 (1 / 4, truncated), and the file must
    // nevertheless open and encode.
    ASSERT_TRUE(saver->open(path, 64, 64, {1, 1}, 1, 48000, 1.0f, 1));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(saver->writeVideoFrame(patchFrame(64, 64, 10, 200, 10)));
    // All three seconds of sound come as one block after the last frame: pacing is a service to
    // the caller, not a condition for writing.
    ASSERT_TRUE(saver->writeAudio(sineBlock(48000 * 3, 0, 48000)));
    ASSERT_TRUE(saver->finish());
    auto video = probe(path, "v:0", "stream=nb_frames,duration");
    EXPECT_EQ(video["nb_frames"], "3");
    EXPECT_NEAR(number(video["duration"]), 3.0, 0.01);
    EXPECT_EQ(probe(path, "a:0", "stream=sample_rate")["sample_rate"], "48000");
}

TEST(DMMediaSaverTest, AGreyPatchReadsBackThroughTheReader)
{
    TempFolder folder;
    const std::string path = folder / "grey.mp4";
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    ASSERT_TRUE(saver->open(path, 96, 64, kSlideshowFrame, 0, 44100, 1.0f, 1));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(saver->writeVideoFrame(patchFrame(96, 64, 180, 180, 180)));
    ASSERT_TRUE(saver->finish());
    std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    ASSERT_TRUE(reader->open(path));
    EXPECT_FALSE(reader->hasAudio());
    IntImage frame;
    VideoLoaderSaverTime time;
    ASSERT_EQ(reader->readVideoFrame(frame, time), 3);
    // The loader returns 16-bit samples, and dividing by 257 brings them back to the 0 to 255
    // scale of patchFrame. Six levels are allowed for the loss in coding.
    for (int v : testsupport::rgb16At(frame, 48, 32))
        EXPECT_NEAR(v / 257.0, 180, 6);
    for (int v : testsupport::rgb16At(frame, 2, 2))
        EXPECT_NEAR(v / 257.0, 40, 6);
}

// ---- files: nothing half-made, nothing replaced by a failure ----

TEST(DMMediaSaverTest, AFailedOpenLeavesNoFileAndKeepsAnOldOne)
{
    TempFolder folder;
    const std::string keep = folder / "keep.mp4";
    testsupport::writeFile(keep, "an earlier video");
    struct Case {
        const char* what;
        std::string path;
        int width, height;
        VideoLoaderSaverTime duration;
        int sampleRate;
        int codec;
    };
    // Each case spoils one argument and keeps the others valid, so a failure points at a single
    // check. Those aimed at the existing file also prove that a refused open does not touch it.
    for (const Case& c : {Case{"WMV3", keep, 64, 48, kSlideshowFrame, 44100, 3},
                          Case{"odd height", keep, 64, 47, kSlideshowFrame, 44100, 1},
                          Case{"no frame duration", keep, 64, 48, {0, 30000}, 44100, 1},
                          Case{"no sample rate", keep, 64, 48, kSlideshowFrame, 0, 1},
                          Case{"AAC has no such rate", keep, 64, 48, kSlideshowFrame, 12345, 1},
                          Case{"no size", keep, 0, 0, kSlideshowFrame, 44100, 1},
                          Case{"unknown extension", folder / "clip.xyz", 64, 48, kSlideshowFrame, 44100, 1},
                          Case{"image sequence", folder / "clip.png", 64, 48, kSlideshowFrame, 44100, 1},
                          Case{"no folder", folder / "missing/clip.mp4", 64, 48, kSlideshowFrame, 44100, 1}}) {
        std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(saver->open(c.path, c.width, c.height, c.duration, 1, c.sampleRate, 1.0f, c.codec)) << c.what;
        // The exact comparison also fails if the message is printed twice or joined by other
        // output.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "could not initialize sink writer...\n") << c.what;
        EXPECT_FALSE(saver->writeVideoFrame(patchFrame(64, 48, 1, 2, 3))) << c.what;
        // After a failed open there is no file to complete, and finishing nothing counts as
        // success.
        EXPECT_TRUE(saver->finish()) << c.what;
    }
    EXPECT_EQ(testsupport::readFile(keep), "an earlier video");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    // Neither a temporary file nor the "missing" folder may remain; open does not create folders.
    EXPECT_EQ(left, std::vector<std::string>{"keep.mp4"});
}

TEST(DMMediaSaverTest, TheFileTakesItsNameWhenFinished)
{
    TempFolder folder;
    const std::string path = folder / "late.mp4";
    testsupport::writeFile(path, "an earlier video");
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    ASSERT_TRUE(saver->open(path, 64, 48, kSlideshowFrame, 0, 44100, 1.0f, 1));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(saver->writeVideoFrame(patchFrame(64, 48, 50, 50, 50)));
    // While frames are being written, the target name still holds the old content, so a run that
    // breaks off does not cost the user the earlier video.
    EXPECT_EQ(testsupport::readFile(path), "an earlier video");
    ASSERT_TRUE(saver->finish());
    EXPECT_EQ(probe(path, "v:0", "stream=nb_frames")["nb_frames"], "4");
    // One entry in the folder means the working file is gone after finish.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(DMMediaSaverTest, ASecondOpenOrDeletionFinishesTheFile)
{
    TempFolder folder;
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    ASSERT_TRUE(saver->open(folder / "first.mp4", 64, 48, kSlideshowFrame, 0, 44100, 1.0f, 1));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(saver->writeVideoFrame(patchFrame(64, 48, 50, 50, 50)));
    ASSERT_TRUE(saver->open(folder / "second.mp4", 64, 48, kSlideshowFrame, 0, 44100, 1.0f, 1));
    EXPECT_EQ(saver->videoTime().count, 0u); // fresh counters
    // The file is complete as soon as the second open returns, although finish was not called:
    // open ends the previous file first and then resets the counters.
    EXPECT_EQ(probe(folder / "first.mp4", "v:0", "stream=nb_frames")["nb_frames"], "5");
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(saver->writeVideoFrame(patchFrame(64, 48, 50, 50, 50)));
    // Deletion without finish has to complete the file too, but its result is then lost; callers
    // who need to know about failure must call finish themselves.
    saver.reset();
    EXPECT_EQ(probe(folder / "second.mp4", "v:0", "stream=nb_frames")["nb_frames"], "2");
}

TEST(DMMediaSaverTest, FinishReportsAFileThatCouldNotBeCompleted)
{
    TempFolder folder;
    fs::create_directory(folder / "gone");
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    ASSERT_TRUE(saver->open(folder / "gone/clip.mp4", 64, 48, kSlideshowFrame, 0, 44100, 1.0f, 1));
    ASSERT_TRUE(saver->writeVideoFrame(patchFrame(64, 48, 50, 50, 50)));
    fs::remove_all(folder / "gone"); // the finished file has nowhere to go
    // The failure shows only here, since open and the write had both succeeded. Ignoring this
    // result would mean taking a lost video for a saved one.
    EXPECT_FALSE(saver->finish());
    EXPECT_FALSE(fs::exists(folder / "gone"));
}

TEST(DMMediaSaverTest, WritingWithoutAFileFails)
{
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    EXPECT_FALSE(saver->writeVideoFrame(patchFrame(4, 4, 1, 1, 1)));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(saver->writeAudio(sineBlock(4, 0, 44100)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "writing audio failed\n");
    // An empty block is accepted before the check for an open file, so it succeeds even here.
    EXPECT_TRUE(saver->writeAudio(AudioBlock()));
    // The audio clock has a usable rate before the first open, so its time can be worked out
    // without dividing by zero.
    EXPECT_EQ(saver->audioTime().scale, 44100);
}

TEST(DMMediaSaverTest, OffersTheVideoSaveTypes)
{
    std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
    std::vector<DMString> lists, names;
    std::vector<SaveTypeOptions> options;
    saver->videoSaveTypes(lists, &names, &options);
    EXPECT_EQ(lists, (std::vector<DMString>{"mov", "m4v", "mp4"}));
    EXPECT_EQ(names, (std::vector<DMString>{"h.264 (mov)", "h.264 (m4v)", "h.264 (mp4)"}));
    ASSERT_EQ(options.size(), 3u);
    for (const SaveTypeOptions& o : options) {
        EXPECT_EQ(o.usesQuality, 1);
        EXPECT_EQ(o.bitsPerSample, 8);
        // The same number the other tests pass as the last argument of open.
        EXPECT_EQ(o.formatCode, 1);
    }
    GrowStringArray growLists, growNames;
    GrowArray<SaveTypeOptions> growOptions;
    saver->videoSaveTypes(growLists, &growNames, &growOptions);
    EXPECT_EQ(growLists.toStringVector(), lists);
    EXPECT_EQ(growNames.toStringVector(), names);
    ASSERT_EQ(growOptions.count, 3);
    EXPECT_EQ(growOptions[2].formatCode, 1);
    // Names and options may be left out with null. The call appends to the list instead of
    // replacing it, so the three entries from before grow to six; callers who reuse a list must
    // empty it first.
    saver->videoSaveTypes(growLists, nullptr, nullptr);
    EXPECT_EQ(growLists.count, 6);
}

} // namespace
