// The main window's side of the documents' viewers: making one per document, stopping its
// render thread before it goes, what it answers the window, handing it the document's mods,
// its photo, its zoom, the quarter turns and mirrorings of its photo, and its graph window.

#include <memory>

#include "desktop_only/DMHistogramWindow.h"
#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMToolWidget.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/TrayWidget.h"
#include "media/MediaInfo.h"

namespace {

DMMediaWidget* mediaWidget(const DocumentTab& document)
{
    return qobject_cast<DMMediaWidget*>(document.viewer);
}

} // namespace

QWidget* MainWindow::createDocumentViewer()
{
    auto* viewer = new DMMediaWidget(documentArea);
    // The active tool and the on-image overlays follow the viewer's picture wherever it moves.
    connect(viewer, &DMMediaWidget::imageRepositionedSignal, this, &MainWindow::onImageRepositioned);
    connect(viewer, &DMMediaWidget::emptyClickSignal, this, &MainWindow::onEmptyClick);
    connect(viewer, &DMMediaWidget::displayUpdatedSignal, this, &MainWindow::displayFinishedUpdating);
    connect(viewer, &DMMediaWidget::frameNudgedSignal, this, &MainWindow::videoShuttleUpdateRequest);
    return viewer;
}

void MainWindow::stopDocumentViewer(const DocumentTab& document)
{
    if (DMMediaWidget* viewer = mediaWidget(document))
        viewer->stopRendering();
}

bool MainWindow::viewerHasMedia(const DocumentTab& document) const
{
    const DMMediaWidget* viewer = mediaWidget(document);
    return viewer && viewer->hasMedia();
}

PixelSample MainWindow::sampleViewer(const DocumentTab& document, QPoint at) const
{
    DMMediaWidget* viewer = mediaWidget(document);
    return viewer ? viewer->pixelAt(at.x(), at.y()) : PixelSample();
}

// The clicked pixel at output position (x, y), re-read from the processed region.
PixelSample MainWindow::sampleOutputPixel(const DocumentTab& document, int x, int y) const
{
    DMMediaWidget* viewer = mediaWidget(document);
    if (!viewer)
        return PixelSample();
    const QSize output = viewer->shownOutputSize();
    if (!viewer->hasMedia() || output.width() <= 0 || output.height() <= 0)
        return PixelSample();
    return viewer->sampleRegion((float(x) + 0.5f) / float(output.width()),
                                (float(y) + 0.5f) / float(output.height()));
}

// The document's flattened mods go to its viewer, which clones them at once: the tool
// mods and the file's profile with the tiles, the bypass honoured.
void MainWindow::pushTrayToViewer(bool fast)
{
    if (currentDocument < 0 || currentDocument >= documents.count)
        return;
    const DocumentTab& document = documents[currentDocument];
    DMMediaWidget* viewer = mediaWidget(document);
    if (!viewer)
        return;
    GrowArray<ImageMod*> mods;
    if (document.tray)
        mods = document.tray->flattenedMods(true, true);
    // An active tool sees the list on its way (the crop tool shows the uncropped photo).
    auto* tool = qobject_cast<DMToolWidget*>(activeTool);
    if (tool)
        tool->prepareDisplayMods(mods);
    viewer->setModList(mods, fast);
    if (tool)
        tool->restoreDisplayMods(mods);
}

// A change of the tray's content or selection drops what the viewer's render kept.
void MainWindow::markViewerStale()
{
    if (currentDocument < 0 || currentDocument >= documents.count)
        return;
    if (DMMediaWidget* viewer = mediaWidget(documents[currentDocument]))
        viewer->markAllDirty();
}

void MainWindow::setViewerMedia(const DocumentTab& document, std::unique_ptr<FloatImage> image, const MediaInfo& info)
{
    if (DMMediaWidget* viewer = mediaWidget(document))
        viewer->setMediaImage(image.release(), &info);
}

void MainWindow::closeViewerMedia(const DocumentTab& document)
{
    if (DMMediaWidget* viewer = mediaWidget(document))
        viewer->closeMedia();
}

float MainWindow::viewerZoom(const DocumentTab& document) const
{
    const DMMediaWidget* viewer = mediaWidget(document);
    return !viewer || viewer->fitMode ? 0.0f : viewer->zoom;
}

// About the cursor, as the zoom commands are.
void MainWindow::setViewerZoom(const DocumentTab& document, float zoom)
{
    if (DMMediaWidget* viewer = mediaWidget(document))
        viewer->setZoom(zoom);
}

// "Rotate Left" and "Rotate Right"; the turned photo goes through the tray again.
void MainWindow::rotateMedia(bool clockwise)
{
    if (DMMediaWidget* viewer = mediaWidget(documents[currentDocument])) {
        viewer->rotateMedia(clockwise);
        pushTrayToViewer(false);
    }
}

// "Flip Horizontal" and "Flip Vertical".
void MainWindow::flipMedia(bool horizontal)
{
    if (DMMediaWidget* viewer = mediaWidget(documents[currentDocument])) {
        viewer->flipMedia(horizontal, !horizontal);
        pushTrayToViewer(false);
    }
}

// The five graph commands: show, switch or hide the current viewer's graph window; the
// pass that follows fills a shown one.
void MainWindow::toggleHistogramView(int graph)
{
    if (DMMediaWidget* viewer = mediaWidget(documents[currentDocument])) {
        toggleHistogramWindow(viewer->histogramWindow(), DMHistogramWidget::HistogramWidgetGraph(graph));
        viewer->startRender(false, false);
    }
}
