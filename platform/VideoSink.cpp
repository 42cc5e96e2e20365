/*
 * Encodes YUY2 pictures as H.264 and 16-bit stereo sound as AAC, and muxes both into one container
 * file. Opening builds the encoders, the muxer and the replacing file in a State that the sink
 * takes over only once the header is written. Pictures go straight to their encoder, while sound
 * waits in a FIFO until a full encoder frame is there; both then pass through drain to the muxer,
 * whose output reaches the file by the two callbacks. Finalizing flushes the encoders, writes the
 * trailer and commits the file, and abandoning drops everything uncommitted.
 */
#include "platform/VideoSink.h"

#include "platform/FileSystem.h"
#include "platform/MediaLibraryMemory.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

namespace platform {

namespace {

constexpr int64_t kHundredNanosecondsPerSecond = 10000000;
constexpr int kIoBufferSize = 1 << 16;

// The muxer writes through the replacing file, so the target keeps its old content
// (or stays absent) until the finished file is renamed over it.
int writeToFile(void* opaque, uint8_t* data, int size)
{
    std::FILE* file = static_cast<std::FILE*>(opaque);
    if (size <= 0)
        return 0;
    // A short write counts as a failure, so a full disk reaches the muxer as an I/O error.
    return std::fwrite(data, 1, size_t(size), file) == size_t(size) ? size : AVERROR(EIO);
}

int64_t seekInFile(void* opaque, int64_t offset, int whence)
{
    std::FILE* file = static_cast<std::FILE*>(opaque);
    // AVSEEK_SIZE asks for the file's size without moving the position. The flush comes first
    // because fstat does not see bytes still held in the stdio buffer.
    if (whence & AVSEEK_SIZE) {
        if (std::fflush(file) != 0)
            return AVERROR(EIO);
        struct stat st;
        return ::fstat(::fileno(file), &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is a libavformat hint that fseeko does not know, so it is masked off to leave a
    // plain SEEK_ value.
    whence &= ~AVSEEK_FORCE;
    if (::fseeko(file, off_t(offset), whence) != 0)
        return AVERROR(errno);
    return int64_t(::ftello(file));
}

std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/a.b/clip" has no extension, while
    // "/a.b/clip.MP4" gives "mp4".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

const AVOutputFormat* containerFor(const std::string& path, bool audio)
{
    const std::string ext = lowerExtension(path);
    if (ext.empty())
        return nullptr;
    // m4v is asked for by the mp4 muxer's name, since a guess by that extension can land on
    // another muxer. Other extensions are matched through a made-up file name such as "x.mkv".
    const AVOutputFormat* format = ext == "m4v" ? av_guess_format("mp4", nullptr, nullptr)
                                                : av_guess_format(nullptr, ("x." + ext).c_str(), nullptr);
    // A muxer that opens its own files (image sequences, segmenters) would write
    // beside the sink's control; only plain single-file containers qualify.
    if (!format || (format->flags & AVFMT_NOFILE))
        return nullptr;
    // The query can also answer that it does not know; anything but a clear yes (1) rejects the
    // container.
    if (avformat_query_codec(format, AV_CODEC_ID_H264, FF_COMPLIANCE_NORMAL) != 1)
        return nullptr;
    if (audio && avformat_query_codec(format, AV_CODEC_ID_AAC, FF_COMPLIANCE_NORMAL) != 1)
        return nullptr;
    return format;
}

bool sampleRateSupported(const AVCodec* codec, int rate)
{
    // A null list means the encoder states no restriction; otherwise the list ends with a zero.
    if (!codec->supported_samplerates)
        return rate > 0;
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (*r == rate)
            return true;
    return false;
}

} // namespace

// Everything one open file needs. It owns its members except the two streams, which belong to the
// muxer and go with it. The destructor body runs before the members are destroyed, so the file is
// still there while the I/O context that points to it is freed.
struct VideoSink::State {
    VideoSinkFormat format;
    std::unique_ptr<ReplacingFile> file;
    AVFormatContext* muxer = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;     // yuv420p, reused for every frame
    AVFrame* soundFrame = nullptr;  // planar float, frame_size samples
    AVPacket* packet = nullptr;
    AVAudioFifo* fifo = nullptr;
    std::vector<float> left, right; // one block converted to planes
    int64_t lastVideoPts = AV_NOPTS_VALUE;
    // Set from the first block of sound and then advanced by sample counts. While it is unset the
    // FIFO is empty, so encodeSound is not reached without a start time.
    int64_t audioPts = AV_NOPTS_VALUE; // pts of the next sample the encoder gets
    bool failed = false;

    ~State() { release(); }

    // Runs twice after a finalize, once explicitly and once from the destructor, so each pointer
    // must be null after it is freed. It also copes with a State that open left half built.
    void release()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&picture);
        av_frame_free(&soundFrame);
        av_packet_free(&packet);
        if (fifo) {
            av_audio_fifo_free(fifo);
            fifo = nullptr;
        }
        if (muxer) {
            if (muxer->pb) {
                // The buffer is freed through the context because libavformat may have replaced
                // the one that open allocated. A custom I/O context is not freed by
                // avformat_free_context, hence the work here.
                av_freep(&muxer->pb->buffer);
                avio_context_free(&muxer->pb);
            }
            avformat_free_context(muxer);
            muxer = nullptr;
        }
    }

    // Hands every packet the encoder has ready to the muxer.
    bool drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input, and EOF that it is flushed and empty;
            // both are normal ends of the loop.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            // Timestamps leave the encoder in its own time base, but writing the header may have
            // given the stream a different one, so each packet is converted before muxing.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int w = av_interleaved_write_frame(muxer, packet);
            av_packet_unref(packet);
            if (w < 0)
                return false;
        }
    }

    bool encodeSound(int samples)
    {
        soundFrame->nb_samples = samples;
        // The encoder may still hold a reference to the previous frame's buffer; this gives the
        // frame a private one before it is overwritten.
        if (av_frame_make_writable(soundFrame) < 0)
            return false;
        if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(soundFrame->data), samples) != samples)
            return false;
        // The audio time base is one sample, so the pts is a sample count: with frames of 1024
        // starting at 0, the next ones get 1024 and 2048.
        soundFrame->pts = audioPts;
        audioPts += samples;
        return avcodec_send_frame(audio, soundFrame) >= 0 && drain(audio, audioStream);
    }

    bool openVideo(const AVOutputFormat* container)
    {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            return false;
        video = avcodec_alloc_context3(codec);
        if (!video)
            return false;
        video->width = format.width;
        video->height = format.height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one frame's duration: count 1001 and scale 30000 give a tick of 1001/30000
        // s, and the frame rate is the inverse.
        video->time_base = AVRational{format.frameDurationCount, format.frameDurationScale};
        video->framerate = AVRational{format.frameDurationScale, format.frameDurationCount};
        video->sample_aspect_ratio = AVRational{1, 1};
        video->bit_rate = int64_t(format.meanBitRate);
        // Zero becomes 1, and the upper bound of 2^30 keeps the unsigned setting within int.
        video->gop_size = int(std::min<uint32_t>(std::max<uint32_t>(format.gopSize, 1), 1u << 30));
        video->profile = FF_PROFILE_H264_MAIN;
        video->colorspace = AVCOL_SPC_SMPTE170M;
        video->color_range = AVCOL_RANGE_MPEG;
        video->color_primaries = AVCOL_PRI_BT709;
        video->color_trc = AVCOL_TRC_BT709;
        video->field_order = AV_FIELD_PROGRESSIVE;
        // Containers with this flag store the codec headers once in the file header instead of in
        // the packets. The encoder has to know before it is opened, and its parameters are copied
        // to the stream only afterwards.
        if (container->flags & AVFMT_GLOBALHEADER)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(video->priv_data, "profile", "main", 0);
        if (avcodec_open2(video, codec, nullptr) < 0)
            return false;
        videoStream = avformat_new_stream(muxer, nullptr);
        if (!videoStream || avcodec_parameters_from_context(videoStream->codecpar, video) < 0)
            return false;
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        videoStream->sample_aspect_ratio = video->sample_aspect_ratio;
        picture = av_frame_alloc();
        if (!picture)
            return false;
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = format.width;
        picture->height = format.height;
        // The buffer is sized from the format, width and height set just above, so those must come
        // first.
        return av_frame_get_buffer(picture, 0) >= 0;
    }

    bool openAudio(const AVOutputFormat* container)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec || !sampleRateSupported(codec, format.sampleRate))
            return false;
        audio = avcodec_alloc_context3(codec);
        if (!audio)
            return false;
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = format.sampleRate;
        const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (av_channel_layout_copy(&audio->ch_layout, &stereo) < 0)
            return false;
        audio->bit_rate = format.audioBitRate;
        audio->time_base = AVRational{1, format.sampleRate};
        if (container->flags & AVFMT_GLOBALHEADER)
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // The frame size is known only once the encoder is open. The FIFO is cut into pieces of
        // that size, so an encoder that reports none is refused.
        if (avcodec_open2(audio, codec, nullptr) < 0 || audio->frame_size <= 0)
            return false;
        audioStream = avformat_new_stream(muxer, nullptr);
        if (!audioStream || avcodec_parameters_from_context(audioStream->codecpar, audio) < 0)
            return false;
        audioStream->time_base = audio->time_base;
        soundFrame = av_frame_alloc();
        // Four frames is just the starting capacity; the FIFO grows when a larger block is
        // written.
        fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, audio->frame_size * 4);
        if (!soundFrame || !fifo)
            return false;
        soundFrame->format = AV_SAMPLE_FMT_FLTP;
        soundFrame->sample_rate = format.sampleRate;
        soundFrame->nb_samples = audio->frame_size;
        if (av_channel_layout_copy(&soundFrame->ch_layout, &stereo) < 0)
            return false;
        return av_frame_get_buffer(soundFrame, 0) >= 0;
    }
};

VideoSink::VideoSink() = default;

// An open sink is finished and committed here, with the result lost. Call finalize first to learn
// whether it worked, or abandon to discard the file.
VideoSink::~VideoSink()
{
    if (isOpen())
        finalize();
}

bool VideoSink::isOpen() const { return state_ != nullptr; }

bool VideoSink::open(const std::string& path, const VideoSinkFormat& format)
{
    limitMediaLibraryAllocations();
    // An earlier file is finished before the new settings are checked, so it is closed even when
    // this open then fails.
    if (isOpen())
        finalize();
    if (format.width <= 0 || format.height <= 0 || format.frameDurationCount <= 0 || format.frameDurationScale <= 0)
        return false;
    // 4:2:0 pictures come in whole pairs of rows and columns; the encoder would refuse
    // an odd size only after it had started.
    if (format.width % 2 != 0 || format.height % 2 != 0)
        return false;
    if (format.audio && format.sampleRate <= 0)
        return false;
    const AVOutputFormat* container = containerFor(path, format.audio);
    if (!container)
        return false;

    // Built in a local, so each early return below frees what exists so far and leaves the sink
    // closed.
    auto state = std::make_unique<State>();
    state->format = format;
    state->packet = av_packet_alloc();
    if (!state->packet || avformat_alloc_output_context2(&state->muxer, container, nullptr, nullptr) < 0)
        return false;
    if (!state->openVideo(container) || (format.audio && !state->openAudio(container)))
        return false;

    // Created after the encoders have accepted the settings, so a refused format does not get as
    // far as a file.
    state->file = std::make_unique<ReplacingFile>(path);
    if (!state->file->file())
        return false;
    // Must come from av_malloc, as libavformat may free or reallocate it. The I/O context takes it
    // over on success; until then it has to be freed by hand.
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer)
        return false;
    state->muxer->pb = avio_alloc_context(buffer, kIoBufferSize, 1, state->file->file(), nullptr, writeToFile, seekInFile);
    if (!state->muxer->pb) {
        av_free(buffer);
        return false;
    }
    state->muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_write_header(state->muxer, nullptr) < 0)
        return false;
    state_ = std::move(state);
    return true;
}

bool VideoSink::writeVideo(const uint8_t* yuy2, int64_t time100ns)
{
    if (!state_ || !yuy2 || time100ns < 0)
        return false;
    State& s = *state_;
    // Rounds the time to the nearest frame tick. At 30000/1001 frames per second, 333667 units of
    // 100 ns give 333667 * 30000 / (1001 * 10000000), about 1.000001, so pts 1.
    const int64_t pts = av_rescale_rnd(time100ns, s.format.frameDurationScale,
                                       int64_t(s.format.frameDurationCount) * kHundredNanosecondsPerSecond,
                                       AV_ROUND_NEAR_INF);
    // The pts must rise strictly, so a second picture that rounds to the same tick is refused, as
    // is one that goes back in time.
    if (s.lastVideoPts != AV_NOPTS_VALUE && pts <= s.lastVideoPts)
        return false;
    if (av_frame_make_writable(s.picture) < 0)
        return false;

    // YUY2 to 4:2:0: luma copied, chroma averaged over each pair of rows.
    AVFrame* pic = s.picture;
    const int width = s.format.width;
    const int height = s.format.height;
    const size_t stride = size_t(width) * 2;
    // Each pair writes its own two luma rows and one row of each chroma plane, so the parallel
    // calls do not touch each other's output.
    parallelFor(0, (height + 1) / 2, [&](int pair) {
        const int y0 = pair * 2;
        const int y1 = std::min(y0 + 1, height - 1);
        const uint8_t* a = yuy2 + size_t(y0) * stride;
        const uint8_t* b = yuy2 + size_t(y1) * stride;
        uint8_t* lumaA = pic->data[0] + size_t(y0) * pic->linesize[0];
        uint8_t* lumaB = pic->data[0] + size_t(y1) * pic->linesize[0];
        uint8_t* u = pic->data[1] + size_t(pair) * pic->linesize[1];
        uint8_t* v = pic->data[2] + size_t(pair) * pic->linesize[2];
        for (int j = 0; j < width / 2; ++j) {
            // Four bytes hold two pixels in the order Y, U, Y, V, so the pixels have their own
            // luma and share the chroma.
            const uint8_t* ma = a + j * 4;
            const uint8_t* mb = b + j * 4;
            lumaA[2 * j] = ma[0];
            lumaA[2 * j + 1] = ma[2];
            lumaB[2 * j] = mb[0];
            lumaB[2 * j + 1] = mb[2];
            // The added 1 rounds halves up: 100 and 101 give 101.
            u[j] = uint8_t((ma[1] + mb[1] + 1) >> 1);
            v[j] = uint8_t((ma[3] + mb[3] + 1) >> 1);
        }
    });
    pic->pts = pts;
    s.lastVideoPts = pts;
    return avcodec_send_frame(s.video, pic) >= 0 && s.drain(s.video, s.videoStream);
}

bool VideoSink::writeAudio(const int16_t* interleaved, size_t frames, int64_t start100ns, int64_t duration100ns)
{
    (void)duration100ns; // the encoder's frames carry their own lengths
    if (!state_ || !state_->audio)
        return false;
    // Comes before the pointer check, so an empty block may have a null pointer.
    if (frames == 0)
        return true;
    if (!interleaved || frames > size_t(1) << 24)
        return false;
    State& s = *state_;
    // Only the first block's start time places the sound; later blocks follow by sample count. A
    // start of 15000000 (1.5 s) at 48000 Hz gives sample 72000, and a negative start counts as 0.
    if (s.audioPts == AV_NOPTS_VALUE)
        s.audioPts = av_rescale(std::max<int64_t>(start100ns, 0), s.format.sampleRate, kHundredNanosecondsPerSecond);
    s.left.resize(frames);
    s.right.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        // Maps the 16-bit range to -1.0 up to just below 1.0: -32768 becomes exactly -1.0.
        s.left[i] = float(interleaved[2 * i]) * (1.0f / 32768.0f);
        s.right[i] = float(interleaved[2 * i + 1]) * (1.0f / 32768.0f);
    }
    float* planes[2] = {s.left.data(), s.right.data()};
    if (av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(planes), int(frames)) != int(frames))
        return false;
    // What does not fill a frame stays in the FIFO for the next block or for finalize.
    while (av_audio_fifo_size(s.fifo) >= s.audio->frame_size)
        if (!s.encodeSound(s.audio->frame_size))
            return false;
    return true;
}

bool VideoSink::finalize()
{
    if (!state_)
        return true;
    // Taking the state out first leaves the sink closed whatever happens below. A failure only
    // clears ok, so the remaining steps still run.
    std::unique_ptr<State> s = std::move(state_);
    // A null frame tells the encoder that its input has ended, and drain then collects the
    // pictures it was holding back.
    bool ok = avcodec_send_frame(s->video, nullptr) >= 0 && s->drain(s->video, s->videoStream);
    if (s->audio) {
        // The last, shorter frame: the AAC encoder takes one at the end of a stream.
        const int rest = av_audio_fifo_size(s->fifo);
        if (rest > 0 && !s->encodeSound(rest))
            ok = false;
        if (avcodec_send_frame(s->audio, nullptr) < 0 || !s->drain(s->audio, s->audioStream))
            ok = false;
    }
    if (av_write_trailer(s->muxer) < 0)
        ok = false;
    // Pushes the last buffered bytes through writeToFile. The context remembers a failed write, so
    // this check also catches errors that earlier calls did not report.
    avio_flush(s->muxer->pb);
    if (s->muxer->pb->error < 0)
        ok = false;
    // The I/O context holds the raw file pointer, so it is freed before the commit.
    s->release();
    // Without commit the temporary file is removed with the replacing file.
    if (ok)
        ok = s->file->commit();
    return ok;
}

// On an open sink this leaves the target path as it was; on a closed one it does nothing.
void VideoSink::abandon()
{
    // Releasing the state frees the encoders and the muxer unflushed; the replacing
    // file, never committed, takes its temporary file with it.
    state_.reset();
}

} // namespace platform
