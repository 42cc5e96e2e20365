// The main window's side of the Quicklook folder model: its cache folder and bound, the
// File Browser tab, Files Quicklook and the file hover, and the rescan that waits until
// one of them needs the folder.

#include <cstdio>

#include <QString>

#include "desktop_only/DMPreviewChooserNew.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DMToolTipBox.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/FileDialogs.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/ImageMod.h"

namespace {

constexpr int kFileBrowserTab = 2;

QString escapedHtml(const DMString& text)
{
    return QString::fromUtf8(text.c_str()).toHtmlEscaped();
}

}  // namespace

// The thumbnails of this run, in the per-user data folder.
GrowString MainWindow::thumbnailCacheFolder() const
{
    return userDataFolder() + "Thumb Cache/";
}

// The cache folder, a previous one kept until the first build empties it; thumbnails
// as large as the hover box's preview area.
void MainWindow::prepareQuicklookModel()
{
    quicklookModel.setCacheFolder(DMString(thumbnailCacheFolder().c_str()), false);
    quicklookModel.setThumbnailBound(int(350.0f * uiScale()), int(300.0f * uiScale()));
}

// The Files Quicklook grid, hidden until asked for.
void MainWindow::createFilesChooser()
{
    filesChooser = new DMPreviewChooserNew(this);
    filesChooser->hide();
}

void MainWindow::refreshQuicklook()
{
    if (!quicklookStale)
        return;
    quicklookStale = false;
    quicklookModel.scan();
    quicklookModel.startBuilder();
}

void MainWindow::setBrowseFolder(const GrowString& folder)
{
    quicklookModel.folder = folderPathWithSlash(DMString(folder.c_str()));
    quicklookModel.scan();

    // The thumbnails are built only once the tab shows.
    quicklookStale = true;
    if (toolPanel && toolPanel->currentTab() == kFileBrowserTab) {
        quicklookStale = false;
        quicklookModel.scan();
        quicklookModel.startBuilder();
    }
    if (!toolPanel)
        return;

    toolPanel->clearTab(kFileBrowserTab);
    toolPanel->addActionButton(
        kFileBrowserTab,
        [this](bool append) {
            std::printf("wants append %i\n", append ? 1 : 0);
            showFilesQuicklook(append);
        },
        GrowString("Quicklook"), true, false);
    toolPanel->addActionButton(
        kFileBrowserTab, [this](bool) { chooseBrowseFolder(); }, GrowString("Choose Folder..."), false, true);

    for (const DMString& path : quicklookModel.entryPaths())
        if (fileExists(path))
            toolPanel->addFileButton(kFileBrowserTab, path);

    toolPanel->setCurrentTab(toolPanel->currentTab());
}

void MainWindow::chooseBrowseFolder()
{
    const GrowString start = preferencesDocument.getString(GrowString("LastMediaLoadPath"), GrowString(""), false);
    const DMString folder = chooseFolder(this, DMString("Choose Browsing Folder"), DMString(start.c_str()));
    if (folder.empty())
        return;
    const GrowString chosen = GrowString((folder + "/").c_str());
    setBrowseFolder(chosen);
    preferencesDocument.setString(GrowString("LastMediaLoadPath"), chosen, false);
}

void MainWindow::showFilesQuicklook(bool withAdjustments)
{
    if (!filesChooser)
        return;
    refreshQuicklook();
    if (quicklookModel.folder.empty()) {
        chooseBrowseFolder();
        if (quicklookModel.folder.empty())
            return;
    }
    layoutInterface();
    filesChooser->chosenFileCallback = [this](const DMString& path) {
        loadMedia(QString::fromStdString(path));
        refreshQuicklook();
    };
    GrowArray<ImageMod*> mods;
    if (withAdjustments)
        if (TrayWidget* tray = currentTray())
            mods = tray->flattenedMods(false, true);
    filesChooser->populate(&quicklookModel, mods);
    filesChooser->show();
    filesChooser->setFocus();
    filesChooser->raise();
}

void MainWindow::filePathHovered(DMString filePath)
{
    if (!toolTipBox)
        return;
    // A file whose thumbnail cannot be had leaves the box as it was.
    refreshQuicklook();
    ThumbnailInfo info;
    if (!quicklookModel.hoverThumbnail(filePath, fileHoverThumbnail, &info))
        return;
    fileHoverImage.fromIntImage(fileHoverThumbnail, true);
    fileHoverImage.scale = float(info.width) / float(fileHoverImage.width);
    toolTipBox->setSourceImage(&fileHoverImage);
    toolTipBox->colorProfileMod = nullptr;
    // The name and the path come from the folder: shown as text, never read as markup.
    const QString body = QString::number(info.width) + QStringLiteral(" x ") + QString::number(info.height) +
                         QStringLiteral("<br>") + escapedHtml(filePath);
    const GrowArray<ImageMod*> none;
    toolTipBox->setContent(GrowString(escapedHtml(info.name).toUtf8().constData()),
                           GrowString(body.toUtf8().constData()), &none, nullptr);
    toolTipBox->raise();
    placeToolTipBox();
    toolTipBox->show();
}
