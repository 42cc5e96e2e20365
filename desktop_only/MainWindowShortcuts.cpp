// The shortcut editor and the user's shortcut overrides, kept under "shortcutOverrides".

#include <vector>

#include <QAction>

#include "desktop_only/MainWindow.h"
#include "desktop_only/ShortcutOverrides.h"
#include "desktop_only/ShortcutsDialog.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"

namespace {

const char* const kOverridesKey = "shortcutOverrides";

}  // namespace

void MainWindow::openShortcutEditor()
{
    // The window's own actions (Left and Right) are in no menu, so no row edits them,
    // but their keys still count as taken.
    std::vector<QAction*> windowActions;
    for (QAction* action : actions())
        windowActions.push_back(action);
    auto* dialog = new ShortcutsDialog(this, actionsByText, defaultShortcuts, windowActions);
    dialog->exec();
    saveShortcutOverrides();
    delete dialog;
}

void MainWindow::loadShortcutOverrides()
{
    const GrowStringArray items =
        preferencesDocument.getStringArray(GrowString(kOverridesKey), GrowStringArray(), false);
    applyShortcutOverrides(items, actionsByText);
}

void MainWindow::saveShortcutOverrides()
{
    preferencesDocument.setStringArray(GrowString(kOverridesKey),
                                       shortcutOverrideItems(actionsByText, defaultShortcuts), true);
}
