// The spot heal brush on a 24 MP photo fitted in a 1600 x 1000 viewer (the brush's 14
// widget pixels are about 53 photo pixels there), with the tool active: effects
// suppressed and the geometry off.
//
//   BM_HealClick   a press on the photo until the viewer's pass after it has shown
//   BM_HealSpot    healSpot alone on the 6e + 1 square region of such a click
//
// Target: a click shows its heal within 100 ms.

#include <chrono>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "BenchImages.h"

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMToolWidgetRetouch.h"
#include "desktop_only/HealSpot.h"
#include "dunmarrow_std_core/graphics/IntImage.h"

namespace {

struct Scene {
    QApplication& app = benchapplication::application();  // before any widget
    QWidget parent;
    DMMediaWidget* viewer;
    DMToolWidgetRetouch* tool;

    Scene()
    {
        parent.resize(1600, 1000);
        viewer = new DMMediaWidget(&parent);
        viewer->resize(1600, 1000);
        viewer->setMediaImage(new FloatImage(benchimages::source()), nullptr);
        tool = new DMToolWidgetRetouch(viewer);
        tool->resize(viewer->size());
        tool->startEditing(nullptr);
        settle();
    }
    void settle()
    {
        while (viewer->isRendering()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        QCoreApplication::processEvents();
    }
    void click(QPointF at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, viewer->mapToGlobal(at.toPoint()), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tool, &press);
    }
};

void BM_HealClick(benchmark::State& state)
{
    Scene scene;
    const DMMediaWidget::Placement p = scene.viewer->placement();
    int i = 0;
    for (auto _ : state) {
        const QPointF at(p.left + p.width * (0.2 + 0.05 * (i % 10)), p.top + p.height * 0.5);
        QElapsedTimer clock;
        clock.start();
        scene.click(at);
        scene.settle();
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        ++i;
    }
}
BENCHMARK(BM_HealClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HealSpot(benchmark::State& state)
{
    const int e = 53;
    IntImage region(6 * e + 1, 6 * e + 1, IntImage::RGBA, IntImage::Depth16);
    uint16_t* s = region.data16();
    for (size_t k = 0; k < size_t(region.width) * size_t(region.height) * 4; ++k)
        s[k] = uint16_t((k * 2654435761u) >> 16);
    for (auto _ : state) {
        healSpot(region, 3 * e, 3 * e, float(e));
        benchmark::DoNotOptimize(region.data16());
    }
}
BENCHMARK(BM_HealSpot)->Unit(benchmark::kMillisecond);

}  // namespace
