// ProgramStart: the pieces of the program's start-up that do not need the window: the
// display scale factor, the photo named on the command line, the plug-in folder and
// the theme installed on the application.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QApplication;

// The two vertical resolutions the scale factor compares: the primary screen's height
// in device-independent pixels and in device pixels. Needs an application object.
struct ScreenResolutions {
    int vertical = 0;         // as the system reports it to the program
    int desktopVertical = 0;  // the display's own pixel rows
};
ScreenResolutions primaryScreenResolutions();

// desktopVertical / (pixelRatio x vertical), in single precision.
float interfaceScaleFactor(const ScreenResolutions& resolutions, float pixelRatio);
// The factor as "QT_SCALE_FACTOR" takes it: 'g' format, 6 significant digits ("1").
QByteArray scaleFactorText(float factor);

// The photo to open from the program's arguments (the program name first): only the
// first argument counts, with every "\" read as "/"; empty when there is none or it
// does not name an existing file (a folder does not count).
QString commandLinePhoto(const QStringList& arguments);

// "<parent of the executable's folder>/PlugIns" as an absolute path when that folder
// exists; empty otherwise, so nothing is added to the library path.
QString pluginFolder(const QString& executableFolder);

// The "fusion" style, the bundled fonts and the theme palette on the application.
// False when the fonts could not be registered (the program still runs).
bool installProgramTheme();
