// How soon "Presets Quicklook" shows its first rows of pictures: a window in a fresh
// home (the built-in presets, over three hundred of them, in the Presets tab) holding a
// 24 MP photo opens the grid, and the time runs until every thumbnail of the view's top
// 600 pixels has its picture.
//
// Target: under 1 second. The thumbnails render from the small picture of the photo the
// hover previews use, never from the photo itself, and only those near the view render:
// the counters report how many had rendered by then and how many the grid holds.

#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "bench/BenchApplication.h"
#include "bench/BenchImages.h"
#include "desktop_only/DMImageWithProcessing.h"
#include "desktop_only/DMPreviewChooser.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"

namespace {

bool topRowsShown(DMPreviewChooser& chooser)
{
    bool any = false;
    for (int i = 0; i < chooser.entries.count; ++i) {
        DMImageWithProcessing* thumbnail = chooser.entries[i].thumbnail;
        if (thumbnail->isHidden() || thumbnail->y() + chooser.content->y() >= 600)
            continue;
        any = true;
        if (thumbnail->state() != DMImageWithProcessing::Done)
            return false;
    }
    return any;
}

void BM_PresetQuicklookFirstRows(benchmark::State& state)
{
    QApplication& app = benchapplication::application();
    // The start-up card and the notice after it are modal: nobody would answer them here.
    MainWindow::startupCardEnabled = false;
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    auto window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    window->resize(1400, 980);
    window->show();
    app.processEvents();
    window->loadMedia(QStringLiteral("photo.png"), new FloatImage(benchimages::source()));
    app.processEvents();

    int rendered = 0;
    for (auto _ : state) {
        window->runPanelCommand(2);
        QElapsedTimer clock;
        clock.start();
        while (!topRowsShown(*window->presetChooser)) {
            if (clock.elapsed() > 20000) {
                state.SkipWithError("the first rows did not show within 20 s");
                return;
            }
            app.processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(200);
        }
        state.PauseTiming();
        rendered = 0;
        for (int i = 0; i < window->presetChooser->entries.count; ++i)
            rendered += window->presetChooser->entries[i].thumbnail->state() == DMImageWithProcessing::Done;
        state.counters["presets"] = window->presetChooser->entries.count;
        state.counters["rendered"] = rendered;
        window->presetChooser->clear();
        // The next opening renders the picture of the photo again, as a new photo would.
        window->hoverSourceImage.resize(1, 1);
        state.ResumeTiming();
    }
    window->close();
}
BENCHMARK(BM_PresetQuicklookFirstRows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
