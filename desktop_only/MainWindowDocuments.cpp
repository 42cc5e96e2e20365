// The main window's documents: one tab each, created, chosen and closed; the dividers
// between them in split view; and what closing the window does.

#include <QCloseEvent>

#include "desktop_only/DMTabBar.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/qt/qtWidgetDivider.h"

void MainWindow::addDocumentTab()
{
    DocumentTab document;
    document.viewer = createDocumentViewer();
    document.tray = createDocumentTray();
    document.timeline = createDocumentTimeline();
    document.timeline->hide();
    document.timeline->move(-5000, -5000);
    document.tabId = nextTabId++;
    document.divider = new qtWidgetDivider(documentArea);
    document.divider->thickness = 6;
    document.divider->setCursor(Qt::SplitHCursor);
    document.divider->resize(6, 6);
    connect(document.divider, &qtWidgetDivider::widgetsAdjusted, this, &MainWindow::tabDividerAdjusted);
    documents.push(document);

    tabBar->addTab(document.tabId, "Empty Tab");
    if (tabBar->tabCount() >= 1) {
        tabBar->setActiveTab(document.tabId);
        documentTabChosen(document.tabId);
    }
    splitFractions.clear();
    layoutInterface();
}

void MainWindow::newTabButtonPressed()
{
    addDocumentTab();
}

void MainWindow::documentTabChosen(int tabId)
{
    int found = -1;
    for (int i = 0; i < documents.count && found < 0; ++i)
        if (documents[i].tabId == tabId)
            found = i;
    if (found < 0) {
        updateWindowTitle();
        return;
    }
    currentDocument = found;
    refreshControls();
    layoutInterface();
    updateWindowTitle();
}

void MainWindow::documentTabWantsClosing(int tabId)
{
    closeDocumentTab(tabId);
}

void MainWindow::closeDocumentTab(int tabId)
{
    if (documents.count < 2)
        return;
    int index = -1;
    for (int i = 0; i < documents.count && index < 0; ++i)
        if (documents[i].tabId == tabId)
            index = i;
    if (index < 0)
        return;
    // A tool works on the current viewer: it ends as its own exit would before that
    // viewer goes, so activeTool never points into a deleted widget.
    const bool closingCurrent = index == currentDocument;
    if (closingCurrent && activeTool)
        toolRequestedExit(activeTool);
    const DocumentTab document = documents[index];
    documents.removeAt(index);

    // The viewer's render thread reads the viewer: it is stopped and waited for first.
    stopDocumentViewer(document);
    // The overlays are the current viewer's children and go with it; another
    // document's close leaves them alone.
    if (closingCurrent)
        overlayBindings.clear();
    emptyDocumentTray(document);
    delete document.viewer;
    delete document.tray;
    delete document.timeline;
    delete document.divider;
    // The closed photo's working images were its largest: what they left for a next render
    // of their size goes back to the system now rather than after the pool's idle time.
    releaseHeldImageBuffers();

    for (int position = 0; position < tabBar->tabCount(); ++position) {
        if (tabBar->tabAt(position)->tabId() == tabId) {
            tabBar->removeTab(position);
            break;
        }
    }
    // The document before the closed one becomes current, whichever was current.
    const DocumentTab& next = documents[index > 0 ? index - 1 : 0];
    tabBar->setActiveTab(next.tabId);
    documentTabChosen(next.tabId);
    splitFractions.clear();
    layoutInterface();
}

// A divider was dragged: each pane's share of the split direction is kept, so the next
// layout pass keeps the sizes the user chose.
void MainWindow::tabDividerAdjusted(qtWidgetDivider*)
{
    splitFractions.clear();
    if (viewportMode != 1 && viewportMode != 2)
        return;
    const bool vertical = viewportMode == 1;
    float sum = 0;
    for (int i = 0; i < documents.count; ++i)
        sum += float(vertical ? documents[i].viewer->height() : documents[i].viewer->width());
    if (sum <= 0)
        return;
    for (int i = 0; i < documents.count; ++i)
        splitFractions.push(float(vertical ? documents[i].viewer->height() : documents[i].viewer->width()) / sum);
}

// The preferences are written first; then the background work stops, and the
// thumbnails, cached for this run only, go.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (deferCloseForAiCommand(event))
        return;
    // A video command is still on the stack, using the documents: close once it is over.
    if (videoCommandRunning_) {
        closeAfterVideoCommand_ = true;
        event->ignore();
        return;
    }
    saveSettings();
    stopBackgroundWork();
    // The builder was stopped above, so nothing writes into the folder as it goes.
    const DMString cache = quicklookModel.cacheFolder;
    if (!cache.empty() && isFolder(cache))
        removeFileOrFolder(cache);
    QMainWindow::closeEvent(event);
}
