#include "desktop_only/ProgramStart.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include "desktop_only/InterfaceFonts.h"
#include "desktop_only/ThemeColors.h"

ScreenResolutions primaryScreenResolutions()
{
    ScreenResolutions r;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return r;
    // The system's figure is in the units the program lays out in; the desktop's is
    // the display's own rows. Their ratio is the scaling the system already applies.
    r.vertical = screen->geometry().height();
    r.desktopVertical = qRound(screen->geometry().height() * screen->devicePixelRatio());
    return r;
}

float interfaceScaleFactor(const ScreenResolutions& resolutions, float pixelRatio)
{
    return float(resolutions.desktopVertical) / (pixelRatio * float(resolutions.vertical));
}

QByteArray scaleFactorText(float factor)
{
    return QByteArray::number(double(factor), 'g', 6);
}

QString commandLinePhoto(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return QString();
    QByteArray bytes = arguments.at(1).toUtf8();
    bytes.replace('\\', '/');
    if (bytes.isEmpty())
        return QString();
    const QString path = QString::fromUtf8(bytes);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return QString();
    return path;
}

QString pluginFolder(const QString& executableFolder)
{
    QDir dir(executableFolder);
    // The parent itself may be /usr, full of other programs' plug-ins: only the
    // program's own folder goes on the library path.
    if (!dir.cdUp() || !dir.cd(QStringLiteral("PlugIns")))
        return QString();
    return dir.absolutePath();
}

bool installProgramTheme()
{
    QStyle* style = QStyleFactory::create(QStringLiteral("fusion"));
    const bool fonts = loadInterfaceFonts();
    setProgramThemeColors();
    QApplication::setPalette(themePalette(QApplication::palette()));
    if (style)
        QApplication::setStyle(style);
    return fonts;
}
