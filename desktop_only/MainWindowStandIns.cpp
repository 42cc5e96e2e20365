// Stand-ins for the main window's features still to come. Each keeps its place in the
// construction or in the wiring, does nothing or the least the window needs, and is
// replaced by the feature itself (moved to that feature's file) without touching the
// others.

#include <QTimer>

#include "desktop_only/DMTabBar.h"
#include "desktop_only/MainWindow.h"

// ---- construction steps ----

// Default filters: nothing installed, nothing to announce.
void MainWindow::installDefaultFilters(bool& updated, bool& announce)
{
    updated = false;
    announce = false;
}

// Document tabs: one empty document with its tab, so the title rule has a document.
void MainWindow::addDocumentTab()
{
    DocumentTab document;
    document.tabId = nextTabId++;
    documents.push(document);
    currentDocument = documents.count - 1;
    tabBar->addTab(document.tabId, "Empty Tab");
    tabBar->setActiveTab(document.tabId);
}

// Tool panel.
void MainWindow::buildToolPanel() {}

// Render queue window.
void MainWindow::createRenderQueueWindow() {}

// Pixel inspector.
void MainWindow::createPixelInspector() {}

// Preset library.
void MainWindow::loadPresetLibrary() {}

// File Browser.
void MainWindow::setBrowseFolder(const GrowString&) {}

// Preset and file Quicklook views.
void MainWindow::createPreviewChoosers() {}

// The load button over an empty document.
void MainWindow::buildStartupButtons() {}

// Quicklook thumbnail cache.
void MainWindow::prepareQuicklookModel() {}

// Viewer rendering.
void MainWindow::pushTrayToViewer() {}

// Start-up window: closes at once, once the event loop runs, so the main window shows.
void MainWindow::showStartupWindow(bool startupMode)
{
    if (startupMode)
        QTimer::singleShot(0, this, [this] { startupWindowClosed(0); });
}

// Settings kept between runs.
void MainWindow::restoreSettings() {}

// Shortcut overrides.
void MainWindow::loadShortcutOverrides() {}

// ---- commands and slots ----

// Loading photos.
void MainWindow::loadMedia(const GrowString&) {}

// Command dispatch by the action's text.
void MainWindow::menuTriggered(QAction*) {}

void MainWindow::newTabButtonPressed() {}
void MainWindow::documentTabChosen(int) {}
void MainWindow::documentTabWantsClosing(int) {}
void MainWindow::cancelRenderQueueItem(int) {}
void MainWindow::processingInfoTimerFired() {}
void MainWindow::previewProcessorTimerFired() {}
void MainWindow::hidePanelButtonPressed() {}
void MainWindow::hideTrayButtonPressed() {}
void MainWindow::nextPresetButtonPressed() {}
void MainWindow::previousPresetButtonPressed() {}
void MainWindow::previewButtonPressed() {}
void MainWindow::deleteNodesButtonPressed() {}
void MainWindow::cancelProcessingButtonPressed() {}
void MainWindow::nodeControlAnimationTimerFired() {}
void MainWindow::startupButtonPressed() {}

// Colour picks from the image: no pick is ever pending yet, so no press is consumed.
bool MainWindow::finishColorPick()
{
    return false;
}

// Image commands.
void MainWindow::newBlankImage() {}
void MainWindow::pasteImageFromClipboard() {}
void MainWindow::copyImageToClipboard() {}

// Command palette.
void MainWindow::showCommandPalette() {}

// Saving.
bool MainWindow::saveDocument(bool, bool, int)
{
    return false;
}
