// The side panel: building it with the effect catalogue and the prototype registry.

#include <QLabel>

#include "desktop_only/MainWindow.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/AdjustmentModList.h"
#include "mods/utility/ImageModTextOverlay.h"

namespace {

// An empty frame where the panel will show its items.
const char* const kEmptyFrameSheet =
    "QLabel {"
    "background:none;"
    "border-image: url(:/img/generic_tool_bg.png) 16 16 16 16;"
    "border: 8px transparent;"
    "}";

}  // namespace

void MainWindow::buildToolPanel()
{
    toolPanel = new QLabel(this);
    toolPanel->setStyleSheet(QString::fromUtf8(kEmptyFrameSheet));
    // The text overlay's fonts are known before any text overlay exists.
    ImageModTextOverlay::loadFontSettings(preferencesDocument);
    fillModPrototypes(modPrototypes, cameraStyles);
}
