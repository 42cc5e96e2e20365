#pragma once
// The video writer over the platform's video sink: frames converted to YUY2 and
// stamped in 100-ns units, sound blocks stamped from the sample counter.

#include <memory>

#include "media/DMMediaSaver.h"

namespace platform {
class VideoSink;
}

// Mean bit rate for a frame size and quality (0..1): 0.3 bit per pixel at 0 up to
// 10 bits per pixel at 1.
uint32_t videoMeanBitRate(int width, int height, float quality);
// Frames between key frames: twice the frame rate at quality 0 down to a quarter of it at 1.
uint32_t videoGopSize(float framesPerSecond, float quality);
// Seconds of a time in 100-ns units, truncated.
int64_t toHundredNanoseconds(const VideoLoaderSaverTime& time);
// 100-ns length of a block of elements over channelCount channels at sampleRate.
int64_t audioBlockDuration(size_t elements, int channelCount, int sampleRate);
// Writes width x height YUY2 pixels (width even, width * 2 bytes a row) from the
// frame: 8-bit bytes or the high byte of 16-bit samples, grey as R = G = B, alpha
// ignored; the frame is cut or padded with black at its right and bottom edges.
void convertFrameToYuy2(const IntImage& frame, int width, int height, uint8_t* out);

class DMMediaSaverWindows : public DMMediaSaver {
public:
    DMMediaSaverWindows();
    // An open file is finished as finish() does.
    ~DMMediaSaverWindows() override;

    bool open(const DMString& path, int width, int height, VideoLoaderSaverTime frameDuration, int audio,
              int sampleRate, float quality, int codec) override;
    bool writeVideoFrame(const IntImage& frame) override;
    VideoLoaderSaverTime videoTime() const override;
    bool writeAudio(const AudioBlock& block) override;
    VideoLoaderSaverTime audioTime() const override;
    bool finish() override;
    void abandon() override;

private:
    std::unique_ptr<platform::VideoSink> sink; // open from a successful open to finish
    int videoStreamIndex = 0;
    int audioStreamIndex = 1;
    bool audioOn = true;
    int codec = 1;                 // 3 WMV3, any other value H.264
    int width = 0;                 // even
    int height = 0;
    float framesPerSecond = 30.0f;
    int32_t frameDurationCount = 0;
    int32_t frameDurationScale = 0;
    int sampleRate = 44100;
    int channelCount = 2;
    int bitsPerSample = 16;
    float quality = 1.0f;
    uint64_t framesWritten = 0;
    uint64_t samplesWritten = 0;   // elements, over both channels
    std::vector<uint8_t> yuy2;     // one converted frame, reused
    std::vector<int16_t> pcm;      // one block's samples, reused
    // A block of an odd number of elements leaves its last sample here for the next
    // block, so left and right keep their places.
    bool samplePending = false;
    int16_t pendingSample = 0;
};
