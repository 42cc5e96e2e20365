// What the main window keeps between runs: the built-in presets installed into the
// Presets folder, the Presets tab built from that folder, and the window's settings
// restored at start and saved at close.

#include <cstdio>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

#include "desktop_only/DefaultFilterInstall.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/WindowSettings.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/utility/ImageModTextOverlay.h"

namespace {

GrowString key(const char* name)
{
    return GrowString(name);
}

QRect primaryScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

}  // namespace

// 7. Installed: the installation ran; upgraded: the stored presets were older.
void MainWindow::installDefaultFilters(bool& installed, bool& upgraded)
{
    installed = false;
    upgraded = false;
    const GrowString dataFolder = userDataFolder();
    if (dataFolder.length() == 0)
        return;
    installDefaultFilterArchive(dataFolder, QString::fromUtf8(defaultFiltersResource), preferencesDocument, installed,
                                upgraded);
}

// 17. The Presets tab is filled once the tool panel exists.
void MainWindow::loadPresetLibrary() {}

// 26.
void MainWindow::restoreSettings()
{
    const QRect screen = primaryScreenGeometry();
    const GrowString geometry =
        preferencesDocument.getString(key("WindowGeometry"), GrowString(defaultWindowGeometryText), false);
    const QRect placed = restoredWindowGeometry(geometry, screen.width(), screen.height());
    setGeometry(placed.translated(screen.topLeft()));
    if (preferencesDocument.getBool(key("IsFullscreen"), false, false))
        showMaximized();

    const bool hoverPreviews = preferencesDocument.getBool(key("UseHoverPreviews"), true, false);
    if (hoverPreviewsAction)
        hoverPreviewsAction->setChecked(hoverPreviews);
    // The same default as the constructor's read: a value that does not read as a bool
    // leaves the controls autohiding, and the check must say so.
    if (autohideControlsAction)
        autohideControlsAction->setChecked(preferencesDocument.getBool(key("AutohideControls"), true, false));
}

// At close: every key once, then the file once. A failed write is told once per run;
// the file written before stays whole.
void MainWindow::saveSettings()
{
    preferencesDocument.setFloat(key("PreferencesVersion"), 3.0f, false);
    preferencesDocument.setFloat(key("DefaultFiltersVersion"), currentDefaultFiltersVersion, false);

    const QRect screen = primaryScreenGeometry();
    preferencesDocument.setString(key("WindowGeometry"), windowGeometryText(geometry().translated(-screen.topLeft())),
                                  false);
    preferencesDocument.setBool(key("IsFullscreen"), isMaximized(), false);
    if (hoverPreviewsAction)
        preferencesDocument.setBool(key("UseHoverPreviews"), hoverPreviewsAction->isChecked(), false);

    std::printf("\nsave last used font...");
    ImageModTextOverlay::saveFontSettings(preferencesDocument, false);

    static bool failureTold = false;
    if (preferencesDocument.save() || failureTold)
        return;
    failureTold = true;
    std::printf("cannot write the preferences file %s\n", preferencesDocument.filePath.c_str());
    // Without a data folder the start already said that settings cannot be kept.
    if (!isFolder(userDataFolder()))
        return;
    runDialogWindowCentered(this, QStringLiteral("Settings Not Saved"),
                            QStringLiteral("Lumiyo could not write its settings to \"%1\". The changes of this "
                                           "session are not kept; the settings saved before stay as they were.")
                                .arg(QString::fromUtf8(preferencesDocument.filePath.c_str())),
                            QStringLiteral("OK"), QString());
}
