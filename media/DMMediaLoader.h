#pragma once
// The program's reader of audio and video files: decoded video frames as 16-bit RGB
// images and decoded sound as interleaved stereo 16-bit samples, each with its time.

#include <cstdint>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/VideoLoaderSaverTime.h"

// One element per sample, left and right interleaved; a signed 16-bit sample's bit
// pattern in the low 16 bits, the high 16 bits zero.
using AudioBlock = std::vector<uint32_t>;

class DMMediaLoader {
public:
    // Answers of the reading operations.
    enum ReadAnswer : int32_t {
        NothingYet = 1,   // the decoder produced data of the other kind, which waits
        EndOfStream = 2,
        Delivered = 3,
    };

    std::vector<uint8_t> profile; // ICC profile of the source when one is found; empty
    bool openFlag = false;

    DMMediaLoader() = default;
    virtual ~DMMediaLoader() = default;
    DMMediaLoader(const DMMediaLoader&) = delete;
    DMMediaLoader& operator=(const DMMediaLoader&) = delete;

    // Closes whatever is open first.
    virtual bool open(const DMString& path) = 0;
    // The next video frame (RGB, 16-bit, the output size) with its time.
    virtual int readVideoFrame(IntImage& frame, VideoLoaderSaverTime& time) = 0;
    // The next video frame; sound that comes first is read into scratch and dropped.
    virtual int nextVideoFrame(IntImage& frame, VideoLoaderSaverTime& time, AudioBlock& scratch);
    // The next decoded block of sound (the caller's block is replaced) with its time.
    virtual int readAudio(AudioBlock& block, VideoLoaderSaverTime& time) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool hasAudio() const = 0;
    virtual bool hasVideo() const = 0;
    // Rate of the source's sound, and of the samples handed out.
    virtual int audioSampleRate() const = 0;
    virtual VideoLoaderSaverTime duration() const = 0;
    // True drops video packets undecoded (for reading a file's sound alone).
    virtual void setSkipVideo(bool skip);

    // The audio and the video file types the reader offers, appended to the lists
    // (names may be null), whatever file is open.
    virtual void audioFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names) const;
    virtual void videoFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names) const;
    void audioFileTypes(GrowStringArray& extensionLists, GrowStringArray* names) const;
    void videoFileTypes(GrowStringArray& extensionLists, GrowStringArray* names) const;
};

// A new reader over FFmpeg that the caller owns: nothing open, every time {0, 30000}.
DMMediaLoader* createMediaLoader();
