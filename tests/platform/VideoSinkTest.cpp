/*
 * Writes short clips through the video sink and reads the finished files back with a probe, so the
 * checks cover what reached the disk. Times count 10,000,000 units to the second, and picture
 * times must rise strictly. A sink is opened, fed pictures and optionally sound, then finalized
 * explicitly or by its destructor before the file is probed.
 */
#include "platform/VideoSink.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/MediaClips.h"

namespace {

using testsupport::probe;

platform::VideoSinkFormat smallFormat(bool audio, int sampleRate = 44100)
{
    platform::VideoSinkFormat f;
    f.width = 32;
    f.height = 16;
    f.frameDurationCount = 1;
    f.frameDurationScale = 25;
    f.meanBitRate = 200000;
    f.gopSize = 10;
    f.audio = audio;
    f.sampleRate = sampleRate;
    return f;
}

// YUY2 takes two bytes per pixel, brightness in the even bytes and colour in the odd ones, where
// 128 is neutral. A 32 x 16 picture needs 1024 bytes.
std::vector<uint8_t> greyYuy2(int width, int height, uint8_t luma)
{
    std::vector<uint8_t> frame(size_t(width) * 2 * height);
    for (size_t i = 0; i < frame.size(); i += 2) {
        frame[i] = luma;
        frame[i + 1] = 128;
    }
    return frame;
}

TEST(VideoSinkTest, PictureTimesMustGrow)
{
    testsupport::TempFolder folder;
    platform::VideoSink sink;
    ASSERT_TRUE(sink.open(folder / "t.mp4", smallFormat(false)));
    const auto frame = greyYuy2(32, 16, 100);
    EXPECT_TRUE(sink.writeVideo(frame.data(), 0));
    EXPECT_FALSE(sink.writeVideo(frame.data(), 0));
    EXPECT_TRUE(sink.writeVideo(frame.data(), 400000)); // 1/25 s
    // Earlier than the last accepted time, so refused. Refusals do not end the recording: the file
    // still finalizes and holds just the two accepted pictures.
    EXPECT_FALSE(sink.writeVideo(frame.data(), -1));
    const std::vector<int16_t> sound(64);
    EXPECT_FALSE(sink.writeAudio(sound.data(), 32, 0, 7256)); // no sound track
    EXPECT_TRUE(sink.finalize());
    EXPECT_FALSE(sink.isOpen());
    EXPECT_EQ(probe(folder / "t.mp4", "v:0", "stream=nb_frames")["nb_frames"], "2");
}

struct ContainerCase {
    const char* name;
    const char* brand;
    int sampleRate;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ContainerCase.
void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.name; }

class VideoSinkContainerTest : public testing::TestWithParam<ContainerCase> {};

TEST_P(VideoSinkContainerTest, TheExtensionNamesTheContainer)
{
    const ContainerCase c = GetParam();
    testsupport::TempFolder folder;
    const std::string path = folder / c.name;
    {
        platform::VideoSink sink;
        ASSERT_TRUE(sink.open(path, smallFormat(true, c.sampleRate)));
        const auto frame = greyYuy2(32, 16, 60);
        // Stereo sound for one picture: 44100 / 25 = 1764 frames, hence 3528 samples. The rates
        // used all divide evenly by 25, so 25 rounds make exactly one second.
        std::vector<int16_t> sound(size_t(c.sampleRate) / 25 * 2, 1000);
        for (int i = 0; i < 25; ++i) {
            ASSERT_TRUE(sink.writeVideo(frame.data(), int64_t(i) * 400000));
            ASSERT_TRUE(sink.writeAudio(sound.data(), sound.size() / 2, int64_t(i) * 400000, 400000));
        }
        // Going out of scope finalizes the file.
    }
    EXPECT_EQ(probe(path, "", "format_tags=major_brand")["TAG:major_brand"], c.brand);
    EXPECT_EQ(probe(path, "a:0", "stream=sample_rate")["sample_rate"], std::to_string(c.sampleRate));
    EXPECT_NEAR(std::stod(probe(path, "a:0", "stream=duration")["duration"]), 1.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Extensions, VideoSinkContainerTest,
                         testing::Values(ContainerCase{"a.mov", "qt  ", 44100}, ContainerCase{"b.MP4", "isom", 22050},
                                         ContainerCase{"c.m4v", "isom", 48000}));

} // namespace
