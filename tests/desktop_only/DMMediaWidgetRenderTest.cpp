// The viewer's render thread: one thread and one pending pass however many requests come,
// the request that lands between the last check and the release, the fast divisor and its
// Grain veto, the hi-res timer, the analysis copy, the prefix cache over the visible region,
// the display colour transform, the graph window, the geometry preview, stopping and closing
// mid-render, and a stress of mod lists handed over while passes run (run it under
// ThreadSanitizer too).

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>

#include <QThread>

#include <gtest/gtest.h>

#include "desktop_only/DMHistogramWindow.h"
#include "desktop_only/DMMediaWidget.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "mods/photographic/ImageModGrainFast.h"
#include "mods/utility/ImageModCrop.h"
#include "platform/Parallel.h"
#include "tests/support/ViewerSupport.h"

using testsupport::PaintMod;
using testsupport::quadrantPhoto;
using testsupport::runEventsFor;
using testsupport::settleRender;
using testsupport::Viewer;
using RenderPoint = DMMediaWidget::RenderPoint;

namespace {

// Stops the render thread the first time it reaches a point, until released.
class Gate {
public:
    explicit Gate(RenderPoint at) : at_(at) {}
    // The returned function runs on the render thread and keeps a pointer to this gate, so the
    // gate must outlive its use. The tests let rendering settle and then clear the probe before
    // the gate goes out of scope.
    std::function<void(RenderPoint)> probe()
    {
        return [this](RenderPoint p) {
            if (p != at_)
                return;
            std::unique_lock<std::mutex> lock(m_);
            // Counted under the lock. Only the first arrival is held; later passes through the
            // same point run on, otherwise the extra pass a test waits for would stop here too.
            if (++hits_ != 1)
                return;
            entered_ = true;
            cv_.notify_all();
            // Waiting gives up the mutex, so release() can take it. The condition is tested before
            // sleeping, so a release that came first is not lost.
            cv_.wait(lock, [this] { return open_; });
        };
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(m_);
        // Bounded, so a render thread that does not reach the point gives a failed assertion and
        // not a test that hangs.
        return cv_.wait_for(lock, std::chrono::seconds(10), [this] { return entered_; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_);
        // Stays open once set; a gate serves for one stop.
        open_ = true;
        cv_.notify_all();
    }

private:
    RenderPoint at_;
    std::mutex m_;
    std::condition_variable cv_;
    int hits_ = 0;
    bool entered_ = false;
    bool open_ = false;
};

// Counts its renders in a counter shared by all its clones (the pipeline renders clones).
class CountingMod : public PaintMod {
public:
    // Held by shared pointer because the object in the test is not the one that renders:
    // createInstance() hands the same counter to the clone, and the test reads the total from its
    // own object. It is atomic since the renders happen on another thread.
    std::shared_ptr<std::atomic<int>> renders = std::make_shared<std::atomic<int>>(0);
    explicit CountingMod(testsupport::Rgb c = {50, 60, 70}) : PaintMod(c) { name = GrowString("Test Count"); }
    ImageMod* createInstance() const override
    {
        auto* m = new CountingMod();
        m->renders = renders;
        return m;
    }
    void renderFloat(FloatImage& image, const ApplyContext* context) override
    {
        ++*renders;
        PaintMod::renderFloat(image, context);
    }
};

// Needs the analysis copy and records what it got.
class AnalysisProbeMod : public ImageMod {
public:
    // Written by the render thread and read by the test, hence the atomics.
    struct Seen {
        std::atomic<int> width{0}, height{0};
        std::atomic<float> scale{0.0f};
    };
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    AnalysisProbeMod() : ImageMod("Test Analysis", "") {}
    ImageMod* createInstance() const override
    {
        auto* m = new AnalysisProbeMod();
        m->seen = seen;
        return m;
    }
    bool needsAnalysis() const override { return true; }
    void analyzeFloat(FloatImage& image, const ApplyContext*) override
    {
        seen->width = image.width;
        seen->height = image.height;
        seen->scale = image.scale;
    }
    // Leaves the picture alone; the mod exists only for what analyzeFloat() is given.
    void renderFloat(FloatImage&, const ApplyContext*) override {}
};

// Two passes in all: the one held at the gate, and one more that answers the ten requests
// together. A count of eleven would mean the requests were queued, and a count of one that they
// were lost because a pass was already running.
TEST(MediaWidgetRender, TenRequestsDuringAPassStartNoThreadAndGiveOneMorePass)
{
    Viewer v;
    v.open(quadrantPhoto(400, 300));
    const int threads = v.viewer->renderThreadsStarted();
    const int passes = v.viewer->renderPassesRun();

    Gate gate(RenderPoint::PassStarted);
    v.viewer->setRenderProbeForTesting(gate.probe());
    v.viewer->startRender(false, false);
    ASSERT_TRUE(gate.waitEntered());
    for (int i = 0; i < 10; ++i)
        v.viewer->startRender(false, false);
    // Checked while the thread is still held, so the requests really met a running pass.
    EXPECT_EQ(v.viewer->renderThreadsStarted(), threads + 1);
    gate.release();
    settleRender(*v.viewer);
    v.viewer->setRenderProbeForTesting(nullptr);
    EXPECT_EQ(v.viewer->renderThreadsStarted(), threads + 1);
    EXPECT_EQ(v.viewer->renderPassesRun(), passes + 2);
}

TEST(MediaWidgetRender, ARequestJustBeforeTheReleaseIsStillRendered)
{
    Viewer v;
    v.open(quadrantPhoto(400, 300));
    const int passes = v.viewer->renderPassesRun();

    Gate gate(RenderPoint::BeforeRunningRelease);
    v.viewer->setRenderProbeForTesting(gate.probe());
    v.viewer->startRender(false, false);
    ASSERT_TRUE(gate.waitEntered());
    // The thread has read render-requested (clear) and still holds the flag.
    PaintMod paint({11, 22, 33});
    v.show({&paint});
    gate.release();
    settleRender(*v.viewer);
    v.viewer->setRenderProbeForTesting(nullptr);
    // The held pass knew nothing of the paint, so the colour below can only come from a second
    // pass.
    EXPECT_EQ(v.viewer->renderPassesRun(), passes + 2);
    EXPECT_EQ(v.shownAt(400, 300), qRgb(11, 22, 33));
}

// The thread is started before it finds that there is no photo, so the two counters differ: one
// thread, no pass.
TEST(MediaWidgetRender, WithoutAPhotoARequestEndsItsThreadWithoutAPass)
{
    Viewer v;
    v.viewer->startRender(false, false);
    settleRender(*v.viewer);
    EXPECT_EQ(v.viewer->renderThreadsStarted(), 1);
    EXPECT_EQ(v.viewer->renderPassesRun(), 0);
    EXPECT_TRUE(v.viewer->displayImageCopy().isNull());
}

TEST(MediaWidgetRender, TheSignalsArriveOnTheGuiThread)
{
    Viewer v;
    std::atomic<int> updates{0};
    std::atomic<bool> offThread{false};
    // Connected without a receiver object, so the lambda runs on whichever thread emits. A signal
    // emitted straight from the render thread would therefore set offThread, and the variables are
    // atomic for that case.
    QObject::connect(v.viewer, &DMMediaWidget::displayUpdatedSignal, [&] {
        ++updates;
        offThread = offThread || QThread::currentThread() != v.viewer->thread();
    });
    v.open(quadrantPhoto(400, 300));
    EXPECT_GE(updates.load(), 1);
    EXPECT_FALSE(offThread.load());
}

TEST(MediaWidgetRender, AFastRequestRendersAtTheDivisorThenSharpAfterTheTimer)
{
    Viewer v;
    v.open(quadrantPhoto(1600, 1200)); // fitted at 773 x 580
    EXPECT_EQ(v.viewer->displaySourceSize(), QSize(773, 580));

    PaintMod paint({100, 100, 100});
    // The last argument asks for a fast pass.
    v.show({&paint}, true);
    settleRender(*v.viewer);
    EXPECT_EQ(v.viewer->renderDivisor(), DMMediaWidget::kFastDivisor);
    // Both sides are cut to whole pixels: 773 / 1.4 = 552.1 gives 552, and 580 / 1.4 = 414.3 gives
    // 414.
    EXPECT_EQ(v.viewer->displaySourceSize(), QSize(int(773 / 1.4f), int(580 / 1.4f)));
    EXPECT_TRUE(v.viewer->hiResTimerActive());

    // Long enough for the hi-res timer to fire and ask for the sharp pass.
    runEventsFor(450);
    settleRender(*v.viewer);
    EXPECT_EQ(v.viewer->renderDivisor(), 1.0f);
    EXPECT_EQ(v.viewer->displaySourceSize(), QSize(773, 580));
    EXPECT_FALSE(v.viewer->hiResTimerActive());
}

struct VetoCase {
    const char* name;
    bool grainEnabled;
    float divisor;
    bool hiResTimer;
};

std::ostream& operator<<(std::ostream& os, const VetoCase& c)
{
    return os << c.name;
}

class GrainVeto : public testing::TestWithParam<VetoCase> {};

// Both cases ask for a fast pass with the same mod in the list, so only its enabled flag can
// change the outcome. A pass at divisor 1 is already sharp and leaves no timer running; a disabled
// mod must not cost the speed.
TEST_P(GrainVeto, AnEnabledGrainKeepsFullResolution)
{
    const VetoCase& c = GetParam();
    Viewer v;
    v.open(quadrantPhoto(800, 600));
    ImageModGrainFast grain;
    grain.enabled = c.grainEnabled;
    v.show({&grain}, true);
    settleRender(*v.viewer);
    EXPECT_EQ(v.viewer->renderDivisor(), c.divisor);
    EXPECT_EQ(v.viewer->hiResTimerActive(), c.hiResTimer);
}

const VetoCase kVetoes[] = {
    {"Enabled", true, 1.0f, false},
    {"Disabled", false, DMMediaWidget::kFastDivisor, true},
};

INSTANTIATE_TEST_SUITE_P(Viewer, GrainVeto, testing::ValuesIn(kVetoes),
                         [](const testing::TestParamInfo<VetoCase>& info) { return info.param.name; });

// The first pass leaves a display source of 552 x 414. Once the grain is enabled the divisor goes
// back to 1, and that smaller source must be built anew at 773 x 580 and not reused, even though
// this request too asks for a fast pass.
TEST(MediaWidgetRender, EnablingGrainAfterAFastPassRebuildsAtFullResolution)
{
    Viewer v;
    v.open(quadrantPhoto(1600, 1200));
    ImageModGrainFast grain;
    grain.enabled = false;
    v.show({&grain}, true);
    settleRender(*v.viewer);
    ASSERT_EQ(v.viewer->displaySourceSize(), QSize(int(773 / 1.4f), int(580 / 1.4f)));
    grain.enabled = true;
    v.show({&grain}, true);
    settleRender(*v.viewer);
    EXPECT_EQ(v.viewer->renderDivisor(), 1.0f);
    EXPECT_EQ(v.viewer->displaySourceSize(), QSize(773, 580));
}

// The long side is brought down to 200 and the other follows, cut to whole pixels: 6000 x 4000
// gives 200 and 4000 * 200 / 6000 = 133.3, so 133. Photos already within 200 keep their size and
// are not enlarged.
struct AnalysisCase {
    const char* name;
    int width, height, channels;
    int analysisWidth, analysisHeight;
};

std::ostream& operator<<(std::ostream& os, const AnalysisCase& c)
{
    return os << c.name;
}

class AnalysisCopy : public testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisCopy, IsAtMost200OnItsLongSideFromTheWholePhoto)
{
    const AnalysisCase& c = GetParam();
    Viewer v;
    // Grey photos keep the large cases small in memory; the size rule does not look at channels.
    v.open(quadrantPhoto(c.width, c.height, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, c.channels));
    AnalysisProbeMod probe;
    v.show({&probe});
    settleRender(*v.viewer);
    EXPECT_EQ(probe.seen->width.load(), c.analysisWidth);
    EXPECT_EQ(probe.seen->height.load(), c.analysisHeight);
    // The scale is the photo's width over the copy's real width: 6000 / 200 = 30 for the
    // landscape, but 4000 / 133 = 30.08 for the portrait because of the cut.
    EXPECT_FLOAT_EQ(probe.seen->scale.load(), float(c.width) / float(c.analysisWidth));
}

const AnalysisCase kAnalysisCases[] = {
    {"Landscape", 6000, 4000, 1, 200, 133},
    {"Portrait", 4000, 6000, 1, 133, 200},
    {"SmallKept", 150, 100, 3, 150, 100},
    {"SquareKept", 100, 100, 3, 100, 100},
};

INSTANTIATE_TEST_SUITE_P(Viewer, AnalysisCopy, testing::ValuesIn(kAnalysisCases),
                         [](const testing::TestParamInfo<AnalysisCase>& info) { return info.param.name; });

TEST(MediaWidgetRender, OnlyTheVisibleRegionIsProcessed)
{
    Viewer v;
    v.open(quadrantPhoto(1600, 1200));
    v.viewer->setZoom(1.0f, 400, 300); // 1600 x 1200 picture, centred, in an 800 x 600 widget
    // A pass at the new zoom without mods comes first, so the whole display holds the plain
    // picture before the paint goes over part of it.
    v.viewer->startRender(false, false);
    settleRender(*v.viewer);
    PaintMod paint({9, 99, 199});
    v.show({&paint});
    settleRender(*v.viewer);
    const QImage shown = v.viewer->displayImageCopy();
    ASSERT_EQ(shown.size(), QSize(1600, 1200));
    // The widget shows the middle 800 x 600 of the picture, x from 400 to 1200 and y from 300 to
    // 900, so its centre is pixel 800, 600.
    EXPECT_EQ(shown.pixel(800, 600), qRgb(9, 99, 199));
    // Outside the visible part the display keeps the unprocessed picture.
    EXPECT_EQ(shown.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(1590, 1190), qRgb(255, 255, 0));
    // The pixel inspector reads the processed region.
    const PixelSample s = v.viewer->pixelAt(400, 300);
    ASSERT_TRUE(s.valid);
    EXPECT_FLOAT_EQ(s.green, 99.0f);
}

// The counter of the leading mod tells a cached prefix from a new render, while the changed red
// value of the last mod shows that the result is still current. Both are checked, as a cache that
// froze the whole picture would pass on the counter alone.
TEST(MediaWidgetRender, AChangeOfTheLastModReusesThePrefixUntilTheRegionMoves)
{
    Viewer v;
    v.open(quadrantPhoto(800, 600));
    CountingMod first({1, 2, 3});
    PaintMod last({4, 5, 6});
    v.show({&first, &last});
    settleRender(*v.viewer);
    // The first render that finds the leading mod unchanged keeps the image after it.
    last.parameters[0]->asFloat()->value = 30.0f;
    v.show({&first, &last});
    settleRender(*v.viewer);
    // Read only after the second render, because the leading mod may still run there to fill the
    // cache.
    const int rendersOfFirst = first.renders->load();
    ASSERT_GE(rendersOfFirst, 1);

    last.parameters[0]->asFloat()->value = 40.0f;
    v.show({&first, &last});
    settleRender(*v.viewer);
    EXPECT_EQ(first.renders->load(), rendersOfFirst); // restored from the cache
    EXPECT_EQ(v.shownAt(400, 300), qRgb(40, 5, 6));

    last.parameters[0]->asFloat()->value = 41.0f;
    v.viewer->markAllDirty(); // the region changed: the cache goes
    v.show({&first, &last});
    settleRender(*v.viewer);
    EXPECT_GT(first.renders->load(), rendersOfFirst);
    EXPECT_EQ(v.shownAt(400, 300), qRgb(41, 5, 6));
}

TEST(MediaWidgetRender, TheColourProfileConvertsForTheDisplayUnlessNoneOrDisplay)
{
    // Fixes the display's profile, so the expected colours do not depend on the monitor of the
    // machine. The override is global and is taken back at the end of the test; the EXPECT checks
    // in between do not return early.
    overrideDisplayProfileForTesting(builtInProfile(DMColorManager::ProfileSrgb));
    struct Case {
        int kind;
        bool converts;
    };
    const Case cases[] = {
        {DMColorManager::ProfileAdobeRgb, true},
        {DMColorManager::ProfileSrgb, false}, // sRGB to an sRGB display changes nothing
        {DMColorManager::ProfileNone, false},
        {DMColorManager::ProfileDisplay, false},
    };
    for (const Case& c : cases) {
        Viewer v;
        v.open(quadrantPhoto(400, 300, {0, 200, 0}, {0, 200, 0}, {0, 200, 0}, {0, 200, 0}));
        ImageModColorProfile profile(c.kind, nullptr);
        v.show({&profile});
        settleRender(*v.viewer);
        const QRgb shown = v.shownAt(400, 300);
        if (c.converts)
            EXPECT_NE(shown, qRgb(0, 200, 0)) << c.kind;
        else
            EXPECT_NEAR(qGreen(shown), 200, 1) << c.kind;
        // The pixel inspector reads the picture before the display conversion.
        EXPECT_FLOAT_EQ(v.viewer->pixelAt(400, 300).green, 200.0f) << c.kind;
    }
    overrideDisplayProfileForTesting(std::nullopt);
}

// Goes through the window's states in order: hidden, shown, photo closed. Data must appear only in
// the second, and the passes before it show that rendering alone does not fill the graph.
TEST(MediaWidgetRender, TheGraphIsFilledFromTheProcessedRegionOnlyWhileItsWindowShows)
{
    Viewer v;
    DMHistogramWindow* window = v.viewer->histogramWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_EQ(window->size(), QSize(300, 200));
    DMHistogramWidget* graph = window->histogramWidget;

    v.open(quadrantPhoto(400, 300));
    PaintMod paint({100, 100, 100});
    v.show({&paint});
    settleRender(*v.viewer);
    EXPECT_FALSE(graph->hasData()); // hidden: the passes leave it alone

    toggleHistogramWindow(window, DMHistogramWidget::LuminanceHistogram);
    v.viewer->startRender(false, false);
    settleRender(*v.viewer);
    ASSERT_TRUE(graph->hasData());
    const GrowArray<int> bins = graph->bins(0);
    int total = 0, largest = 0;
    // The sum of the bins shows that each pixel of the region was counted once. A single bin
    // holding that sum shows one brightness throughout, which the photo with its differently
    // coloured quadrants would not give.
    for (int i = 0; i < bins.count; ++i) {
        total += bins[i];
        largest = std::max(largest, bins[i]);
    }
    const QSize region = v.viewer->displaySourceSize(); // fitted: all of it is visible
    EXPECT_EQ(total, region.width() * region.height());
    EXPECT_EQ(largest, total); // one grey everywhere: the painted picture, not the photo

    v.viewer->closeMedia();
    EXPECT_FALSE(graph->hasData());
}

TEST(MediaWidgetRender, SpotHealModeShowsTheUncroppedPhotoWithoutEffects)
{
    Viewer v;
    v.open(quadrantPhoto(400, 300));
    ImageModCrop crop;
    crop.parameters[1]->asFloat()->value = 0.5f; // left half cut off
    PaintMod paint({1, 1, 1});
    v.show({&crop, &paint});
    settleRender(*v.viewer);
    // The crop takes half of the width: 400 * 0.5 = 200, with the height unchanged.
    EXPECT_EQ(v.viewer->outputSize(true, true, true), QSize(200, 300));

    v.viewer->setEffectsSuppressed(true);
    v.viewer->setShowGeometry(false);
    settleRender(*v.viewer);
    EXPECT_EQ(v.viewer->displaySourceSize(), QSize(400, 300));
    // The 400 x 300 photo is centred in the 800 x 600 viewer and starts at 200, 150, so this point
    // is photo pixel 50, 50.
    EXPECT_EQ(v.shownAt(250, 200), qRgb(255, 0, 0)); // top-left quadrant, unpainted
}

// The return value tells whether the target was drawn again. Each change of photo or geometry is
// followed by one call that draws; a repeated call with nothing changed returns false, so a caller
// can keep the image it has. The sizes keep the picture's shape: 600 x 400 within 300 gives 300 x
// 200, and 400 x 200 within 100 gives 100 x 50.
TEST(MediaWidgetRender, TheGeometryPreviewRendersOnlyWhenThePictureChanged)
{
    Viewer v;
    FloatImage target;
    // No photo: the default picture (600 x 400) within 300 x 300.
    EXPECT_TRUE(v.viewer->renderGeometryPreview(target, 300, 300));
    EXPECT_EQ(target.width, 300);
    EXPECT_EQ(target.height, 200);
    EXPECT_FALSE(v.viewer->renderGeometryPreview(target, 300, 300));

    v.open(quadrantPhoto(400, 200));
    EXPECT_TRUE(v.viewer->renderGeometryPreview(target, 100, 100));
    EXPECT_EQ(target.width, 100);
    EXPECT_EQ(target.height, 50);
    EXPECT_FALSE(v.viewer->renderGeometryPreview(target, 100, 100));
    v.viewer->flipMedia(true, false);
    EXPECT_TRUE(v.viewer->renderGeometryPreview(target, 100, 100));
    EXPECT_FLOAT_EQ(target.pixelAt(0, 0)[1], 255.0f); // green came from the top-right
}

// Photo, mods and zoom stay the same, so a viewer that compared only those would see nothing to do
// and leave the display empty.
TEST(MediaWidgetRender, ClearingTheDisplayRebuildsItAtTheNextRender)
{
    Viewer v;
    v.open(quadrantPhoto(400, 300));
    v.viewer->clearDisplay();
    EXPECT_TRUE(v.viewer->displayImageCopy().isNull());
    v.viewer->startRender(false, false);
    settleRender(*v.viewer);
    EXPECT_EQ(v.shownAt(250, 200), qRgb(255, 0, 0));
}

// The thin photos are the hard ones: 10000 x 10 fitted to a width of 800 comes to less than one
// pixel of height, and a size cut to zero would give an empty picture. Zooming to 50 and back to 0
// then asks for both extremes on the same viewer.
TEST(MediaWidgetRender, OddPhotosFitZoomAndRender)
{
    struct Case {
        int width, height;
    };
    const Case cases[] = {{1, 1}, {10000, 10}, {10, 10000}, {3000, 2000}};
    for (const Case& c : cases) {
        Viewer v;
        v.open(quadrantPhoto(c.width, c.height));
        EXPECT_FALSE(v.viewer->displayImageCopy().isNull()) << c.width << "x" << c.height;
        v.viewer->setZoom(50.0f, 400, 300);
        v.viewer->startRender(false, false);
        settleRender(*v.viewer);
        v.viewer->setZoom(0.0f, 400, 300);
        v.viewer->startRender(true, false);
        settleRender(*v.viewer);
        EXPECT_FALSE(v.viewer->displayImageCopy().isNull()) << c.width << "x" << c.height;
    }
}

// The pass has begun when the parent goes, and the probe refers to a local flag. A viewer that did
// not wait for its thread would leave it working on freed memory. The mods outlive the viewer, so
// only the viewer's own lifetime is tested, and several rounds vary the moment of the deletion.
TEST(MediaWidgetLifetime, DeletingTheViewerMidRenderWaitsForItsThread)
{
    for (int round = 0; round < 3; ++round) {
        auto parent = std::make_unique<QWidget>();
        parent->resize(800, 600);
        auto* viewer = new DMMediaWidget(parent.get());
        viewer->resize(800, 600);
        std::atomic<bool> started{false};
        viewer->setRenderProbeForTesting([&started](RenderPoint p) {
            if (p == RenderPoint::PassStarted)
                started = true;
        });
        viewer->setMediaImage(quadrantPhoto(2400, 1800), nullptr);
        PaintMod a, b, c;
        GrowArray<ImageMod*> list;
        list.push(&a);
        list.push(&b);
        list.push(&c);
        viewer->setModList(list, true);
        // Spins without handling events, so the pass has to start without help from the GUI
        // thread's event loop.
        while (!started)
            QThread::yieldCurrentThread();
        parent.reset(); // deletes the viewer while its pass runs
        QCoreApplication::processEvents(); // the queued signals of a deleted viewer go nowhere
    }
}

// The order matters: once stopRendering() returns no pass is running, so the photo can be closed
// and the viewer deleted with no thread using them. Deleting the viewer also takes it out of its
// parent, which then does not delete it again.
TEST(MediaWidgetLifetime, TheClosePathStopsThenClosesThenDeletes)
{
    auto parent = std::make_unique<QWidget>();
    auto* viewer = new DMMediaWidget(parent.get());
    viewer->resize(800, 600);
    viewer->setMediaImage(quadrantPhoto(2400, 1800), nullptr);
    viewer->startRender(true, true);
    viewer->stopRendering();
    EXPECT_FALSE(viewer->isRendering());
    viewer->closeMedia();
    delete viewer;
    QCoreApplication::processEvents();
}

// A pass that was under way must not bring the old picture back after the close, and the request
// that follows must find no photo to render.
TEST(MediaWidgetLifetime, ClosingMediaDuringAPassLeavesTheViewerEmpty)
{
    Viewer v;
    std::atomic<bool> started{false};
    v.viewer->setRenderProbeForTesting([&started](RenderPoint p) {
        if (p == RenderPoint::PassStarted)
            started = true;
    });
    v.viewer->setMediaImage(quadrantPhoto(2400, 1800), nullptr);
    while (!started)
        QThread::yieldCurrentThread();
    v.viewer->closeMedia();
    v.viewer->startRender(false, false);
    settleRender(*v.viewer);
    v.viewer->setRenderProbeForTesting(nullptr);
    EXPECT_FALSE(v.viewer->hasMedia());
    EXPECT_TRUE(v.viewer->displayImageCopy().isNull());
}

// Mod lists handed over from the GUI thread while passes run, with zooms, pans and
// samples in between; the viewer ends showing the last list. Under ThreadSanitizer this is
// the test of the viewer's locks (the pixel loops run serially, so only the viewer's own
// threads are in play).
TEST(MediaWidgetStress, ModListsFromTheGuiThreadEndShowingTheLast)
{
    // A global setting, so it is put back at the end; the inner block destroys the viewer, and
    // with it its render thread, before that happens.
    platform::setForceSerial(true);
    {
        Viewer v;
        v.open(quadrantPhoto(640, 480));
        for (int i = 0; i < 400; ++i) {
            // Both mods die at the end of the round, perhaps while a pass is still running, so the
            // test also shows that the viewer does not go on using the objects it was handed.
            PaintMod paint({float(i % 256), float((3 * i) % 256), float((7 * i) % 256)});
            CountingMod count;
            // Two rounds of three ask for a fast pass, so divisor changes and hi-res timers mix
            // with the sharp passes.
            v.show({&count, &paint}, i % 3 != 0);
            // Seven and three share no factor, so over 21 rounds each of these actions meets both
            // fast and sharp requests. Zooms and the dirty mark change what a running pass works
            // on, and the samples read what it writes.
            switch (i % 7) {
            case 1: v.viewer->setZoom(1.0f + float(i % 5), float(i % 800), float(i % 600)); break;
            case 2: v.viewer->markAllDirty(); break;
            case 3: (void)v.viewer->pixelAt(i % 800, i % 600); break;
            case 4: v.viewer->setZoom(0.0f, 400, 300); break;
            case 5: (void)v.viewer->visibleImageRect(); break;
            case 6: v.viewer->startRender(true, i % 2 == 0); break;
            default: break;
            }
            // Lets queued signals and due timers in only now and then, so they arrive in bunches
            // between the direct calls.
            if (i % 20 == 0)
                QCoreApplication::processEvents();
        }
        PaintMod lastPaint({7, 77, 177});
        v.show({&lastPaint});
        settleRender(*v.viewer);
        runEventsFor(400); // a hi-res timer of an earlier fast pass may still fire
        settleRender(*v.viewer);
        EXPECT_EQ(v.shownAt(400, 300), qRgb(7, 77, 177));
    }
    platform::setForceSerial(false);
}

} // namespace
