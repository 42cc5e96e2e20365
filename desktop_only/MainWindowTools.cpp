// The main window's editing tools: launching the crop and spot heal tools, putting a tool
// over the current viewer and taking it off again, its own undo history while it is
// active, and following the viewer's picture when it moves.

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMToolWidgetCrop.h"
#include "desktop_only/DMToolWidgetRetouch.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/TrayWidget.h"
#include "mods/ImageModCompound.h"
#include "mods/utility/ImageModSize2.h"

#include <cmath>

namespace {

// Lays one editing tool at a time over the current document's viewer and takes it off again. The
// launch methods create their tool on first use and hand it to startTool, which parents it to the
// viewer and records it in activeTool. While that is set, startTool refuses another tool. The
// tool's requestToolExit signal leads to toolRequestedExit, which finishes the edit, drops a crop
// that changes nothing and clears activeTool.
DMMediaWidget* mediaWidget(const DocumentTab& document)
{
    return qobject_cast<DMMediaWidget*>(document.viewer);
}

// A crop that cuts nothing, turns nothing and holds no aspect changes nothing: it goes.
bool cropDoesNothing(const ImageModCrop& crop)
{
    // A held aspect keeps the crop even when nothing is cut: a ratio of 1.5 with all other values
    // at 0 still returns false.
    if (crop.aspectRatio.ratio() > 0.0f)
        return false;
    // The comparison is exact, so a value of 0.001 keeps the crop; a missing parameter counts as
    // zero.
    for (int i = 1; i <= 4; ++i)
        if (const ModParameter* p = crop.parameterAt(i); p && floatParameterValue(*p) != 0.0f)
            return false;
    return !crop.straightenEntry || floatParameterValue(*crop.straightenEntry) == 0.0f;
}

} // namespace

void MainWindow::launchCropTool()
{
    if (!cropTool) {
        cropTool = new DMToolWidgetCrop(nullptr);
        connect(cropTool, &DMToolWidget::requestToolExit, this, &MainWindow::toolRequestedExit);
    }
    startTool(cropTool);
}

void MainWindow::launchSpotHeal()
{
    if (currentDocument < 0 || currentDocument >= documents.count)
        return;
    const DocumentTab& document = documents[currentDocument];
    if (DMMediaWidget* viewer = mediaWidget(document); viewer && viewer->hasMedia()) {
        // Only the yes or no is kept, so the lock is released before the dialog runs its event
        // loop.
        const bool video = viewer->lockVideo() != nullptr;
        viewer->unlockVideo();
        if (video) {
            runDialogWindowCentered(this, QStringLiteral("Can't Spot Heal Videos"),
                                    QStringLiteral("Spot Heal can only be used on photos."), QStringLiteral("OK"),
                                    QString());
            return;
        }
    }
    if (!spotHealTool) {
        spotHealTool = new DMToolWidgetRetouch(nullptr);
        connect(spotHealTool, &DMToolWidget::requestToolExit, this, &MainWindow::toolRequestedExit);
    }
    // With a tool already active startTool will refuse, so the tray of a running spot heal must
    // not be swapped here.
    if (!activeTool)
        spotHealTool->tray = document.tray;
    startTool(spotHealTool);
}

void MainWindow::startTool(DMToolWidget* tool)
{
    if (!tool || activeTool || currentDocument < 0 || currentDocument >= documents.count)
        return;
    const DocumentTab& document = documents[currentDocument];
    DMMediaWidget* viewer = mediaWidget(document);
    if (!viewer || !viewer->hasMedia())
        return;

    setToolLockedActionsEnabled(false);
    activeTool = tool;
    tool->setParent(viewer);
    viewer->clearDisplay();

    ImageMod* edited = nullptr;
    GrowArray<ImageMod*> framingMods;
    TrayWidget* tray = document.tray;
    if (tool == cropTool && tray) {
        // One undo point covers everything the tool changes until it closes.
        tray->nodeEnabledWillChange();
        // A template only: the edit goes on with the mod that toolMod returns, and this one is
        // deleted straight after.
        auto* fresh = new ImageModCrop();
        fresh->pinned = true;
        edited = tray->toolMod(fresh, false);
        delete fresh;

        // Stays at -1 unless the output size fixes the aspect. An output of 1200 by 800 gives 1.5;
        // a zero height gives a ratio that is not finite and is passed over.
        float aspect = -1.0f;
        bool flip = true;
        if (auto* size = dynamic_cast<ImageModSize2*>(tray->findTrayModByTag(RoleOutputSize))) {
            const float W = float(viewer->mediaWidth()), H = float(viewer->mediaHeight());
            const float ratio = size->outputWidth(W, H) / size->outputHeight(W, H);
            if (ratio > 0.0f && std::isfinite(ratio) && size->fixesAspect()) {
                aspect = ratio;
                flip = size->locksAspect();
            }
        }
        cropTool->setAdoptedAspect(aspect, flip);
        viewer->setZoom(0.0f);

        // Effects placed by the frame (vignette, watermark, ...) sit out the first render
        // of the uncropped photo.
        GrowArray<ImageMod*> all;
        flattenModList(tray->flattenedMods(false, true), all);
        for (int32_t i = 0; i < all.count; ++i)
            if (all.items[i]->enabled && all.items[i]->dependsOnFraming()) {
                // Only mods found enabled are recorded, so the restore at the end cannot switch on
                // one the user had turned off.
                all.items[i]->enabled = false;
                framingMods.push(all.items[i]);
            }
    }

    // Null for spot heal, and for a crop when the document has no tray.
    tool->startEditing(edited);
    layoutInterface();
    rebuildControlPanel(tool->parameterList, nullptr, tool);
    tool->show();
    pushTrayToViewer(false);
    updateWindowTitle();

    // Must come after pushTrayToViewer, which has to see these mods disabled.
    for (int32_t i = 0; i < framingMods.count; ++i)
        framingMods.items[i]->enabled = true;
}

void MainWindow::toolRequestedExit(QWidget* tool)
{
    // A repeated request stops here too, since activeTool is null once the first has been handled.
    if (!tool || tool != activeTool)
        return;
    // Without a valid document the tool is still closed and the locked actions come back; only the
    // viewer and crop steps are skipped.
    const bool hasDocument = currentDocument >= 0 && currentDocument < documents.count;
    DMMediaWidget* viewer = hasDocument ? mediaWidget(documents[currentDocument]) : nullptr;
    if (viewer)
        viewer->clearDisplay();
    setToolLockedActionsEnabled(true);

    auto* editingTool = qobject_cast<DMToolWidget*>(tool);
    // Comes before the crop check below, so that whatever finishing changes in the crop is
    // counted.
    if (editingTool)
        editingTool->finishEditing();
    tool->hide();
    // Tools are made without a parent and outlive the viewer they were laid over.
    if (editingTool)
        tool->setParent(nullptr);

    if (tool == cropTool && hasDocument) {
        if (TrayWidget* tray = documents[currentDocument].tray) {
            const GrowArray<ImageMod*> mods = tray->toolMods();
            for (int32_t i = 0; i < mods.count; ++i) {
                auto* crop = dynamic_cast<ImageModCrop*>(mods.items[i]);
                if (crop && crop->hasRoleTag(RoleCrop) && cropDoesNothing(*crop))
                    tray->removeAndDeleteMod(crop);
            }
        }
        if (viewer)
            viewer->setZoom(0.0f);
    }

    activeTool = nullptr;
    rebuildControlPanel(GrowArray<ModParameter*>(), nullptr, nullptr);
    layoutInterface();
    pushTrayToViewer(false);
    updateWindowTitle();
}

void MainWindow::undoInTool(QWidget* tool, bool redo)
{
    auto* editingTool = qobject_cast<DMToolWidget*>(tool);
    if (!editingTool)
        return;
    if (redo)
        editingTool->redo();
    else
        editingTool->undo();
}

void MainWindow::onImageRepositioned()
{
    // sender() is null when this is called directly rather than by a signal; then only the
    // overlays are fitted.
    auto* tool = qobject_cast<DMToolWidget*>(activeTool);
    auto* viewer = qobject_cast<DMMediaWidget*>(sender());
    if (tool && viewer) {
        const DMMediaWidget::Placement p = viewer->placement();
        tool->setImageRect(QRectF(p.left, p.top, p.width, p.height));
    }
    fitOverlays();
}
