// The main window's AI Upscale and AI Denoise: the current document's viewer, history,
// crop and tray handed to the photo commands, and the view kept steady around the change:
// zoomed in first to the factor, then the enlarged photo shown where the zoomed one was,
// at the same size on screen.

#include <cmath>
#include <memory>

#include <QCloseEvent>
#include <QTimer>

#include "desktop_only/AiPhotoCommands.h"
#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoCommandFilterSequence.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/libraries/AiImageCommands.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"

namespace {

// The view as it was just before the new picture went in.
struct KeptView {
    DMMediaWidget::Placement placement;
};

// Every crop the tools placed goes once the crop is baked into the photo.
void removeCropMods(TrayWidget& tray)
{
    for (;;) {
        ImageMod* crop = nullptr;
        const ImageModCompound* tools = tray.toolCompound();
        for (int32_t i = 0; i < tools->children.count && !crop; ++i)
            if (tools->children.items[i]->hasRoleTag(RoleCrop))
                crop = tools->children.items[i];
        if (!crop)
            return;
        tray.removeAndDeleteMod(crop);
    }
}

} // namespace

AiPhotoTarget MainWindow::aiPhotoTarget(bool forUpscale)
{
    AiPhotoTarget target;
    if (currentDocument < 0 || currentDocument >= documents.count)
        return target;
    DMMediaWidget* viewer = qobject_cast<DMMediaWidget*>(documents[currentDocument].viewer);
    TrayWidget* tray = documents[currentDocument].tray;
    if (!viewer || !tray)
        return target;
    target.viewer = viewer;
    target.undoStack = tray->undoStack();
    target.running = [this](AiRunState* state) { runningAiCommand = state; };

    auto kept = std::make_shared<KeptView>();
    target.keepView = [viewer, kept] { kept->placement = viewer->placement(); };
    target.showNewPicture = [this, viewer, kept] {
        updateWindowTitle();
        pushTrayToViewer(false);
        // The same shown width over the new output width in interface units.
        viewer->setPlacement(kept->placement);
        const QSize output = viewer->shownOutputSize();
        const float units = std::round(float(output.width()) / uiScale());
        if (units > 0.0f && kept->placement.width > 0.0) {
            viewer->zoom = float(kept->placement.width) / units;
            viewer->fitMode = false;
        }
        viewer->updatePlacement();
        pushTrayToViewer(false);
    };
    if (!forUpscale)
        return target;

    target.cropMargins = viewer->cropRectPixels(&target.cropAngle);
    target.snapshotTray = [tray]() -> UndoCommand* { return new UndoCommandFilterSequence(tray); };
    target.removeCrop = [tray] { removeCropMods(*tray); };
    target.zoomAtLeast = [viewer](float factor) {
        const float z = viewer->fitMode ? -1.0f : viewer->zoom;
        if (z < factor)
            viewer->setZoom(factor, float(viewer->width() / 2), float(viewer->height() / 2));
    };
    return target;
}

void MainWindow::upscaleImage(int factor)
{
    AiPhotoTarget target = aiPhotoTarget(true);
    upscalePhoto(this, target, factor == 2, aiModelFile.empty() ? aiModelPath() : aiModelFile);
    finishAiCommand();
}

void MainWindow::denoiseImage()
{
    AiPhotoTarget target = aiPhotoTarget(false);
    denoisePhoto(this, target, aiModelFile.empty() ? aiModelPath() : aiModelFile);
    finishAiCommand();
}

// A close while the model runs cancels it; the window closes once the command is over,
// so the worker never outlives what it writes into.
bool MainWindow::deferCloseForAiCommand(QCloseEvent* event)
{
    if (!runningAiCommand)
        return false;
    runningAiCommand->cancel.store(true);
    closeAfterAiCommand = true;
    event->ignore();
    return true;
}

void MainWindow::finishAiCommand()
{
    if (!closeAfterAiCommand)
        return;
    closeAfterAiCommand = false;
    QTimer::singleShot(0, this, &QWidget::close);
}
