// The main window's side of the pixel inspector: the window itself, the pixel under the
// pointer, and the clicked pixels, which belong to the window (not to a document) and
// are re-read from their documents' viewers after every render pass.

#include <QCursor>

#include "desktop_only/DMPixelInfoWindow.h"
#include "desktop_only/DMTabBar.h"
#include "desktop_only/MainWindow.h"

void MainWindow::createPixelInspector()
{
    pixelInspector = new DMPixelInfoWindow(documentArea);
    pixelInspector->layoutContents();
    pixelInspector->resize(pixelInspector->width(), 222);
    pixelInspector->move(pixelInspector->x(), pixelInspector->y() + 30);
    pixelInspector->hide();
}

void MainWindow::togglePixelInspector()
{
    if (!pixelInspector->isHidden()) {
        pixelInspector->hide();
        return;
    }
    pixelInspector->show();
    pixelInspector->raise();
}

void MainWindow::showPointerSample()
{
    DMPixelInfoWidget* inspector = pixelInspector->pixelInfoWidget;
    if (pointerSample.valid)
        inspector->setCurrentPixel(pointerSample);
    else if (inspector->currentPixel().valid)
        inspector->setCurrentPixel(PixelSample());
}

void MainWindow::onEmptyClick()
{
    if (activeTool)
        return;

    // In split view a press in another document's viewer only makes it current.
    const QWidget* pressed = qobject_cast<QWidget*>(sender());
    if (viewportMode != 0 && pressed && currentDocument < documents.count && pressed != documents[currentDocument].viewer) {
        const QPoint centre = pressed->geometry().center();
        for (int i = 0; i < documents.count; ++i) {
            if (!documents[i].viewer->isHidden() && documents[i].viewer->geometry().contains(centre)) {
                tabBar->setActiveTab(documents[i].tabId);
                documentTabChosen(documents[i].tabId);
                break;
            }
        }
        return;
    }

    // A press on the photo while its own overlays show belongs to them (a click places a
    // point, a drag pans): deselecting would take the overlay away from under the pointer.
    if (overlayBindings.count > 0)
        return;
    // With the selected effect's controls showing, a press deselects instead.
    if (controlBindings.count > 0 && !(stripOffset > 0)) {
        clearTraySelection();
        traySelectionChanged();
        return;
    }

    if (pixelInspector->isHidden())
        return;
    const QPoint at = documentArea->mapFromGlobal(QCursor::pos()) - QPoint(2, 2);
    for (int i = 0; i < documents.count; ++i) {
        const DocumentTab& document = documents[i];
        QWidget* viewer = document.viewer;
        if (viewer->isHidden() || !viewer->geometry().contains(at))
            continue;
        const PixelSample sample = sampleViewer(document, viewer->mapFrom(documentArea, at));
        if (sample.valid) {
            pushRecentPixel(recentPixels, {sample.x, sample.y, document.tabId});
            updateRecentPixels();
        }
        return;
    }
}

void MainWindow::displayFinishedUpdating()
{
    updateRecentPixels();
}

void MainWindow::updateRecentPixels()
{
    if (pixelInspector->isHidden())
        return;
    const GrowArray<RecentPixelValue> values = resampleRecentPixels(recentPixels, [this](const RecentPixelRecord& r) {
        for (int i = 0; i < documents.count; ++i)
            if (documents[i].tabId == r.tabId)
                return documents[i].viewer->isHidden() ? PixelSample() : sampleOutputPixel(documents[i], r.x, r.y);
        return PixelSample();  // the document was closed
    });
    DMPixelInfoWidget* inspector = pixelInspector->pixelInfoWidget;
    inspector->setRecentPixels(values);
    inspector->updateText();
    inspector->update();
}
