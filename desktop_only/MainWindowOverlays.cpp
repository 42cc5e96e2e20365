// The on-image overlays of the control strip: for the Pixel and Boundary entries of the
// selected tile (or of the active tool), a chooser laid over the current viewer that
// writes the entry directly, with the same undo step and re-render as any control; for
// a Painted Mask, the brush that paints its mask, one undo step per stroke.

#include "desktop_only/DMBoundaryChooserControl.h"
#include "desktop_only/DMHistogramWindow.h"
#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMPaintControl.h"
#include "desktop_only/DMPixelChooserControl.h"
#include "desktop_only/MainWindow.h"
#include "mods/ImageMod.h"
#include "mods/ImageModImageSelector.h"
#include "mods/ModParameter.h"

QWidget* MainWindow::createParameterOverlay(ModParameter& entry, ImageMod* mod, int index)
{
    if (!entry.value || currentDocument < 0 || currentDocument >= documents.count)
        return nullptr;
    auto* viewer = qobject_cast<DMMediaWidget*>(documents[currentDocument].viewer);
    if (!viewer)
        return nullptr;
    DMFullScreenControl* overlay = nullptr;
    switch (entry.value->type()) {
    case ImageModVariableData::TypePixel: {
        auto* chooser = new DMPixelChooserControl(&entry, viewer, viewer);
        connect(chooser, &DMPixelChooserControl::aboutToAdjust, this, &MainWindow::controlAboutToBeAdjusted);
        connect(chooser, &DMPixelChooserControl::didAdjust, this, &MainWindow::controlAdjusted);
        overlay = chooser;
        break;
    }
    case ImageModVariableData::TypeBoundary: {
        auto* chooser = new DMBoundaryChooserControl(&entry, viewer, viewer);
        connect(chooser, &DMBoundaryChooserControl::aboutToAdjust, this, &MainWindow::controlAboutToBeAdjusted);
        connect(chooser, &DMBoundaryChooserControl::didAdjust, this, &MainWindow::controlAdjusted);
        overlay = chooser;
        break;
    }
    case ImageModVariableData::TypeTag: {
        // Only the Painted Mask's own tag is painted on; any other tag has no control.
        auto* selector = dynamic_cast<ImageModImageSelector*>(mod);
        const auto* tag = static_cast<const ImageModVariableDataTag*>(entry.value);
        if (!selector || !(tag->tagText == GrowString("ImageModImageSelector Image")))
            return nullptr;
        auto* brush = new DMPaintControl(selector, &entry, viewer, currentTray(), viewer);
        connect(brush, &DMPaintControl::aboutToAdjust, this, &MainWindow::controlAboutToBeAdjusted);
        connect(brush, &DMPaintControl::didAdjust, this, &MainWindow::controlAdjusted);
        overlay = brush;
        break;
    }
    default:
        return nullptr;
    }
    overlayBindings.push({overlay, mod, &entry, index});
    overlay->setGeometry(0, 0, viewer->width(), viewer->height());
    overlay->show();
    // Over the photo, under the viewer's own graph window, which keeps its clicks.
    if (QWidget* graphs = viewer->histogramWindow())
        overlay->stackUnder(graphs);
    return overlay;
}
