// The render queue's worker: jobs taken up mid-run by the one worker, cancelling single
// jobs and the whole run, failures that do not stop a run, the shared source image of a
// multi-preset export, closing the queue while it works, and the overlap of one job's
// render with the next photo's decoding and the last file's writing (the same files, in
// the queue's order, as one job at a time would write).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "desktop_only/DocumentTab.h"
#include "desktop_only/ProcessingQueue.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageLoading.h"
#include "media/ImageSaving.h"
#include "media/MediaInfo.h"
#include "media/WorkingImage.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "platform/ImagingFactory.h"
#include "platform/Parallel.h"
#include "tests/support/ResidentChild.h"
#include "tests/support/SanitizerBuild.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

// How long a test waits for a state before it fails: far beyond what any state takes, so
// a sanitizer build on a busy machine reaches it too.
constexpr std::chrono::seconds kStateBound{60};

// Holds every render until the test lets it through; counts the live mods sharing it and
// the threads that rendered.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    int entered = 0;  // renders begun
    int allowed = 0;  // renders allowed to finish
    std::set<std::thread::id> threads;
    std::atomic<int> liveMods{0};

    void allow(int n)
    {
        std::lock_guard<std::mutex> hold(lock);
        allowed = n;
        changed.notify_all();
    }
    void allowAll() { allow(1 << 20); }
    // True once n renders have begun (within the tests' bound).
    bool waitEntered(int n)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, kStateBound, [&] { return entered >= n; });
    }
};

// Paints the image one grey level and waits at the gate.
class GateMod : public ImageMod {
public:
    GateMod(std::shared_ptr<Gate> gate, float level = 100) : ImageMod("Test Gate", ""), gate_(gate), level_(level)
    {
        ++gate_->liveMods;
    }
    ~GateMod() override { --gate_->liveMods; }
    ImageMod* createInstance() const override { return new GateMod(gate_, level_); }
    void copyFrom(const ImageMod& other) override
    {
        ImageMod::copyFrom(other);
        level_ = static_cast<const GateMod&>(other).level_;
    }
    void renderFloat(FloatImage& image, const ApplyContext*) override
    {
        {
            std::unique_lock<std::mutex> hold(gate_->lock);
            const int mine = ++gate_->entered;
            gate_->threads.insert(std::this_thread::get_id());
            gate_->changed.notify_all();
            gate_->changed.wait(hold, [&] { return gate_->allowed >= mine; });
        }
        if (level_ < 0)
            return;  // passes the picture through
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                for (int k = 0; k < 3 && k < image.fPixelWidth; ++k)
                    image.pixelAt(x, y)[k] = level_;
    }

private:
    std::shared_ptr<Gate> gate_;
    float level_;
};

FloatImage* smallPhoto(float level = 50)
{
    auto* image = new FloatImage(8, 6, 3);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            for (int k = 0; k < 3; ++k)
                image->pixelAt(x, y)[k] = level;
    return image;
}

GrowArray<ImageMod*> modList(std::initializer_list<ImageMod*> mods)
{
    GrowArray<ImageMod*> list;
    for (ImageMod* mod : mods)
        list.push(mod);
    return list;
}

bool waitIdle(ProcessingQueue& queue)
{
    const auto deadline = std::chrono::steady_clock::now() + kStateBound;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> status(queue.statusLock);
            if (!queue.running)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Returns once a cancel of the whole run has been asked (within the tests' bound).
void waitCancelAsked(ProcessingQueue& queue)
{
    const auto deadline = std::chrono::steady_clock::now() + kStateBound;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> status(queue.statusLock);
            if (queue.cancelState == 2)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int errorFlagOf(ProcessingQueue& queue)
{
    std::lock_guard<std::mutex> status(queue.statusLock);
    return queue.errorFlag;
}

bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// The grey level of the written file's first pixel, -1 when it does not load.
int firstLevel(const std::string& path)
{
    IntImage image;
    if (!loadImage(DMString(path), image, false, nullptr) || image.width <= 0)
        return -1;
    Rgba16 p;
    image.pixel16(0, 0, p);
    return p.r >> 8;
}

std::vector<std::string> namesIn(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Adds a level to every colour sample, so what a job writes depends on what it read.
class AddMod : public ImageMod {
public:
    explicit AddMod(float amount = 20) : ImageMod("Test Add", ""), amount_(amount) {}
    ImageMod* createInstance() const override { return new AddMod(amount_); }
    void copyFrom(const ImageMod& other) override
    {
        ImageMod::copyFrom(other);
        amount_ = static_cast<const AddMod&>(other).amount_;
    }
    void renderFloat(FloatImage& image, const ApplyContext*) override
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                for (int k = 0; k < 3 && k < image.fPixelWidth; ++k)
                    image.pixelAt(x, y)[k] += amount_;
    }

private:
    float amount_;
};

// The gradients writePhoto draws for levels below 0: -1 in 8-bit RGB, these two in 16-bit RGB
// and in 8-bit RGB with an alpha that varies.
constexpr int kDeepGradient = -3, kGradientWithAlpha = -4;

// A picture file of one grey level (8-bit RGB), or one of the gradients.
void writePhoto(const std::string& path, int width, int height, int level)
{
    const bool deep = level == kDeepGradient, alpha = level == kGradientWithAlpha;
    const int channels = alpha ? 4 : 3;
    IntImage image(width, height, alpha ? IntImage::RGBA : IntImage::RGB, deep ? IntImage::Depth16 : IntImage::Depth8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < channels; ++k) {
                const size_t at = (size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(k);
                const int v = level >= 0 ? level : k == 3 ? (x * 11 + y * 5) & 255 : (x * 7 + y * 3 + k * 50) & 255;
                if (deep)
                    image.data16()[at] = uint16_t(v * 256 + ((x * 37 + y * 11 + k) & 255));  // every bit in use
                else
                    image.data8()[at] = uint8_t(v);
            }
    MediaInfo info;
    info.bitsPerSample = deep ? 16 : 8;
    ASSERT_TRUE(saveImage(DMString(path), image, 90, &info)) << path;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names files are renamed to in a folder, in the order they arrived: every save
// writes a temporary file and renames it into place when it is whole.
class ArrivalWatch {
public:
    explicit ArrivalWatch(const std::string& folder)
    {
        fd_ = inotify_init1(IN_NONBLOCK);
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ArrivalWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    std::vector<std::string> names()
    {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                seen_.push_back(event->len ? event->name : "");
                p += sizeof(inotify_event) + event->len;
            }
        }
        return seen_;
    }

private:
    int fd_ = -1;
    std::vector<std::string> seen_;
};

// Five jobs of one shared in-memory photo, out0.png .. out4.png, every mod at the gate.
struct GatedQueue {
    TempFolder folder;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    ProcessingQueue queue;
    std::unique_ptr<FloatImage> photo{smallPhoto()};
    GateMod mod{gate};

    std::string out(int i) const { return folder / ("out" + std::to_string(i) + ".png"); }
    void add(int count)
    {
        for (int i = 0; i < count; ++i)
            queue.addImageJob(photo.get(), GrowString(out(i).c_str()), 0, 0, modList({&mod}), 90, false);
    }
};

TEST(ProcessingQueueTest, JobsAppendedDuringARunRunInItOnTheSameWorker)
{
    GatedQueue q;
    q.add(1);
    q.queue.start();
    ASSERT_TRUE(q.gate->waitEntered(1));
    for (int i = 1; i < 3; ++i)
        q.queue.addImageJob(q.photo.get(), GrowString(q.out(i).c_str()), 0, 0, modList({&q.mod}), 90, false);
    q.queue.start();  // the running worker takes them up; no second one
    q.gate->allowAll();
    ASSERT_TRUE(waitIdle(q.queue));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(firstLevel(q.out(i)), 100) << i;
    EXPECT_EQ(q.gate->threads.size(), 1u);
    EXPECT_EQ(q.gate->liveMods.load(), 1);  // the jobs' clones are gone, the caller's stays
    EXPECT_EQ(errorFlagOf(q.queue), 0);
}

TEST(ProcessingQueueTest, ACallAfterTheRunEndedStartsTheNextRun)
{
    GatedQueue q;
    q.gate->allowAll();
    q.add(1);
    q.queue.start();
    ASSERT_TRUE(waitIdle(q.queue));
    std::filesystem::remove(q.out(0));
    q.add(1);
    q.queue.start();
    ASSERT_TRUE(waitIdle(q.queue));
    EXPECT_EQ(firstLevel(q.out(0)), 100);
}

TEST(ProcessingQueueTest, CancellingSingleJobs)
{
    // Job 0 is done and job 1 is being processed when the cancels arrive, in this order.
    const struct {
        int index;
        int removedOutput;  // the output no longer queued, -1 none
    } rows[] = {
        {-1, -1}, {5, -1}, {0, -1}, {1, -1}, {3, 3}, {3, 4}, {3, -1},
    };
    GatedQueue q;
    q.add(5);
    q.gate->allow(1);
    q.queue.start();
    ASSERT_TRUE(q.gate->waitEntered(2));
    std::vector<int> queued = {0, 1, 2, 3, 4};
    for (const auto& row : rows) {
        q.queue.cancelJob(row.index);
        if (row.removedOutput >= 0)
            queued.erase(std::find(queued.begin(), queued.end(), row.removedOutput));
        std::lock_guard<std::mutex> list(q.queue.jobListLock);
        ASSERT_EQ(q.queue.jobs.count, int(queued.size())) << row.index;
        for (int i = 0; i < q.queue.jobs.count; ++i)
            EXPECT_STREQ(q.queue.jobs[i].outputPath.c_str(), q.out(queued[i]).c_str()) << row.index;
    }
    {
        std::lock_guard<std::mutex> status(q.queue.statusLock);
        EXPECT_EQ(q.queue.cancelState, 1);  // recorded for the job being processed
    }
    q.gate->allowAll();
    ASSERT_TRUE(waitIdle(q.queue));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(exists(q.out(i)), i < 3) << i;
    EXPECT_EQ(firstLevel(q.out(1)), 100);  // the cancelled current job ran to its end
    EXPECT_EQ(q.gate->liveMods.load(), 1);
}

TEST(ProcessingQueueTest, CancelAllDuringTheThirdOfFiveFinishesItAndDropsTheRest)
{
    GatedQueue q;
    q.add(5);
    q.gate->allow(2);
    q.queue.start();
    ASSERT_TRUE(q.gate->waitEntered(3));
    q.queue.cancelAll(false);
    q.gate->allowAll();
    ASSERT_TRUE(waitIdle(q.queue));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(exists(q.out(i)), i < 3) << i;
    EXPECT_EQ(firstLevel(q.out(2)), 100);  // finished whole
    EXPECT_EQ(q.gate->liveMods.load(), 1);
    std::lock_guard<std::mutex> list(q.queue.jobListLock);
    EXPECT_EQ(q.queue.jobs.count, 0);
}

TEST(ProcessingQueueTest, CancelAllWithWaitReturnsOnceTheRunEnded)
{
    GatedQueue q;
    q.add(3);
    q.queue.start();
    ASSERT_TRUE(q.gate->waitEntered(1));
    std::thread opener([&] {
        waitCancelAsked(q.queue);  // the render finishes while the cancel waits for it
        q.gate->allowAll();
    });
    q.queue.cancelAll(true);
    opener.join();
    std::lock_guard<std::mutex> status(q.queue.statusLock);
    EXPECT_FALSE(q.queue.running);
    EXPECT_TRUE(exists(q.out(0)));
    EXPECT_FALSE(exists(q.out(1)));
}

TEST(ProcessingQueueTest, FailuresSetTheErrorFlagAndTheRunGoesOn)
{
    TempFolder folder;
    const std::string input = folder / "in.png";
    std::unique_ptr<FloatImage> photo(smallPhoto(30));
    {
        IntImage bytes(8, 6, IntImage::RGB, IntImage::Depth8);
        for (int i = 0; i < 8 * 6 * 3; ++i)
            bytes.data8()[i] = 30;
        ASSERT_TRUE(saveImage(DMString(input), bytes, 90, nullptr));
    }
    testsupport::writeFile(folder / "plain", "a file where a folder should be");
    DocumentTab video;
    video.filePath = GrowString((folder / "clip.mp4").c_str());

    ProcessingQueue queue;
    GrowArray<ImageMod*> none;
    queue.addFileJob(GrowString((folder / "missing.jpg").c_str()), GrowString((folder / "a.png").c_str()), 0, 0,
                     none, 90);
    queue.addVideoJob(video, GrowString((folder / "clip-out.mp4").c_str()), 0, 0, 1, none, 90, 6, nullptr,
                      nullptr, true);
    queue.addImageJob(photo.get(), GrowString((folder / "plain/b.png").c_str()), 0, 0, none, 90, false);
    queue.addImageJob(photo.get(), GrowString((folder / "c.bmp").c_str()), 0, 0, none, 90, false);
    queue.addFileJob(GrowString(input.c_str()), GrowString((folder / "d.png").c_str()), 0, 0, none, 90);
    queue.start();
    ASSERT_TRUE(waitIdle(queue));
    EXPECT_EQ(errorFlagOf(queue), 1);
    EXPECT_EQ(firstLevel(folder / "d.png"), 30);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"d.png", "in.png", "plain"}));
}

TEST(ProcessingQueueTest, OnlyModListsWithoutAColourProfileGetOne)
{
    auto nested = std::make_unique<ImageModCompound>(GrowString("Group"));
    nested->children.push(new ImageModColorProfile(DMColorManager::ProfileAdobeRgb));
    auto plainGroup = std::make_unique<ImageModCompound>(GrowString("Plain"));
    ImageModColorProfile topLevel(DMColorManager::ProfileSrgb);
    auto gate = std::make_shared<Gate>();
    GateMod plain(gate);
    const struct {
        const char* name;
        GrowArray<ImageMod*> mods;
        bool added;
    } rows[] = {
        {"empty", modList({}), true},
        {"plain mod", modList({&plain}), true},
        {"group without one", modList({plainGroup.get(), &plain}), true},
        {"top level", modList({&plain, &topLevel}), false},
        {"nested", modList({&plain, nested.get()}), false},
    };
    for (const auto& row : rows) {
        ImageMod* added = nullptr;
        const GrowArray<ImageMod*> list = jobRenderList(row.mods, &added);
        EXPECT_EQ(added != nullptr, row.added) << row.name;
        EXPECT_EQ(list.count, row.mods.count + (row.added ? 1 : 0)) << row.name;
        if (added) {
            EXPECT_EQ(list[list.count - 1], added) << row.name;
            EXPECT_TRUE(added->hasRoleTag(RoleColorProfile)) << row.name;
        }
        delete added;
    }
}

TEST(ProcessingQueueTest, AnInMemoryJobWritesTheBitDepthAndMetadataItCarries)
{
    const struct {
        int bits;
        const char* name;
        int expectedDepth;
    } rows[] = {
        {16, "deep.png", IntImage::Depth16},
        {8, "flat.png", IntImage::Depth8},
        {16, "deep.jpg", IntImage::Depth8},  // a JPEG is always 8-bit
    };
    TempFolder folder;
    std::unique_ptr<FloatImage> photo(smallPhoto(70));
    ProcessingQueue queue;
    GrowArray<ImageMod*> none;
    for (const auto& row : rows) {
        MediaInfo info;
        info.bitsPerSample = row.bits;
        queue.addImageJob(photo.get(), GrowString((folder / row.name).c_str()), 0, 0, none, 90, false, &info);
    }
    queue.start();
    ASSERT_TRUE(waitIdle(queue));
    for (const auto& row : rows) {
        IntImage back;
        ASSERT_TRUE(loadImage(DMString(folder / row.name), back, false, nullptr)) << row.name;
        EXPECT_EQ(back.depth, row.expectedDepth) << row.name;
    }
}

// A multi-preset export's photo copy: shared by its jobs, owned by the last.
TEST(ProcessingQueueTest, TheSharedSourceOutlivesEveryJobThatRendersIt)
{
    const struct {
        const char* name;
        std::vector<int> cancels;  // after job 0 began
        int ownerAfter;            // index in the remaining array, -1 when freed or none
        std::vector<bool> written;
    } rows[] = {
        {"owner cancelled, a waiting job takes it", {2}, 1, {true, true, false}},
        {"every waiting job cancelled, the current one takes it", {2, 1}, 0, {true, false, false}},
        {"a waiting non-owner cancelled", {1}, 1, {true, false, true}},
    };
    for (const auto& row : rows) {
        TempFolder folder;
        auto gate = std::make_shared<Gate>();
        GateMod mod(gate, 120);
        ProcessingQueue queue;
        FloatImage* copy = smallPhoto();  // the queue frees it
        for (int i = 0; i < 3; ++i)
            queue.addImageJob(copy, GrowString((folder / ("p" + std::to_string(i) + ".png")).c_str()), 0, 0,
                              modList({&mod}), 90, i == 2);
        queue.start();
        ASSERT_TRUE(gate->waitEntered(1)) << row.name;
        for (int index : row.cancels)
            queue.cancelJob(index);
        {
            std::lock_guard<std::mutex> list(queue.jobListLock);
            int owner = -1;
            for (int i = 0; i < queue.jobs.count; ++i)
                if (queue.jobs[i].ownsSource)
                    owner = i;
            EXPECT_EQ(owner, row.ownerAfter) << row.name;
        }
        gate->allowAll();
        ASSERT_TRUE(waitIdle(queue)) << row.name;
        for (int i = 0; i < 3; ++i) {
            const std::string path = folder / ("p" + std::to_string(i) + ".png");
            EXPECT_EQ(exists(path), row.written[i]) << row.name << " " << i;
            if (row.written[i])
                EXPECT_EQ(firstLevel(path), 120) << row.name << " " << i;
        }
    }
}

TEST(ProcessingQueueTest, ClosingMidRunLeavesCompleteFilesOnly)
{
    TempFolder folder;
    auto gate = std::make_shared<Gate>();
    GateMod mod(gate, 90);
    auto queue = std::make_unique<ProcessingQueue>();
    FloatImage* copy = smallPhoto();
    for (int i = 0; i < 3; ++i)
        queue->addImageJob(copy, GrowString((folder / ("q" + std::to_string(i) + ".png")).c_str()), 0, 0,
                           modList({&mod}), 90, i == 2);
    queue->start();
    ASSERT_TRUE(gate->waitEntered(1));
    ProcessingQueue* closing = queue.get();
    std::thread opener([&] {
        waitCancelAsked(*closing);  // the render finishes while the queue closes
        gate->allowAll();
    });
    queue.reset();  // waits for the job being written
    opener.join();
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"q0.png"}));
    EXPECT_EQ(firstLevel(folder / "q0.png"), 90);
    EXPECT_EQ(gate->liveMods.load(), 1);
}

// What the window's poll shows: the rows of the jobs still to run, then the status text.
struct Rows {
    std::vector<std::string> names;
    std::vector<int> indices;
    std::string status;
};

Rows pollRows(ProcessingQueue& queue)
{
    Rows rows;
    queue.refreshPendingList();
    {
        std::lock_guard<std::mutex> status(queue.statusLock);
        for (int i = 0; i < queue.pendingNames.count; ++i) {
            rows.names.push_back(queue.pendingNames[i].c_str());
            rows.indices.push_back(queue.pendingIndices[i]);
        }
    }
    rows.status = queue.statusText().c_str();
    return rows;
}

// The window polls the rows on its own thread while runs start and end; the end of a run
// empties the job list its rows are read from.
TEST(ProcessingQueueTest, ThePollReadsTheRowsWhileRunsStartAndEnd)
{
    TempFolder folder;
    ProcessingQueue queue;
    std::unique_ptr<FloatImage> photo{smallPhoto()};
    AddMod add(5);
    const std::set<std::string> outputs = {"out0.png", "out1.png", "out2.png", "out3.png"};
    int runs = 0, polls = 0;
    while (runs < 60 || polls < 1000) {
        bool running = false;
        {
            std::lock_guard<std::mutex> status(queue.statusLock);
            running = queue.running;
        }
        // Like the window, which queues the next batch on the thread that polls.
        if (!running && runs < 60) {
            for (int k = 0; k <= runs % 4; ++k)
                queue.addImageJob(photo.get(), GrowString((folder / ("out" + std::to_string(k) + ".png")).c_str()),
                                  0, 0, modList({&add}), 90, false);
            queue.start();
            ++runs;
        }
        const Rows rows = pollRows(queue);
        ++polls;
        ASSERT_LE(rows.names.size(), 4u);
        ASSERT_EQ(rows.names.size(), rows.indices.size());
        for (size_t i = 0; i < rows.names.size(); ++i) {
            ASSERT_EQ(outputs.count(rows.names[i]), 1u) << rows.names[i];
            ASSERT_TRUE(rows.indices[i] >= 0 && rows.indices[i] < 4) << rows.indices[i];
        }
        const size_t colon = rows.status.rfind(": ");
        const std::string name = colon == std::string::npos ? rows.status : rows.status.substr(colon + 2);
        ASSERT_TRUE(name.empty() || outputs.count(name) == 1) << rows.status;
        // The window's timer paces its poll; one spinning on the locks would starve the run.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(waitIdle(queue));
    EXPECT_EQ(errorFlagOf(queue), 0);
    EXPECT_EQ(pollRows(queue).names.size(), 0u);
}

TEST(ProcessingQueueTest, StatusTextAndPendingRows)
{
    GatedQueue q;
    const auto input = [&](const char* name) {
        const std::string path = q.folder / name;
        IntImage bytes(4, 4, IntImage::RGB, IntImage::Depth8);
        std::fill_n(bytes.data8(), 4 * 4 * 3, uint8_t(10));
        EXPECT_TRUE(saveImage(DMString(path), bytes, 90, nullptr));
        return GrowString(path.c_str());
    };
    q.queue.addFileJob(input("a.jpg"), GrowString((q.folder / "a - Warm.png").c_str()), 0, 0,
                       modList({&q.mod}), 90);
    q.queue.start();
    ASSERT_TRUE(q.gate->waitEntered(1));
    EXPECT_EQ(pollRows(q.queue).status, "a - Warm.png");  // one job: the name alone

    q.queue.addFileJob(input("b.jpg"), GrowString((q.folder / "b.png").c_str()), 0, 0,
                       modList({&q.mod}), 90);
    q.queue.addFileJob(input("c.jpg"), GrowString((q.folder / "c.png").c_str()), 0, 0,
                       modList({&q.mod}), 90);
    Rows rows = pollRows(q.queue);
    ASSERT_EQ(rows.names.size(), 3u);
    EXPECT_EQ(rows.names[1], q.folder / "b.jpg");
    EXPECT_EQ(rows.indices[2], 2);
    EXPECT_EQ(rows.status, "File 1 of 3: a - Warm.png");
    q.gate->allow(1);
    ASSERT_TRUE(q.gate->waitEntered(2));
    rows = pollRows(q.queue);
    EXPECT_EQ(rows.names.size(), 2u);
    EXPECT_EQ(rows.status, "File 2 of 3: b.png");
    // A job of an in-memory photo is named by its output.
    q.queue.addImageJob(q.photo.get(), GrowString((q.folder / "d - Warm.png").c_str()), 0, 0, modList({&q.mod}), 90,
                        false);
    rows = pollRows(q.queue);
    ASSERT_EQ(rows.names.size(), 3u);
    EXPECT_EQ(rows.names[2], "d - Warm.png");
    q.gate->allowAll();
    ASSERT_TRUE(waitIdle(q.queue));
    EXPECT_STREQ(q.queue.statusText().c_str(), "");
}

std::vector<std::string> reservedNames(ProcessingQueue& queue, int exceptIndex = -1)
{
    std::vector<std::string> names;
    for (const DMString& path : queue.reservedOutputPaths(exceptIndex))
        names.push_back(path.fileName());
    return names;
}

// True once the names reserved are these (within the tests' bound).
bool waitReserved(ProcessingQueue& queue, const std::vector<std::string>& names)
{
    const auto deadline = std::chrono::steady_clock::now() + kStateBound;
    while (reservedNames(queue) != names)
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// A job's output stays reserved, for a batch choosing its names, until the job has been
// written, has failed or has been cancelled; a written file is in place before its name is
// released, so at every moment the name is reserved or the file is there.
TEST(ProcessingQueueTest, AnOutputIsReservedUntilItsJobHasFinished)
{
    GatedQueue q;
    q.add(5);
    // The second job's folder is missing, so its save fails.
    {
        std::lock_guard<std::mutex> list(q.queue.jobListLock);
        q.queue.jobs[1].outputPath = GrowString((q.folder / "missing/out1.png").c_str());
    }
    const std::vector<std::string> all = {"out0.png", "out1.png", "out2.png", "out3.png", "out4.png"};
    EXPECT_EQ(reservedNames(q.queue), all);  // queued, not started
    q.gate->allow(2);
    q.queue.start();
    ASSERT_TRUE(q.gate->waitEntered(3));  // the first two rendered, the third at the gate
    EXPECT_TRUE(waitReserved(q.queue, {"out2.png", "out3.png", "out4.png"}));
    EXPECT_TRUE(exists(q.out(0)));
    EXPECT_EQ(reservedNames(q.queue, 2), (std::vector<std::string>{"out3.png", "out4.png"}));
    q.queue.cancelJob(4);
    EXPECT_EQ(reservedNames(q.queue), (std::vector<std::string>{"out2.png", "out3.png"}));

    q.gate->allowAll();
    for (bool running = true; running;) {
        {
            std::lock_guard<std::mutex> status(q.queue.statusLock);
            running = q.queue.running;
        }
        const std::vector<std::string> reserved = reservedNames(q.queue);
        for (int i : {2, 3})
            if (std::find(reserved.begin(), reserved.end(), "out" + std::to_string(i) + ".png") == reserved.end())
                ASSERT_TRUE(exists(q.out(i))) << i << ": released before it was written";
    }
    EXPECT_TRUE(reservedNames(q.queue).empty());
    EXPECT_EQ(errorFlagOf(q.queue), 1);
}

TEST(ProcessingQueueTest, RenderAndSaveSaysWhyItFailed)
{
    TempFolder folder;
    std::unique_ptr<FloatImage> photo(smallPhoto());
    ProcessingQueue queue;
    GrowArray<ImageMod*> none;
    const struct {
        std::string path;
        const char* reason;
    } rows[] = {
        {folder / "picture.bmp", "Lumiyo can't write files of type \"bmp\"."},
        {folder / "noextension", "Lumiyo can't write files of type \"\"."},
        {folder / "missing/picture.png", "No such file or directory."},
    };
    for (const auto& row : rows) {
        MediaInfo info;
        DMString reason;
        EXPECT_FALSE(queue.renderAndSave(*photo, info, GrowString(row.path.c_str()), 0, 0, none, 90, false, &reason))
            << row.path;
        EXPECT_EQ(reason, DMString(row.reason)) << row.path;
        EXPECT_FALSE(exists(row.path)) << row.path;
    }
    // A pipe behind the name (here through a link) is left as it is, and the reason says so.
    const std::string pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(pipe, folder / "out.png");
    MediaInfo info;
    DMString reason;
    EXPECT_FALSE(queue.renderAndSave(*photo, info, GrowString((folder / "out.png").c_str()), 0, 0, none, 90, false,
                                     &reason));
    EXPECT_EQ(reason, DMString("It is not a regular file (a folder, a device, a pipe or a socket) and was left as "
                               "it is."));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// A batch of photo files of several sizes and kinds (16-bit ones and one with alpha among
// them), one of them damaged: the queue writes every file byte for byte as rendering and
// saving each on its own does, in the queue's order, and reports the damaged one.
TEST(ProcessingQueueTest, ABatchWritesWhatOneJobAtATimeWritesInTheQueuesOrder)
{
    TempFolder folder;
    const struct {
        const char* input;
        int width, height, level;  // level -2: a damaged file
        const char* output;
        int quality;
    } rows[] = {
        {"a.png", 40, 30, -1, "a.jpg", 90},  {"b.jpg", 17, 23, 80, "b.png", 90},
        {"c.png", 64, 9, -1, "c.tif", 90},   {"d.jpg", 1, 1, 200, "d.jpg", 40},
        {"e.jpg", 33, 33, -2, "e.png", 90},  {"f.png", 50, 20, -1, "f.jpg", 100},
        {"g.jpg", 12, 70, -1, "g.png", 90},  {"h.tif", 45, 31, kDeepGradient, "h.tif", 90},
        {"i.png", 29, 40, kGradientWithAlpha, "i.png", 90}, {"j.tif", 45, 31, kDeepGradient, "j.png", 90},
    };
    TempFolder outputs;
    AddMod add(15);
    ProcessingQueue queue;
    for (const auto& row : rows) {
        if (row.level == -2)
            testsupport::writeFile(folder / row.input, std::string("\xFF\xD8\xFF\xE0 not a whole JPEG"));
        else
            writePhoto(folder / row.input, row.width, row.height, row.level);
        queue.addFileJob(GrowString((folder / row.input).c_str()), GrowString((outputs / row.output).c_str()), 0, 0,
                         modList({&add}), row.quality);
    }
    ArrivalWatch watch(outputs.path());
    ASSERT_TRUE(watch.ok());
    queue.start();
    ASSERT_TRUE(waitIdle(queue));
    EXPECT_EQ(errorFlagOf(queue), 1);

    std::vector<std::string> written;
    for (const auto& row : rows) {
        if (row.level == -2) {
            EXPECT_FALSE(exists(outputs / row.output));
            continue;
        }
        written.push_back(row.output);
        // One job alone, the way the single save renders: load, render, save.
        FloatImage photo;
        MediaInfo info;
        ASSERT_TRUE(loadWorkingImage(photo, DMString(folder / row.input), &info)) << row.input;
        ImageMod* added = nullptr;
        const GrowArray<ImageMod*> mods = jobRenderList(modList({&add}), &added);
        const std::string alone = folder / (std::string("alone-") + row.output);
        ASSERT_TRUE(queue.renderAndSave(photo, info, GrowString(alone.c_str()), 0, 0, mods, row.quality, false));
        delete added;
        const std::string bytes = fileBytes(outputs / row.output);
        EXPECT_FALSE(bytes.empty()) << row.output;
        EXPECT_TRUE(bytes == fileBytes(alone)) << row.output;
    }
    EXPECT_EQ(watch.names(), written);
    IntImage deep;
    ASSERT_TRUE(loadImage(DMString(outputs / "h.tif"), deep, false, nullptr));
    EXPECT_EQ(deep.depth, IntImage::Depth16);
    EXPECT_EQ(namesIn(outputs), (std::vector<std::string>{"a.jpg", "b.png", "c.tif", "d.jpg", "f.jpg", "g.png",
                                                           "h.tif", "i.png", "j.png"}));
}

// A job whose input an earlier job of the run writes reads the file that job wrote, not
// the one that was there before, however its path names it.
TEST(ProcessingQueueTest, AJobReadsTheFileAnEarlierJobWrites)
{
    const struct {
        const char* name;
        const char* input;  // of the second job, naming the first job's output
    } rows[] = {
        {"the same path", "mid.png"},
        {"through a folder and back", "sub/../mid.png"},
        {"through a link", "link.png"},
        {"through a dot", "./mid.png"},
    };
    for (const auto& row : rows) {
        TempFolder folder;
        std::filesystem::create_directory(folder / "sub");
        writePhoto(folder / "in.png", 6, 4, 30);
        writePhoto(folder / "mid.png", 6, 4, 200);  // replaced by the first job
        std::filesystem::create_symlink("mid.png", folder / "link.png");
        AddMod add(20);
        ProcessingQueue queue;
        queue.addFileJob(GrowString((folder / "in.png").c_str()), GrowString((folder / "mid.png").c_str()), 0, 0,
                         modList({&add}), 90);
        queue.addFileJob(GrowString((folder / row.input).c_str()), GrowString((folder / "out.png").c_str()), 0, 0,
                         modList({&add}), 90);
        queue.start();
        ASSERT_TRUE(waitIdle(queue)) << row.name;
        EXPECT_EQ(errorFlagOf(queue), 0) << row.name;
        EXPECT_EQ(firstLevel(folder / "mid.png"), 50) << row.name;
        EXPECT_EQ(firstLevel(folder / "out.png"), 70) << row.name;
    }
}

// While the first of three photo jobs renders the second photo is decoded ahead; then the
// cancels arrive. A removed job's photo is not rendered for the job after it, and the
// jobs a cancel of the whole run drops leave no file, whole or partial.
TEST(ProcessingQueueTest, CancelsWhileTheNextPhotoIsDecodedAhead)
{
    const struct {
        const char* name;
        bool cancelAll;
        int cancelIndex;         // -1 none
        std::vector<int> levels;  // first level of each output, -1 none written
    } rows[] = {
        {"nothing cancelled", false, -1, {100, 60, 80}},
        {"the second cancelled", false, 1, {100, -1, 80}},
        {"the third cancelled", false, 2, {100, 60, -1}},
        {"the whole run cancelled", true, -1, {100, -1, -1}},
    };
    for (const auto& row : rows) {
        TempFolder folder;
        auto gate = std::make_shared<Gate>();
        GateMod first(gate, 100);
        AddMod add(20);
        writePhoto(folder / "a.png", 8, 8, 10);
        writePhoto(folder / "b.png", 8, 8, 40);
        writePhoto(folder / "c.png", 8, 8, 60);
        ProcessingQueue queue;
        queue.addFileJob(GrowString((folder / "a.png").c_str()), GrowString((folder / "a-out.png").c_str()), 0, 0,
                         modList({&first}), 90);
        queue.addFileJob(GrowString((folder / "b.png").c_str()), GrowString((folder / "b-out.png").c_str()), 0, 0,
                         modList({&add}), 90);
        queue.addFileJob(GrowString((folder / "c.png").c_str()), GrowString((folder / "c-out.png").c_str()), 0, 0,
                         modList({&add}), 90);
        queue.start();
        ASSERT_TRUE(gate->waitEntered(1)) << row.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the second photo is being read
        if (row.cancelAll)
            queue.cancelAll(false);
        if (row.cancelIndex >= 0)
            queue.cancelJob(row.cancelIndex);
        gate->allowAll();
        ASSERT_TRUE(waitIdle(queue)) << row.name;
        EXPECT_EQ(errorFlagOf(queue), 0) << row.name;
        std::vector<std::string> expected = {"a-out.png", "a.png", "b.png", "c.png"};
        const char* outputs[] = {"a-out.png", "b-out.png", "c-out.png"};
        for (int i = 0; i < 3; ++i) {
            const std::string path = folder / outputs[i];
            EXPECT_EQ(exists(path) ? firstLevel(path) : -1, row.levels[size_t(i)]) << row.name << " " << i;
            if (i > 0 && row.levels[size_t(i)] >= 0)
                expected.push_back(outputs[i]);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(folder), expected) << row.name;
        EXPECT_EQ(gate->liveMods.load(), 1) << row.name;
    }
}

// A job queued while the run's last file is still being encoded is taken up by that run
// (start finds the worker busy and leaves the job to it): it is written, not dropped.
TEST(ProcessingQueueTest, AJobQueuedWhileTheLastFileIsWrittenIsWritten)
{
    TempFolder folder;
    auto gate = std::make_shared<Gate>();
    GateMod pass(gate, -1);
    ImageModColorProfile profile(DMColorManager::ProfileSrgb);  // the gate is the render's last mod
    // Noise at 16 bits: a file that takes a while to compress.
    std::unique_ptr<FloatImage> noisy(new FloatImage(1500, 1200, 3));
    uint32_t seed = 12345;
    for (size_t i = 0; i < noisy->sampleCount(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        noisy->data[i] = float(seed >> 8) * (255.0f / 16777216.0f);
    }
    MediaInfo deep;
    deep.bitsPerSample = 16;
    std::unique_ptr<FloatImage> photo(smallPhoto(40));
    ProcessingQueue queue;
    queue.addImageJob(noisy.get(), GrowString((folder / "big.png").c_str()), 0, 0, modList({&profile, &pass}), 90,
                      false, &deep);
    queue.start();
    ASSERT_TRUE(gate->waitEntered(1));
    gate->allowAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the render is done, the file being encoded
    GrowArray<ImageMod*> none;
    queue.addImageJob(photo.get(), GrowString((folder / "late.png").c_str()), 0, 0, none, 90, false);
    queue.start();
    ASSERT_TRUE(waitIdle(queue));
    EXPECT_EQ(errorFlagOf(queue), 0);
    EXPECT_TRUE(exists(folder / "big.png"));
    EXPECT_EQ(firstLevel(folder / "late.png"), 40);
    std::lock_guard<std::mutex> list(queue.jobListLock);
    EXPECT_EQ(queue.jobs.count, 0);
}

// A multi-preset export cancelled as a whole while its first job renders, and a second
// export queued right after: the cancelled export's photo is freed with its jobs (the leak
// check sees it), or, when the new jobs render that same photo, the last of them takes it
// over and it lives until that one is done.
TEST(ProcessingQueueTest, ACancelledExportsPhotoGoesUnlessAJobQueuedAfterRendersIt)
{
    const struct {
        const char* name;
        bool sameSource;  // the new jobs render the cancelled export's photo
    } rows[] = {{"the new export has its own photo", false}, {"the new jobs render the same photo", true}};
    for (const auto& row : rows) {
        TempFolder folder;
        auto gate = std::make_shared<Gate>();
        GateMod mod(gate, 120);
        ProcessingQueue queue;
        const auto path = [&](int i) { return folder / ("p" + std::to_string(i) + ".png"); };
        FloatImage* first = smallPhoto();  // the queue frees both
        for (int i = 0; i < 3; ++i)
            queue.addImageJob(first, GrowString(path(i).c_str()), 0, 0, modList({&mod}), 90, i == 2);
        queue.start();
        ASSERT_TRUE(gate->waitEntered(1)) << row.name;
        queue.cancelAll(false);
        FloatImage* second = row.sameSource ? first : smallPhoto();
        for (int i = 3; i < 5; ++i)
            queue.addImageJob(second, GrowString(path(i).c_str()), 0, 0, modList({&mod}), 90,
                              !row.sameSource && i == 4);
        queue.start();
        gate->allow(1);
        ASSERT_TRUE(gate->waitEntered(2)) << row.name;
        {
            std::lock_guard<std::mutex> list(queue.jobListLock);
            std::vector<int> owners;
            for (int i = 0; i < queue.jobs.count; ++i)
                if (queue.jobs[i].ownsSource)
                    owners.push_back(i);
            EXPECT_EQ(owners, std::vector<int>{4}) << row.name;
            EXPECT_EQ(queue.jobs[4].sourceImage, second) << row.name;
        }
        gate->allowAll();
        ASSERT_TRUE(waitIdle(queue)) << row.name;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(exists(path(i)), i == 0 || i >= 3) << row.name << " " << i;
            if (i == 0 || i >= 3)
                EXPECT_EQ(firstLevel(path(i)), 120) << row.name << " " << i;
        }
    }
}

// Set up before a run: waits until a file is created in the folder, which is a save
// beginning to write its temporary file.
class CreationWatch {
public:
    explicit CreationWatch(const std::string& folder)
    {
        fd_ = inotify_init1(IN_NONBLOCK);
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~CreationWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // True once a file was created (within the tests' bound).
    bool wait()
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(std::chrono::milliseconds(kStateBound).count())) <= 0)
            return false;
        alignas(inotify_event) char buffer[4096];
        return ::read(fd_, buffer, sizeof buffer) > 0;
    }

private:
    int fd_ = -1;
};

// A picture of 16-bit noise, which takes a while to decode or to compress.
std::unique_ptr<FloatImage> noisePhoto(int width, int height)
{
    std::unique_ptr<FloatImage> noisy(new FloatImage(width, height, 3));
    uint32_t seed = 12345;
    for (size_t i = 0; i < noisy->sampleCount(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        noisy->data[i] = float(seed >> 8) * (255.0f / 16777216.0f);
    }
    return noisy;
}

// A cancel of the whole run drops only the jobs queued when it was asked: a batch the
// user queues (and starts) right after it, before the job being processed has finished,
// is written, byte for byte as it is alone, whichever stage the worker was in; the
// cancelled jobs leave no file and no error.
TEST(ProcessingQueueTest, ACancelAllDropsOnlyTheJobsQueuedBeforeIt)
{
    enum Window { Rendering, DecodingAhead, DamagedAhead, WritingLast, Twice, NothingAfter };
    const struct {
        const char* name;
        Window window;
    } rows[] = {
        {"while a job renders", Rendering},
        {"while the next photo is decoded ahead", DecodingAhead},
        {"while a damaged next photo is read ahead", DamagedAhead},
        {"while the last file is written", WritingLast},
        {"twice, a job queued between the two", Twice},
        {"with nothing queued after it", NothingAfter},
    };
    for (const auto& row : rows) {
        TempFolder folder, outputs;
        auto gate = std::make_shared<Gate>();
        GateMod held(gate, 100);
        GateMod pass(gate, -1);
        ImageModColorProfile profile(DMColorManager::ProfileSrgb);  // the gate is the render's last mod
        AddMod add(15);
        writePhoto(folder / "a.png", 8, 8, 10);
        writePhoto(folder / "c.png", 8, 8, 60);
        writePhoto(folder / "n.png", 23, 17, -1);
        if (row.window == DecodingAhead)
            writePhoto(folder / "b.png", 2400, 1800, -1);  // still being decoded when the cancel lands
        else if (row.window == DamagedAhead)
            testsupport::writeFile(folder / "b.png", std::string("\x89PNG\r\n\x1a\n not a whole PNG"));
        else
            writePhoto(folder / "b.png", 8, 8, 40);
        const auto out = [&](const char* name) { return outputs / name; };
        const auto fileJob = [&](ProcessingQueue& queue, const char* input, const char* output, ImageMod* mod) {
            queue.addFileJob(GrowString((folder / input).c_str()), GrowString(out(output).c_str()), 0, 0,
                             modList({mod}), 90);
        };
        std::unique_ptr<FloatImage> noisy = noisePhoto(1500, 1200);
        MediaInfo deep;
        deep.bitsPerSample = 16;
        CreationWatch creation(outputs.path());
        ASSERT_TRUE(creation.ok());

        ProcessingQueue queue;
        std::vector<std::string> cancelled;
        if (row.window == WritingLast) {
            queue.addImageJob(noisy.get(), GrowString(out("a-out.png").c_str()), 0, 0, modList({&profile, &pass}), 90,
                              false, &deep);
        } else {
            fileJob(queue, "a.png", "a-out.png", &held);
            fileJob(queue, "b.png", "b-out.png", &add);
            fileJob(queue, "c.png", "c-out.png", &add);
            cancelled = {"b-out.png", "c-out.png"};
        }
        queue.start();
        ASSERT_TRUE(gate->waitEntered(1)) << row.name;
        if (row.window == WritingLast) {
            gate->allowAll();
            ASSERT_TRUE(creation.wait()) << row.name;  // the render is done, its file being written
        }
        queue.cancelAll(false);
        if (row.window == Twice) {
            fileJob(queue, "c.png", "between.png", &add);
            queue.start();
            queue.cancelAll(false);
            cancelled.push_back("between.png");
        }
        // The names of the cancelled jobs are free for a batch queued now; the current job keeps its.
        if (row.window != WritingLast)
            EXPECT_EQ(queue.reservedOutputPaths(), std::vector<DMString>{DMString(out("a-out.png"))}) << row.name;
        if (row.window != NothingAfter) {
            fileJob(queue, "n.png", "n-out.jpg", &add);
            queue.start();
        }
        gate->allowAll();
        ASSERT_TRUE(waitIdle(queue)) << row.name;

        EXPECT_EQ(errorFlagOf(queue), 0) << row.name;
        EXPECT_TRUE(exists(out("a-out.png"))) << row.name;
        if (row.window != WritingLast)
            EXPECT_EQ(firstLevel(out("a-out.png")), 100) << row.name;  // the job being processed finished whole
        for (const std::string& name : cancelled)
            EXPECT_FALSE(exists(out(name.c_str()))) << row.name << " " << name;
        std::vector<std::string> expected = {"a-out.png"};
        if (row.window != NothingAfter) {
            expected.push_back("n-out.jpg");
            FloatImage photo;
            MediaInfo info;
            ASSERT_TRUE(loadWorkingImage(photo, DMString(folder / "n.png"), &info));
            ImageMod* added = nullptr;
            const GrowArray<ImageMod*> mods = jobRenderList(modList({&add}), &added);
            const std::string alone = folder / "alone.jpg";
            ASSERT_TRUE(queue.renderAndSave(photo, info, GrowString(alone.c_str()), 0, 0, mods, 90, false));
            delete added;
            const std::string bytes = fileBytes(out("n-out.jpg"));
            EXPECT_FALSE(bytes.empty()) << row.name;
            EXPECT_TRUE(bytes == fileBytes(alone)) << row.name;
        }
        EXPECT_EQ(namesIn(outputs), expected) << row.name;
        EXPECT_EQ(gate->liveMods.load(), 2) << row.name;  // the caller's two gate mods alone
        std::lock_guard<std::mutex> list(queue.jobListLock);
        EXPECT_EQ(queue.jobs.count, 0) << row.name;
    }
}

// After a cancel of the whole run the window's rows leave out the cancelled jobs at once
// and count the jobs queued after it as a run of their own; a row's cancel of a job the
// cancel dropped, or of the job being processed, does not bring the dropped ones back.
TEST(ProcessingQueueTest, AfterACancelAllTheRowsShowTheJobsStillToRun)
{
    GatedQueue q;
    q.add(3);  // out0 .. out2
    q.queue.start();
    ASSERT_TRUE(q.gate->waitEntered(1));
    q.queue.cancelAll(false);
    for (int i = 3; i < 5; ++i)
        q.queue.addImageJob(q.photo.get(), GrowString(q.out(i).c_str()), 0, 0, modList({&q.mod}), 90, false);
    q.queue.start();
    q.queue.cancelJob(1);  // already dropped
    q.queue.cancelJob(0);  // the job being processed
    const auto rows = [&](std::vector<std::string> names, std::vector<int> indices, const char* status) {
        const Rows shown = pollRows(q.queue);
        EXPECT_EQ(shown.names, names);
        EXPECT_EQ(shown.indices, indices);
        EXPECT_EQ(shown.status, status);
    };
    rows({"out0.png", "out3.png", "out4.png"}, {0, 3, 4}, "File 1 of 3: out0.png");
    q.gate->allow(1);
    ASSERT_TRUE(q.gate->waitEntered(2));
    rows({"out3.png", "out4.png"}, {3, 4}, "File 1 of 2: out3.png");
    // The dropped jobs keep no name from a batch queued now; the first keeps its own until
    // its file, which the writer may still be writing, is in place.
    ASSERT_TRUE(waitReserved(q.queue, {"out3.png", "out4.png"}));
    EXPECT_TRUE(exists(q.out(0)));
    q.gate->allow(2);
    ASSERT_TRUE(q.gate->waitEntered(3));
    rows({"out4.png"}, {4}, "File 2 of 2: out4.png");
    q.gate->allowAll();
    ASSERT_TRUE(waitIdle(q.queue));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(exists(q.out(i)), i == 0 || i >= 3) << i;
    EXPECT_EQ(errorFlagOf(q.queue), 0);
    EXPECT_EQ(q.gate->liveMods.load(), 1);
}

}  // namespace

namespace {

// The steps of a run that a test makes fail, each for one file or for every file.
struct Faults {
    struct Fault {
        ProcessingQueue::Step step;
        std::string file;  // the file name it is for; empty: every file
        bool noThread;     // std::system_error (no thread to be had), else std::bad_alloc
    };
    std::vector<Fault> faults;
    std::atomic<int> thrown{0};

    void install(ProcessingQueue& queue)
    {
        queue.faultForTesting = [this](ProcessingQueue::Step step, const std::string& file) {
            const std::string name = std::filesystem::path(file).filename().string();
            for (const Fault& fault : faults) {
                if (fault.step != step || (!fault.file.empty() && fault.file != name))
                    continue;
                ++thrown;
                if (fault.noThread)
                    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                throw std::bad_alloc();
            }
        };
    }
};

}  // namespace

// A thread the queue cannot make, or memory running out on any of its threads, ends
// nothing but that job: without a thread the queue takes the step on the thread it has
// and writes what it always writes; a job that runs out of memory fails with the error
// flag, leaves no file (nor a temporary one) and the run goes on.
TEST(ProcessingQueueTest, AThreadOrMemoryThatCannotBeHadFailsOnlyItsJob)
{
    using Step = ProcessingQueue::Step;
    const struct {
        const char* name;
        std::vector<Faults::Fault> faults;
        bool failsB;  // the second job fails
    } rows[] = {
        {"no worker thread", {{Step::StartWorker, "", true}}, false},
        {"no decode-ahead thread", {{Step::StartDecodeAhead, "", true}}, false},
        {"no writer thread", {{Step::StartWriter, "", true}}, false},
        {"no thread at all",
         {{Step::StartWorker, "", true}, {Step::StartDecodeAhead, "", true}, {Step::StartWriter, "", true}},
         false},
        {"memory runs out reading the second photo", {{Step::Load, "b.png", false}}, true},
        {"memory runs out saving the second file", {{Step::Save, "b-out.png", false}}, true},
        {"memory runs out naming the second file, its name taken", {{Step::NameNext, "b-out.png", false}}, true},
    };
    TempFolder inputs, reference;
    writePhoto(inputs / "a.png", 8, 8, 10);
    writePhoto(inputs / "b.png", 9, 7, -1);
    writePhoto(inputs / "c.png", 8, 8, 60);
    AddMod add(20);
    const char* names[] = {"a", "b", "c"};
    const auto queueJobs = [&](ProcessingQueue& queue, const TempFolder& outputs) {
        for (const char* name : names)
            queue.addFileJob(GrowString((inputs / (std::string(name) + ".png")).c_str()),
                             GrowString((outputs / (std::string(name) + "-out.png")).c_str()), 0, 0, modList({&add}),
                             90, GrowString((outputs / (std::string(name) + "-out")).c_str()));
    };
    {
        ProcessingQueue queue;
        queueJobs(queue, reference);
        queue.start();
        ASSERT_TRUE(waitIdle(queue));
        ASSERT_EQ(errorFlagOf(queue), 0);
    }
    for (const auto& row : rows) {
        TempFolder outputs;
        const std::string taken = "a file that stood at the name first";
        if (row.faults[0].step == Step::NameNext)
            testsupport::writeFile(outputs / "b-out.png", taken);
        Faults faults;
        faults.faults = row.faults;
        ProcessingQueue queue;
        faults.install(queue);
        queueJobs(queue, outputs);
        queue.start();
        ASSERT_TRUE(waitIdle(queue)) << row.name;
        EXPECT_GT(faults.thrown.load(), 0) << row.name;
        EXPECT_EQ(errorFlagOf(queue), row.failsB ? 1 : 0) << row.name;
        std::vector<std::string> expected = {"a-out.png", "c-out.png"};
        if (!row.failsB || row.faults[0].step == Step::NameNext)
            expected.insert(expected.begin() + 1, "b-out.png");
        EXPECT_EQ(namesIn(outputs), expected) << row.name;
        for (const char* name : names) {
            const std::string file = std::string(name) + "-out.png";
            if (row.failsB && file == "b-out.png")
                continue;
            EXPECT_TRUE(fileBytes(outputs / file) == fileBytes(reference / file)) << row.name << " " << file;
        }
        if (row.faults[0].step == Step::NameNext)
            EXPECT_EQ(fileBytes(outputs / "b-out.png"), taken) << row.name;
        std::lock_guard<std::mutex> list(queue.jobListLock);
        EXPECT_EQ(queue.jobs.count, 0) << row.name;
    }
}

// The save of one photo on the window's own thread says why it failed rather than ending
// the program.
TEST(ProcessingQueueTest, RenderAndSaveOutOfMemoryFailsWithAReason)
{
    TempFolder folder;
    std::unique_ptr<FloatImage> photo(smallPhoto());
    MediaInfo info;
    ProcessingQueue queue;
    Faults faults;
    faults.faults = {{ProcessingQueue::Step::Save, "", false}};
    faults.install(queue);
    DMString reason;
    GrowArray<ImageMod*> none;
    EXPECT_FALSE(queue.renderAndSave(*photo, info, GrowString((folder / "out.png").c_str()), 0, 0, none, 90, false,
                                     &reason));
    EXPECT_STREQ(reason.c_str(), "There is not enough memory to write the file.");
    EXPECT_TRUE(namesIn(folder).empty());
}

// Two photos whose working images fit the memory budget one at a time but not two at
// once: the second is not read ahead while the first is worked on but when its turn comes,
// on the queue's own thread, and both are written as they are one job at a time. With
// room for both it is read ahead, on a thread of its own.
TEST(ProcessingQueueTest, APhotoIsReadAheadOnlyWhenItFitsTheBudgetBesideTheOneWorkedOn)
{
    const uint64_t workingBytes = 64 * 48 * platform::kWorkingImageBytesPerPixel;
    const struct {
        const char* name;
        uint64_t budget;  // 0: the machine's
        bool readAhead;
    } rows[] = {
        {"room for both", 0, true},
        {"room for one at a time", workingBytes * 3 / 2, false},
    };
    TempFolder inputs;
    writePhoto(inputs / "a.png", 64, 48, -1);
    writePhoto(inputs / "b.png", 64, 48, kDeepGradient);
    AddMod add(20);
    std::map<std::string, std::string> alone;  // each output rendered and saved by itself
    for (const char* name : {"a", "b"}) {
        FloatImage photo;
        MediaInfo info;
        ASSERT_TRUE(loadWorkingImage(photo, DMString(inputs / (std::string(name) + ".png")), &info));
        ImageMod* added = nullptr;
        const GrowArray<ImageMod*> mods = jobRenderList(modList({&add}), &added);
        ProcessingQueue single;
        const std::string path = inputs / (std::string(name) + "-alone.png");
        ASSERT_TRUE(single.renderAndSave(photo, info, GrowString(path.c_str()), 0, 0, mods, 90, false));
        delete added;
        freeMetadataList(info);
        alone[name] = fileBytes(path);
    }
    for (const auto& row : rows) {
        struct BudgetGuard {
            explicit BudgetGuard(uint64_t bytes) { platform::setPictureMemoryBudgetForTesting(bytes); }
            ~BudgetGuard() { platform::setPictureMemoryBudgetForTesting(0); }
        } budget(row.budget);
        TempFolder outputs;
        auto gate = std::make_shared<Gate>();
        gate->allowAll();
        GateMod pass(gate, -1);  // notes the thread that renders
        std::mutex lock;
        std::vector<std::thread::id> readers;  // every thread that began to read b.png
        ProcessingQueue queue;
        queue.faultForTesting = [&](ProcessingQueue::Step step, const std::string& file) {
            if (step == ProcessingQueue::Step::Load && std::filesystem::path(file).filename() == "b.png") {
                std::lock_guard<std::mutex> hold(lock);
                readers.push_back(std::this_thread::get_id());
            }
        };
        for (const char* name : {"a", "b"})
            queue.addFileJob(GrowString((inputs / (std::string(name) + ".png")).c_str()),
                             GrowString((outputs / (std::string(name) + ".png")).c_str()), 0, 0,
                             modList({&add, &pass}), 90);
        queue.start();
        ASSERT_TRUE(waitIdle(queue)) << row.name;
        EXPECT_EQ(errorFlagOf(queue), 0) << row.name;
        for (const char* name : {"a", "b"})
            EXPECT_TRUE(fileBytes(outputs / (std::string(name) + ".png")) == alone[name]) << row.name << " " << name;
        ASSERT_EQ(gate->threads.size(), 1u) << row.name;
        const std::thread::id worker = *gate->threads.begin();
        std::lock_guard<std::mutex> hold(lock);
        ASSERT_FALSE(readers.empty()) << row.name;
        if (row.readAhead) {
            EXPECT_EQ(readers.size(), 1u) << row.name;
            EXPECT_NE(readers.back(), worker) << row.name;
        } else {
            EXPECT_EQ(readers.back(), worker) << row.name;  // read in its turn, the first photo gone
        }
    }
}

// A batch holds one working image at a time beside the smaller frames and outputs around it:
// in a child process, two 12 MP photos through the queue peak at less than 2.2 working
// images above the resident size before the run (1.9 of them; when the render worked on a
// copy of the photo's working image, 2.9: 395 MB over 137 MB images).
TEST(ProcessingQueueMemory, ABatchHoldsOneWorkingImageAtATime)
{
    constexpr int kWidth = 4000, kHeight = 3000;
    if (testsupport::kSanitizerBuild)
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory in quarantine";
    if (testsupport::inResidentChild()) {
        const std::string folder = std::getenv("LUMIYO_TEST_BATCH");
        AddMod add(20);
        ProcessingQueue queue;
        for (const char* name : {"a", "b"})
            queue.addFileJob(GrowString((folder + "/" + name + ".jpg").c_str()),
                             GrowString((folder + "/" + name + "-out.jpg").c_str()), 0, 0, modList({&add}), 90);
        platform::parallelFor(0, 1000, [](int) {}); // the worker threads are up before the count
        const double before = testsupport::residentMb();
        queue.start();
        const bool idle = waitIdle(queue);
        return testsupport::printFigures("done=" + std::to_string(idle && errorFlagOf(queue) == 0 ? 1 : 0) +
                                         " before=" + std::to_string(before) +
                                         " peak=" + std::to_string(testsupport::peakResidentMb()));
    }
    TempFolder folder;
    for (const char* name : {"a", "b"})
        writePhoto(folder / (std::string(name) + ".jpg"), kWidth, kHeight, -1);
    const std::string figures = testsupport::runInResidentChild("LUMIYO_TEST_BATCH", folder.path());
    ASSERT_EQ(testsupport::figure(figures, "done"), 1.0) << figures;
    std::printf("%s\n", figures.c_str());
    const double workingMb = double(kWidth) * kHeight * 3 * sizeof(float) / double(1 << 20);
    const double batchMb = testsupport::figure(figures, "peak") - testsupport::figure(figures, "before");
    EXPECT_GT(batchMb, workingMb) << figures; // the photos were in memory
    EXPECT_LT(batchMb, 2.2 * workingMb) << figures;
    EXPECT_TRUE(exists(folder / "a-out.jpg") && exists(folder / "b-out.jpg"));
}
