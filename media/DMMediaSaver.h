#pragma once
// The program's video writer: H.264 frames from images of any depth and layout, with
// an optional AAC track from the reader's stereo blocks. Frames and blocks are stamped
// from the writer's own counters, so callers pace sound against pictures by asking
// which of the two is behind.

#include <cstdint>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/DMMediaLoader.h"
#include "media/FileTypes.h"
#include "media/VideoLoaderSaverTime.h"

class DMMediaSaver {
public:
    DMMediaSaver() = default;
    virtual ~DMMediaSaver() = default;
    DMMediaSaver(const DMMediaSaver&) = delete;
    DMMediaSaver& operator=(const DMMediaSaver&) = delete;

    // Starts a file of width x height frames (an odd width loses a column) lasting
    // frameDuration each; audio 1 adds a stereo track at sampleRate. Quality 0..1
    // sets the bit rate and key-frame spacing; codec 3 asks for WMV3, anything else H.264.
    virtual bool open(const DMString& path, int width, int height, VideoLoaderSaverTime frameDuration, int audio,
                      int sampleRate, float quality, int codec) = 0;
    // A frame that could not be written does not count, so the next one takes its time.
    virtual bool writeVideoFrame(const IntImage& frame) = 0;
    // Time of the next frame: frame duration x frames written.
    virtual VideoLoaderSaverTime videoTime() const = 0;
    // True when written or nothing was to be written.
    virtual bool writeAudio(const AudioBlock& block) = 0;
    // Time of the next block: sample frames written at the sample rate.
    virtual VideoLoaderSaverTime audioTime() const = 0;
    // Finalizes the file; false when the file could not be completed.
    virtual bool finish() = 0;
    // Stops without finishing, as a cancelled save does: nothing written is kept, and a
    // file that was at the path stays as it was.
    virtual void abandon() = 0;

    // The sound is behind the pictures / has caught up with them (times in seconds).
    virtual bool needsAudio() const;
    virtual bool audioCaughtUp() const;

    // The video save types, appended to the lists (names and options may be null).
    virtual void videoSaveTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names,
                                std::vector<SaveTypeOptions>* options) const;
    void videoSaveTypes(GrowStringArray& extensionLists, GrowStringArray* names,
                        GrowArray<SaveTypeOptions>* options) const;
};

// A new writer that the caller owns: audio on, codec 1, 30 frames per second, 44100 Hz
// stereo 16-bit, quality 1, nothing open.
DMMediaSaver* createMediaSaver();
