// The worker's presence is a flag under the job list lock rather than a mutex the worker
// thread would release for the thread that took it: a mutex must be unlocked by its
// owner, and deciding under the job list lock means a job appended just as a run ends is
// either taken up by that run or starts the next one, never left waiting.

#include "desktop_only/ProcessingQueue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "desktop_only/BatchNames.h"
#include "desktop_only/DocumentTab.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/OutputRender.h"
#include "media/CodecErrorBox.h"
#include "media/FileTypes.h"
#include "media/ImageSaving.h"
#include "media/MultiImageLoaderSaver.h"
#include "media/WorkingImage.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "platform/FileSystem.h"
#include "platform/ImagingFactory.h"

namespace {

void cloneModsInto(const GrowArray<ImageMod*>& mods, GrowArray<ImageMod*>& out)
{
    for (int i = 0; i < mods.count; ++i)
        if (mods[i])
            out.push(mods[i]->clone());
}

// The text after the last "/", backslashes counting as "/".
GrowString outputFileName(const GrowString& path)
{
    const GrowString forward = path.replaceAll(GrowString("\\"), GrowString("/"));
    const int length = forward.length();
    int start = 0;
    for (int i = 0; i < length; ++i)
        if (forward.charAt(i) == '/')
            start = i + 1;
    return start >= length ? GrowString("") : forward.substring(start, length - 1);
}

}  // namespace

bool isWritableImageExtension(const GrowString& extension)
{
    if (extension.equalsIgnoringCase("lyi"))
        return true;
    GrowStringArray lists, names;
    saveImageTypes(lists, names);
    for (int i = 0; i < lists.count; ++i) {
        GrowString list = lists[i];
        for (GrowString token = list.takeToken(); token.length() > 0; token = list.takeToken())
            if (extension.equalsIgnoringCase(token))
                return true;
    }
    return false;
}

ProcessingQueue::ProcessingQueue() = default;

ProcessingQueue::~ProcessingQueue()
{
    cancelAll(false);
    std::thread worker;
    {
        std::lock_guard<std::mutex> list(jobListLock);
        worker = std::move(worker_);
    }
    if (worker.joinable())
        worker.join();
    // Jobs that were queued but never started.
    for (int i = 0; i < jobs.count; ++i) {
        for (int k = 0; k < jobs[i].mods.count; ++k)
            delete jobs[i].mods[k];
        if (jobs[i].ownsSource)
            delete jobs[i].sourceImage;
    }
    jobs.clear();
}

void ProcessingQueue::step(Step which, const GrowString& file) const
{
    if (faultForTesting)
        faultForTesting(which, file.c_str());
}

std::thread ProcessingQueue::newThread(Step which, const GrowString& file, std::function<void()> body) const
{
    step(which, file);
    return std::thread(std::move(body));
}

void ProcessingQueue::installImageLoader(MultiImageLoaderSaver* loader)
{
    std::lock_guard<std::mutex> render(renderLock);
    imageLoader_.reset(loader);
}

namespace {

// A job with the fields every builder sets.
ProcessingJob newJob(int kind, const GrowString& inputPath, const GrowString& outputPath, int width, int height,
                     int quality)
{
    ProcessingJob job;
    job.kind = kind;
    job.inputPath = inputPath;
    job.outputPath = outputPath;
    job.width = width;
    job.height = height;
    job.quality = quality;
    return job;
}

}  // namespace

void ProcessingQueue::appendJob(ProcessingJob& job, const GrowArray<ImageMod*>& mods)
{
    cloneModsInto(mods, job.mods);
    std::lock_guard<std::mutex> list(jobListLock);
    jobs.push(job);
}

void ProcessingQueue::addFileJob(const GrowString& inputPath, const GrowString& outputPath, int width, int height,
                                 const GrowArray<ImageMod*>& mods, int quality, const GrowString& batchStem)
{
    ProcessingJob job = newJob(1, inputPath, outputPath, width, height, quality);
    job.batchStem = batchStem;
    appendJob(job, mods);
}

void ProcessingQueue::addImageJob(FloatImage* source, const GrowString& outputPath, int width, int height,
                                  const GrowArray<ImageMod*>& mods, int quality, bool ownsSource,
                                  const MediaInfo* info)
{
    ProcessingJob job = newJob(1, GrowString(""), outputPath, width, height, quality);
    job.sourceImage = source;
    job.ownsSource = ownsSource;
    if (info) {
        job.hasMediaInfo = true;
        job.mediaInfo = *info;
    }
    appendJob(job, mods);
}

void ProcessingQueue::addVideoJob(const DocumentTab& document, const GrowString& outputPath, int width, int height,
                                  int videoOption, const GrowArray<ImageMod*>& mods, int quality, int formatCode,
                                  const VideoLoaderSaverTime* inPoint, const VideoLoaderSaverTime* outPoint,
                                  bool flag)
{
    ProcessingJob job = newJob(0, document.filePath, outputPath, width, height, quality);
    job.videoOption = videoOption;
    job.formatCode = formatCode;
    job.flag = flag;
    if (inPoint) {
        job.inPoint = *inPoint;
        job.useInPoint = true;
    }
    if (outPoint) {
        job.outPoint = *outPoint;
        job.useOutPoint = true;
    }
    appendJob(job, mods);
}

void ProcessingQueue::start()
{
    {
        std::lock_guard<std::mutex> list(jobListLock);
        if (!startWorker())
            return;
    }
    // No thread to be had: the jobs run here instead, as they would on the worker.
    runJobs();
}

bool ProcessingQueue::startWorker()
{
    if (workerActive_)
        return false;
    // The previous worker has left its run (it cleared the flag under this lock as its
    // last step), so joining it here does not wait on anything this thread holds.
    if (worker_.joinable())
        worker_.join();
    {
        std::lock_guard<std::mutex> status(statusLock);
        running = true;
        cancelState = 0;
        cancelBound_ = 0;
        liveFrom_ = 0;
        runBase_ = 0;
        errorFlag = 0;
        currentIndex = 0;
        statusFileName = GrowString("");
        labelText = GrowString("");
    }
    workerActive_ = true;
    try {
        worker_ = newThread(Step::StartWorker, GrowString(), [this] { runJobs(); });
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

namespace {

// Whether two paths name the same file, links and "." or ".." resolved as far as they exist.
bool samePath(const GrowString& a, const GrowString& b)
{
    if (a.length() == 0 || b.length() == 0)
        return false;
    std::error_code error;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a.c_str(), error);
    if (error)
        return std::strcmp(a.c_str(), b.c_str()) == 0;
    const std::filesystem::path second = std::filesystem::weakly_canonical(b.c_str(), error);
    if (error)
        return std::strcmp(a.c_str(), b.c_str()) == 0;
    return first == second;
}

}  // namespace

// A batch photo decoded on a thread of its own while the job before it renders, held as
// its decoded frame (a quarter to three eighths of its working image) until its job
// comes up.
struct ProcessingQueue::LoadAhead {
    GrowString path;                      // the input being decoded
    IntImage frame{0, 0, IntImage::RGB, IntImage::Depth16};
    MediaInfo info;
    bool loaded = false;                  // set by the thread; read after the join
    std::thread thread;

    ~LoadAhead()
    {
        if (thread.joinable())
            thread.join();
        freeMetadataList(info);
    }
};

// A rendered job being encoded and written on a thread of its own while the next renders.
struct ProcessingQueue::SaveBehind {
    GrowString path;                      // the output being written
    IntImage out;
    MediaInfo info;
    int quality = 90;
    GrowString batchStem;                 // the job's; empty when the output replaces
    int index = -1;                       // the job's place in the array
    uint64_t bytes = 0;                   // what out takes until it is written
    std::thread thread;

    ~SaveBehind()
    {
        if (thread.joinable())
            thread.join();
        freeMetadataList(info);
    }
};

// A cancel of the whole run drops the jobs that were queued when it was asked (the
// bound); the user may queue and start a new batch before the job being processed ends,
// and that batch runs on in this run as its own.
bool ProcessingQueue::dropCancelledJobs(int& next)
{
    std::lock_guard<std::mutex> status(statusLock);
    if (cancelState != 2)
        return false;
    const int end = std::min(cancelBound_, jobs.count);
    for (int k = next; k < end; ++k) {
        ProcessingJob& dropped = jobs[k];
        for (int m = 0; m < dropped.mods.count; ++m)
            delete dropped.mods[m];
        dropped.mods.clear();
        if (dropped.ownsSource && dropped.sourceImage) {
            // A job queued after the cancel that renders the same photo takes it over.
            int heir = -1;
            for (int m = jobs.count - 1; m >= end && heir < 0; --m)
                if (jobs[m].sourceImage == dropped.sourceImage)
                    heir = m;
            if (heir >= 0)
                jobs[heir].ownsSource = true;
            else
                delete dropped.sourceImage;
        }
        dropped.ownsSource = false;
        dropped.sourceImage = nullptr;
        dropped.finished = true;  // given up: its name is free again
    }
    next = std::max(next, end);
    liveFrom_ = next;
    // The state stays 2 when the cancel ends the run, as it always has.
    if (next < jobs.count)
        cancelState = 0;
    return true;
}

// Image jobs overlap in three stages, each on its own thread: the next job's photo is
// decoded and the previous job's file encoded and written while the current job renders
// (the codecs run on one core each, the render on all of them). So at most three photos
// are in memory (the next one as its decoded frame, and only when it fits the memory
// budget beside the other two), the files are written one at a time in the queue's order,
// and a job whose input is the output of a job still being written waits for that file.
void ProcessingQueue::runJobs()
{
    std::unique_ptr<LoadAhead> ahead;
    std::unique_ptr<SaveBehind> behind;
    std::unique_lock<std::mutex> list(jobListLock);
    // A photo decoded for a job a cancel dropped is not used.
    const auto takeUpCancel = [&](int& next) {
        while (dropCancelledJobs(next) && ahead) {
            list.unlock();
            ahead.reset();
            list.lock();
        }
    };
    for (int i = 0;; ++i) {
        takeUpCancel(i);
        if (i >= jobs.count) {
            // The last file is finished before the run ends. A job appended meanwhile was
            // left to this run (the worker was still active), so it runs here.
            list.unlock();
            ahead.reset();
            behind.reset();
            list.lock();
            takeUpCancel(i);
            if (i >= jobs.count)
                break;
        }
        try {
            const ProcessingJob job = jobs[i];
            {
                std::lock_guard<std::mutex> status(statusLock);
                currentIndex = i;
                runBase_ = liveFrom_;
                // A request to stop the previous job was for that job alone.
                if (cancelState == 1)
                    cancelState = 0;
            }
            list.unlock();

            if (job.kind == 0) {
                std::lock_guard<std::mutex> video(videoLock);
                const bool written = renderVideoJob(this, job.inputPath, job.outputPath, job.width, job.height,
                                                    job.videoOption, job.mods, job.quality, job.formatCode,
                                                    job.useInPoint ? &job.inPoint : nullptr,
                                                    job.useOutPoint ? &job.outPoint : nullptr, job.flag);
                if (!written) {
                    std::lock_guard<std::mutex> status(statusLock);
                    errorFlag = 1;
                }
                finishJob(i);
            } else {
                runImageJob(job, i, ahead, behind);
            }
        } catch (const std::exception&) {
            // Memory ran out outside the steps that answer for their own failures: the job
            // fails and the run goes on.
            if (!list.owns_lock())
                list.lock();
            {
                std::lock_guard<std::mutex> status(statusLock);
                errorFlag = 1;
            }
            jobs[i].finished = true;
            list.unlock();
        }

        list.lock();
        // Read again: a cancel of the owner while this job ran may have made it the owner.
        ProcessingJob& done = jobs[i];
        if (done.ownsSource && done.sourceImage) {
            delete done.sourceImage;
            done.sourceImage = nullptr;
            done.ownsSource = false;
        }
    }
    // The last file was finished and no photo is being decoded; the job list lock has been
    // held since the array was found exhausted, so no job appended meanwhile is lost.

    // Every job's mods, run or not, and the sources of jobs left unprocessed (nothing is
    // allocated here, so the run always ends).
    for (int i = 0; i < jobs.count; ++i) {
        for (int k = 0; k < jobs[i].mods.count; ++k)
            delete jobs[i].mods[k];
        if (jobs[i].ownsSource)
            delete jobs[i].sourceImage;
    }
    jobs.clear();
    {
        std::lock_guard<std::mutex> status(statusLock);
        running = false;
        statusFileName = GrowString("");
        labelText = GrowString("");
    }
    runEnded_.notify_all();
    workerActive_ = false;
}

void ProcessingQueue::readPhoto(LoadAhead& load) const
{
    try {
        step(Step::Load, load.path);
        load.loaded = loadWorkingFrame(load.frame, DMString(load.path.c_str()), &load.info);
    } catch (const std::exception&) {
        load.loaded = false;  // out of memory: the job fails like one whose photo does not load
    }
}

void ProcessingQueue::loadNextAhead(int index, const GrowString& renderingOutput, const SaveBehind* behind,
                                    uint64_t held, std::unique_ptr<LoadAhead>& ahead)
{
    GrowString path;
    {
        std::lock_guard<std::mutex> list(jobListLock);
        std::lock_guard<std::mutex> status(statusLock);
        if (cancelState == 2 || index >= jobs.count)
            return;
        const ProcessingJob& next = jobs[index];
        if (next.kind != 1 || next.sourceImage || next.inputPath.length() == 0)
            return;
        path = next.inputPath;
    }
    // A file not written yet is read when its job comes up, as it would have been.
    if (samePath(path, renderingOutput) || (behind && samePath(path, behind->path)))
        return;
    ahead = std::make_unique<LoadAhead>();
    ahead->path = path;
    LoadAhead* load = ahead.get();
    try {
        // Only a photo that fits the memory budget beside what the run holds is read ahead
        // (the decoder refuses a larger one from its header); any other waits for its
        // turn, and is read then, its failure reported then.
        load->thread = newThread(Step::StartDecodeAhead, path, [this, load, held] {
            const platform::PictureMemoryHeld beside(held);
            const CodecErrorBoxSilence quiet;
            readPhoto(*load);
        });
    } catch (const std::exception&) {
        // No thread to decode it on: the job reads its photo itself when it comes up.
        ahead.reset();
    }
}

void ProcessingQueue::runImageJob(const ProcessingJob& job, int index, std::unique_ptr<LoadAhead>& ahead,
                                  std::unique_ptr<SaveBehind>& behind)
{
    // The photo decoded ahead is this job's when it read this job's input; a cancel may
    // have removed the job it was decoded for.
    std::unique_ptr<LoadAhead> mine = std::move(ahead);
    if (mine && (job.sourceImage || std::strcmp(mine->path.c_str(), job.inputPath.c_str()) != 0))
        mine.reset();
    if (mine && mine->thread.joinable())
        mine->thread.join();
    // One that could not be read ahead (no room for it then, or a fault) is read now.
    if (mine && !mine->loaded)
        mine.reset();

    std::lock_guard<std::mutex> render(renderLock);
    const FloatImage* image = job.sourceImage;
    std::unique_ptr<FloatImage> working;
    MediaInfo info;
    if (job.hasMediaInfo)
        info = job.mediaInfo;
    if (!image) {
        if (!mine) {
            // Read here, after the file it may be waits for its writer.
            if (behind && samePath(job.inputPath, behind->path))
                behind.reset();
            mine = std::make_unique<LoadAhead>();
            mine->path = job.inputPath;
            readPhoto(*mine);
        }
        working = std::make_unique<FloatImage>();
        if (!mine->loaded || !workingImageFromFrame(*working, mine->frame)) {
            {
                std::lock_guard<std::mutex> status(statusLock);
                errorFlag = 1;
            }
            finishJob(index);
            return;
        }
        mine->frame = IntImage();
        image = working.get();
        info = mine->info;
    }
    // The next photo is read while this one renders, when it fits beside this one's
    // working image and the last output still being written.
    const uint64_t held = uint64_t(image->width) * uint64_t(image->height) * platform::kWorkingImageBytesPerPixel +
                          (behind ? behind->bytes : 0);
    loadNextAhead(index + 1, job.outputPath, behind.get(), held, ahead);

    ImageMod* addedProfile = nullptr;
    const GrowArray<ImageMod*> renderList = jobRenderList(job.mods, &addedProfile);
    auto next = std::make_unique<SaveBehind>();
    // A photo read here is the render's to work on: it needs no copy of its own.
    const bool rendered = renderOutput(*image, working.get(), info, job.outputPath, job.width, job.height,
                                       renderList, false, next->out, nullptr);
    delete addedProfile;
    mine.reset();
    working.reset();
    // One file at a time, in the queue's order.
    behind.reset();
    if (!rendered) {
        {
            std::lock_guard<std::mutex> status(statusLock);
            errorFlag = 1;
        }
        finishJob(index);
        freeMetadataList(info);
        return;
    }
    next->path = job.outputPath;
    next->info = info;
    next->quality = job.quality;
    next->batchStem = job.batchStem;
    next->index = index;
    next->bytes = uint64_t(next->out.width) * uint64_t(next->out.height) * uint64_t(next->out.componentCount) *
                  (next->out.depth == IntImage::Depth16 ? 2u : 1u);
    SaveBehind* save = next.get();
    const auto write = [this, save] {
        if (!writeOutput(save->path, save->out, save->quality, save->info, nullptr, save->batchStem, save->index)) {
            std::lock_guard<std::mutex> status(statusLock);
            errorFlag = 1;
        }
        finishJob(save->index);
        save->out = IntImage();
    };
    try {
        save->thread = newThread(Step::StartWriter, save->path, write);
    } catch (const std::exception&) {
        write();  // no thread to write it on: written here, before the next job renders
    }
    behind = std::move(next);
    freeMetadataList(info);
}

bool ProcessingQueue::renderAndSave(const FloatImage& source, MediaInfo& info, const GrowString& outputPath,
                                    int width, int height, const GrowArray<ImageMod*>& mods, int quality,
                                    bool convertColors, DMString* reason)
{
    IntImage out;
    return renderOutput(source, nullptr, info, outputPath, width, height, mods, convertColors, out, reason) &&
           writeOutput(outputPath, out, quality, info, reason);
}

bool ProcessingQueue::renderOutput(const FloatImage& source, FloatImage* taken, MediaInfo& info,
                                   const GrowString& outputPath, int width, int height,
                                   const GrowArray<ImageMod*>& mods, bool convertColors, IntImage& out,
                                   DMString* reason)
{
    {
        std::lock_guard<std::mutex> list(jobListLock);
        std::lock_guard<std::mutex> status(statusLock);
        statusFileName = outputFileName(outputPath);
    }
    const GrowString extension = outputPath.extension();
    if (!isWritableImageExtension(extension)) {
        if (reason)
            *reason = DMString("Lumiyo can't write files of type \"") + extension.c_str() + "\".";
        return false;
    }

    out = IntImage(0, 0, IntImage::RGB, info.bitsPerSample == 16 ? IntImage::Depth16 : IntImage::Depth8);
    MediaInfo outputInfo;
    bool rendered = true;
    try {
        if (taken)
            renderForOutputTaking(*taken, out, width, height, mods, convertColors, &outputInfo);
        else
            renderForOutput(source, out, width, height, mods, convertColors, &outputInfo);
    } catch (const std::bad_alloc&) {
        rendered = false;
    }
    if (!rendered || !out.data || out.width <= 0 || out.height <= 0) {
        if (reason)
            *reason = DMString("The picture is too large to render at this size.");
        return false;
    }
    info.iccProfile = outputInfo.iccProfile;
    info.profileKind = outputInfo.profileKind;
    return true;
}

bool ProcessingQueue::writeOutput(const GrowString& outputPath, const IntImage& out, int quality, MediaInfo& info,
                                  DMString* reason, const GrowString& batchStem, int index)
{
    errno = 0;
    bool written = false;
    // The encoded bytes, the properties and the names tried all take memory; running out
    // fails this file alone (the temporary file goes with the save).
    try {
        step(Step::Save, outputPath);
        if (batchStem.length() > 0) {
            // Names given since this one was chosen are skipped too, so a name moved on
            // from does not land on another job's.
            const DMString stem(batchStem.c_str());
            // A next name that cannot be worked out ends the search, failing the save, which
            // then removes its temporary file (an exception through it would leave the file).
            const platform::NextNewName next = [this, stem, index](const std::string& taken) {
                try {
                    step(Step::NameNext, GrowString(taken.c_str()));
                    return std::string(nextBatchOutputPath(DMString(taken), stem, reservedOutputPaths(index)));
                } catch (const std::exception&) {
                    return std::string();
                }
            };
            written = saveImageAsNewFile(DMString(outputPath.c_str()), out, float(quality), &info, next, nullptr);
        } else {
            written = saveImage(DMString(outputPath.c_str()), out, float(quality), &info);
        }
    } catch (const std::bad_alloc&) {
        if (reason)
            *reason = DMString("There is not enough memory to write the file.");
        return false;
    } catch (const std::exception&) {
        if (reason)
            *reason = DMString("The file could not be written.");
        return false;
    }
    if (!written && reason) {
        const int error = errno;
        const std::string refusal = platform::replaceRefusal(outputPath.c_str());
        if (!refusal.empty())
            *reason = DMString(refusal);
        else
            *reason = error != 0 ? DMString(std::strerror(error)) + "." : DMString("The file could not be written.");
    }
    return written;
}

void ProcessingQueue::finishJob(int index)
{
    std::lock_guard<std::mutex> list(jobListLock);
    if (index >= 0 && index < jobs.count)
        jobs[index].finished = true;
}

std::vector<DMString> ProcessingQueue::reservedOutputPaths(int exceptIndex)
{
    std::lock_guard<std::mutex> list(jobListLock);
    std::lock_guard<std::mutex> status(statusLock);
    // The jobs a pending cancel of the whole run drops write nothing: a batch queued right
    // after the cancel takes their names.
    const int dropFrom = running ? currentIndex + 1 : jobs.count, dropEnd = running ? firstShownWaiting() : 0;
    std::vector<DMString> paths;
    for (int i = 0; i < jobs.count; ++i)
        if (i != exceptIndex && !jobs[i].finished && jobs[i].outputPath.length() > 0 && (i < dropFrom || i >= dropEnd))
            paths.push_back(DMString(jobs[i].outputPath.c_str()));
    return paths;
}

GrowString ProcessingQueue::statusText()
{
    std::lock_guard<std::mutex> status(statusLock);
    if (labelText.length() == 0)
        return statusFileName;
    return labelText + ": " + statusFileName;
}

int ProcessingQueue::firstShownWaiting() const
{
    return std::max(currentIndex + 1, cancelState == 2 ? std::max(liveFrom_, cancelBound_) : liveFrom_);
}

void ProcessingQueue::refreshPendingList()
{
    std::lock_guard<std::mutex> list(jobListLock);
    std::lock_guard<std::mutex> status(statusLock);
    pendingNames.clear();
    pendingIndices.clear();
    // The job being processed, then the waiting jobs no cancel dropped.
    const int firstWaiting = firstShownWaiting();
    for (int i = currentIndex; i >= 0 && i < jobs.count; i = i == currentIndex ? firstWaiting : i + 1) {
        // A job of an in-memory photo has no input to name: its row names its output.
        pendingNames.push(jobs[i].inputPath.length() > 0 ? jobs[i].inputPath : outputFileName(jobs[i].outputPath));
        pendingIndices.push(i);
    }
    const int dropped = std::max(0, std::min(firstWaiting, jobs.count) - (currentIndex + 1));
    const int count = jobs.count - runBase_ - dropped;
    labelText = count >= 2 ? GrowString("File ") + (currentIndex - runBase_ + 1) + " of " + count : GrowString("");
}

void ProcessingQueue::cancelAll(bool wait)
{
    std::unique_lock<std::mutex> list(jobListLock);
    std::unique_lock<std::mutex> status(statusLock);
    cancelState = 2;
    cancelBound_ = jobs.count;
    list.unlock();
    if (wait)
        runEnded_.wait(status, [this] { return !running; });
}

void ProcessingQueue::cancelJob(int index)
{
    std::lock_guard<std::mutex> list(jobListLock);
    std::lock_guard<std::mutex> status(statusLock);
    if (index < 0 || index >= jobs.count)
        return;
    if (index == currentIndex && running) {
        // A pending cancel of the whole run is not undone by a cancel of its current job.
        if (cancelState != 2)
            cancelState = 1;
        return;
    }
    if (running && (index < currentIndex || index < firstShownWaiting()))
        return;
    releaseSourceOfRemovedJob(index);
    for (int k = 0; k < jobs[index].mods.count; ++k)
        delete jobs[index].mods[k];
    jobs.removeAt(index);
}

void ProcessingQueue::releaseSourceOfRemovedJob(int index)
{
    ProcessingJob& removed = jobs[index];
    if (!removed.ownsSource || !removed.sourceImage)
        return;
    removed.ownsSource = false;
    const int first = running ? currentIndex : 0;
    for (int k = jobs.count - 1; k >= first; --k) {
        if (k != index && jobs[k].sourceImage == removed.sourceImage) {
            jobs[k].ownsSource = true;
            return;
        }
    }
    delete removed.sourceImage;
    removed.sourceImage = nullptr;
}

GrowArray<ImageMod*> jobRenderList(const GrowArray<ImageMod*>& mods, ImageMod** addedProfile)
{
    GrowArray<ImageMod*> list(mods);
    *addedProfile = nullptr;
    if (!findModByTag(list, RoleColorProfile)) {
        *addedProfile = createDefaultColorProfileMod();
        list.push(*addedProfile);
    }
    return list;
}

bool renderVideoJob(ProcessingQueue*, const GrowString&, const GrowString&, int, int, int,
                    const GrowArray<ImageMod*>& mods, int, int, const VideoLoaderSaverTime*,
                    const VideoLoaderSaverTime*, bool)
{
    GrowArray<ImageMod*> copy(mods);
    copy.clear();
    return false;
}
