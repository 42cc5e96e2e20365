// Keeping the current adjustments: as a session preset, as a saved preset under "My
// Presets", by rewriting a saved preset, and as an exported filter file or cube LUT.
//
// A typed preset name becomes a file name in the Presets folder, so a name that would
// lead out of that folder (a separator, NUL, "." or "..") is refused. Every write goes
// beside the target and is renamed over it, so a failed write leaves the old file; the
// failure is told, and no button is added for a file that was not written.

#include <cstdio>

#include <QLineEdit>
#include <QPointer>

#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/SavePathChoice.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/FilterFile.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "mods/tone_color/CubeLutWriter.h"

namespace {

constexpr int kPresetsTab = 1;
constexpr int kPresetNameLength = 26;
constexpr int kLutExportSize = 33;

void showMessage(QWidget* parent, const char* title, const QString& text)
{
    runDialogWindowCentered(parent, QString::fromUtf8(title), text, QStringLiteral("OK"), QString());
}

QString qs(const GrowString& text)
{
    return QString::fromUtf8(text.c_str());
}

// A name that stays one file inside the Presets folder.
bool isPresetFileName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

bool canBeOpenedForReading(const GrowString& path)
{
    std::FILE* file = openFile(DMString(path.c_str()), DMString("rb"));
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

}  // namespace

GrowArray<ImageMod*> MainWindow::trayModsWithoutTools() const
{
    // Neither the crop tool's mods nor the photo's own colour profile belong to a preset,
    // and a bypassed tray still keeps its effects.
    const TrayWidget* tray = currentTray();
    return tray ? tray->flattenedMods(false, false) : GrowArray<ImageMod*>();
}

void MainWindow::addSessionPreset()
{
    const GrowArray<ImageMod*> mods = trayModsWithoutTools();
    if (mods.count == 0) {
        showMessage(this, "No Adjustments",
                    QStringLiteral("There are no current adjustments to save as a session preset."));
        return;
    }
    auto* preset = new ImageModCompound(GrowString("Session Preset ") + sessionPresetCounter);
    for (int32_t i = 0; i < mods.count; ++i)
        preset->children.push(mods[i]->clone());
    toolPanel->insertPresetButton(true, kPresetsTab, GrowString("Session Presets"), preset, true, true, false);
    if (toolPanel->currentTab() != kPresetsTab)
        toolPanel->setCurrentTab(kPresetsTab);
    toolPanel->setSectionCollapsed(kPresetsTab, GrowString("Session Presets"), false);
    if (sessionPresetCounter == 1)
        showMessage(this, "Session Preset",
                    QStringLiteral("Your current adjustments have been saved as a temporary preset in the Sessions "
                                   "Presets section as Session Preset 1, and each following session preset will be "
                                   "saved with an increasing index. These presets will be auto-deleted when you "
                                   "close Lumiyo, or when you choose ") +
                        QStringLiteral("Clear Session Presets") + QStringLiteral(" from the menu."));
    ++sessionPresetCounter;
}

// The question is the command's; this is what "Continue" does.
void MainWindow::clearSessionPresets()
{
    if (toolPanel)
        toolPanel->clearSection(kPresetsTab, GrowString("Session Presets"));
}

void MainWindow::saveFavoriteFilterPrompt()
{
    GrowString typed;
    DialogWindow prompt(QStringLiteral("Choose Preset Name"), QStringLiteral("Enter a name for this style"),
                        QStringLiteral("Save"), QStringLiteral("Cancel"), this, QStringLiteral("Preset Name"), &typed);
    prompt.setInputMaxLength(kPresetNameLength);
    prompt.adjustSize();
    centerOnPrimaryScreen(&prompt);
    if (prompt.exec() != QDialog::Accepted)
        return;
    // The field itself, since a NUL would end the UTF-8 copy early.
    const QString name = prompt.ui.inputField->text();
    if (name.isEmpty()) {
        showMessage(this, "Name Filter", QStringLiteral("No filter name was chosen"));
        return;
    }
    if (!isPresetFileName(name)) {
        showMessage(this, "Name Filter",
                    QStringLiteral("A preset name can't contain \"/\" or \"\\\", and can't be \".\" or \"..\"."));
        return;
    }

    // Nothing to save: no question about a file that would stay as it is.
    if (trayModsWithoutTools().count == 0) {
        showMessage(this, "No Adjustments", QStringLiteral("There are no current adjustments to save as a preset."));
        return;
    }
    const GrowString path = userDataFolder() + "Presets/" + typed + ".lyf";
    if (canBeOpenedForReading(path) &&
        runDialogWindowCentered(this, QStringLiteral("Filter Overwrite Warning"),
                                QStringLiteral("A filter already exists with that name. Overwrite filter?"),
                                QStringLiteral("Overwrite"), QStringLiteral("Cancel")) != 1)
        return;
    ImageModCompound* preset = nullptr;
    if (!writeTrayExport(path, false, &preset)) {
        showMessage(this, "Can't Save Preset",
                    QStringLiteral("The preset could not be written to ") + qs(path) + QStringLiteral("."));
        return;
    }
    preset->labelText = typed;
    toolPanel->insertPresetButton(true, kPresetsTab, GrowString("My Presets"), preset, true, true, true);
    if (toolPanel->currentTab() != kPresetsTab)
        toolPanel->setCurrentTab(kPresetsTab);
    toolPanel->setSectionCollapsed(kPresetsTab, GrowString("My Presets"), false);
}

void MainWindow::updateFavoriteClicked(DMPanelItemListButton* clicked)
{
    if (!clicked)
        return;
    ImageMod* mod = DMPanelItemListButton::resolvedMod(clicked);
    if (!mod)
        return;
    // The question's event loop may take the row, and its preset, away.
    QPointer<DMPanelItemListButton> row(clicked->isFavoriteCopy && clicked->sourceRow ? clicked->sourceRow : clicked);
    const QString message = QStringLiteral("Are you sure you want to permanently update the preset ") + qs(mod->label()) +
                            QStringLiteral(" to what is currently in your adjustment tray? This action cannot be "
                                           "undone.");
    if (runDialogWindowCentered(this, QStringLiteral("Update Style"), message, QStringLiteral("Update"),
                                QStringLiteral("Cancel")) != 1 ||
        !row)
        return;
    ImageModCompound* preset = asCompound(DMPanelItemListButton::resolvedMod(row));
    if (!preset)
        return;
    const GrowString path = preset->sourcePath();
    // Session presets and cube presets have no filter file to rewrite.
    if (path.length() == 0)
        return;
    if (trayModsWithoutTools().count == 0) {
        showMessage(this, "No Adjustments",
                    QStringLiteral("There are no current adjustments to update the preset with. It is left as it "
                                   "was."));
        return;
    }
    ImageModCompound* fresh = nullptr;
    if (!writeTrayExport(path, false, &fresh)) {
        showMessage(this, "Can't Update Preset",
                    QStringLiteral("The preset could not be written to ") + qs(path) +
                        QStringLiteral(". It is left as it was."));
        return;
    }
    preset->copyFrom(*fresh);
    for (int32_t i = 0; i < preset->children.count; ++i)
        delete preset->children[i];
    preset->children = fresh->children;
    fresh->children.clear();
    preset->filterPath = fresh->filterPath;
    delete fresh;
}

void MainWindow::exportFilter(bool asLut)
{
    const DMString extension(asLut ? "cube" : "lyf");
    const GrowString key(asLut ? "LastLutExportDir" : "LastFilterExportDir");
    const GrowString start = preferencesDocument.getString(key, GrowString(""), false);
    const DMString chosen = chooseSaveFileWithExtension(this, DMString(asLut ? "Save Filter LUT" : "Save Filter"),
                                                        DMString(start.c_str()), extension);
    if (chosen.empty())
        return;
    const GrowString path(chosen);
    preferencesDocument.setString(key, path, true);
    // An empty tray still has a LUT: the identity.
    if (!asLut && trayModsWithoutTools().count == 0) {
        showMessage(this, "No Adjustments", QStringLiteral("There are no current adjustments to export as a filter."));
        return;
    }
    if (!writeTrayExport(path, asLut, nullptr))
        showMessage(this, "Can't Export Filter",
                    QStringLiteral("The filter could not be written to ") + qs(path) + QStringLiteral("."));
}

bool MainWindow::writeTrayExport(const GrowString& path, bool asLut, ImageModCompound** compoundOut)
{
    if (compoundOut)
        *compoundOut = nullptr;
    const GrowArray<ImageMod*> mods = trayModsWithoutTools();
    bool written = false;
    if (asLut) {
        ImageModCompound compound(GrowString("Compound Filter"));
        for (int32_t i = 0; i < mods.count; ++i)
            compound.children.push(mods[i]->clone());
        written = writeCubeLut(compound, path, kLutExportSize);
    } else {
        written = writeFilterFile(mods, path);
    }
    if (written && compoundOut) {
        int32_t status = 0;
        *compoundOut = new ImageModCompound(path, modPrototypes, &status);
    }
    return written;
}
