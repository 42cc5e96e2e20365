// Saving the current document's photo: "Save As...", "Save Over Original", "Save Video
// Frame..." and the multi-preset exports; and the render queue's window with the poll
// that shows its progress, its errors and its cancel buttons.

#include <memory>
#include <vector>

#include <QLabel>
#include <QTimer>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMRenderQueueWindow.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/PresetExportItem.h"
#include "desktop_only/SavePathChoice.h"
#include "desktop_only/SaveSizeWindow.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/FileDialogs.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "media/FileTypes.h"
#include "media/MediaInfo.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"

namespace {

// Takes a save from the current document through its dialogs to the render queue, then follows the
// queue until it is idle. A single save is rendered before saveDocument returns, and its failure
// is told there; a multi-preset export is only queued, and a repeating timer polls its progress
// and reports its error. The choices made on the way are kept in the preferences as the next
// starting values. The queue's flags are read under its statusLock, held just long enough to copy
// them, so no dialog opens while it is held.
const char* const kProcessingErrorText =
    "There was an error processing your media. You may need to try another location, format, size, or quality "
    "setting.";

// Gives null when the viewer is null or of another class, so the result has to be tested before
// use.
DMMediaWidget* mediaWidget(const DocumentTab& document)
{
    return qobject_cast<DMMediaWidget*>(document.viewer);
}

QString qs(const GrowString& text)
{
    return QString::fromUtf8(text.c_str());
}

void showMessage(QWidget* parent, const char* title, const QString& text)
{
    runDialogWindowCentered(parent, QString::fromUtf8(title), text, QStringLiteral("OK"), QString());
}

// A missing key falls back to an empty string, which indexOfName answers with -1.
GrowString preference(const char* key)
{
    return preferencesDocument.getString(GrowString(key), GrowString(""), false);
}

// The filter files directly in the folder (extension exactly "lyf") that read whole.
void loadFolderPresets(const GrowString& folder, const GrowArray<ImageMod*>& registry,
                       std::vector<std::unique_ptr<ImageMod>>& owned, GrowArray<ImageMod*>& presets)
{
    // Folder and name are joined with nothing between them, so the folder has to end in a
    // separator.
    for (const DMString& name : listFiles(DMString(folder.c_str()))) {
        if (GrowString(name).extension() != GrowString("lyf"))
            continue;
        int32_t status = 0;
        auto preset = std::make_unique<ImageModCompound>(folder + GrowString(name), registry, &status);
        // A preset that did not read whole is freed here, as its unique_ptr goes out of scope.
        if (status != 0)
            continue;
        // The plain pointer is taken before the move empties the unique_ptr. It stays valid while
        // owned lives, even when that vector grows, because only the owning pointers move and not
        // the presets.
        presets.push(preset.get());
        owned.push_back(std::move(preset));
    }
}

// The first extension of each blank-separated list.
GrowStringArray firstExtensions(const GrowStringArray& lists)
{
    GrowStringArray out;
    for (int i = 0; i < lists.count; ++i) {
        // takeToken is called on a copy, leaving the caller's list whole: "jpg jpeg" yields "jpg".
        // One entry is pushed per list, so an index into the result fits the type names and
        // options too.
        GrowString list = lists[i];
        out.push(list.takeToken());
    }
    return out;
}

int indexOfName(const GrowStringArray& names, const GrowString& name)
{
    // An empty name counts as not found, even if the list holds an empty entry.
    if (name.length() == 0)
        return -1;
    for (int i = 0; i < names.count; ++i)
        if (names[i] == name)
            return i;
    return -1;
}

// The presets of a panel list; file rows have none.
GrowArray<ImageMod*> withoutNulls(const GrowArray<ImageMod*>& mods)
{
    GrowArray<ImageMod*> out;
    for (int i = 0; i < mods.count; ++i)
        if (mods[i])
            out.push(mods[i]);
    return out;
}

}  // namespace

GrowArray<ImageMod*> MainWindow::favoritePresetMods() const
{
    return toolPanel ? withoutNulls(toolPanel->presetMods()) : GrowArray<ImageMod*>();
}

GrowArray<ImageMod*> MainWindow::sessionPresetMods() const
{
    // The section is found by its title, so this text must stay the same as the one
    // addSessionPreset inserts under.
    return toolPanel ? withoutNulls(toolPanel->modsOfTab(1, GrowString("Session Presets"))) : GrowArray<ImageMod*>();
}

// A multiKind of 1 exports with the favorite presets, 2 with the session presets and 3 with those
// of a chosen folder; other values save one file with the tray's own effects. False means
// cancelled, refused or failed. For a multi-preset export true means only that the jobs were
// queued.
bool MainWindow::saveDocument(bool videoFrame, bool saveAs, int multiKind)
{
    if (currentDocument < 0 || currentDocument >= documents.count)
        return false;
    // A copy, so the path and pointers used below stay as they were even if the documents array
    // changes while a dialog runs its event loop.
    const DocumentTab document = documents[currentDocument];
    DMMediaWidget* viewer = mediaWidget(document);
    TrayWidget* tray = document.tray;
    if (!viewer || !viewer->hasMedia() || !tray) {
        showMessage(this, "No File Loaded", QStringLiteral("No file loaded to save."));
        return false;
    }
    // The viewer opens photos only; a document named after a video is treated as one.
    const bool holdsVideo = hasExtensionOfKind(DMString(document.filePath.c_str()), 2);
    if (holdsVideo && !saveAs) {
        showMessage(this, "Can't Save Over Video", QStringLiteral("You must use Save As when saving a video."));
        return false;
    }

    // Presets of the multi-preset exports; those read from a folder live for this save.
    std::vector<std::unique_ptr<ImageMod>> folderPresets;
    // These pointers are borrowed: the mods belong to the tool panel or, for a folder, to
    // folderPresets, which is declared outside the branch so that it lasts until the function
    // returns.
    GrowArray<ImageMod*> presets;
    const bool multi = multiKind >= 1 && multiKind <= 3;
    if (multi) {
        if (multiKind == 1)
            presets = favoritePresetMods();
        else if (multiKind == 2)
            presets = sessionPresetMods();
        else {
            const GrowString folder(joinableFolderPath(chooseFolder(
                this, DMString("Choose Folder Containing Presets"), DMString(preference("LastMediaLoadPath").c_str()))));
            if (folder.length() == 0)
                return false;
            preferencesDocument.setString(GrowString("LastMediaLoadPath"), folder, true);
            loadFolderPresets(folder, modPrototypes, folderPresets, presets);
        }
        if (presets.count == 0) {
            const char* what = multiKind == 1   ? "favorite presets defined"
                               : multiKind == 2 ? "session presets defined"
                                                : "presets in the selected folder";
            showMessage(this, "No Presets Available",
                        QStringLiteral("There are no ") + QString::fromUtf8(what) + QStringLiteral(" to export with."));
            return false;
        }
        if (runDialogWindowCentered(
                this, QStringLiteral("Multi-Preset Export"),
                QStringLiteral("When exporting your media with multiple presets, saved files will have your chosen "
                               "file name with the name of each preset appended, and any existing files with the "
                               "same name will be overwritten."),
                QStringLiteral("Continue"), QStringLiteral("Cancel")) == 0)
            return false;
    }

    const QSize outputSize = viewer->outputSize(true, true, true);
    // A single frame taken from a video counts as an image, so it uses the image quality setting
    // and the image file types.
    const bool videoDocument = holdsVideo && !videoFrame;
    const GrowString qualityKey(videoDocument ? "LastVideoSaveQuality" : "LastImageSaveQuality");
    int quality = preferencesDocument.getInt(qualityKey, 85, false);

    GrowStringArray extensionLists, names;
    GrowArray<SaveTypeOptions> options;
    if (!videoDocument)
        saveImageTypes(extensionLists, names, &options, false);
    const GrowStringArray extensions = firstExtensions(extensionLists);
    // The last image type is tried first, then the last video type; if neither name is in the
    // list, the first entry is preselected.
    int typeIndex = indexOfName(names, preference("LastImgSaveExtensionStr"));
    if (typeIndex < 0)
        typeIndex = indexOfName(names, preference("LastVidSaveExtensionStr"));
    if (typeIndex < 0)
        typeIndex = 0;

    if (!saveAs) {
        // A photo with more than 8 bits needs a type of format code 7, the one written with 16
        // bits per sample below. Saving over the original is refused rather than lowering its
        // depth: a 16-bit photo whose extension has no such type ends in the message.
        const int requiredCode = viewer->bitDepth() > 8 ? 7 : -1;
        const int found = findFileTypeIndex(document.filePath.extension(), extensionLists, options, requiredCode);
        if (found < 0) {
            showMessage(this, "Can't Save Format",
                        QStringLiteral("You must use Save As instead, Lumiyo can't save in this image's format."));
            return false;
        }
        typeIndex = found;
    }

    int width = outputSize.width(), height = outputSize.height();
    // Size, quality and type go in as the starting values and come back as chosen.
    const bool accepted =
        runSaveSizeDialog(this, &width, &height, &quality, &typeIndex, names, options, !saveAs, false);
    // The index is checked against the list because the list can be empty: index 0 is then out of
    // range, and the extension is empty and the format code 6.
    const bool typeChosen = typeIndex >= 0 && typeIndex < names.count;
    const GrowString extension = typeChosen ? extensions[typeIndex] : GrowString("");
    const int formatCode = typeChosen ? options[typeIndex].formatCode : 6;
    // Quality and type are stored before the test of accepted, so they are remembered even when
    // the dialog is cancelled.
    preferencesDocument.setInt(qualityKey, quality, true);
    if (typeChosen)
        preferencesDocument.setString(GrowString("LastImgSaveExtensionStr"), names[typeIndex], true);
    if (!accepted)
        return false;

    GrowString path;
    if (saveAs) {
        const DMString chosen = chooseSaveFileWithExtension(this, DMString("Save File As"),
                                                            defaultSavePath(DMString(extension.c_str())),
                                                            DMString(extension.c_str()));
        if (chosen.empty())
            return false;
        path = GrowString(chosen);
    } else {
        if (runDialogWindowCentered(this, QStringLiteral("Confirm Overwrite"),
                                    QStringLiteral("You have chosen to save over your original file (") +
                                        qs(document.filePath) +
                                        QStringLiteral("). Do you want to continue and overwrite your original file?"),
                                    QStringLiteral("Overwrite"), QStringLiteral("Cancel")) == 0)
            return false;
        path = document.filePath;
    }

    const GrowArray<PresetExportItem> items =
        multi ? presetExportItems(path, presets, tray->toolMods(), tray->currentMods(), width, height)
              : GrowArray<PresetExportItem>();
    // The path as chosen is remembered, not the names made from it for each preset.
    preferencesDocument.setString(GrowString("LastSavePathStr"), path, true);

    // From here on the image is locked, and each way out must pass unlockMediaImage. The return
    // for a null image comes before there is anything to unlock.
    FloatImage* image = viewer->lockMediaImage();
    if (!image) {
        showMessage(this, "No File Loaded", QStringLiteral("No file loaded to save."));
        return false;
    }
    MediaInfo info = viewer->mediaInfo();
    info.bitsPerSample = formatCode == 7 ? 16 : 8;
    // Colours are converted only for a frame of a video, and only when the tray has no active
    // colour profile mod.
    const bool convertColors = videoFrame && holdsVideo && !tray->activeColorProfileMod();
    bool written = true;
    DMString reason;
    if (!multi) {
        // A bypassed tray still saves with its effects.
        written = renderQueue.renderAndSave(*image, info, path, width, height, tray->flattenedMods(false, true),
                                            quality, convertColors, &reason);
    } else {
        // Queuing leaves written at true. Later errors arrive through the queue's errorFlag, which
        // the timer started here checks every 500 ms.
        queuePresetExports(renderQueue, items, *image, quality, info);
        renderQueue.start();
        processingInfoTimer->start(500);
    }
    viewer->unlockMediaImage();
    // Told after the unlock, so the image is not held while the message waits for an answer.
    if (!written)
        showProcessingError(qs(path) + QStringLiteral("\n") + QString::fromUtf8(reason.c_str()));
    return written;
}

void MainWindow::showProcessingError(const QString& details)
{
    showMessage(this, "Processing Error", QString::fromUtf8(kProcessingErrorText) + QStringLiteral("\n\n") + details);
}

// ---- the render queue window and the poll ----

void MainWindow::createRenderQueueWindow()
{
    // The parent, documentArea, owns the window and deletes it. It is kept in renderQueueWindow,
    // and the poll casts that pointer back without a check, so it must stay a DMRenderQueueWindow.
    auto* window = new DMRenderQueueWindow(documentArea);
    connect(window, &DMRenderQueueWindow::cancelItemRequested, this, &MainWindow::cancelRenderQueueItem);
    window->resize(360, 220);
    window->move(window->x(), window->y() + 30);
    window->hide();
    renderQueueWindow = window;
}

// Each tick either cleans up, when both queues are idle, or refreshes the label, the cancel button
// and the list of jobs. The preview queue is looked at only when the render queue is idle, so the
// render queue's text wins while both run.
void MainWindow::processingInfoTimerFired()
{
    bool running = false;
    {
        std::lock_guard<std::mutex> status(renderQueue.statusLock);
        running = renderQueue.running;
    }
    bool previewRunning = false;
    if (!running) {
        std::lock_guard<std::mutex> status(previewQueue.statusLock);
        previewRunning = previewQueue.running;
    }
    auto* window = static_cast<DMRenderQueueWindow*>(renderQueueWindow);

    if (!running && !previewRunning) {
        // Stopped first: one finished run gives at most one message.
        processingInfoTimer->stop();
        int error = 0;
        {
            std::lock_guard<std::mutex> status(renderQueue.statusLock);
            error = renderQueue.errorFlag;
        }
        // The message runs its own event loop, in which a timer still going would call this
        // function again.
        if (error == 1)
            showMessage(this, "Processing Error", QString::fromUtf8(kProcessingErrorText));
        if (cancelProcessingButton->isVisible()) {
            cancelProcessingButton->setDown(false);
            cancelProcessingButton->hide();
        }
        processingInfoLabel->hide();
        processingInfoLabel->setText(QString());
        window->renderQueueWidget->setItems(GrowStringArray(), GrowArray<int>());
        return;
    }

    if (cancelProcessingButton->isHidden()) {
        cancelProcessingButton->setDown(false);
        cancelProcessingButton->show();
    }
    processingInfoLabel->show();
    processingInfoLabel->setText(qs(previewRunning ? previewQueue.statusText() : renderQueue.statusText()));

    GrowStringArray names;
    GrowArray<int> indices;
    bool finishing = false;
    renderQueue.refreshPendingList();
    {
        // Names and indices are copied under one lock so that they still match row by row when
        // handed to the list.
        std::lock_guard<std::mutex> status(renderQueue.statusLock);
        names = renderQueue.pendingNames;
        indices = renderQueue.pendingIndices;
        finishing = renderQueue.cancelState == 1;
    }
    if (names.count > 0) {
        // The first row stands for the job in progress, so its name gives way to the live status
        // text. An empty list has no such row.
        names[0] = renderQueue.statusText();
        // The job being written cannot be stopped; its row says so rather than ignoring the press.
        if (finishing)
            names[0] += " (finishing)";
    }
    window->renderQueueWidget->setItems(names, indices);
}

// The index comes from the queue window's cancelItemRequested signal and goes to the queue without
// a question, unlike cancelling everything.
void MainWindow::cancelRenderQueueItem(int index)
{
    renderQueue.cancelJob(index);
}

// One button serves both queues. A running preview is cancelled at once and the render queue left
// alone; otherwise the user is asked first, and only "Yes", answer 1, empties the render queue.
void MainWindow::cancelProcessingButtonPressed()
{
    bool previewRunning = false;
    {
        std::lock_guard<std::mutex> status(previewQueue.statusLock);
        previewRunning = previewQueue.running;
    }
    if (previewRunning) {
        previewQueue.cancelAll(false);
        return;
    }
    if (runDialogWindowCentered(this, QStringLiteral("Cancel Processing"),
                                QStringLiteral("Do you want to cancel all items currently in the processing queue?"),
                                QStringLiteral("Yes"), QStringLiteral("No")) == 1)
        renderQueue.cancelAll(false);
}

// The timer ends itself on the first tick that finds the preview queue idle; until then a tick
// changes nothing.
void MainWindow::previewProcessorTimerFired()
{
    std::lock_guard<std::mutex> status(previewQueue.statusLock);
    if (!previewQueue.running)
        previewProcessorTimer->stop();
}

// Nothing feeds the preview queue, so this is never reached; it would wait on the GUI
// thread, and stays unconnected.
void MainWindow::previewVideoButtonPressed()
{
    bool previewRunning = false;
    {
        std::lock_guard<std::mutex> status(previewQueue.statusLock);
        previewRunning = previewQueue.running;
    }
    if (previewRunning)
        previewQueue.cancelAll(true);
}
