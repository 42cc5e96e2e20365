#include "media/DMMediaLoader.h"
#include "media/DMMediaLoaderWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "tests/support/ChildRun.h"
#include "tests/support/MediaClips.h"
#include "tests/support/SanitizerBuild.h"

namespace {

namespace fs = std::filesystem;
using testsupport::MediaClips;

std::unique_ptr<DMMediaLoader> openReader(const std::string& path, bool skipVideo = false)
{
    std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    reader->setSkipVideo(skipVideo);
    EXPECT_TRUE(reader->open(path)) << path;
    return reader;
}

struct Sound {
    std::vector<int16_t> left, right;
    int answersOfOne = 0;
    int lastAnswer = 0;
};

// Every block until the end (at most `limit` reads).
Sound readAllAudio(DMMediaLoader& reader, int limit = 100000)
{
    Sound sound;
    AudioBlock block;
    for (int i = 0; i < limit; ++i) {
        VideoLoaderSaverTime time;
        sound.lastAnswer = reader.readAudio(block, time);
        if (sound.lastAnswer == 1) {
            ++sound.answersOfOne;
            continue;
        }
        if (sound.lastAnswer != 3)
            break;
        EXPECT_EQ(block.size() % 2, 0u);
        for (size_t k = 0; k + 1 < block.size(); k += 2) {
            EXPECT_EQ(block[k] >> 16, 0u);
            sound.left.push_back(int16_t(uint16_t(block[k])));
            sound.right.push_back(int16_t(uint16_t(block[k + 1])));
        }
    }
    return sound;
}

double rms(const std::vector<int16_t>& s)
{
    double sum = 0;
    for (int16_t v : s)
        sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

// Zero crossings per second, twice the frequency of a pure tone.
double toneFrequency(const std::vector<int16_t>& s, int rate)
{
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0))
            ++crossings;
    return s.empty() ? 0 : crossings / 2.0 / (double(s.size()) / rate);
}

TEST(DMMediaLoaderTest, CreatedReaderIsClosedAtTheDefaultTimes)
{
    testing::internal::CaptureStdout();
    std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CREATING VideoLoaderWindows\n");
    EXPECT_FALSE(reader->isOpen());
    EXPECT_FALSE(reader->hasAudio());
    EXPECT_FALSE(reader->hasVideo());
    EXPECT_EQ(reader->duration().count, 0u);
    EXPECT_EQ(reader->duration().scale, 30000);
    IntImage frame;
    VideoLoaderSaverTime time;
    AudioBlock block;
    EXPECT_EQ(reader->readVideoFrame(frame, time), 2);
    EXPECT_EQ(reader->readAudio(block, time), 2);
    testing::internal::CaptureStdout();
    reader.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DELETING DMMediaLoaderWindows\n");
}

TEST(DMMediaLoaderTest, PrintsItsDiagnosticLines)
{
    MediaClips clips;
    auto reader = openReader(clips.path("cover.mp3"));
    testing::internal::CaptureStdout();
    const Sound sound = readAllAudio(*reader);
    const std::string audioLines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sound.lastAnswer, 2);
    // The cover picture's packet belongs to neither stream read.
    EXPECT_NE(audioLines.find("DECODING ignoring packet at time "), std::string::npos);
    EXPECT_NE(audioLines.find("reached end of stream audio\n"), std::string::npos);
    IntImage frame;
    VideoLoaderSaverTime time;
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader->readVideoFrame(frame, time), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "reached end of stream video\n");
}

TEST(DMMediaLoaderTest, MonoSourceGivesEqualLeftAndRight)
{
    MediaClips clips;
    auto reader = openReader(clips.path("mono.wav"));
    EXPECT_TRUE(reader->hasAudio());
    EXPECT_FALSE(reader->hasVideo());
    EXPECT_EQ(reader->audioSampleRate(), 44100);
    const Sound sound = readAllAudio(*reader);
    EXPECT_EQ(sound.lastAnswer, 2);
    EXPECT_NEAR(double(sound.left.size()), 22050.0, 50.0);
    EXPECT_EQ(sound.left, sound.right);
    EXPECT_GT(rms(sound.left), 1000.0);
}

TEST(DMMediaLoaderTest, SixChannelsMixDownToTheirFrontPair)
{
    MediaClips clips;
    auto reader = openReader(clips.path("six.wav"));
    EXPECT_EQ(reader->audioSampleRate(), 48000);
    const Sound sound = readAllAudio(*reader);
    ASSERT_NEAR(double(sound.left.size()), 24000.0, 50.0);
    // Front left carries 440 Hz and front right 1000 Hz at half scale; read as two
    // interleaved channels the six would be a jumble of both and of silence.
    EXPECT_NEAR(toneFrequency(sound.left, 48000), 440.0, 5.0);
    EXPECT_NEAR(toneFrequency(sound.right, 48000), 1000.0, 5.0);
    EXPECT_GT(rms(sound.left), 3000.0);
    EXPECT_GT(rms(sound.right), 3000.0);
}

TEST(DMMediaLoaderTest, SoundIsDeliveredAtTheSourceRate)
{
    MediaClips clips;
    auto reader = openReader(clips.path("low.wav"));
    EXPECT_EQ(reader->audioSampleRate(), 22050);
    const Sound sound = readAllAudio(*reader);
    EXPECT_NEAR(double(sound.left.size()), 11025.0, 30.0);
    EXPECT_NEAR(toneFrequency(sound.left, 22050), 300.0, 5.0);
}

struct DurationCase {
    const char* clip;
    bool audio;
    bool video;
    double seconds;
    double tolerance;
};

void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.clip; }

class DMMediaLoaderDurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(DMMediaLoaderDurationTest, ReportsTheStreamsAndTheDuration)
{
    const DurationCase c = GetParam();
    MediaClips clips;
    auto reader = openReader(clips.path(c.clip));
    EXPECT_EQ(reader->hasAudio(), c.audio);
    EXPECT_EQ(reader->hasVideo(), c.video);
    EXPECT_NEAR(reader->duration().seconds(), c.seconds, c.tolerance);
}

// The A/V clip has 1 s of video and 1.5 s of sound: the video's length wins. A cover
// picture is not a video stream.
INSTANTIATE_TEST_SUITE_P(Clips, DMMediaLoaderDurationTest,
                         testing::Values(DurationCase{"av.mp4", true, true, 1.0, 0.02},
                                         DurationCase{"tone.m4a", true, false, 1.0, 0.05},
                                         DurationCase{"mono.wav", true, false, 0.5, 0.001},
                                         DurationCase{"tone.mp3", true, false, 1.0, 0.1},
                                         DurationCase{"cover.mp3", true, false, 1.0, 0.1},
                                         DurationCase{"silent.mp4", false, true, 1.0 / 3.0, 0.02}));

TEST(DMMediaLoaderTest, SkippingVideoReadsSoundWithoutAnsweringOne)
{
    MediaClips clips;
    auto reader = openReader(clips.path("av.mp4"), true);
    const Sound sound = readAllAudio(*reader);
    EXPECT_EQ(sound.answersOfOne, 0);
    EXPECT_EQ(sound.lastAnswer, 2);
    EXPECT_NEAR(double(sound.left.size()) / 44100.0, 1.5, 0.05);
}

TEST(DMMediaLoaderTest, ReadingSoundOfAVideoOnlyFileAnswersOnePerFrameThenTwo)
{
    MediaClips clips;
    auto reader = openReader(clips.path("silent.mp4"));
    const Sound sound = readAllAudio(*reader);
    EXPECT_EQ(sound.answersOfOne, 10);
    EXPECT_EQ(sound.lastAnswer, 2);
    AudioBlock block;
    VideoLoaderSaverTime time;
    IntImage frame;
    EXPECT_EQ(reader->readAudio(block, time), 2);
    // The last frame decoded while sound was asked for is still there for the frame reader.
    EXPECT_EQ(reader->readVideoFrame(frame, time), 3);
    EXPECT_EQ(reader->readVideoFrame(frame, time), 2);

    auto skipping = openReader(clips.path("silent.mp4"), true);
    EXPECT_EQ(skipping->readAudio(block, time), 2);
    EXPECT_EQ(skipping->readAudio(block, time), 2);
}

TEST(DMMediaLoaderTest, FramesOfAnAVFileComeWithTheirTimesAndTheSoundAlongside)
{
    MediaClips clips;
    auto reader = openReader(clips.path("av.mp4"));
    IntImage frame;
    AudioBlock scratch;
    int frames = 0;
    double last = -1;
    for (int i = 0; i < 1000; ++i) {
        VideoLoaderSaverTime time;
        const int answer = reader->nextVideoFrame(frame, time, scratch);
        if (answer == 2)
            break;
        if (answer != 3)
            continue;
        EXPECT_NEAR(time.seconds(), frames / 30.0, 1e-6);
        EXPECT_GT(time.seconds(), last);
        last = time.seconds();
        EXPECT_EQ(frame.width, 64);
        EXPECT_EQ(frame.height, 48);
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    // A reader of frames alone comes to the end even with sound left waiting.
    auto framesOnly = openReader(clips.path("av.mp4"));
    VideoLoaderSaverTime time;
    int answer = 0;
    for (int reads = 0; reads < 10000 && answer != 2; ++reads)
        answer = framesOnly->readVideoFrame(frame, time);
    EXPECT_EQ(answer, 2);
}

struct FrameSizeCase {
    const char* clip;
    int width;
    int height;
};

void PrintTo(const FrameSizeCase& c, std::ostream* os) { *os << c.clip; }

class DMMediaLoaderFrameSizeTest : public testing::TestWithParam<FrameSizeCase> {};

TEST_P(DMMediaLoaderFrameSizeTest, FramesAreSixteenBitRgbAtTheShownSize)
{
    const FrameSizeCase c = GetParam();
    MediaClips clips;
    auto reader = openReader(clips.path(c.clip));
    IntImage frame;
    VideoLoaderSaverTime time;
    ASSERT_EQ(reader->readVideoFrame(frame, time), 3);
    EXPECT_EQ(frame.width, c.width);
    EXPECT_EQ(frame.height, c.height);
    EXPECT_EQ(frame.format, IntImage::RGB);
    EXPECT_EQ(frame.depth, IntImage::Depth16);
    EXPECT_EQ(time.count, 0u);
}

// 720 x 32 / 27 = 853.3; 1080p is coded 1088 rows high but shows 1080.
INSTANTIATE_TEST_SUITE_P(Clips, DMMediaLoaderFrameSizeTest,
                         testing::Values(FrameSizeCase{"sar.mp4", 853, 480}, FrameSizeCase{"hd.mp4", 1920, 1080},
                                         FrameSizeCase{"patches.avi", 64, 32}));

TEST(DMMediaLoaderTest, FrameTimesKeepTheTimeBaseNumerator)
{
    MediaClips clips;
    auto reader = openReader(clips.path("ntsc.avi"));
    IntImage frame;
    VideoLoaderSaverTime time;
    for (int i = 0; i <= 30; ++i)
        ASSERT_EQ(reader->readVideoFrame(frame, time), 3) << i;
    EXPECT_EQ(time.count, 30u * 1001u);
    EXPECT_EQ(time.scale, 30000);
    EXPECT_DOUBLE_EQ(time.seconds(), 1.001);
    EXPECT_NEAR(reader->duration().seconds(), 36 * 1001 / 30000.0, 1e-9);
}

TEST(DMMediaLoaderTest, FullRangeJpegFramesReachBlackAndWhite)
{
    MediaClips clips;
    auto reader = openReader(clips.path("patches.avi"));
    IntImage frame;
    VideoLoaderSaverTime time;
    ASSERT_EQ(reader->readVideoFrame(frame, time), 3);
    EXPECT_EQ(testsupport::rgb16At(frame, 16, 16), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(testsupport::rgb16At(frame, 48, 16), (std::array<int, 3>{65535, 65535, 65535}));
}

TEST(DMMediaLoaderTest, ReadingAfterTheEndKeepsAnsweringTwo)
{
    MediaClips clips;
    auto reader = openReader(clips.path("silent.mp4"));
    IntImage frame;
    VideoLoaderSaverTime time;
    int frames = 0;
    int answer;
    while ((answer = reader->readVideoFrame(frame, time)) == 3)
        ++frames;
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(answer, 2);
    AudioBlock block;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reader->readVideoFrame(frame, time), 2);
        EXPECT_EQ(reader->readAudio(block, time), 2);
        EXPECT_EQ(reader->nextVideoFrame(frame, time, block), 2);
    }
    // Opening again starts over.
    ASSERT_TRUE(reader->open(clips.path("silent.mp4")));
    EXPECT_EQ(reader->readVideoFrame(frame, time), 3);
    reader->close();
    EXPECT_FALSE(reader->isOpen());
    EXPECT_FALSE(reader->hasVideo());
    EXPECT_EQ(reader->readVideoFrame(frame, time), 2);
}

// Whatever a broken file holds, opening fails or reading comes to an end.
TEST(DMMediaLoaderTest, BrokenFilesFailToOpenOrEndTheirReading)
{
    MediaClips clips;
    const std::string folder = clips.folder();
    testsupport::writeFile(folder + "/text.mp4", "this is not a video file, only some words\n");
    testsupport::writeFile(folder + "/empty.wav", "");
    const std::string whole = testsupport::readFile(clips.path("av.mp4"));
    testsupport::writeFile(folder + "/cut.mp4", whole.substr(0, whole.size() / 2));
    ASSERT_TRUE(testsupport::ffmpeg("-i " + testsupport::quoted(clips.path("av.mp4")) + " -c copy -movflags +faststart",
                                    folder + "/fast.mp4"));
    const std::string fast = testsupport::readFile(folder + "/fast.mp4");
    testsupport::writeFile(folder + "/cutfast.mp4", fast.substr(0, fast.size() / 2));
    const std::string wav = testsupport::readFile(clips.path("mono.wav"));
    testsupport::writeFile(folder + "/cut.wav", wav.substr(0, 100));

    ASSERT_EQ(::mkfifo((folder + "/pipe.mp4").c_str(), 0600), 0);
    // Headers FFmpeg itself accepts: a frame wider than the reader takes, a sample
    // aspect ratio that would widen 720 pixels to 720 million.
    testsupport::writeFile(folder + "/big.y4m", "YUV4MPEG2 W20000 H4000 F30:1 Ip A1:1 C420jpeg\nFRAME\n");
    testsupport::writeFile(folder + "/wide.y4m", "YUV4MPEG2 W720 H480 F30:1 Ip A1000000:1 C420jpeg\nFRAME\n");
    // The WAV header's sample rate (bytes 24 to 27) set to 0 and to 2^31 - 1.
    for (const auto& [name, rate] : {std::pair<const char*, uint32_t>{"rate0.wav", 0u}, {"ratehuge.wav", 0x7FFFFFFFu}}) {
        std::string bytes = wav;
        for (int i = 0; i < 4; ++i)
            bytes[24 + i] = char((rate >> (8 * i)) & 0xFF);
        testsupport::writeFile(folder + "/" + name, bytes);
    }
    fs::create_directory(folder + "/folder.mp4");

    struct Case {
        std::string name;
        bool opens;
    };
    for (const Case& c : {Case{"text.mp4", false}, Case{"empty.wav", false}, Case{"missing.mp4", false},
                          Case{"pipe.mp4", false}, Case{"folder.mp4", false}, Case{"big.y4m", false},
                          Case{"wide.y4m", false}, Case{"rate0.wav", false}, Case{"ratehuge.wav", false},
                          Case{"cut.mp4", false}, Case{"cutfast.mp4", true}, Case{"cut.wav", true}}) {
        std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
        EXPECT_EQ(reader->open(folder + "/" + c.name), c.opens) << c.name;
        IntImage frame;
        VideoLoaderSaverTime time;
        AudioBlock block;
        int video = 0, audio = 0;
        for (int i = 0; i < 10000 && (video != 2 || audio != 2); ++i) {
            if (video != 2)
                video = reader->readVideoFrame(frame, time);
            if (audio != 2)
                audio = reader->readAudio(block, time);
        }
        EXPECT_EQ(video, 2) << c.name;
        EXPECT_EQ(audio, 2) << c.name;
    }
}

TEST(DMMediaLoaderTest, NamesThatLookLikeUrlsAreOpenedAsFiles)
{
    MediaClips clips;
    const std::string folder = clips.folder();
    const std::string local = folder + "/http:example.wav";
    fs::copy_file(clips.path("mono.wav"), local);
    std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    ASSERT_TRUE(reader->open(local));
    EXPECT_TRUE(reader->hasAudio());
    // A playlist may name other protocols; none of them is run.
    testsupport::writeFile(folder + "/list.m3u8",
                           "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\ntcp://127.0.0.1:9/seg.ts\n#EXT-X-ENDLIST\n");
    testsupport::writeFile(folder + "/list.ffconcat", "ffconcat version 1.0\nfile 'tcp://127.0.0.1:9/seg.ts'\n");
    for (const char* name : {"list.m3u8", "list.ffconcat"}) {
        if (reader->open(folder + "/" + name)) {
            IntImage frame;
            VideoLoaderSaverTime time;
            EXPECT_EQ(reader->readVideoFrame(frame, time), 2) << name;
        }
    }
}

// ---- hostile headers ----

std::string le32(uint32_t v)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return bytes;
}

std::string le16(uint16_t v) { return le32(v).substr(0, 2); }

// 120 bytes: a mono 8 kHz PCM header, then a LIST chunk of size -12 whose INFO entry
// "INAM" declares 0x7FFFFF00 bytes, then an empty data chunk. Without a bound FFmpeg
// zero-fills a buffer of the declared size before its read finds the bytes missing.
std::string listBombWav()
{
    std::string body = "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    body += "LIST" + le32(uint32_t(-12)) + "INFOINAM" + le32(0x7FFFFF00u) + "data" + le32(0);
    body.resize(112, '\0');
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

// The AVI of the clips whose LIST INFO chunk is given size -12 and whose first entry
// ("ISFT") declares 0x7FFFFF00 bytes: the same zero-filled buffer through the AVI reader.
std::string infoBombAvi(std::string avi)
{
    const size_t info = avi.find("INFO");
    if (info == std::string::npos || info < 8 || avi.compare(info - 8, 4, "LIST") != 0 || info + 12 > avi.size())
        return {};
    avi.replace(info - 4, 4, le32(uint32_t(-12)));
    avi.replace(info + 8, 4, le32(0x7FFFFF00u));
    return avi;
}

// An MP3 whose first frame's LAME tag ("Info", written by the encoder) becomes a Xing
// tag claiming 2^31 frames; with framesOnly its flags keep the frame count alone.
std::string lyingMp3(std::string mp3, bool framesOnly)
{
    const size_t tag = mp3.find("Info");
    if (tag == std::string::npos || tag + 12 > mp3.size())
        return {};
    mp3.replace(tag, 4, "Xing");
    if (framesOnly)
        mp3.replace(tag + 4, 4, std::string("\0\0\0\1", 4));
    mp3.replace(tag + 8, 4, std::string("\x80\0\0\0", 4));
    return mp3;
}

// A FLAC whose STREAMINFO claims the most samples its 36 bits hold: 8.6 million seconds
// at 8 kHz. The stream states no bit rate.
std::string lyingFlac(std::string flac)
{
    // "fLaC", the block header, then STREAMINFO: the count in the low 4 bits of its
    // byte 13 and the 4 bytes after.
    if (flac.size() < 26 || flac.compare(0, 4, "fLaC") != 0)
        return {};
    flac[8 + 13] = char(flac[8 + 13] | 0x0F);
    flac.replace(8 + 14, 4, "\xff\xff\xff\xff");
    return flac;
}

// A header's length is believed only when the file can hold it at the stream's rate;
// otherwise the packets are measured. Honest files keep the length their header gives.
TEST(DMMediaLoaderTest, ALengthTheFileCannotHoldIsMeasuredFromItsPackets)
{
    MediaClips clips;
    const std::string folder = clips.folder();
    ASSERT_TRUE(testsupport::ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.5 -c:a libmp3lame "
                                    "-b:a 128k", folder + "/honest.mp3"));
    ASSERT_TRUE(testsupport::ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 -c:a flac",
                                    folder + "/honest.flac"));
    const std::string mp3 = testsupport::readFile(folder + "/honest.mp3");
    const std::string flac = testsupport::readFile(folder + "/honest.flac");
    ASSERT_EQ(mp3.size() / 1000, 25u) << "24 KB of sound at 128 kbit/s";
    const struct {
        const char* name;
        std::string bytes;
        double claimed;  // what the header says, as FFmpeg reads it
        double seconds;
    } cases[] = {
        {"honest.mp3", mp3, 1.5, 1.5},
        {"xing.mp3", lyingMp3(mp3, false), 56097532.0, 1.5},
        {"frames.mp3", lyingMp3(mp3, true), 56097532.0, 1.5},
        {"honest.flac", flac, 1.0, 1.0},
        // Named as an MP3: the demuxer goes by the bytes, not by the name.
        {"flac.mp3", lyingFlac(flac), 8589934.6, 1.0},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        const std::string path = folder + "/" + c.name;
        testsupport::writeFile(path, c.bytes);
        std::string probed;
        testsupport::runCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                    testsupport::quoted(path),
                                &probed);
        EXPECT_NEAR(std::atof(probed.c_str()), c.claimed, c.claimed * 0.05) << c.name << ": the header's length";
        auto reader = openReader(path, true);
        EXPECT_TRUE(reader->hasAudio()) << c.name;
        EXPECT_NEAR(reader->duration().seconds(), c.seconds, 0.1) << c.name;
        const Sound sound = readAllAudio(*reader);
        EXPECT_NEAR(double(sound.left.size()) / reader->audioSampleRate(), c.seconds, 0.1) << c.name;
    }
}

// The bombs and the liar, each in a child process: refused or read to its end within a
// second of the processor and 256 MB of resident memory, the test program's own included.
TEST(DMMediaLoaderTest, HostileMediaIsRefusedOrReadWithinASecondAndAQuarterGigabyte)
{
    MediaClips clips;
    const std::string folder = clips.folder();
    ASSERT_TRUE(testsupport::ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.5 -c:a libmp3lame "
                                    "-b:a 128k", folder + "/honest.mp3"));
    const struct {
        const char* name;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"list.wav", listBombWav(), false},
        {"info.avi", infoBombAvi(testsupport::readFile(clips.path("patches.avi"))), true},
        {"xing.mp3", lyingMp3(testsupport::readFile(folder + "/honest.mp3"), false), true},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        const std::string path = folder + "/" + c.name;
        testsupport::writeFile(path, c.bytes);
        const testsupport::ChildRun run = testsupport::inChild([&] {
            std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
            if (!reader->open(path))
                return 2;
            IntImage frame;
            VideoLoaderSaverTime time;
            AudioBlock block;
            while (reader->nextVideoFrame(frame, time, block) != DMMediaLoader::EndOfStream)
                ;
            while (reader->readAudio(block, time) != DMMediaLoader::EndOfStream)
                ;
            return 3;
        });
        ASSERT_TRUE(run.exited) << c.name;
        EXPECT_EQ(run.code, c.opens ? 3 : 2) << c.name;
        if (testsupport::kSanitizerBuild)
            continue;
        EXPECT_LT(run.seconds, 1.0) << c.name;
        EXPECT_LT(run.peakMb, 256.0) << c.name;
    }
}

// The bound on FFmpeg's allocations leaves the largest real frames readable: one DCI 8K
// picture of packed 16-bit RGB takes 212 MB in one piece.
TEST(DMMediaLoaderTest, AnEightKFrameOfSixteenBitRgbIsStillRead)
{
    MediaClips clips;
    const std::string path = clips.folder() + "/8k.mov";
    ASSERT_TRUE(testsupport::ffmpeg("-f lavfi -i color=c=0xC02040:s=8192x4320:d=0.04 -frames:v 1 -c:v png "
                                    "-pix_fmt rgb48be", path));
    auto reader = openReader(path);
    IntImage frame;
    VideoLoaderSaverTime time;
    AudioBlock scratch;
    ASSERT_EQ(reader->nextVideoFrame(frame, time, scratch), DMMediaLoader::Delivered);
    EXPECT_EQ(frame.width, 8192);
    EXPECT_EQ(frame.height, 4320);
    const auto colour = testsupport::rgb16At(frame, 8000, 4000);
    EXPECT_NEAR(colour[0] / 257, 0xC0, 3);
    EXPECT_NEAR(colour[1] / 257, 0x20, 3);
    EXPECT_NEAR(colour[2] / 257, 0x40, 3);
}

TEST(DMMediaLoaderTest, OffersTheAudioAndVideoFileTypes)
{
    std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    std::vector<DMString> lists, names;
    reader->audioFileTypes(lists, &names);
    EXPECT_EQ(lists, (std::vector<DMString>{"mp3", "wav", "aiff aif", "aac", "m4a", "mp4"}));
    EXPECT_EQ(names, (std::vector<DMString>{"MP3 Audio", "Wav Audio", "AIFF Audio", "AAC Audio", "M4A Audio",
                                            "MP4 Audio"}));
    std::vector<DMString> videoLists, videoNames;
    reader->videoFileTypes(videoLists, &videoNames);
    EXPECT_EQ(videoLists, (std::vector<DMString>{"mov", "m4v", "mp4", "mpeg mpg", "avi"}));
    EXPECT_EQ(videoNames, (std::vector<DMString>{"Quicktime MOV Video", "Quicktime M4V Video", "MP4 Video",
                                                 "MPEG Video", "Microsoft AVI Video"}));
    // Rows are appended; the names may be left out; the older string arrays hold the same.
    reader->videoFileTypes(videoLists, nullptr);
    EXPECT_EQ(videoLists.size(), 10u);
    GrowStringArray growLists, growNames;
    reader->audioFileTypes(growLists, &growNames);
    EXPECT_EQ(growLists.toStringVector(), lists);
    EXPECT_EQ(growNames.toStringVector(), names);
}

} // namespace
