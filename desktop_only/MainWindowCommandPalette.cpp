// "Quick Search": the command palette over the panel's effects and presets; a chosen
// effect is added to the tray as its panel button would, a chosen preset applied.

#include <QLineEdit>

#include "desktop_only/CommandPaletteLists.h"
#include "desktop_only/MainWindow.h"
#include "dunmarrow_std_core/qt/qtCommandPopup.h"

void MainWindow::showCommandPalette()
{
    // Taken now: presets added while the popup is open show the next time.
    const CommandPaletteLists lists = buildCommandPaletteLists(adjustmentModsOfPanel(), presetSectionsOfPanel());
    auto* popup = new qtCommandPopup(
        lists.commands,
        [this, lists](DMString, int index) {
            bool isPreset = false;
            ImageMod* mod = lists.chosen(index, &isPreset);
            if (!mod)
                return;
            applyModToTray(mod, !isPreset, true, false);
            if (isPreset)
                rememberPresetIndex(mod);
        },
        this);
    popup->searchField()->setPlaceholderText(QStringLiteral("Search adjustments/filters..."));
    popup->show();
    popup->raise();
    popup->activateWindow();
}
