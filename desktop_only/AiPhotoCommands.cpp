// The GUI side of the AI commands: everything runs on the GUI thread except the worker,
// which only reads the source and writes the result and the state the command keeps on its
// stack; the command does not return before the worker has stored its final 100.

#include "desktop_only/AiPhotoCommands.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "desktop_only/DialogWindow.h"
#include "desktop_only/MessageBoxes.h"
#include "desktop_only/UndoCommandChangeImage.h"
#include "desktop_only/UndoImageViewer.h"
#include "desktop_only/UndoStack.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/libraries/AiImageCommands.h"

namespace {

void showMessage(QWidget* parent, const char* title, const QString& message)
{
    runDialogWindowCentered(parent, QString::fromUtf8(title), message, QStringLiteral("OK"), QString());
}

// Whether the viewer holds a photo the commands can work on. Without a history to take the
// step the photo is not offered: a change that cannot be undone is never made.
bool hasPhoto(AiPhotoTarget& target)
{
    if (!target.viewer || target.showsVideo || !target.undoStack)
        return false;
    target.viewer->lockMedia();
    const bool loaded = target.viewer->shownImage() != nullptr;
    target.viewer->unlockMedia();
    return loaded;
}

// Writes the result into the photo the command started from; false (nothing written) when
// the viewer shows another one by now.
bool writeResult(UndoImageViewer& viewer, FloatImage* photo, uint64_t generation, const IntImage& result)
{
    viewer.lockMedia();
    const bool same = viewer.shownImage() == photo && viewer.mediaGeneration() == generation;
    if (same)
        photo->fromIntImage(result, false);
    viewer.unlockMedia();
    if (same)
        viewer.shownImageChanged();
    return same;
}

// The run behind its progress box, with the target told of it while it lasts.
void runForTarget(QWidget* parent, AiPhotoTarget& target, const std::string& title,
                  std::string (*progressText)(int), std::function<void()> work, AiRunState& state)
{
    if (target.running)
        target.running(&state);
    runAiWorkWithProgress(parent, title, progressText, std::move(work), state);
    if (target.running)
        target.running(nullptr);
}

} // namespace

void runAiWorkWithProgress(QWidget* parent, const std::string& title, std::string (*progressText)(int),
                           std::function<void()> work, AiRunState& state)
{
    state.progress.store(0);
    state.cancel.store(false);
    runInBackground(std::move(work));

    QMessageBox* box = createMessageBox(parent, GrowString(progressText(0).c_str()), GrowString(title.c_str()),
                                        GrowStringArray{GrowString("Cancel")});
    box->setResult(-1);
    // Over the middle of the window it belongs to, wherever the platform would put it; the
    // count widens the text, so it is kept there as it grows.
    const auto centre = [box, parent] {
        if (!parent)
            return;
        box->adjustSize();
        const QPoint middle = parent->window()->mapToGlobal(parent->window()->rect().center());
        box->move(middle - QPoint(box->width() / 2, box->height() / 2));
    };
    centre();
    box->show();
    QApplication::processEvents();
    centre();
    while (state.progress.load() < 100) {
        setMessageBoxText(box, GrowString(progressText(state.tilePercent.load()).c_str()));
        centre();
        QApplication::processEvents();
        sleepSeconds(0.2f);
        if (box->result() == 0)
            state.cancel.exchange(true);
    }
    // A Cancel pressed while the work was finishing still counts.
    if (box->result() == 0)
        state.cancel.exchange(true);
    box->close();
    box->deleteLater();
}

void reportAiRunFailure(QWidget* parent, const AiRunState& state, const std::string& modelPath)
{
    if (state.cancel.load())
        return;
    if (state.modelMissing) {
        showMessage(parent, "No AI Model",
                    QStringLiteral("No AI model is installed. The program looks for it at:\n") +
                        QString::fromStdString(modelPath));
        return;
    }
    QString message = QStringLiteral("The AI model could not process this photo.");
    if (!state.error.empty())
        message += QStringLiteral("\n\n") + QString::fromStdString(state.error);
    showMessage(parent, "AI Model Failed", message);
}

bool upscalePhoto(QWidget* parent, AiPhotoTarget& target, bool twoX, const std::string& modelPath)
{
    if (!hasPhoto(target)) {
        showMessage(parent, "No Image Loaded", QStringLiteral("An image file must be loaded to upscale."));
        return false;
    }
    UndoImageViewer& viewer = *target.viewer;
    const PixelInsets& margins = target.cropMargins;

    viewer.lockMedia();
    FloatImage* photo = viewer.shownImage();
    const int d = photo ? photo->width - margins.left - margins.right : 0;
    const int e = photo ? photo->height - margins.top - margins.bottom : 0;
    viewer.unlockMedia();
    const UpscaleTarget size = upscaleTargetSize(d, e, twoX);
    if (size.refused) {
        showMessage(parent, "Can't Upscale",
                    QStringLiteral("This image cannot be upscaled because it is already the maximum pixel "
                                   "dimension allowed."));
        return false;
    }
    if (target.zoomAtLeast && d > 0)
        target.zoomAtLeast(float(size.width) / float(d));
    QApplication::processEvents();

    IntImage source(0, 0, IntImage::RGB, IntImage::Depth8);
    IntImage result(0, 0, IntImage::RGB, IntImage::Depth8);
    // The image step copies the photo under the media lock itself.
    auto* imageStep = new UndoCommandChangeImage(photo, &viewer);
    viewer.lockMedia();
    if (!photo || viewer.shownImage() != photo) {
        viewer.unlockMedia();
        delete imageStep;
        return false;
    }
    const uint64_t generation = viewer.mediaGeneration();
    UndoCommand* trayStep = target.snapshotTray ? target.snapshotTray() : nullptr;
    {
        IntImage whole(0, 0, IntImage::RGB, IntImage::Depth8);
        photo->toIntImage(whole, false);
        makeUpscaleSource(whole, margins, target.cropAngle, source);
    }
    viewer.unlockMedia();

    AiRunState state;
    runForTarget(parent, target, "Upscaling", upscaleProgressText,
                 [&] { upscaleWorker(modelPath, source, result, kAiMaximumDimension, state); }, state);

    if (!aiRunSucceeded(state, result)) {
        delete imageStep;
        delete trayStep;
        reportAiRunFailure(parent, state, modelPath);
        return false;
    }
    fitUpscaleResult(result, size);
    if (target.keepView)
        target.keepView();
    if (!writeResult(viewer, photo, generation, result)) {
        delete imageStep;
        delete trayStep;
        return false;
    }
    target.undoStack->beginGroup();
    if (trayStep)
        target.undoStack->push(trayStep);
    target.undoStack->push(imageStep);
    target.undoStack->endGroup();
    if (target.removeCrop)
        target.removeCrop();
    if (target.showNewPicture)
        target.showNewPicture();
    return true;
}

bool denoisePhoto(QWidget* parent, AiPhotoTarget& target, const std::string& modelPath)
{
    if (!hasPhoto(target)) {
        showMessage(parent, "No Image Loaded", QStringLiteral("An image file must be loaded to denoise."));
        return false;
    }
    UndoImageViewer& viewer = *target.viewer;
    QApplication::processEvents();

    IntImage full(0, 0, IntImage::RGB, IntImage::Depth8);
    IntImage half(0, 0, IntImage::RGB, IntImage::Depth8);
    viewer.lockMedia();
    FloatImage* photo = viewer.shownImage();
    viewer.unlockMedia();
    // The image step copies the photo under the media lock itself.
    auto* imageStep = new UndoCommandChangeImage(photo, &viewer);
    viewer.lockMedia();
    if (!photo || viewer.shownImage() != photo) {
        viewer.unlockMedia();
        delete imageStep;
        return false;
    }
    const uint64_t generation = viewer.mediaGeneration();
    const int W0 = photo->width, H0 = photo->height;
    photo->toIntImage(full, false);
    viewer.unlockMedia();
    makeDenoiseHalf(full, half);

    AiRunState state;
    runForTarget(parent, target, "Denoising", denoiseProgressText,
                 [&] { denoiseWorker(modelPath, half, full, kAiMaximumDimension, state); }, state);

    if (!aiRunSucceeded(state, full) || half.width < 1) {
        delete imageStep;
        reportAiRunFailure(parent, state, modelPath);
        return false;
    }
    fitDenoiseResult(full, W0, H0, half);
    if (target.keepView)
        target.keepView();
    if (!writeResult(viewer, photo, generation, half)) {
        delete imageStep;
        return false;
    }
    target.undoStack->push(imageStep);
    if (target.showNewPicture)
        target.showNewPicture();
    return true;
}
