#include "media/DMMediaLoaderWindows.h"

#include "platform/FileSystem.h"
#include "platform/MediaLibraryMemory.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Frames larger than this are refused before any picture buffer is made: a file's
// header can declare any size.
constexpr int kMaxFrameSide = 16384;
constexpr int64_t kMaxFramePixels = int64_t(8192) * 8192;
// Sample rates outside this range are not sound a file can mean.
constexpr int kMaxSampleRate = 768000;
constexpr int kMaxChannels = 64;

bool validTimeBase(AVRational base) { return base.num > 0 && base.den > 0; }

bool validFrameSize(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide
           && width * height <= kMaxFramePixels && av_image_check_size(unsigned(width), unsigned(height), 0, nullptr) == 0;
}

uint64_t multiplyClamped(uint64_t a, uint64_t b)
{
    if (b != 0 && a > std::numeric_limits<uint64_t>::max() / b)
        return std::numeric_limits<uint64_t>::max();
    return a * b;
}

// {ticks x time-base numerator, time-base denominator}: with the numerator dropped a
// stream at 1001/30000 would run a thousand times too fast.
VideoLoaderSaverTime ticksToTime(int64_t ticks, const VideoLoaderSaverTime& timeBase)
{
    VideoLoaderSaverTime t;
    t.scale = timeBase.scale;
    t.count = ticks > 0 ? multiplyClamped(uint64_t(ticks), timeBase.count) : 0;
    return t;
}

VideoLoaderSaverTime frameTime(const AVFrame* frame, const VideoLoaderSaverTime& timeBase)
{
    int64_t pts = frame->pts;
    if (pts == AV_NOPTS_VALUE)
        pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = 0;
    return ticksToTime(pts, timeBase);
}

VideoLoaderSaverTime streamDuration(const AVFormatContext* format, const AVStream* stream,
                                    const VideoLoaderSaverTime& timeBase)
{
    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0)
        return ticksToTime(stream->duration, timeBase);
    // Some containers only know the whole file's length.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return VideoLoaderSaverTime{uint64_t(format->duration), AV_TIME_BASE};
    return VideoLoaderSaverTime{};
}

// Opens and probes a local file for demuxing; null when it does not open or probe.
AVFormatContext* openInput(const std::string& url)
{
    // The whitelist stops a playlist or reference file from making the demuxer fetch
    // URLs or run other protocols.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened != 0)
        return nullptr;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return nullptr;
    }
    return format;
}

// The lowest bit rate a stream that states none is taken to have: below the usual
// speech codecs. A stream this sparse is only measured, never refused.
constexpr int64_t kLowestAssumedBitRate = 8000;

// Whether the file can hold the stream for as long as its header says, at the
// stream's bit rate, with twice the room for a rate that varies and a second for
// a short file. A header can declare any length (an MP3's frame count of 2^31 reads
// as 56 million seconds); the packets are there or not.
bool lengthBelievable(AVFormatContext* format, const AVStream* stream, const VideoLoaderSaverTime& length)
{
    const int64_t bytes = format->pb ? avio_size(format->pb) : -1;
    if (bytes <= 0)
        return true; // nothing to measure against
    const int64_t rate = stream->codecpar->bit_rate > 0 ? stream->codecpar->bit_rate : kLowestAssumedBitRate;
    const double holds = double(bytes) * 8.0 / double(rate);
    return length.seconds() <= 2.0 * holds + 1.0;
}

// The stream's length from its packets, read through the file without decoding:
// from the earliest time stamp to the end of the latest packet.
VideoLoaderSaverTime measuredLength(const std::string& url, int streamIndex, const VideoLoaderSaverTime& timeBase)
{
    AVFormatContext* format = openInput(url);
    AVPacket* packet = av_packet_alloc();
    int64_t start = std::numeric_limits<int64_t>::max();
    int64_t end = std::numeric_limits<int64_t>::min();
    int64_t summed = 0;
    while (format && packet && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == streamIndex && packet->duration >= 0) {
            const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            summed += packet->duration;
            if (at != AV_NOPTS_VALUE && at < std::numeric_limits<int64_t>::max() - packet->duration) {
                start = std::min(start, at);
                end = std::max(end, at + packet->duration);
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    const int64_t ticks = end > start ? end - start : summed;
    return ticksToTime(ticks, timeBase);
}

AVCodecContext* openDecoder(const AVStream* stream, bool threaded)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    if (threaded)
        context->thread_count = 0; // as many as the machine has
    if (avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

// The limited-range twin of a full-range ("J") format, or the format itself.
AVPixelFormat limitedTwin(AVPixelFormat format, bool& fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    default: return format;
    }
}

} // namespace

DMMediaLoader* createMediaLoader()
{
    std::printf("CREATING VideoLoaderWindows\n");
    return new DMMediaLoaderWindows();
}

DMMediaLoaderWindows::DMMediaLoaderWindows() { platform::limitMediaLibraryAllocations(); }

DMMediaLoaderWindows::~DMMediaLoaderWindows()
{
    close();
    std::printf("DELETING DMMediaLoaderWindows\n");
}

void DMMediaLoaderWindows::close()
{
    sws_freeContext(scaler);
    scaler = nullptr;
    scalerWidth = scalerHeight = 0;
    scalerFormat = -1;
    swr_free(&resampler);
    resamplerFormat = -1;
    resamplerRate = 0;
    if (resamplerLayout) {
        av_channel_layout_uninit(resamplerLayout);
        av_freep(&resamplerLayout);
    }
    picture.reset();
    std::memset(picturePlanes, 0, sizeof picturePlanes);
    std::memset(pictureLineSizes, 0, sizeof pictureLineSizes);
    av_frame_free(&decodedFrame);
    av_packet_free(&packet);
    avcodec_free_context(&videoCodec);
    avcodec_free_context(&audioCodec);
    avformat_close_input(&formatContext);
    videoStreamIndex = audioStreamIndex = -1;
    audioPresent = videoPresent = false;
    openFlag = false;
    sampleRate = channelCount = 0;
    outputWidth = outputHeight = 0;
    durationTime = videoTimeBase = audioTimeBase = VideoLoaderSaverTime{};
    frameQueued = false;
    queuedFrameTime = VideoLoaderSaverTime{};
    audioBuffer.clear();
    audioBufferTime = VideoLoaderSaverTime{};
    videoDecoderBusy = audioDecoderBusy = draining = ended = false;
}

bool DMMediaLoaderWindows::open(const DMString& path)
{
    close();
    // Only a regular file: a FIFO given a video's name would block the demuxer for
    // good, a device would feed it without end.
    const int fd = platform::openRegularFileForReading(path);
    if (fd < 0)
        return false;
    ::close(fd);
    // The user's path is always a local file: the "file:" prefix keeps a name like
    // "http:x" a file name.
    const std::string url = "file:" + path;
    formatContext = openInput(url);
    if (!formatContext)
        return false;

    for (unsigned i = 0; i < formatContext->nb_streams; ++i) {
        const AVStream* stream = formatContext->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // A cover picture is stored as a one-frame video stream; it is not the video.
        if (type == AVMEDIA_TYPE_VIDEO && videoStreamIndex < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            videoStreamIndex = int(i);
        else if (type == AVMEDIA_TYPE_AUDIO && audioStreamIndex < 0)
            audioStreamIndex = int(i);
    }

    if (audioStreamIndex >= 0) {
        const AVStream* stream = formatContext->streams[audioStreamIndex];
        if (!validTimeBase(stream->time_base) || !(audioCodec = openDecoder(stream, false))) {
            close();
            return false;
        }
        sampleRate = audioCodec->sample_rate;
        channelCount = audioCodec->ch_layout.nb_channels;
        if (sampleRate <= 0 || sampleRate > kMaxSampleRate || channelCount <= 0 || channelCount > kMaxChannels) {
            close();
            return false;
        }
        audioPresent = true;
        audioTimeBase = VideoLoaderSaverTime{uint64_t(stream->time_base.num), stream->time_base.den};
        durationTime = streamDuration(formatContext, stream, audioTimeBase);
    }

    if (videoStreamIndex >= 0) {
        const AVStream* stream = formatContext->streams[videoStreamIndex];
        if (!validTimeBase(stream->time_base) || !(videoCodec = openDecoder(stream, true))) {
            close();
            return false;
        }
        // The decoded size (1080 for 1080p, not the coded 1088), widened by the
        // sample aspect ratio so non-square pixels show at their shape.
        AVRational aspect = videoCodec->sample_aspect_ratio;
        if (aspect.num <= 0 || aspect.den <= 0)
            aspect = stream->sample_aspect_ratio;
        const int64_t width = videoCodec->width;
        const int64_t height = videoCodec->height;
        const int64_t shown = aspect.num > 0 && aspect.den > 0 ? width * aspect.num / aspect.den : width;
        if (!validFrameSize(width, height) || !validFrameSize(shown, height)) {
            close();
            return false;
        }
        outputWidth = int(shown);
        outputHeight = int(height);
        videoPresent = true;
        videoTimeBase = VideoLoaderSaverTime{uint64_t(stream->time_base.num), stream->time_base.den};
        durationTime = streamDuration(formatContext, stream, videoTimeBase);
    }

    // The length comes from the video stream when there is one, else from the sound.
    const int timedStream = videoPresent ? videoStreamIndex : audioStreamIndex;
    if (timedStream >= 0 && !lengthBelievable(formatContext, formatContext->streams[timedStream], durationTime))
        durationTime = measuredLength(url, timedStream, videoPresent ? videoTimeBase : audioTimeBase);

    decodedFrame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!decodedFrame || !packet) {
        close();
        return false;
    }
    openFlag = true;
    return true;
}

bool DMMediaLoaderWindows::makeScaler(int width, int height, int pixelFormat, bool fullRangeTag)
{
    sws_freeContext(scaler);
    scaler = nullptr;
    scalerFormat = -1;
    if (!validFrameSize(width, height))
        return false;
    bool fullRange = fullRangeTag;
    const AVPixelFormat source = limitedTwin(AVPixelFormat(pixelFormat), fullRange);
    scaler = sws_getContext(width, height, source, outputWidth, outputHeight, AV_PIX_FMT_RGB48LE, SWS_BILINEAR,
                            nullptr, nullptr, nullptr);
    if (!scaler)
        return false;
    int* inverseTable = nullptr;
    int* table = nullptr;
    int sourceRange = 0, destinationRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(scaler, &inverseTable, &sourceRange, &table, &destinationRange, &brightness,
                                 &contrast, &saturation) >= 0) {
        sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_ITU709), fullRange ? 1 : sourceRange, table,
                                 destinationRange, brightness, contrast, saturation);
    }
    scalerWidth = width;
    scalerHeight = height;
    scalerFormat = pixelFormat | (fullRangeTag ? 1 << 16 : 0);
    return true;
}

bool DMMediaLoaderWindows::makeResampler(int sampleFormat, int rate, const AVChannelLayout& layout)
{
    swr_free(&resampler);
    resamplerFormat = -1;
    if (rate <= 0 || rate > kMaxSampleRate || layout.nb_channels <= 0 || layout.nb_channels > kMaxChannels)
        return false;
    // The source's real layout, so more than two channels are mixed down rather than
    // read as stereo; a layout without named channels takes the usual one for its count.
    AVChannelLayout source{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || !av_channel_layout_check(const_cast<AVChannelLayout*>(&layout)))
        av_channel_layout_default(&source, layout.nb_channels);
    else if (av_channel_layout_copy(&source, &layout) < 0)
        return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    bool ok = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, sampleRate, &source,
                                  AVSampleFormat(sampleFormat), rate, 0, nullptr) >= 0
              && swr_init(resampler) >= 0;
    av_channel_layout_uninit(&source);
    if (ok) {
        if (!resamplerLayout)
            resamplerLayout = static_cast<AVChannelLayout*>(av_mallocz(sizeof(AVChannelLayout)));
        else
            av_channel_layout_uninit(resamplerLayout);
        ok = resamplerLayout && av_channel_layout_copy(resamplerLayout, &layout) >= 0;
    }
    if (!ok) {
        swr_free(&resampler);
        return false;
    }
    resamplerFormat = sampleFormat;
    resamplerRate = rate;
    return true;
}

bool DMMediaLoaderWindows::makePicture()
{
    // Rows start on 64-byte boundaries, as the scaler's vector code likes them.
    const size_t rowBytes = (size_t(outputWidth) * 3 * sizeof(uint16_t) + 63) / 64 * 64;
    if (rowBytes > size_t(std::numeric_limits<int>::max()))
        return false;
    picture.reset(static_cast<uint8_t*>(std::aligned_alloc(64, rowBytes * size_t(outputHeight))));
    if (!picture)
        return false;
    picturePlanes[0] = picture.get();
    pictureLineSizes[0] = int(rowBytes);
    return true;
}

bool DMMediaLoaderWindows::takeVideoFrame()
{
    const AVFrame* frame = decodedFrame;
    const bool fullRangeTag = frame->color_range == AVCOL_RANGE_JPEG;
    const int formatKey = frame->format | (fullRangeTag ? 1 << 16 : 0);
    if (frame->format < 0)
        return false;
    if ((!scaler || frame->width != scalerWidth || frame->height != scalerHeight || formatKey != scalerFormat)
        && !makeScaler(frame->width, frame->height, frame->format, fullRangeTag))
        return false;
    if (!picture && !makePicture())
        return false;
    if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, picturePlanes, pictureLineSizes) <= 0)
        return false;
    if (queuedFrame.width != outputWidth || queuedFrame.height != outputHeight || !queuedFrame.hasBuffer()
        || queuedFrame.format != IntImage::RGB || queuedFrame.depth != IntImage::Depth16)
        queuedFrame.create(outputWidth, outputHeight, IntImage::RGB, IntImage::Depth16);
    // The scaler's rows are padded to its line size; the image's are not.
    const size_t rowBytes = size_t(outputWidth) * 3 * sizeof(uint16_t);
    const uint8_t* source = picturePlanes[0];
    const size_t sourceStride = size_t(pictureLineSizes[0]);
    uint8_t* target = queuedFrame.data8();
    parallelFor(0, outputHeight, [&](int y) {
        std::memcpy(target + size_t(y) * rowBytes, source + size_t(y) * sourceStride, rowBytes);
    });
    queuedFrameTime = frameTime(frame, videoTimeBase);
    frameQueued = true;
    return true;
}

bool DMMediaLoaderWindows::takeAudioFrame()
{
    const AVFrame* frame = decodedFrame;
    if (frame->nb_samples <= 0)
        return false;
    // A stream may change its format, rate or layout midway; the resampler follows,
    // still delivering at the rate the open reported.
    if ((!resampler || frame->format != resamplerFormat || frame->sample_rate != resamplerRate
         || av_channel_layout_compare(&frame->ch_layout, resamplerLayout) != 0)
        && !makeResampler(frame->format, frame->sample_rate, frame->ch_layout))
        return false;
    const int capacity = swr_get_out_samples(resampler, frame->nb_samples);
    if (capacity <= 0)
        return false;
    uint8_t* converted = nullptr;
    if (av_samples_alloc(&converted, nullptr, 2, capacity, AV_SAMPLE_FMT_S16, 0) < 0)
        return false;
    const int produced = swr_convert(resampler, &converted, capacity,
                                     const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (produced > 0) {
        const int16_t* samples = reinterpret_cast<const int16_t*>(converted);
        audioBuffer.resize(size_t(produced) * 2);
        for (size_t i = 0; i < audioBuffer.size(); ++i)
            audioBuffer[i] = uint16_t(samples[i]);
        audioBufferTime = frameTime(frame, audioTimeBase);
    }
    av_freep(&converted);
    return produced > 0;
}

int DMMediaLoaderWindows::decodeStep()
{
    if (!formatContext || ended)
        return EndOfStream;
    for (;;) {
        // A packet can hold several frames: every one is taken before the next read.
        if (videoDecoderBusy) {
            const int r = avcodec_receive_frame(videoCodec, decodedFrame);
            if (r == 0) {
                const bool taken = takeVideoFrame();
                av_frame_unref(decodedFrame);
                if (taken)
                    return Delivered;
                continue;
            }
            videoDecoderBusy = false;
        }
        if (audioDecoderBusy) {
            const int r = avcodec_receive_frame(audioCodec, decodedFrame);
            if (r == 0) {
                const bool taken = takeAudioFrame();
                av_frame_unref(decodedFrame);
                if (taken)
                    return Delivered;
                continue;
            }
            audioDecoderBusy = false;
        }
        if (draining) {
            ended = true;
            return EndOfStream;
        }
        if (av_read_frame(formatContext, packet) < 0) {
            // End of the file or a read error: the decoders still hold their last
            // frames (reordering, frame threads), so they are flushed first.
            draining = true;
            if (videoCodec && !skipVideo && avcodec_send_packet(videoCodec, nullptr) >= 0)
                videoDecoderBusy = true;
            if (audioCodec && avcodec_send_packet(audioCodec, nullptr) >= 0)
                audioDecoderBusy = true;
            continue;
        }
        if (packet->stream_index == videoStreamIndex) {
            if (!skipVideo && avcodec_send_packet(videoCodec, packet) >= 0)
                videoDecoderBusy = true;
        } else if (packet->stream_index == audioStreamIndex) {
            if (avcodec_send_packet(audioCodec, packet) >= 0)
                audioDecoderBusy = true;
        } else {
            std::printf("DECODING ignoring packet at time %i\n", int(packet->pts));
        }
        av_packet_unref(packet);
    }
}

int DMMediaLoaderWindows::readVideoFrame(IntImage& frame, VideoLoaderSaverTime& time)
{
    int answer = NothingYet;
    if (!frameQueued)
        answer = decodeStep();
    if (frameQueued) {
        frame.copyFrom(queuedFrame, true, true);
        time = queuedFrameTime;
        frameQueued = false;
        return Delivered;
    }
    // At the end the waiting sound stays for readAudio, but this read ends: answering
    // 1 there would keep a caller that only wants frames asking for ever.
    if (answer != EndOfStream && !audioBuffer.empty())
        return NothingYet;
    if (answer == EndOfStream)
        std::printf("reached end of stream video\n");
    return answer;
}

int DMMediaLoaderWindows::readAudio(AudioBlock& block, VideoLoaderSaverTime& time)
{
    int answer = NothingYet;
    if (audioBuffer.empty())
        answer = decodeStep();
    if (audioBuffer.empty()) {
        if (answer != EndOfStream && frameQueued)
            return NothingYet;
        if (answer == EndOfStream)
            std::printf("reached end of stream audio\n");
        return answer;
    }
    block.swap(audioBuffer);
    audioBuffer.clear();
    time = audioBufferTime;
    return Delivered;
}
