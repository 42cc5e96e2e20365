// ProcessingQueue: the background render-and-save queue, one worker thread at a time
// loading, rendering and writing the ProcessingJob records appended to it (decoding the
// next photo and writing the last file while the current one renders).
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "media/MediaInfo.h"
#include "media/VideoLoaderSaverTime.h"

class ImageMod;
class IntImage;
class MultiImageLoaderSaver;
struct DocumentTab;

// One output file. Copies share the mods and the source image.
struct ProcessingJob {
    int kind = 1;                          // 1 image job, 0 video job
    GrowString inputPath;                  // file to load; empty for an in-memory source
    FloatImage* sourceImage = nullptr;     // rendered instead of loading; null none
    GrowString outputPath;
    int width = 0;                         // below 1: the natural output size of the mods
    int height = 0;
    int videoOption = 1;
    VideoLoaderSaverTime inPoint;
    bool useInPoint = false;
    VideoLoaderSaverTime outPoint;
    bool useOutPoint = false;
    GrowArray<ImageMod*> mods;             // the job's own clones, in processing order
    int quality = 90;                      // 0..100
    int formatCode = 0;                    // 6 8-bit, 7 16-bit (video jobs)
    bool flag = true;
    bool ownsSource = false;               // the source image is freed after this job
    bool hasMediaInfo = false;             // an in-memory source came with its record
    MediaInfo mediaInfo;                   // metadata and bit depth to write, when given
    // A batch output, whose name was chosen when it was queued, is written only as a new
    // file: what stands at its name by then is neither replaced nor written through, and
    // the output takes the batch's next free name instead (nextBatchOutputPath). The
    // output path before its number and extension (batchOutputStem); empty for every other
    // job, whose output replaces the file at its path.
    GrowString batchStem;
    bool finished = false;                 // job list lock; written, failed or given up
};

class ProcessingQueue {
public:
    ProcessingQueue();
    // Stops the run after the job being processed and waits for the worker, so nothing
    // it uses goes while it runs and no file is left half written.
    ~ProcessingQueue();
    ProcessingQueue(const ProcessingQueue&) = delete;
    ProcessingQueue& operator=(const ProcessingQueue&) = delete;

    // The builders clone every mod (the caller keeps its own) and append the job; they
    // do not start the worker.
    // A batch's job gives its output's stem (see ProcessingJob::batchStem).
    void addFileJob(const GrowString& inputPath, const GrowString& outputPath, int width, int height,
                    const GrowArray<ImageMod*>& mods, int quality, const GrowString& batchStem = GrowString());
    // Jobs sharing one source image are queued together, the owner last; info (may be
    // null) gives the metadata and the bit depth (above 8: 16-bit) to write.
    void addImageJob(FloatImage* source, const GrowString& outputPath, int width, int height,
                     const GrowArray<ImageMod*>& mods, int quality, bool ownsSource,
                     const MediaInfo* info = nullptr);
    void addVideoJob(const DocumentTab& document, const GrowString& outputPath, int width, int height,
                     int videoOption, const GrowArray<ImageMod*>& mods, int quality, int formatCode,
                     const VideoLoaderSaverTime* inPoint, const VideoLoaderSaverTime* outPoint, bool flag);

    // Starts a worker when none runs; a running one takes up the new jobs itself. The
    // run counts as running (and its error flag and cancel state start afresh) from here.
    // When no thread can be made for the worker, the run is done on the calling thread
    // before this returns.
    void start();

    // Renders the source (unchanged) through the mods at width x height and writes the
    // output path with the record's metadata, 16-bit when its bits per sample is 16.
    // On failure the answer is false and reason (may be null) says why.
    bool renderAndSave(const FloatImage& source, MediaInfo& info, const GrowString& outputPath, int width,
                       int height, const GrowArray<ImageMod*>& mods, int quality, bool convertColors,
                       DMString* reason = nullptr);

    // The label text, ": " when it is not empty, and the output's file name.
    GrowString statusText();
    // Rebuilds the pending rows from the current job on and the label from the job list.
    // Takes the job list lock, then the status lock: the end of a run empties the list
    // holding the job list lock alone. Read the rows under the status lock afterwards.
    void refreshPendingList();
    // Drops the jobs queued now, after the current job; jobs appended after the call run
    // on in the same run. With wait, returns once the run has ended.
    void cancelAll(bool wait);
    // A waiting job is removed with its mods; the job being processed runs on (the
    // request is recorded); a finished job, one a cancel of the whole run dropped or an
    // index outside the array changes nothing.
    void cancelJob(int index);

    // The outputs the queue is still to write: the output path of every job in the array
    // that has not finished (been written, failed or been given up, a cancel of the whole
    // run dropping it), but the job at exceptIndex. A file that a job writes is in place
    // before the job counts as finished, so a name is always either here or in its folder.
    // Takes the job list lock, then the status lock.
    std::vector<DMString> reservedOutputPaths(int exceptIndex = -1);

    // Takes the loader-saver the main window gives the queue.
    void installImageLoader(MultiImageLoaderSaver* loader);

    // The steps a test may make fail: the making of each of the queue's threads, the
    // reading of a photo, the saving of a file and the naming of a batch output whose name
    // was taken (called from within the save).
    enum class Step { StartWorker, StartDecodeAhead, StartWriter, Load, Save, NameNext };
    // Test seam: called on the thread about to take each step with the file it is for (the
    // photo read, the output written), which fails the way that step can when it throws
    // (std::system_error where a thread is made, std::bad_alloc elsewhere). Set before the
    // run starts.
    std::function<void(Step, const std::string& file)> faultForTesting;

    // ---- locks, in the order they are taken when nested: job list, then status ----
    std::mutex renderLock;   // held by the worker while an image job renders
    std::mutex jobListLock;  // guards jobs and the worker's presence
    std::mutex videoLock;    // held by the worker around one video job
    std::mutex statusLock;   // guards every status field below

    GrowArray<ProcessingJob> jobs;  // job list lock

    bool running = false;           // status lock; true from start to the end of the run
    int cancelState = 0;            // status lock; 1 current job asked to stop, 2 drop the jobs queued
                                    // when the run was cancelled, after the current one
    int errorFlag = 0;              // status lock; 1 after a failed job of the current run
    int currentIndex = 0;           // status lock; the job being processed
    GrowString statusFileName;      // status lock; the output being written
    GrowString labelText;           // status lock; "File i of n" while two or more are queued
    GrowStringArray pendingNames;   // status lock; from the current job on: its input, else its output's name
    GrowArray<int> pendingIndices;  // status lock; the job index of each pending text

private:
    // Clones the mods into the job and appends it under the job list lock.
    void appendJob(ProcessingJob& job, const GrowArray<ImageMod*>& mods);
    struct LoadAhead;
    struct SaveBehind;
    // With the job list lock held: starts the worker for a run unless one is in its run.
    // True when no thread could be made for it, the run then falling to the caller.
    bool startWorker();
    void runJobs();
    // Reads the photo at load's path into it (loaded false on failure).
    void readPhoto(LoadAhead& load) const;
    // Renders the job (its photo decoded ahead when it was) and leaves its file being
    // written in behind, after the file before it was finished.
    void runImageJob(const ProcessingJob& job, int index, std::unique_ptr<LoadAhead>& ahead,
                     std::unique_ptr<SaveBehind>& behind);
    // Starts decoding the photo of job index into ahead, when that is a file job whose
    // input is not a file still to be written and whose working image fits the memory
    // budget beside the held bytes.
    void loadNextAhead(int index, const GrowString& renderingOutput, const SaveBehind* behind, uint64_t held,
                       std::unique_ptr<LoadAhead>& ahead);
    // The two halves of renderAndSave: the render into out (the status names the output)
    // and the encoding and writing of out. taken, when given, is source itself, given up to
    // the render, which leaves it empty.
    bool renderOutput(const FloatImage& source, FloatImage* taken, MediaInfo& info, const GrowString& outputPath,
                      int width, int height, const GrowArray<ImageMod*>& mods, bool convertColors, IntImage& out,
                      DMString* reason);
    // A batch job's output (batchStem not empty, index its place in the array) is written
    // only as a new file.
    bool writeOutput(const GrowString& outputPath, const IntImage& out, int quality, MediaInfo& info,
                     DMString* reason, const GrowString& batchStem = GrowString(), int index = -1);
    // The job's output no longer needs its name kept (see reservedOutputPaths).
    void finishJob(int index);
    // With the job list lock held: frees the source of a job that is leaving the array
    // unprocessed, or hands its ownership to the last other job that renders it.
    void releaseSourceOfRemovedJob(int index);
    // With the job list lock held (it takes the status lock): when a cancel of the whole
    // run is pending, the jobs from next up to those appended after the cancel leave with
    // their mods and sources. Answers the index of the next job to run and whether a
    // cancel was taken up.
    bool dropCancelledJobs(int& next);
    // Status lock: the first index a waiting job shown in the rows may have.
    int firstShownWaiting() const;
    // Passes a step of a job the test seam.
    void step(Step which, const GrowString& file) const;
    // A thread running body; throws std::system_error when none can be made.
    std::thread newThread(Step which, const GrowString& file, std::function<void()> body) const;

    bool workerActive_ = false;     // job list lock; a worker thread is in its run
    // Written under both locks. The job count when the run was last cancelled: the jobs
    // below it are dropped while the cancel state is 2.
    int cancelBound_ = 0;
    int liveFrom_ = 0;              // both locks; the jobs below it were run or dropped
    int runBase_ = 0;               // status lock; first job counted by the label: the jobs
                                    // queued after a cancel count from 1
    std::thread worker_;            // the last worker started; joined before the next
    std::condition_variable runEnded_;  // with statusLock: running became false
    std::unique_ptr<MultiImageLoaderSaver> imageLoader_;
};

// The video step: writes nothing here and always fails.
bool renderVideoJob(ProcessingQueue* queue, const GrowString& inputPath, const GrowString& outputPath, int width,
                    int height, int videoOption, const GrowArray<ImageMod*>& mods, int quality, int formatCode,
                    const VideoLoaderSaverTime* inPoint, const VideoLoaderSaverTime* outPoint, bool flag);

// The job's mods and, when no mod among them (nested ones included) plays the colour
// profile, a new one for the working colour space, which the caller then owns.
GrowArray<ImageMod*> jobRenderList(const GrowArray<ImageMod*>& mods, ImageMod** addedProfile);

// The extensions an output path may end in, ignoring case: the save types' and "lyi".
bool isWritableImageExtension(const GrowString& extension);
