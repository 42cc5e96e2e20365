/*
 * Turns images and sound blocks into a video file through a platform sink. Each picture is
 * converted to YUY2 and each block to 16-bit stereo samples, then stamped with a time computed
 * from running counters of what came before. The sink exists only between a successful open and
 * the next finish or abandon, and its presence is the test for an open file. Bit rate and
 * key-frame spacing are worked out once, at open, from size, frame rate and quality.
 */
#include "media/DMMediaSaverWindows.h"

#include "platform/Parallel.h"
#include "platform/VideoSink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double kHundredNanosecondsPerSecond = 1e7;

// q^1.5 as the encoder settings take it: sqrt(q) x q in single precision.
float qualityPower(float quality) { return std::sqrt(quality) * quality; }

// Truncates instead of rounding. No lower clamp is needed: for inputs of 0..255 the smallest sum
// is a chroma of 128 - 0.439 x 255, about 16.
uint8_t toByte(double value) { return uint8_t(std::min(value, 255.0)); }

// The chroma of a pair comes from its first pixel, as YUY2 writers commonly do.
template <typename Sample, int Shift>
void convertRows(const IntImage& frame, const Sample* samples, int width, int height, uint8_t* out)
{
    const int components = frame.componentCount;
    // Images with one or two components have no separate green and blue to read, so their first
    // sample serves for all three.
    const bool grey = frame.format == IntImage::Grey || components < 3;
    const size_t rowBytes = size_t(width / 2) * 4;
    // Each row writes only its own rowBytes of out, so the rows do not depend on one another.
    parallelFor(0, height, [&](int y) {
        uint8_t* row = out + size_t(y) * rowBytes;
        const Sample* line = y < frame.height ? samples + size_t(y) * size_t(frame.width) * size_t(components) : nullptr;
        for (int j = 0; j < width / 2; ++j) {
            double r0 = 0, g0 = 0, b0 = 0, r1 = 0, g1 = 0, b1 = 0;
            // Both pixels of a pair must lie inside the frame. With a frame 5 wide and an output 6
            // wide, the third pair is black as a whole, although pixel 4 exists.
            if (line && 2 * j + 1 < frame.width) {
                const Sample* p0 = line + size_t(2 * j) * size_t(components);
                const Sample* p1 = p0 + components;
                if (grey) {
                    r0 = g0 = b0 = double(p0[0] >> Shift);
                    r1 = g1 = b1 = double(p1[0] >> Shift);
                } else {
                    r0 = double(p0[0] >> Shift), g0 = double(p0[1] >> Shift), b0 = double(p0[2] >> Shift);
                    r1 = double(p1[0] >> Shift), g1 = double(p1[1] >> Shift), b1 = double(p1[2] >> Shift);
                }
            }
            uint8_t* m = row + size_t(j) * 4;
            // The bytes run Y0 U Y1 V in video range: white gives 0.859 x 255 + 16, so 235, and
            // black gives 16 with both chroma bytes at 128.
            m[0] = toByte(0.257 * r0 + 0.504 * g0 + 0.098 * b0 + 16);
            m[1] = toByte(0.439 * b0 - 0.291 * g0 - 0.148 * r0 + 128);
            m[2] = toByte(0.257 * r1 + 0.504 * g1 + 0.098 * b1 + 16);
            m[3] = toByte(0.439 * r0 - 0.368 * g0 - 0.071 * b0 + 128);
        }
    });
}

} // namespace

uint32_t videoMeanBitRate(int width, int height, float quality)
{
    const int64_t pixels = int64_t(width) * int64_t(height);
    const int64_t base = int64_t(double(pixels) * 0.3);
    const float rate = float(10 * pixels - base) * qualityPower(quality) + float(base);
    // Written as a negated test so that NaN, from a NaN or negative quality, also ends here and
    // never reaches the integer conversion.
    if (!(rate >= 0.0f))
        return 0;
    return rate >= 4294967295.0f ? std::numeric_limits<uint32_t>::max() : uint32_t(rate);
}

uint32_t videoGopSize(float framesPerSecond, float quality)
{
    // Both ends are truncated before interpolating: 30 frames per second gives 60 and 7, so
    // quality 0.25 yields 60 - 53 x 0.125 = 53.375, returned as 53.
    const int a = int(2.0f * framesPerSecond);
    const int b = int(0.25f * framesPerSecond);
    const float gop = float(a) - float(a - b) * qualityPower(quality);
    return gop >= 0.0f ? uint32_t(gop) : 0;
}

int64_t toHundredNanoseconds(const VideoLoaderSaverTime& time)
{
    if (time.scale <= 0)
        return 0;
    const double units = double(time.count) / double(time.scale) * kHundredNanosecondsPerSecond;
    // The limit sits just under 2^63, because converting a larger double to int64_t is undefined.
    // A time of 1001/30000 s becomes 333666.
    return units >= 9.2e18 ? std::numeric_limits<int64_t>::max() : int64_t(units);
}

int64_t audioBlockDuration(size_t elements, int channelCount, int sampleRate)
{
    if (channelCount <= 0 || sampleRate <= 0)
        return 0;
    // Whole sample frames only; a leftover element adds no length. 2048 elements in stereo at
    // 44100 Hz are 1024 frames, or 232199 units.
    const size_t frames = elements / size_t(channelCount);
    return int64_t(double(frames) / double(sampleRate) * kHundredNanosecondsPerSecond);
}

void convertFrameToYuy2(const IntImage& frame, int width, int height, uint8_t* out)
{
    if (frame.hasBuffer() && frame.depth == IntImage::Depth16)
        convertRows<uint16_t, 8>(frame, frame.data16(), width, height, out);
    else if (frame.hasBuffer() && frame.depth == IntImage::Depth8)
        convertRows<uint8_t, 0>(frame, frame.data8(), width, height, out);
    else
        convertRows<uint8_t, 0>(IntImage(), nullptr, width, height, out); // no pixels: all black
}

DMMediaSaver* createMediaSaver() { return new DMMediaSaverWindows(); }

DMMediaSaverWindows::DMMediaSaverWindows() = default;

// Does nothing more after finish or abandon, since both leave the sink empty.
DMMediaSaverWindows::~DMMediaSaverWindows() { finish(); }

bool DMMediaSaverWindows::open(const DMString& path, int frameWidth, int frameHeight,
                               VideoLoaderSaverTime frameDuration, int audio, int rate, float frameQuality,
                               int codecCode)
{
    // A second open completes the earlier file rather than leaving it half written.
    finish();
    codec = codecCode;
    videoStreamIndex = 0;
    audioStreamIndex = 1;
    framesWritten = 0;
    samplesWritten = 0;
    samplePending = false;
    // YUY2 stores pixels in pairs, hence the even width. A width of 1 becomes 0 and is refused
    // below.
    width = frameWidth % 2 != 0 ? frameWidth - 1 : frameWidth;
    height = frameHeight;
    // Keeps the low 32 bits of the count; a value that turns negative here fails the check below.
    frameDurationCount = int32_t(uint32_t(frameDuration.count));
    frameDurationScale = frameDuration.scale;
    // A zero count makes this infinite or NaN, but the value is used only once the check below has
    // passed.
    framesPerSecond = float(frameDurationScale) / float(frameDurationCount);
    quality = frameQuality;
    sampleRate = rate;
    audioOn = audio == 1;

    bool ready = codec != 3 // no WMV3 encoder on this platform
                 && width > 0 && height > 0 && frameDurationCount > 0 && frameDurationScale > 0
                 && (!audioOn || sampleRate > 0);
    if (ready) {
        // NaN is tested first because std::clamp would hand it through unchanged.
        const float q = std::isnan(quality) ? 0.0f : std::clamp(quality, 0.0f, 1.0f);
        platform::VideoSinkFormat format;
        format.width = width;
        format.height = height;
        format.frameDurationCount = frameDurationCount;
        format.frameDurationScale = frameDurationScale;
        format.meanBitRate = videoMeanBitRate(width, height, q);
        // 1 fps at quality 1 gives 0, which no encoder takes: one key frame per frame.
        format.gopSize = std::max<uint32_t>(videoGopSize(framesPerSecond, q), 1);
        format.audio = audioOn;
        format.sampleRate = sampleRate;
        auto made = std::make_unique<platform::VideoSink>();
        // The member takes the sink only after it has opened, so a failed open leaves no sink and
        // later frames are refused.
        ready = made->open(path, format);
        if (ready)
            sink = std::move(made);
    }
    if (!ready) {
        std::printf("could not initialize sink writer...\n");
        return false;
    }
    return true;
}

bool DMMediaSaverWindows::writeVideoFrame(const IntImage& frame)
{
    if (!sink)
        return false;
    // Read before the counter moves, so the first frame is stamped 0.
    const VideoLoaderSaverTime time = videoTime();
    yuy2.resize(size_t(width / 2) * 4 * size_t(height));
    convertFrameToYuy2(frame, width, height, yuy2.data());
    // A frame that was not written takes no time, so a retry keeps its place and the
    // sound paced against the pictures does not run ahead.
    if (!sink->writeVideo(yuy2.data(), toHundredNanoseconds(time)))
        return false;
    ++framesWritten;
    return true;
}

VideoLoaderSaverTime DMMediaSaverWindows::videoTime() const
{
    // Multiplying integers keeps long files from drifting: 30 frames of 1001/30000 give exactly
    // 30030/30000.
    return VideoLoaderSaverTime{uint64_t(uint32_t(frameDurationCount)) * framesWritten, frameDurationScale};
}

bool DMMediaSaverWindows::writeAudio(const AudioBlock& block)
{
    if (!audioOn || block.empty())
        return true;
    if (!sink) {
        std::printf("writing audio failed\n");
        return false;
    }
    // The start must be read before samplesWritten grows, or the block would be stamped with its
    // own end. The counter advances even if the sink then refuses the block, so later sound keeps
    // its place in time.
    const int64_t start = toHundredNanoseconds(audioTime());
    const int64_t duration = audioBlockDuration(block.size(), channelCount, sampleRate);
    samplesWritten += block.size();
    // A sample held back from the previous block goes first. Blocks of 5 and then 3 elements are
    // written as 4 and 4 samples; the second starts at frame 5 / 2 = 2, right where the first
    // ended.
    pcm.clear();
    if (samplePending)
        pcm.push_back(pendingSample);
    for (uint32_t element : block)
        pcm.push_back(int16_t(uint16_t(element & 0xFFFFu)));
    samplePending = pcm.size() % 2 != 0;
    if (samplePending) {
        pendingSample = pcm.back();
        pcm.pop_back();
    }
    const bool ok = sink->writeAudio(pcm.data(), pcm.size() / 2, start, duration);
    if (!ok)
        std::printf("writing audio failed\n");
    return ok;
}

VideoLoaderSaverTime DMMediaSaverWindows::audioTime() const
{
    return VideoLoaderSaverTime{samplesWritten / uint64_t(channelCount), sampleRate};
}

bool DMMediaSaverWindows::finish()
{
    // With nothing open there is nothing to fail, so a repeated call returns true even if the
    // first one returned false.
    if (!sink)
        return true;
    const bool ok = sink->finalize();
    sink.reset();
    // A lone held-back sample is dropped, so it cannot leak into the next file.
    samplePending = false;
    return ok;
}

void DMMediaSaverWindows::abandon()
{
    if (sink)
        sink->abandon();
    sink.reset();
    samplePending = false;
}
