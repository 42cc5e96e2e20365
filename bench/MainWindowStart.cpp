// How long the main window takes from construction until it has shown and painted
// once, in a fresh home with no settings: the part of a program start that is ours
// (process start and the X server's own work come on top).
//
// Target: the window shows within 2 seconds of the start.

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_MainWindowStart";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void BM_MainWindowShows(benchmark::State& state)
{
    QApplication& app = application();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        state.ResumeTiming();
        {
            auto window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
            window->show();
            window->repaint();
            app.processEvents();
        }
    }
}
BENCHMARK(BM_MainWindowShows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
