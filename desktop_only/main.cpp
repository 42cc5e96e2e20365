// The program's entry: the display scale, the application object with the dark theme,
// the main window, the photo named on the command line, and the event loop.

#include <clocale>
#include <cstdio>

#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "desktop_only/CustomApplication.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/ProgramStart.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/Globals.h"

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);

    // A first application object only measures the display, before the scale is set.
    ScreenResolutions resolutions;
    float pixelRatio = 1.0f;
    {
        QApplication probe(argc, argv);
        resolutions = primaryScreenResolutions();
        pixelRatio = float(probe.desktop()->devicePixelRatioF());
    }
    const float scale = interfaceScaleFactor(resolutions, pixelRatio);
    std::printf("resolution numbers are %i %i %f %f\n", resolutions.vertical, resolutions.desktopVertical,
                double(scale), double(pixelRatio));
    qputenv("QT_SCALE_FACTOR", scaleFactorText(scale));

    CustomApplication app(argc, argv);
    // The application object takes the locale from the environment; numbers are read
    // and written with "." everywhere in the program.
    std::setlocale(LC_NUMERIC, "C");
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setUiScale(float(screen->devicePixelRatio()));
    if (!installProgramTheme())
        std::printf("the bundled fonts could not be registered\n");
    const GrowString styleSheet = baseStyleSheet();
    QCoreApplication::processEvents();

    const QString plugins = pluginFolder(QCoreApplication::applicationDirPath());
    if (!plugins.isEmpty())
        QCoreApplication::addLibraryPath(plugins);

    auto* window = new MainWindow(nullptr, styleSheet);
    app.setMainWindow(window);
    window->hide();

    const QString photo = commandLinePhoto(QCoreApplication::arguments());
    if (!photo.isEmpty())
        window->loadMedia(photo);

    const int code = app.exec();
    std::fflush(stdout);
    return code;
}
