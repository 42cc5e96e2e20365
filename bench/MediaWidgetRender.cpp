// The live render of the viewer: a 24 MP photo fitted in a 1600 x 1000 viewer with
// Exposure, Contrast, Saturation, Tone Curve and Vignette, timed from the request on the
// GUI thread until the pass's display signals were delivered there.
//
//   BM_FirstFastFrame      the first change of a drag: divisor 1.4, display source rebuilt
//   BM_FurtherFastFrame/0  each later change of the first mod during the drag
//   BM_FurtherFastFrame/1  a later change of the last mod only (the prefix cache)
//   BM_HiResPass           the full-resolution pass the hi-res timer starts
//   BM_PanRefresh          the re-render after a pan (region moved, cache dropped)
//
// Targets: first fast frame within 150 ms, further fast frames within 60 ms, the hi-res
// pass within 300 ms; a change of the last mod about the cost of that mod alone.

#include <chrono>
#include <memory>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include "desktop_only/DMMediaWidget.h"
#include "mods/Curve.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ImageModToneCurve.h"

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

FloatImage* makePhoto()
{
    auto* photo = new FloatImage(kPhotoWidth, kPhotoHeight, 3);
    for (int y = 0; y < kPhotoHeight; ++y) {
        float* p = photo->row(y);
        for (int x = 0; x < kPhotoWidth; ++x, p += 3) {
            p[0] = float((x * 255) / kPhotoWidth);
            p[1] = float((y * 255) / kPhotoHeight);
            p[2] = float(((x + y) * 7) % 256);
        }
    }
    return photo;
}

// The viewer with its photo and stack, settled at full display resolution.
struct Scene {
    QApplication& app = benchapplication::application(); // before any widget
    QWidget parent;
    DMMediaWidget* viewer;
    ImageModExposure exposure{1.2f};
    ImageModContrast contrast{1.3f};
    ImageModSaturation saturation{1.2f};
    ImageModToneCurve toneCurve{1.0f, Curve("0 0 .3 .25 .7 .8 1 1"), 0};
    ImageModVignette vignette{0.6f, 50.0f, 1.0f};

    Scene()
    {
        parent.resize(1600, 1000);
        viewer = new DMMediaWidget(&parent);
        viewer->resize(1600, 1000);
        viewer->setMediaImage(makePhoto(), nullptr);
        settle();
        push(false);
        settle();
    }
    void push(bool fast)
    {
        GrowArray<ImageMod*> list;
        list.push(&exposure);
        list.push(&contrast);
        list.push(&saturation);
        list.push(&toneCurve);
        list.push(&vignette);
        viewer->setModList(list, fast);
    }
    void settle()
    {
        while (viewer->isRendering()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        QCoreApplication::processEvents();
    }
    void nudge(ImageMod& mod, float step)
    {
        ModParameter* amount = mod.parameterAt(0);
        amount->asFloat()->value += step;
    }
    // A drag with the button held: the picture moves, the re-render waits for the timer.
    void drag(QPointF from, QPointF to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, viewer->mapToGlobal(from.toPoint()), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewer, &press);
        QMouseEvent move(QEvent::MouseMove, to, viewer->mapToGlobal(to.toPoint()), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewer, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, viewer->mapToGlobal(to.toPoint()), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewer, &release);
    }
    // Seconds from the call until the pass's display signals were handled.
    template <typename F>
    double time(F&& request)
    {
        QElapsedTimer clock;
        clock.start();
        request();
        settle();
        return double(clock.nsecsElapsed()) * 1e-9;
    }
};

void BM_FirstFastFrame(benchmark::State& state)
{
    Scene scene;
    float step = 0.01f;
    for (auto _ : state) {
        state.PauseTiming();
        scene.viewer->hiResRefreshTimerFired(); // back to full resolution, as after a drag
        scene.settle();
        step = -step;
        state.ResumeTiming();
        state.SetIterationTime(scene.time([&] {
            scene.nudge(scene.exposure, step);
            scene.push(true);
        }));
    }
}
BENCHMARK(BM_FirstFastFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Later changes of a drag: of the first mod (0), or of the last one only (1, Vignette),
// which the prefix cache turns into about the cost of that mod alone.
void BM_FurtherFastFrame(benchmark::State& state)
{
    Scene scene;
    ImageMod& changed = state.range(0) == 0 ? static_cast<ImageMod&>(scene.exposure) : scene.vignette;
    scene.push(true);
    scene.settle();
    float step = 0.01f;
    for (auto _ : state) {
        step = -step;
        state.SetIterationTime(scene.time([&] {
            scene.nudge(changed, step);
            scene.push(true);
        }));
    }
}
BENCHMARK(BM_FurtherFastFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HiResPass(benchmark::State& state)
{
    Scene scene;
    float step = 0.01f;
    for (auto _ : state) {
        state.PauseTiming();
        step = -step;
        scene.nudge(scene.exposure, step);
        scene.push(true);
        scene.settle();
        state.ResumeTiming();
        state.SetIterationTime(scene.time([&] { scene.viewer->hiResRefreshTimerFired(); }));
    }
}
BENCHMARK(BM_HiResPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PanRefresh(benchmark::State& state)
{
    Scene scene;
    scene.viewer->setZoom(1.0f, 800, 500);
    scene.viewer->updateDisplayTimerFired();
    scene.settle();
    int shift = 40;
    for (auto _ : state) {
        state.PauseTiming();
        shift = -shift;
        scene.drag(QPointF(800, 500), QPointF(800 + shift, 500));
        state.ResumeTiming();
        state.SetIterationTime(scene.time([&] { scene.viewer->updateDisplayTimerFired(); }));
    }
}
BENCHMARK(BM_PanRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
