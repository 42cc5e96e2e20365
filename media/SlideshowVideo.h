#pragma once
// The writing halves of the two video commands: a slideshow of photos (each for a set
// number of frames, with an audio track looped underneath) and the video of one
// processed photo as long as an audio track. The main window asks the questions and
// shows the progress; these loops read, render and write.

#include <cstdint>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "media/VideoLoaderSaverTime.h"

class DMMediaLoader;
class DMMediaSaver;
class ImageMod;
class IntImage;

// Where a photo lands in a frame: as large as fits, its aspect ratio kept, centred.
struct FittedPhoto {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};
FittedPhoto fitPhotoInFrame(int photoWidth, int photoHeight, int frameWidth, int frameHeight);

// Frames run at 29.9999 per second, a photo's share in whole frames.
constexpr VideoLoaderSaverTime kSlideshowFrameDuration{10000, 299999};
struct SlideshowTiming {
    int framesPerPhoto = 0;
    int64_t totalFrames = 0;
    float totalTime = 0;  // seconds: photos x seconds per photo
};
SlideshowTiming slideshowTiming(float secondsPerPhoto, int photoCount);
// Seconds per photo when the photos share the track equally; 0 for a track without a
// length.
float secondsPerPhotoForAudio(VideoLoaderSaverTime duration, int photoCount);

// The photo-plus-audio video's size: at most 3840 wide, then at most 3840 high, the
// aspect ratio kept (truncated).
void capVideoWithAudioSize(int& width, int& height);
// Odd sides lose one.
void makeVideoSizeEven(int& width, int& height);

// "Writing frame n of total", and "Processing: p% Completed...".
DMString slideshowProgressText(int64_t frame, int64_t totalFrames);
DMString audioVideoProgressText(int percent);

// How a writing loop talks to whoever shows its progress.
class VideoProgress {
public:
    virtual ~VideoProgress() = default;
    virtual void setText(const DMString& text) = 0;
    // Lets the interface run; true once the user has asked to stop.
    virtual bool processEvents() = 0;
    // Between attempts at a frame that failed.
    virtual void pause(float seconds) = 0;
};

// A frame that keeps failing is given up after this many attempts.
constexpr int kFrameAttempts = 100;

struct SlideshowJob {
    std::vector<DMString> photos;       // in the order shown
    GrowArray<ImageMod*> mods;          // the caller's, rendered on every photo; may be empty
    DMMediaLoader* audio = nullptr;     // open on the track that loops underneath, or null
    DMString audioPath;                 // reopened at the track's end
    int width = 0;                      // even
    int height = 0;
    float quality = 0;                  // 0..1
    int codec = 1;
    DMString outputPath;
    float secondsPerPhoto = 0;
};

struct VideoOutcome {
    enum Status {
        Written,      // finished, or stopped by a cancel (then nothing is kept)
        OpenFailed,   // nothing written
        WriteFailed,  // a frame or a block could not be written, or the file not finished
    };
    Status status = Written;
    bool cancelled = false;
    std::vector<DMString> unreadablePhotos;  // shown as black frames
};

// Opens the writer, writes every photo's frames with the audio paced underneath and
// finishes the file. The timing must give at least one frame per photo. A cancel stops
// at the frame that noticed it and abandons the file, as a cancelled save does.
VideoOutcome writeSlideshow(const SlideshowJob& job, DMMediaSaver& writer, VideoProgress& progress);

// One frame a second from the frame image for as long as the open reader's track.
VideoOutcome writeVideoWithAudio(const IntImage& frame, int width, int height, float quality, int codec,
                                 const DMString& outputPath, DMMediaLoader& audio, DMMediaSaver& writer,
                                 VideoProgress& progress);
