// The two video loops run on the GUI thread and hand it control after every frame
// attempt or progress step (VideoProgress::processEvents), so the progress dialog
// repaints and its button works. Renders, colour conversions and the writer's frame
// conversion run their own parallel loops.

#include "media/SlideshowVideo.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/OutputRender.h"
#include "media/DMMediaLoader.h"
#include "media/DMMediaSaver.h"
#include "media/WorkingImage.h"
#include "mods/ImageModCompound.h"

FittedPhoto fitPhotoInFrame(int photoWidth, int photoHeight, int frameWidth, int frameHeight)
{
    FittedPhoto fit;
    if (photoWidth <= 0 || photoHeight <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return fit;
    double width = photoWidth;
    double height = photoHeight;
    if (width > frameWidth || (width < frameWidth && height < frameHeight)) {
        height = height * frameWidth / width;
        width = frameWidth;
    }
    if (height > frameHeight) {
        width = width * frameHeight / height;
        height = frameHeight;
    }
    fit.width = int(width);
    fit.height = int(height);
    fit.x = fit.width < frameWidth ? (frameWidth - fit.width) / 2 : 0;
    fit.y = fit.height < frameHeight ? (frameHeight - fit.height) / 2 : 0;
    return fit;
}

SlideshowTiming slideshowTiming(float secondsPerPhoto, int photoCount)
{
    SlideshowTiming timing;
    const float frames = secondsPerPhoto * 30.0f;
    // A share too long for a frame counter counts as none, so it is refused like one
    // too short.
    if (photoCount <= 0 || !(frames >= 1.0f) || frames >= float(std::numeric_limits<int>::max()))
        return timing;
    timing.framesPerPhoto = int(frames);
    timing.totalFrames = int64_t(timing.framesPerPhoto) * photoCount;
    timing.totalTime = float(photoCount) * secondsPerPhoto;
    return timing;
}

float secondsPerPhotoForAudio(VideoLoaderSaverTime duration, int photoCount)
{
    if (duration.scale <= 0 || photoCount <= 0)
        return 0.0f;
    return float(double(duration.count) / (double(duration.scale) * double(photoCount)));
}

void capVideoWithAudioSize(int& width, int& height)
{
    if (width > 3840) {
        height = int(3840.0 / width * height);
        width = 3840;
    }
    if (height > 3840) {
        width = int(3840.0 / height * width);
        height = 3840;
    }
}

void makeVideoSizeEven(int& width, int& height)
{
    if (width % 2 != 0)
        --width;
    if (height % 2 != 0)
        --height;
}

DMString slideshowProgressText(int64_t frame, int64_t totalFrames)
{
    return "Writing frame " + std::to_string(frame) + " of " + std::to_string(totalFrames);
}

DMString audioVideoProgressText(int percent)
{
    return "Processing: " + std::to_string(percent) + "% Completed...";
}

namespace {

// Renders the photo at its fitted size onto the black frame. False when the photo
// does not load or render; the frame then stays black.
bool drawPhoto(const DMString& path, const SlideshowJob& job, ImageModColorProfile* profileTile,
               const std::vector<uint8_t>& srgb, IntImage& frame)
{
    FloatImage photo(100, 100, 4);
    if (!loadWorkingImage(photo, path, nullptr))
        return false;
    const FittedPhoto fit = fitPhotoInFrame(photo.width, photo.height, frame.width, frame.height);
    if (fit.width < 1 || fit.height < 1)
        return true;  // a sliver thinner than a pixel at this size
    std::unique_ptr<FloatImage> resized(photo.cropRotateResize(fit.width, fit.height, nullptr, 0.0f, nullptr,
                                                               nullptr, false));
    if (!resized || resized->width <= 0)
        return false;
    IntImage rendered(0, 0, resized->fPixelWidth == 4 ? IntImage::RGBA : IntImage::RGB, IntImage::Depth16);
    renderForOutput(*resized, rendered, fit.width, fit.height, job.mods, false, nullptr);
    resized.reset();
    if (!rendered.hasBuffer())
        return false;
    // The writer tags its stream as BT.709, whose primaries and curve are sRGB's: the
    // tile's profile goes to sRGB whatever display this runs on.
    const std::vector<uint8_t>* bytes = profileTile ? profileTile->activeProfileBytes() : nullptr;
    if (bytes && !bytes->empty())
        convertBetweenProfiles(rendered, *bytes, srgb);
    const int x = rendered.width < frame.width ? (frame.width - rendered.width) / 2 : 0;
    const int y = rendered.height < frame.height ? (frame.height - rendered.height) / 2 : 0;
    frame.composite(rendered, x, y, 0);
    return true;
}

// Keeps the writer's sound up with its pictures, reopening the track at its end.
class AudioPump {
public:
    AudioPump(const SlideshowJob& job, DMMediaSaver& writer, float totalTime)
        : reader_(job.audio), path_(job.audioPath), writer_(writer), totalTime_(totalTime),
          active_(job.audio && job.audio->hasAudio())
    {
    }

    bool active() const { return active_; }

    // After a frame; true when the track has reached the end of the slideshow, so the
    // current photo's remaining frames are not written.
    bool afterFrame()
    {
        bool goOn = true;
        while (active_ && goOn && writer_.needsAudio()) {
            VideoLoaderSaverTime time{0, 30000};
            const int answer = reader_->readAudio(block_, time);
            if (answer == DMMediaLoader::NothingYet)
                continue;
            if (answer == DMMediaLoader::EndOfStream) {
                std::printf("\nEND OF STREAM");
                // A track that ends again before giving a sample would be reopened for ever.
                if (!deliveredSinceOpen_ || !reader_->open(path_))
                    active_ = false;
                deliveredSinceOpen_ = false;
                continue;
            }
            if (answer != DMMediaLoader::Delivered || block_.empty())
                return false;
            deliveredSinceOpen_ = true;
            const float t = float(writer_.audioTime().seconds());
            std::printf("\naddedAudioTime: %f", t);
            if (t > totalTime_) {
                std::printf("\naddedAudioTime: %f", t);
                std::printf("\ntotalTime: %f", totalTime_);
                return true;
            }
            goOn = writer_.writeAudio(block_);
        }
        return false;
    }

private:
    DMMediaLoader* reader_;
    DMString path_;
    DMMediaSaver& writer_;
    float totalTime_;
    bool active_;
    bool deliveredSinceOpen_ = true;  // the first end of the track reopens it
    AudioBlock block_;
};

// One frame, attempted until it is written, the user cancels or the attempts run out.
// False when it was not written; the caller tells a cancel from a failure by the flag.
bool writeFrame(DMMediaSaver& writer, const IntImage& frame, VideoProgress& progress, bool& cancelled)
{
    for (int attempt = 0; attempt < kFrameAttempts; ++attempt) {
        const bool written = writer.writeVideoFrame(frame);
        if (!written)
            progress.pause(0.01f);
        if (progress.processEvents())
            cancelled = true;
        if (written || cancelled)
            return written;
    }
    return false;
}

}  // namespace

VideoOutcome writeSlideshow(const SlideshowJob& job, DMMediaSaver& writer, VideoProgress& progress)
{
    VideoOutcome outcome;
    const SlideshowTiming timing = slideshowTiming(job.secondsPerPhoto, int(job.photos.size()));
    const bool withAudio = job.audio && job.audio->hasAudio();
    const int sampleRate = withAudio ? job.audio->audioSampleRate() : 44100;
    if (timing.framesPerPhoto < 1 ||
        !writer.open(job.outputPath, job.width, job.height, kSlideshowFrameDuration, withAudio ? 1 : 0, sampleRate,
                     job.quality, job.codec)) {
        outcome.status = VideoOutcome::OpenFailed;
        return outcome;
    }

    auto* profileTile = dynamic_cast<ImageModColorProfile*>(findModByTag(job.mods, 5));
    const std::vector<uint8_t> srgb = builtInProfile(DMColorManager::ProfileSrgb);
    AudioPump audio(job, writer, timing.totalTime);
    IntImage frame;
    bool failed = false;
    int64_t frameNumber = 0;
    for (const DMString& path : job.photos) {
        std::printf("\n next image");
        if (progress.processEvents())
            outcome.cancelled = true;
        if (outcome.cancelled)
            break;
        try {
            frame.create(job.width, job.height, IntImage::RGB, IntImage::Depth8);
        } catch (const std::bad_alloc&) {
            failed = true;
            break;
        }
        frame.fill(BlendColor(0, 0, 0, 1), true);
        if (!drawPhoto(path, job, profileTile, srgb, frame))
            outcome.unreadablePhotos.push_back(path);

        // A cancel ends the writing at the frame that noticed it: one photo may last
        // as long as its track, tens of thousands of frames.
        bool photoFinished = false;
        for (int k = 0; k < timing.framesPerPhoto && !photoFinished && !outcome.cancelled; ++k) {
            std::printf("\n next frame");
            std::printf("\nready for video: %i, audio: %i", int(writer.audioCaughtUp()), int(writer.needsAudio()));
            const DMString text = slideshowProgressText(++frameNumber, timing.totalFrames);
            progress.setText(text);
            std::printf("\n%s: ", text.c_str());
            if (!writeFrame(writer, frame, progress, outcome.cancelled)) {
                failed = !outcome.cancelled;
                break;
            }
            if (audio.active() && !outcome.cancelled)
                photoFinished = audio.afterFrame();
        }
        if (failed || outcome.cancelled)
            break;
    }
    frame.release();
    if (outcome.cancelled) {
        // As a cancelled save: the part written goes, whatever was at the path stays.
        writer.abandon();
        return outcome;
    }
    // A failed frame still closes the writer: finish is what releases it.
    const bool finished = writer.finish();
    if (failed || !finished)
        outcome.status = VideoOutcome::WriteFailed;
    return outcome;
}

VideoOutcome writeVideoWithAudio(const IntImage& frame, int width, int height, float quality, int codec,
                                 const DMString& outputPath, DMMediaLoader& audio, DMMediaSaver& writer,
                                 VideoProgress& progress)
{
    VideoOutcome outcome;
    if (!writer.open(outputPath, width, height, VideoLoaderSaverTime{1, 1}, 1, audio.audioSampleRate(), quality,
                     codec)) {
        outcome.status = VideoOutcome::OpenFailed;
        return outcome;
    }
    if (!writer.writeVideoFrame(frame)) {
        writer.finish();
        outcome.status = VideoOutcome::WriteFailed;
        return outcome;
    }
    const double duration = audio.duration().seconds();
    int lastPercent = 0;
    AudioBlock block;
    for (;;) {
        VideoLoaderSaverTime time{0, 30000};
        const int answer = audio.readAudio(block, time);
        if (answer == DMMediaLoader::NothingYet || (answer == DMMediaLoader::Delivered && block.empty()))
            continue;
        if (answer != DMMediaLoader::Delivered)
            break;
        // A frame that fails is not counted by the writer, so it is not tried again for
        // this block.
        bool frameWritten = false;
        while (!writer.needsAudio()) {
            frameWritten = writer.writeVideoFrame(frame);
            if (!frameWritten)
                break;
        }
        const float t = float(writer.audioTime().seconds());
        if (!writer.writeAudio(block) && !frameWritten) {
            outcome.status = VideoOutcome::WriteFailed;
            return outcome;  // deleting the writer finalizes what was written
        }
        const double share = duration > 0.0 ? double(t) * 100.0 / duration : 0.0;
        const int percent = share < 0.0 ? 0 : share > 100.0 ? 100 : int(share);
        if (percent != lastPercent) {
            progress.setText(audioVideoProgressText(percent));
            if (progress.processEvents())
                outcome.cancelled = true;
            lastPercent = percent;
        }
        if (outcome.cancelled)
            break;
    }
    // The closing frame covers the end of the track.
    for (int attempt = 0; attempt < kFrameAttempts && !writer.needsAudio() && writer.videoTime().seconds() < duration;
         ++attempt)
        if (writer.writeVideoFrame(frame))
            break;
    if (!writer.finish())
        outcome.status = VideoOutcome::WriteFailed;
    return outcome;
}
