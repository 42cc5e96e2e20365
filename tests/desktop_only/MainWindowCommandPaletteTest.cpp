// "Quick Search" from the main window: the popup over the panel's effects, and an effect
// typed and chosen there added to the tray as its panel button would add it.

#include <memory>
#include <string>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMToolPanel.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/qt/qtCommandPopup.h"
#include "mods/AdjustmentModList.h"
#include "mods/ImageModCompound.h"

namespace {

class MainWindowCommandPaletteTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }
    qtCommandPopup* openPalette()
    {
        window->showCommandPalette();
        return window->findChild<qtCommandPopup*>();
    }

    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowCommandPaletteTest, TheAdjustmentsAndPresetsAreListedUnderTheSearchField)
{
    GrowArray<ImageMod*> tab;
    int32_t starts[kEffectCategoryCount] = {};
    adjustmentModList(tab, starts);
    const int effects = tab.count;
    for (int i = 0; i < tab.count; ++i)
        delete tab[i];

    qtCommandPopup* popup = openPalette();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->searchField()->placeholderText(), QStringLiteral("Search adjustments/filters..."));
    // The effects once each, then every preset of the Presets tab's sections.
    int presets = 0;
    const GrowArray<PanelSection> sections = window->toolPanel->sectionsOfTab(1);
    for (int i = 0; i < sections.count; ++i)
        presets += sections[i].mods.count;
    ASSERT_EQ(popup->commandList()->count(), effects + presets);
    for (int i = 0; i < sections.count; ++i) {
        if (sections[i].mods.count == 0)
            continue;
        // The first preset follows the effects, named with its section.
        EXPECT_EQ(popup->commandList()->item(effects)->text().toStdString(),
                  std::string(sections[i].name.c_str()) + " - " + sections[i].mods[0]->label().c_str());
        break;
    }
    EXPECT_EQ(popup->commandList()->item(0)->text(), QString::fromUtf8(window->modPrototypes[0]->label().c_str()));
    popup->close();
}

// "vig" and Return: Vignette comes to the tray appended, twice over.
TEST_F(MainWindowCommandPaletteTest, ATypedEffectIsAppendedToTheTray)
{
    for (int round = 1; round <= 2; ++round) {
        qtCommandPopup* popup = openPalette();
        ASSERT_NE(popup, nullptr);
        QTest::keyClicks(popup->searchField(), QStringLiteral("vig"));
        EXPECT_EQ(popup->commandList()->currentItem()->text(), QStringLiteral("Vignette"));
        QTest::keyClick(popup->searchField(), Qt::Key_Return);
        const ImageModCompound* tray = window->currentTray()->trayCompound();
        ASSERT_EQ(tray->children.count, round);
        EXPECT_EQ(std::string(tray->children[round - 1]->label().c_str()), "Vignette");
    }
}
