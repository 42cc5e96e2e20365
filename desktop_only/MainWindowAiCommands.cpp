// The main window's AI Upscale and AI Denoise: the current document handed to the photo
// commands. The document's viewer serves them once it shows photos (through the undo
// steps' viewer interface) and its tray gives them its history; until then every
// document answers "No Image Loaded".

#include "desktop_only/AiPhotoCommands.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/UndoImageViewer.h"
#include "dunmarrow_std_core/libraries/AiImageCommands.h"

namespace {

AiPhotoTarget documentTarget(const GrowArray<DocumentTab>& documents, int current)
{
    AiPhotoTarget target;
    if (current >= 0 && current < documents.count)
        target.viewer = dynamic_cast<UndoImageViewer*>(documents[current].viewer);
    return target;
}

}  // namespace

void MainWindow::upscaleImage(int factor)
{
    AiPhotoTarget target = documentTarget(documents, currentDocument);
    if (upscalePhoto(this, target, factor == 2, aiModelPath()))
        updateWindowTitle();
}

void MainWindow::denoiseImage()
{
    AiPhotoTarget target = documentTarget(documents, currentDocument);
    if (denoisePhoto(this, target, aiModelPath()))
        updateWindowTitle();
}
