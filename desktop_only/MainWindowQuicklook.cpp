// The main window's side of the Quicklook folder model: its cache folder and bound, and
// the rescan that waits for the File Browser or a Quicklook to be needed.

#include "desktop_only/MainWindow.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/Globals.h"

// The thumbnails of this run, in the per-user data folder.
GrowString MainWindow::thumbnailCacheFolder() const
{
    return userDataFolder() + "Thumb Cache/";
}

// 24. The cache folder, a previous one kept until the first build empties it; thumbnails
// as large as the hover box's preview area.
void MainWindow::prepareQuicklookModel()
{
    quicklookModel.setCacheFolder(DMString(thumbnailCacheFolder().c_str()), false);
    quicklookModel.setThumbnailBound(int(350.0f * uiScale()), int(300.0f * uiScale()));
}

void MainWindow::refreshQuicklook()
{
    if (!quicklookStale)
        return;
    quicklookStale = false;
    quicklookModel.scan();
    quicklookModel.startBuilder();
}
