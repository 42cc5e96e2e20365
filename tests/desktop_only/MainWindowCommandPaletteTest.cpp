// "Quick Search" from the main window: the popup over the panel's effects, and an effect
// typed and chosen there added to the tray as its panel button would add it.

#include <memory>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/qt/qtCommandPopup.h"
#include "mods/ImageModCompound.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/tone_color/ImageModExposure.h"

namespace {

class MainWindowCommandPaletteTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        window->modPrototypes.push(exposure.get());
        window->modPrototypes.push(vignette.get());
    }
    void TearDown() override
    {
        window->modPrototypes.clear();
        window.reset();
    }
    qtCommandPopup* openPalette()
    {
        window->showCommandPalette();
        return window->findChild<qtCommandPopup*>();
    }

    std::unique_ptr<ImageMod> exposure = std::make_unique<ImageModExposure>();
    std::unique_ptr<ImageMod> vignette = std::make_unique<ImageModVignette>();
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowCommandPaletteTest, TheEffectsAreListedUnderTheSearchField)
{
    qtCommandPopup* popup = openPalette();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->searchField()->placeholderText(), QStringLiteral("Search adjustments/filters..."));
    ASSERT_EQ(popup->commandList()->count(), 2);
    EXPECT_EQ(popup->commandList()->item(1)->text(), QString::fromUtf8(vignette->label().c_str()));
    popup->close();
}

// Typing and Return: the effect comes to the tray appended and selected, twice over.
TEST_F(MainWindowCommandPaletteTest, ATypedEffectIsAppendedToTheTray)
{
    for (int round = 1; round <= 2; ++round) {
        qtCommandPopup* popup = openPalette();
        ASSERT_NE(popup, nullptr);
        QTest::keyClicks(popup->searchField(), QStringLiteral("vig"));
        QTest::keyClick(popup->searchField(), Qt::Key_Return);
        QTest::qWait(0);
        const ImageModCompound* tray = window->currentTray()->trayCompound();
        ASSERT_EQ(tray->children.count, round);
        EXPECT_EQ(std::string(tray->children[round - 1]->name.c_str()), std::string(vignette->name.c_str()));
        EXPECT_NE(tray->children[round - 1], vignette.get());
    }
}
