// How a photo or a filter file gets into the current document: the load dialogs, the
// single photo entry loadMedia, drag and drop, stepping through the photo's folder and
// through the presets.
//
// A load that fails leaves what is open alone: the file is read into a new image first
// and the current photo, its tiles and its history are replaced only once it loaded.

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/FileDialogs.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "media/FileTypes.h"
#include "media/MediaInfo.h"
#include "media/WorkingImage.h"
#include "mods/FilterFile.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"

namespace {

// Photos from the dialog, a drop or a step through the folder all end in loadMedia, and filters
// from their dialog or a drop in loadFilterFile. Both write to documents[currentDocument], so a
// drop in a split view first makes the pane under the pointer current. After a change they push
// the tray to the viewer and refresh the controls and the title, and errors are shown last, over a
// window that is already up to date. The preset steps share currentPresetIndex and wrap around the
// panel's list.
std::vector<DMString> toVector(const GrowStringArray& list)
{
    std::vector<DMString> out;
    for (int i = 0; i < list.count; ++i)
        out.push_back(DMString(list[i].c_str()));
    return out;
}

void showMessage(QWidget* parent, const QString& title, const QString& message)
{
    runDialogWindowCentered(parent, title, message, QStringLiteral("OK"), QString());
}

// Tests against whatever list it is given, so dropEvent also uses it with the video extensions.
// Case is ignored: "JPG" matches "jpg".
bool isImageExtension(const GrowString& extension, const GrowStringArray& images)
{
    for (int i = 0; i < images.count; ++i)
        if (extension.equalsIgnoringCase(images[i]))
            return true;
    return false;
}

}  // namespace

void MainWindow::loadMediaDialog()
{
    // Only what loadMedia opens: a video would pass the dialog only to be refused.
    const GrowString last = preferencesDocument.getString(GrowString("LastMediaLoadPath"), GrowString(""), false);
    const GrowString location = last.length() > 0 ? last : documents[currentDocument].filePath;
    const QString chosen = QString::fromUtf8(
        chooseOpenFile(this, "Load Image", DMString(location.c_str()), toVector(imageExtensionArray())).c_str());
    if (chosen.isEmpty())
        return;
    if (loadMedia(chosen))
        preferencesDocument.setString(GrowString("LastMediaLoadPath"), GrowString(chosen.toUtf8().constData()), false);
}

bool MainWindow::loadMedia(const QString& path, FloatImage* image, const MediaInfo* info)
{
    // Takes ownership at once, so an image handed in is freed on each way out unless the viewer
    // gets it; the caller must not delete it. With an image given, path is only recorded and no
    // file is read.
    std::unique_ptr<FloatImage> owned(image);
    const QByteArray pathBytes = path.toUtf8();
    const DMString pathText(pathBytes.constData());
    MediaInfo record = info ? *info : MediaInfo();
    bool loaded = owned != nullptr;
    if (!loaded && hasExtensionOfKind(pathText, 0)) {
        owned = std::make_unique<FloatImage>();
        loaded = loadWorkingImage(*owned, pathText, &record);
    }
    DocumentTab& document = documents[currentDocument];
    if (loaded) {
        closeViewerMedia(document);
        setViewerMedia(document, std::move(owned), record);
        // This and the steps around it run only once the new image is in hand. The image has been
        // moved into the viewer by now, so below the raw pointer is tested for null but not used.
        setDocumentFileProfile(document);
        // Stored whole, so stepping through its folder works from a relative name.
        document.filePath = image ? GrowString(pathBytes.constData())
                                  : GrowString(QFileInfo(path).absoluteFilePath().toUtf8().constData());
        clearDocumentToolMods(document);
    }

    // Runs after a failure too. document.filePath is then still the old photo's, so the title and
    // the browse folder stay with what is open.
    pushTrayToViewer();
    updateWindowTitle();
    layoutInterface();
    refreshControls();
    setBrowseFolder(document.filePath.length() > 0 ? document.filePath.folderPath() : GrowString(""));

    if (!loaded) {
        showMessage(this, QStringLiteral("Can't Load File"),
                    QStringLiteral("Lumiyo can't open ") + path +
                        QStringLiteral(". You may need to install drivers for this file format or update your "
                                       "operating system. The Help menu's pages list the file types Lumiyo opens."));
        return false;
    }
    document.inPoint = VideoLoaderSaverTime();
    document.outPoint = VideoLoaderSaverTime();
    resetDocumentTimeline(document);
    preferencesDocument.setString(GrowString("LastMediaLoadPath"), document.filePath, false);
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the first URL counts, and its type is not checked until the drop, where an unsupported
    // file gets a message.
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (viewportMode != 0)
        selectDocumentAt(event->pos().x(), event->pos().y());
    // Qt reports the drop action back to the drag's source; copy tells it to keep the file even if
    // a move was proposed.
    event->setDropAction(Qt::CopyAction);
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        showMessage(this, QStringLiteral("Load Image Error"), QStringLiteral("That file type is not supported."));
        return;
    }
    const QString path = urls.first().toLocalFile();
    const GrowString extension = GrowString(path.toUtf8().constData()).extension();
    // A video takes the photo road too: it gets the same clear refusal as any file
    // that does not open.
    if (isImageExtension(extension, imageExtensionArray()) || isImageExtension(extension, videoExtensionArray())) {
        if (loadMedia(path))
            event->accept();
        return;
    }
    if (extension.equalsIgnoringCase("lyf")) {
        // Holding Shift adds the filter to the tray's present tiles; without it removeTrayNodes is
        // true and they are cleared, except pinned ones.
        const Qt::KeyboardModifiers keys = event->keyboardModifiers() | QApplication::keyboardModifiers();
        loadFilterFile(GrowString(path.toUtf8().constData()), !(keys & Qt::ShiftModifier));
        event->accept();
        return;
    }
    showMessage(this, QStringLiteral("Load Image Error"), QStringLiteral("That file type is not supported."));
}

void MainWindow::selectDocumentAt(int x, int y)
{
    if (viewportMode == 0 || documents.count == 0)
        return;
    int found = -1;
    for (int i = 0; i < documents.count; ++i) {
        QWidget* viewer = documents[i].viewer;
        // The point is in window coordinates but geometry() is relative to the viewer's parent, so
        // it is mapped first. A point in the gap between panes matches none and leaves the current
        // document alone.
        if (viewer && viewer->geometry().contains(viewer->parentWidget()->mapFrom(this, QPoint(x, y))))
            found = i;
    }
    if (found >= 0 && found != currentDocument)
        documentTabChosen(documents[found].tabId);
}

void MainWindow::loadFilterFile(const GrowString& path, bool removeTrayNodes)
{
    DocumentTab& document = documents[currentDocument];
    // Has to come before the first change to the tray, which may be the clearing just below.
    trayWillChange(document);
    if (removeTrayNodes)
        clearTrayKeepingPinned(document);
    // An empty path skips the reading and leaves this status, so the tray is only cleared and
    // renamed and no message appears.
    int32_t status = FilterFileRead;
    if (path.length() > 0) {
        GrowArray<ImageMod*> mods = readFilterFile(path, modPrototypes, &status);
        // A file holding one compound takes the file's name: "Warm.lyf" gives a tile called
        // "Warm".
        if (mods.count == 1 && dynamic_cast<ImageModCompound*>(mods[0])) {
            const GrowString base = path.fileName().withoutExtension();
            mods[0]->name = base;
            mods[0]->labelText = base;
        }
        for (int i = 0; i < mods.count; ++i) {
            addModToDocumentTray(document, mods[i]);
            // The mods read belong to this loop and are deleted right after they were added, so
            // the tray must not keep these pointers.
            delete mods[i];
        }
    }
    setDocumentTrayName(document, path.fileName());
    pushTrayToViewer();
    refreshControls();
    updateWindowTitle();
    if (status != FilterFileRead)
        showMessage(this, QStringLiteral("Filter Load Error"),
                    QStringLiteral("This filter may have loaded incorrectly. It may either be damaged or have come "
                                   "from a newer version of Lumiyo."));
}

void MainWindow::loadFilterDialog()
{
    const GrowString last = preferencesDocument.getString(GrowString("LastFilterLoadDir"), GrowString(""), false);
    const QString chosen =
        QString::fromUtf8(chooseOpenFile(this, "Load Filter", DMString(last.c_str()), {DMString("lyf")}).c_str());
    if (chosen.isEmpty())
        return;
    const GrowString path(chosen.toUtf8().constData());
    // Stored before the load, so the next dialog starts here even if this filter gives an error.
    // The value is the whole file path, not just its folder.
    preferencesDocument.setString(GrowString("LastFilterLoadDir"), path, false);
    loadFilterFile(path, true);
}

void MainWindow::loadFilterSlot(QString fileName, bool removeTrayNodes)
{
    // Only an empty name together with removeTrayNodes takes the short way below, which clears the
    // tray and its name without going through a file.
    if (!fileName.isEmpty() || !removeTrayNodes) {
        loadFilterFile(GrowString(fileName.toUtf8().constData()), removeTrayNodes);
        return;
    }
    DocumentTab& document = documents[currentDocument];
    clearTrayKeepingPinned(document);
    setDocumentTrayName(document, GrowString(""));
    refreshControls();
    pushTrayToViewer();
    updateWindowTitle();
}

void MainWindow::stepInFolder(int direction)
{
    const GrowString current = documents[currentDocument].filePath;
    if (current.length() == 0)
        return;
    // A folder that cannot be listed gives no entries, so nothing happens.
    const std::vector<DMString> entries = listFolder(DMString(current.folderPath().c_str()));
    const int count = int(entries.size());
    int index = -1;
    // The match is on the full path text, so filePath must have the same form as the folder's
    // entries.
    for (int i = 0; i < count && index < 0; ++i)
        if (entries[size_t(i)] == current.c_str())
            index = i;
    if (index < 0)
        return;
    const GrowStringArray images = imageExtensionArray();
    // Tries each other entry once, wrapping at the ends, and never the current one. With 5
    // entries, a step forward from index 4 gives (4 + 1) % 5 = 0, and a step back from 0 gives (0
    // - 1 + 5) % 5 = 4.
    for (int i = 1; i < count; ++i) {
        const int candidate = direction > 0 ? (index + i) % count : (index - i + count) % count;
        const GrowString path(entries[size_t(candidate)].c_str());
        // A folder named like a photo is passed over, not refused with a message.
        if (isImageExtension(path.extension(), images) && isFile(path)) {
            loadMedia(QString::fromUtf8(path.c_str()));
            return;
        }
    }
}

void MainWindow::nextPreset()
{
    // With no presets there is nothing to step to.
    const GrowArray<ImageMod*> presets = presetsOfPanel();
    if (presets.count == 0)
        return;
    // The inner remainder brings an index kept from a longer list back into range before the step:
    // with 5 presets, 7 becomes 2 and then 3, 4 wraps to 0, and -1 also gives 0.
    currentPresetIndex = (currentPresetIndex % presets.count + 1) % presets.count;
    applyPresetToTray(presets[currentPresetIndex]);
}

void MainWindow::previousPreset()
{
    const GrowArray<ImageMod*> presets = presetsOfPanel();
    if (presets.count == 0)
        return;
    // Adding count - 1 steps back without going below zero: with 5 presets, 0 gives 4.
    currentPresetIndex = (currentPresetIndex % presets.count + presets.count - 1) % presets.count;
    applyPresetToTray(presets[currentPresetIndex]);
}

// The window's preset buttons step like the menu items.
void MainWindow::nextPresetButtonPressed() { nextPreset(); }
void MainWindow::previousPresetButtonPressed() { previousPreset(); }

void MainWindow::randomPreset()
{
    // rand() + 1 overflows at RAND_MAX; the index is drawn in range instead.
    const GrowArray<ImageMod*> presets = presetsOfPanel();
    if (presets.count == 0)
        return;
    // nextPreset adds one with wrapping, so the preset applied is the one after the index drawn;
    // each preset can still come up.
    currentPresetIndex = std::rand() % presets.count;
    nextPreset();
}
