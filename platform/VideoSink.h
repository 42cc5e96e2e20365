#pragma once
// The video sink the writer hands its samples to: H.264 (Main profile) pictures from
// YUY2 frames and AAC sound from interleaved stereo 16-bit samples, muxed into the
// container that the file's extension names. The stream is tagged BT.601 matrix at
// limited range (the writer's YUY2 maths) with BT.709 primaries and transfer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct VideoSinkFormat {
    int width = 0;                // even; a YUY2 row holds width / 2 macro-pixels of 4 bytes
    int height = 0;               // even
    int frameDurationCount = 0;   // one frame lasts count / scale seconds (both above 0)
    int frameDurationScale = 0;
    uint32_t meanBitRate = 0;     // bits per second
    uint32_t gopSize = 1;         // frames from one key frame to the next (0 is taken as 1)
    bool audio = false;           // with an AAC stream
    int sampleRate = 44100;       // of the stereo samples handed to writeAudio
    int audioBitRate = 128000;    // bits per second of the AAC stream
};

class VideoSink {
public:
    VideoSink();
    // An open sink is finalized, as finalize() does.
    ~VideoSink();
    VideoSink(const VideoSink&) = delete;
    VideoSink& operator=(const VideoSink&) = delete;

    // Starts a file at path. It is written under a temporary name beside the target
    // and takes the target's name only when finalize succeeds, so a failed open or a
    // failed file never replaces what is there. The container comes from the
    // extension (".m4v" is written by the plain mp4 muxer); an extension that names
    // no container able to hold H.264 (and AAC with audio), a size the encoder
    // refuses or a sample rate AAC has no setting for answers false.
    bool open(const std::string& path, const VideoSinkFormat& format);
    bool isOpen() const;

    // One picture of format.height rows of width * 2 bytes (Y0 U Y1 V) shown at time
    // (100-ns units). Times must grow from picture to picture.
    bool writeVideo(const uint8_t* yuy2, int64_t time100ns);

    // frames stereo sample frames (left, right interleaved) starting at start100ns and
    // lasting duration100ns. The sound track is taken as one run: the start of the
    // first block places it, later blocks follow on without gaps.
    bool writeAudio(const int16_t* interleaved, size_t frames, int64_t start100ns, int64_t duration100ns);

    // Drains the encoders, writes the trailer and gives the file its name. False
    // when any of it failed (the temporary file is then removed). Closed afterwards.
    bool finalize();
    // Stops at once without draining the encoders: the temporary file is removed and
    // the target left as it was. Closed afterwards.
    void abandon();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
