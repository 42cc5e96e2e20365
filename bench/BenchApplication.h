#pragma once
// The application object the widget benchmarks need before their first widget: made once,
// on the offscreen platform unless another is asked for.

#include <QApplication>

namespace benchapplication {

inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "lumiyo_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

} // namespace benchapplication
