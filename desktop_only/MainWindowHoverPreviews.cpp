// The main window's effect hover: the help box beside the tool panel, with the hovered
// effect previewed on the current photo over the tiles a click would keep.

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DMToolTipBox.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"

namespace {

// The tray's mods a click would keep under the hovered one: the source already went
// through the crop and the output size, and a replacing click keeps only pinned tiles.
// The bypass only hides tiles from the view, so it is ignored.
GrowArray<ImageMod*> hoverPreviewList(const TrayWidget* tray, ImageMod* hovered, bool append)
{
    GrowArray<ImageMod*> list;
    if (tray) {
        const GrowArray<ImageMod*> mods = tray->flattenedMods(false, true);
        for (int i = 0; i < mods.count; ++i) {
            ImageMod* mod = mods[i];
            if (mod->hasRoleTag(RoleOutputSize) || mod->hasRoleTag(RoleCrop))
                continue;
            if (!append && !mod->pinned)
                continue;
            list.push(mod);
        }
    }
    list.push(hovered);
    return sortModsByStage(list);
}

} // namespace

void MainWindow::imageModHovered(ImageMod* mod, bool append)
{
    if (!toolTipBox)
        return;
    if (!mod) {
        toolTipBox->lower();
        toolTipBox->hide();
        pushTrayToViewer(false);
        return;
    }
    TrayWidget* tray = currentTray();
    auto* viewer = qobject_cast<DMMediaWidget*>(documents[currentDocument].viewer);
    bool withPicture = false;
    if (mod->hasHoverPreview() && viewer) {
        const float s = uiScale();
        viewer->renderGeometryPreview(hoverSourceImage, int(float(toolTipBox->previewWidth) * s),
                                      int(float(toolTipBox->previewHeight) * s));
        withPicture = hoverSourceImage.width > 0 && hoverSourceImage.height > 0;
    }
    if (withPicture) {
        const GrowArray<ImageMod*> list = hoverPreviewList(tray, mod, append);
        toolTipBox->colorProfileMod =
            tray ? dynamic_cast<ImageModColorProfile*>(tray->activeColorProfileMod()) : nullptr;
        toolTipBox->setSourceImage(&hoverSourceImage);
        toolTipBox->setContent(mod->label(), mod->description, &list, mod->hasAnimators() ? mod : nullptr);
    } else {
        toolTipBox->setText(mod->label(), mod->description);
    }
    toolTipBox->raise();
    placeToolTipBox();
    toolTipBox->show();
}

void MainWindow::placeToolTipBox()
{
    toolTipBox->move((toolPanel ? toolPanel->x() : width()) - toolTipBox->width(), 0);
}

void MainWindow::setHoverPreviews(bool on)
{
    if (!toolPanel)
        return;
    // An open preview is closed while the flag still lets the panel report its end.
    if (!on)
        toolPanel->closeHover();
    toolPanel->hoverPreviewsEnabled = on;
}
