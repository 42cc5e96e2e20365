#pragma once
// The media reader over FFmpeg: the first video and the first audio stream of a file,
// frames scaled to 16-bit RGB (BT.709 coefficients) and sound resampled to
// interleaved stereo signed 16-bit samples at the source's own rate.

#include <cstdlib>
#include <memory>

#include "media/DMMediaLoader.h"

struct AVChannelLayout;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

class DMMediaLoaderWindows : public DMMediaLoader {
public:
    DMMediaLoaderWindows();
    ~DMMediaLoaderWindows() override;

    bool open(const DMString& path) override;
    int readVideoFrame(IntImage& frame, VideoLoaderSaverTime& time) override;
    int readAudio(AudioBlock& block, VideoLoaderSaverTime& time) override;
    void close() override;
    bool isOpen() const override { return openFlag; }
    bool hasAudio() const override { return audioPresent; }
    bool hasVideo() const override { return videoPresent; }
    int audioSampleRate() const override { return sampleRate; }
    VideoLoaderSaverTime duration() const override { return durationTime; }
    void setSkipVideo(bool skip) override { skipVideo = skip; }

private:
    VideoLoaderSaverTime durationTime;
    int sampleRate = 0;
    int channelCount = 0;
    VideoLoaderSaverTime videoTimeBase;  // {numerator, denominator}
    VideoLoaderSaverTime audioTimeBase;
    int outputWidth = 0;
    int outputHeight = 0;
    AVFormatContext* formatContext = nullptr;
    AVCodecContext* videoCodec = nullptr;
    AVCodecContext* audioCodec = nullptr;
    int videoStreamIndex = -1;
    int audioStreamIndex = -1;
    bool audioPresent = false;
    bool videoPresent = false;
    bool skipVideo = false;
    AVFrame* decodedFrame = nullptr;
    AVPacket* packet = nullptr;
    // The scaler's RGB48 output, one plane, made for the first frame decoded (a header
    // alone can declare the largest size the reader takes). Ours, not FFmpeg's, so the
    // bound on FFmpeg's allocations leaves the reader's whole frame size to it.
    std::unique_ptr<uint8_t, void (*)(void*)> picture{nullptr, std::free};
    uint8_t* picturePlanes[4] = {};
    int pictureLineSizes[4] = {};
    SwsContext* scaler = nullptr;
    int scalerWidth = 0;                 // source the scaler was made for
    int scalerHeight = 0;
    int scalerFormat = -1;
    SwrContext* resampler = nullptr;
    int resamplerFormat = -1;            // source the resampler was made for
    int resamplerRate = 0;
    AVChannelLayout* resamplerLayout = nullptr; // owned
    IntImage queuedFrame;                // the frame queue: at most one frame
    bool frameQueued = false;
    VideoLoaderSaverTime queuedFrameTime;
    AudioBlock audioBuffer;
    VideoLoaderSaverTime audioBufferTime;
    // Decoding state: a decoder that took a packet is asked for frames until it has
    // none, before the next packet is read.
    bool videoDecoderBusy = false;
    bool audioDecoderBusy = false;
    bool draining = false;               // end of file reached, decoders flushed
    bool ended = false;

    int decodeStep();
    bool takeVideoFrame();
    bool takeAudioFrame();
    bool makeScaler(int width, int height, int pixelFormat, bool fullRangeTag);
    bool makePicture();
    bool makeResampler(int sampleFormat, int rate, const AVChannelLayout& layout);
};
