// Menu commands are found by the exact text of the triggered action (same bytes, case
// included); the first equal text runs its command. Items wired to their own handler,
// and texts no command has yet, do nothing here.

#include <cstdio>
#include <cstring>

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "dunmarrow_std_core/data/Files.h"
#include "mods/ImageMod.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"

namespace {

// Turns a triggered menu item into work on the main window. menuTriggered takes the action's text
// as UTF-8, walks a static table and hands the window and the action to the matching row's
// function, which mostly forwards to one MainWindow method with fixed arguments. The help items
// share one function that looks the same text up again in a second table, so a help title has to
// be spelled alike in both. Undo and preset deletion have their own methods below, and both depend
// on what is active or still alive at that moment.
struct Command {
    const char* text;
    // A plain function pointer: the table's lambdas convert to it only because they capture
    // nothing, so whatever a command needs has to come through the two arguments.
    void (*run)(MainWindow&, QAction&);
};

// The help items open the program's own pages, shipped beside the executable.
struct HelpPage {
    // Has to equal the text of the menu row that runs openHelpPage; if only one of the two is
    // changed, the item finds no page and opens nothing.
    const char* text;
    const char* file;
};

const HelpPage kHelpPages[] = {
    {"Help Website", "index.html"},
    {"Send Feedback", "feedback.html"},
    {"Sign Up For The Newsletter", "newsletter.html"},
    {"Dunmarrow Blog", "blog.html"},
    {"Follow Us On Social Media", "social.html"},
    {"Help Us By Leaving A Review", "review.html"},
    {"30-Second How-To Video", "howto-short.html"},
    {"5-Minute How-To Video", "howto-long.html"},
    {"Video Channel", "videos.html"},
};

// Both the length and the bytes must agree, so a prefix such as "Undo" does not match "Undo All".
// Qt keeps the mnemonic mark in an action's text, so an item labelled "&Undo" would not match
// "Undo" either.
bool sameText(const char* text, const QByteArray& key)
{
    return std::strlen(text) == size_t(key.size()) && key == text;
}

// "Zoom Toggle": zoomed in to 100 % or more goes to fit; fit or below 100 % goes to 100 %.
void toggleZoom(MainWindow& w)
{
    // A zoom of 0 stands for fit, both in what is read and in what is set. So 2.0 becomes 0, while
    // 0.5 and 0 both become 1. currentDocument must be a valid index here.
    const DocumentTab& document = w.documents[w.currentDocument];
    const float zoom = w.viewerZoom(document);
    w.setViewerZoom(document, zoom != 0 && zoom >= 1 ? 0 : 1);
}

void closePhoto(MainWindow& w)
{
    // A reference into the window's document array, so it must not be used once the tab has been
    // closed below.
    DocumentTab& document = w.documents[w.currentDocument];
    w.closeViewerMedia(document);
    document.filePath = GrowString("");
    w.clearDocumentToolMods(document);
    // With several tabs open the emptied one is closed as well. The last tab stays, without media,
    // path or tool mods, so the window still has a document for currentDocument to point at.
    if (w.documents.count > 1)
        w.closeDocumentTab(document.tabId);
    w.layoutInterface();
    w.updateWindowTitle();
}

void clearSessionPresetsAsked(MainWindow& w)
{
    const int choice = runDialogWindowCentered(
        &w, QStringLiteral("Clear Session Presets"),
        QStringLiteral("Are you sure you want to clear all session presets? This action cannot be undone."),
        QStringLiteral("Continue"), QStringLiteral("Cancel"));
    // The flush brings the line out at once even when stdout is a pipe or a file and would
    // otherwise be held in a buffer.
    std::printf("clear presets choice %i\n", choice);
    std::fflush(stdout);
    if (choice)
        w.clearSessionPresets();
}

// The window goes first, so the capture shows the desktop without it.
void captureDesktop(MainWindow& w)
{
    w.hide();
    // The window is the timer's parent and also the connection's context, so if the window is
    // destroyed during the wait the timer goes with it and the lambda, which holds a reference to
    // the window, does not run.
    auto* timer = new QTimer(&w);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &w, [&w, timer] {
        // The timer is deleted later, not here, because this code runs inside its own timeout
        // signal.
        timer->deleteLater();
        w.screenshotTimerFired();
    });
    // Two seconds between hiding and capturing give the desktop time to take the window off the
    // screen and repaint what lay behind it.
    timer->start(2000);
}

void toggleWindow(QWidget* window)
{
    // A window that has not been created is passed as null, and the command then does nothing.
    if (!window)
        return;
    window->setVisible(!window->isVisible());
    if (window->isVisible())
        window->raise();
}

// The action's text is the key, which is why one function serves all the help rows. An unknown
// title gives an empty path and nothing is opened.
void openHelpPage(MainWindow&, QAction& action)
{
    const QString page = MainWindow::helpPagePath(action.text().toUtf8().constData());
    if (!page.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

}  // namespace

// "Send Feedback" gives the executable's folder followed by /help/feedback.html. A null text makes
// an empty key, which equals no title, so the answer is an empty string. Whether the page exists
// on disk is not checked here.
QString MainWindow::helpPagePath(const char* text)
{
    const QByteArray key(text);
    for (const HelpPage& page : kHelpPages)
        if (sameText(page.text, key))
            return QString::fromUtf8(executableFolder().c_str()) + QStringLiteral("/help/") +
                   QString::fromUtf8(page.file);
    return QString();
}

void MainWindow::revealFile(const GrowString& path)
{
    const QString file = QString::fromUtf8(path.c_str());
    // The desktop's file manager selects the file; without one, its folder opens.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id; the id is left empty.
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    // Blocks the calling thread without running an event loop, so the interface can stand still
    // for up to 3000 ms if the file manager does not answer.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    // A missing service, an error and a timeout all come back as something other than a reply
    // message, so each of them leads to opening the folder that contains the file.
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

// Opens the folder itself with the desktop's default handler, with nothing selected in it, so no
// D-Bus call is needed.
void MainWindow::revealFolder(const GrowString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(folder.c_str())));
}

void MainWindow::menuTriggered(QAction* action)
{
    // Built once, at the first call. The order matters only for equal texts, where the later row
    // would never be reached. In the zoom rows 0 means fit, as in toggleZoom; the viewport rows
    // pass 0, 1 and 2 for single, vertical and horizontal, and the histogram rows pass 0 to 4.
    static const Command commands[] = {
        {"Load Photo...", [](MainWindow& w, QAction&) { w.loadMediaDialog(); }},
        {"Load Next", [](MainWindow& w, QAction&) { w.stepInFolder(1); }},
        {"Load Previous", [](MainWindow& w, QAction&) { w.stepInFolder(-1); }},
        // No document holds a video yet, so the frame steps are the folder steps.
        {"Next Frame", [](MainWindow& w, QAction&) { w.stepInFolder(1); }},
        {"Previous Frame", [](MainWindow& w, QAction&) { w.stepInFolder(-1); }},
        {"New Tab", [](MainWindow& w, QAction&) { w.addDocumentTab(); }},
        {"Save As...", [](MainWindow& w, QAction&) { w.saveDocument(false, true, 0); }},
        {"Save Over Original", [](MainWindow& w, QAction&) { w.saveDocument(false, false, 0); }},
        {"Close Photo", [](MainWindow& w, QAction&) { closePhoto(w); }},
        {"Reveal Current File", [](MainWindow& w, QAction&) { w.runPanelCommand(7); }},
        {"Capture Desktop Screenshot...", [](MainWindow& w, QAction&) { captureDesktop(w); }},
        {"Create Slideshow...", [](MainWindow& w, QAction&) { w.createSlideshow(); }},
        {"Create Video Using Audio File...", [](MainWindow& w, QAction&) { w.createVideoWithAudio(); }},
        {"Batch Process Folder...", [](MainWindow& w, QAction&) { w.runBatchWizard(); }},
        {"Add Session Preset", [](MainWindow& w, QAction&) { w.addSessionPreset(); }},
        {"Clear Session Presets", [](MainWindow& w, QAction&) { clearSessionPresetsAsked(w); }},
        {"Load Filter...", [](MainWindow& w, QAction&) { w.loadFilterDialog(); }},
        {"Export Filter...", [](MainWindow& w, QAction&) { w.exportFilter(false); }},
        {"Save Filter to Presets...", [](MainWindow& w, QAction&) { w.saveFavoriteFilterPrompt(); }},
        {"Reveal Presets Folder", [](MainWindow& w, QAction&) { w.revealFolder(userDataFolder() + "Presets/"); }},
        {"Undo", [](MainWindow& w, QAction&) { w.undoCommand(false); }},
        {"Redo", [](MainWindow& w, QAction&) { w.undoCommand(true); }},
        {"Crop/Straighten", [](MainWindow& w, QAction&) { w.launchCropTool(); }},
        {"Rotate Left", [](MainWindow& w, QAction&) { w.rotateMedia(false); }},
        {"Rotate Right", [](MainWindow& w, QAction&) { w.rotateMedia(true); }},
        {"Flip Horizontal", [](MainWindow& w, QAction&) { w.flipMedia(true); }},
        {"Flip Vertical", [](MainWindow& w, QAction&) { w.flipMedia(false); }},
        {"Spot Heal", [](MainWindow& w, QAction&) { w.launchSpotHeal(); }},
        {"AI Upscale 2X", [](MainWindow& w, QAction&) { w.upscaleImage(2); }},
        {"AI Upscale 4X", [](MainWindow& w, QAction&) { w.upscaleImage(4); }},
        {"AI Denoise", [](MainWindow& w, QAction&) { w.denoiseImage(); }},
        {"Bake Adjustments", [](MainWindow& w, QAction&) { w.bakeAdjustments(); }},
        {"Toggle Original", [](MainWindow& w, QAction&) { w.previewButtonPressed(); }},
        {"Next Preset", [](MainWindow& w, QAction&) { w.nextPreset(); }},
        {"Previous Preset", [](MainWindow& w, QAction&) { w.previousPreset(); }},
        {"Remix Up", [](MainWindow& w, QAction&) { w.remixTray(10); }},
        {"Remix Down", [](MainWindow& w, QAction&) { w.remixTray(-10); }},
        {"Random Preset", [](MainWindow& w, QAction&) { w.randomPreset(); }},
        {"Nest Selected Tiles", [](MainWindow& w, QAction&) { w.nestSelectedTiles(); }},
        {"Unnest Selected Tile", [](MainWindow& w, QAction&) { w.unnestSelectedTile(); }},
        {"Edit Keyboard Shortcuts...", [](MainWindow& w, QAction&) { w.openShortcutEditor(); }},
        {"Presets Quicklook", [](MainWindow& w, QAction&) { w.runPanelCommand(2); }},
        {"Presets Quicklook (Append)", [](MainWindow& w, QAction&) { w.runPanelCommand(3); }},
        {"Files Quicklook", [](MainWindow& w, QAction&) { w.showFilesQuicklook(false); }},
        {"Files Quicklook (Current Adjustments)", [](MainWindow& w, QAction&) { w.showFilesQuicklook(true); }},
        {"Zoom To 100%", [](MainWindow& w, QAction&) { w.setViewerZoom(w.documents[w.currentDocument], 1); }},
        {"Zoom To 200%", [](MainWindow& w, QAction&) { w.setViewerZoom(w.documents[w.currentDocument], 2); }},
        {"Zoom To 400%", [](MainWindow& w, QAction&) { w.setViewerZoom(w.documents[w.currentDocument], 4); }},
        {"Zoom To Fit", [](MainWindow& w, QAction&) { w.setViewerZoom(w.documents[w.currentDocument], 0); }},
        {"Zoom Toggle", [](MainWindow& w, QAction&) { toggleZoom(w); }},
        {"Show/Hide Tray", [](MainWindow& w, QAction&) { w.hideTrayButtonPressed(); }},
        {"Show/Hide Tool Panel", [](MainWindow& w, QAction&) { w.hidePanelButtonPressed(); }},
        {"Show/Hide Render Queue", [](MainWindow& w, QAction&) { toggleWindow(w.renderQueueWindow); }},
        {"Show/Hide Pixel Inspector", [](MainWindow& w, QAction&) { w.togglePixelInspector(); }},
        {"Toggle Interface", [](MainWindow& w, QAction&) { w.toggleInterfaceVisibility(); }},
        {"Cycle Interface", [](MainWindow& w, QAction&) { w.cycleInterfaceVisibility(); }},
        {"Single View", [](MainWindow& w, QAction&) { w.setViewportMode(0); }},
        {"Split Screen Vertical", [](MainWindow& w, QAction&) { w.setViewportMode(1); }},
        {"Split Screen Horizontal", [](MainWindow& w, QAction&) { w.setViewportMode(2); }},
        {"Luminance Histogram", [](MainWindow& w, QAction&) { w.toggleHistogramView(0); }},
        {"RGB Histogram", [](MainWindow& w, QAction&) { w.toggleHistogramView(1); }},
        {"Luminance Waveform", [](MainWindow& w, QAction&) { w.toggleHistogramView(2); }},
        {"RGB Waveform", [](MainWindow& w, QAction&) { w.toggleHistogramView(3); }},
        {"Chrominance Chart", [](MainWindow& w, QAction&) { w.toggleHistogramView(4); }},
        {"Show Hover Previews", [](MainWindow& w, QAction& a) { w.setHoverPreviews(a.isChecked()); }},
        {"Autohide Controls",
         [](MainWindow& w, QAction& a) {
             // Qt flips a checkable action before it emits triggered, so isChecked is already the
             // new state. The member and the stored preference receive the same value.
             w.autohideControls = a.isChecked();
             preferencesDocument.setBool(GrowString("AutohideControls"), w.autohideControls, true);
         }},
        {"Media Info", [](MainWindow& w, QAction&) { w.showMediaInfo(); }},
        {"About", [](MainWindow& w, QAction&) { w.showStartupWindow(false); }},
        {"Save Video Frame...", [](MainWindow& w, QAction&) { w.saveDocument(true, true, 0); }},
        {"Open Video Frame In New Tab", [](MainWindow& w, QAction&) { w.openVideoFrameInNewTab(); }},
        {"Export Filter LUT...", [](MainWindow& w, QAction&) { w.exportFilter(true); }},
        {"Preferences...", [](MainWindow& w, QAction&) { w.openPreferences(); }},
        {"Set Video Start Point", [](MainWindow& w, QAction&) { w.setShuttleInPoint(); }},
        {"Set Video End Point", [](MainWindow& w, QAction&) { w.setShuttleOutPoint(); }},
        {"Help Website", openHelpPage},
        {"Send Feedback", openHelpPage},
        {"Sign Up For The Newsletter", openHelpPage},
        {"Dunmarrow Blog", openHelpPage},
        {"Follow Us On Social Media", openHelpPage},
        {"Help Us By Leaving A Review", openHelpPage},
        {"30-Second How-To Video", openHelpPage},
        {"5-Minute How-To Video", openHelpPage},
        {"Video Channel", openHelpPage},
    };
    if (!action)
        return;
    // Held as a copy for the whole search, so the comparison does not depend on the action.
    const QByteArray text = action->text().toUtf8();
    for (const Command& command : commands) {
        if (sameText(command.text, text)) {
            command.run(*this, *action);
            // Leaving right after the command means the action is not touched again, whatever the
            // command did to the menus or tabs.
            return;
        }
    }
}

void MainWindow::undoCommand(bool redo)
{
    // A tool keeps its own history while it is active; the tray's stays as it is.
    if (activeTool)
        undoInTool(activeTool, redo);
    else
        undoInDocument(documents[currentDocument], redo);
}

// A preset goes for good once confirmed: its file, its favourite and every button of it.
void MainWindow::deleteFavoriteClicked(DMPanelItemListButton* clicked)
{
    if (!clicked || !toolPanel)
        return;
    // The button may stand for no mod at all; then there is nothing to name in the question and
    // nothing to delete.
    ImageMod* mod = DMPanelItemListButton::resolvedMod(clicked);
    if (!mod)
        return;
    // The row a favourites copy stands for; the question's event loop may take it away.
    QPointer<DMPanelItemListButton> row(clicked->isFavoriteCopy && clicked->sourceRow ? clicked->sourceRow : clicked);
    // The label is read before the question is shown. This mod pointer is not used after the
    // dialog, since the mod is looked up again from the row.
    const QString message = QStringLiteral("Are you sure you want to permanently delete the preset ") +
                            QString::fromUtf8(mod->label().c_str()) +
                            QStringLiteral("? This action cannot be undone.");
    // Only the answer 1, the Delete button, goes on. The row is tested after the dialog has
    // closed: QPointer turns null if the button was destroyed meanwhile, and the deletion is then
    // dropped.
    if (runDialogWindowCentered(this, QStringLiteral("Delete Style"), message, QStringLiteral("Delete"),
                                QStringLiteral("Cancel")) != 1 ||
        !row)
        return;
    // The order counts: the favourite goes first and the file next, while the row can still lead
    // to its mod. The row itself is removed last because both earlier steps need it.
    toolPanel->removeFromFavorites(row);
    if (ImageMod* preset = DMPanelItemListButton::resolvedMod(row)) {
        // A preset with an empty path has no file to delete, so only its favourite and its row go.
        // The test also keeps an empty path from reaching deleteFileOrFolder.
        const GrowString path = preset->sourcePath();
        if (path.length() > 0)
            deleteFileOrFolder(path);
    }
    toolPanel->removeItem(row);
}
