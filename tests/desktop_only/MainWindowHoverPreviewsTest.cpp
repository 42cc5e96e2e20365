// The effect hover of the main window: the preview list (crop and size left out, pinned
// tiles only for a replacing click, bypass ignored, the hovered effect last by stage), the
// text-only box for an effect without preview, and the box's place beside the panel.

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DMToolTipBox.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "mods/tone_color/ImageModColorizeNoCurve.h"
#include "mods/utility/ImageModCrop.h"
#include "mods/utility/ImageModExactSize.h"
#include "tests/support/ViewerSupport.h"

using namespace testsupport;

namespace {

class MainWindowHoverPreviewsTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        window->show();
        window->layoutInterface();
        viewer()->setMediaImage(quadrantPhoto(120, 80), nullptr);
        // Tiles told apart by their red: 11 pinned, 22 not; a crop and an output size.
        PaintMod pinned({11, 0, 0});
        PaintMod loose({22, 0, 0});
        tray()->addModToCurrent(&pinned, false, false);
        tray()->addModToCurrent(&loose, false, false);
        tray()->currentModAt(0)->pinned = true;
        ImageModExactSize size;
        tray()->addModToCurrent(&size, false, false);
        ImageModCrop crop;
        tray()->toolMod(&crop, true);
        tray()->setBypass(true);
        emit tray()->trayAdjusted();
        settleRender(*viewer());
    }
    void TearDown() override
    {
        window->toolTipBox->setText(GrowString(""), GrowString(""));
        window->stopBackgroundWork();
    }
    DMMediaWidget* viewer() const { return qobject_cast<DMMediaWidget*>(window->documents[0].viewer); }
    TrayWidget* tray() const { return window->documents[0].tray; }
    // Each copy by name, a painting tile by its red.
    std::vector<std::string> previewList() const
    {
        std::vector<std::string> out;
        const GrowArray<ImageMod*>& copies = window->toolTipBox->modCopies();
        for (int i = 0; i < copies.count; ++i) {
            std::string entry = copies[i]->name.c_str();
            if (entry == "Test Paint")
                entry += " " + std::to_string(int(floatParameterValue(*copies[i]->parameters[0])));
            out.push_back(entry);
        }
        return out;
    }

    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowHoverPreviewsTest, ThePreviewListFollowsWhatTheClickWouldKeep)
{
    ASSERT_TRUE(tray()->isBypassed());
    ImageModColorizeNoCurve coloring;
    struct Case {
        bool append;
        std::vector<std::string> list;
    };
    const Case cases[] = {
        {true, {"Test Paint 11", "Test Paint 22", "Colorize Basic"}},
        {false, {"Test Paint 11", "Colorize Basic"}},
    };
    for (const Case& c : cases) {
        window->imageModHovered(&coloring, c.append);
        EXPECT_EQ(previewList(), c.list) << "append " << c.append;
        ASSERT_EQ(window->toolTipBox->animatedMods().count, 1);
        EXPECT_EQ(window->toolTipBox->animatedMods()[0]->name, GrowString("Colorize Basic"));
        EXPECT_TRUE(window->toolTipBox->isVisible());
    }
    // The source is the photo cropped and sized into the preview area, never the full photo.
    EXPECT_LE(window->hoverSourceImage.width, 350);
    EXPECT_LE(window->hoverSourceImage.height, 300);
    EXPECT_GT(window->hoverSourceImage.width, 0);
}

TEST_F(MainWindowHoverPreviewsTest, TheBoxMeetsThePanelAtTheTopAndGoesWhenTheHoverEnds)
{
    ImageModColorizeNoCurve coloring;
    ImageModCrop noPreview;
    for (ImageMod* mod : {static_cast<ImageMod*>(&coloring), static_cast<ImageMod*>(&noPreview)}) {
        window->imageModHovered(mod, true);
        DMToolTipBox* box = window->toolTipBox;
        EXPECT_EQ(box->geometry().right() + 1, window->toolPanel->x()) << mod->name.c_str();
        EXPECT_EQ(box->y(), 0);
        EXPECT_EQ(box->title(), mod->label());
    }
    // An effect without a preview shows its texts only.
    EXPECT_FALSE(window->toolTipBox->hasPreview());
    EXPECT_EQ(window->toolTipBox->modCopies().count, 0);

    // A picture wider than the box's text arrives later and widens the box, which still
    // meets the panel.
    window->toolTipBox->setText(GrowString(""), GrowString(""));
    window->toolTipBox->boxWidth = 100;
    QSignalSpy shown(window->toolTipBox, &DMToolTipBox::previewShown);
    window->imageModHovered(&coloring, true);
    ASSERT_TRUE(shown.count() > 0 || shown.wait(5000));
    EXPECT_TRUE(window->toolTipBox->hasPreview());
    EXPECT_GT(window->toolTipBox->width(), 100);
    EXPECT_EQ(window->toolTipBox->geometry().right() + 1, window->toolPanel->x());

    window->imageModHovered(nullptr, false);
    EXPECT_FALSE(window->toolTipBox->isVisible());
}

TEST_F(MainWindowHoverPreviewsTest, TheMenuItemSwitchesThePanelsHoversBothWays)
{
    ASSERT_NE(window->hoverPreviewsAction, nullptr);
    for (bool on : {false, true}) {
        if (window->hoverPreviewsAction->isChecked() == on)
            window->hoverPreviewsAction->trigger();
        window->hoverPreviewsAction->trigger();
        EXPECT_EQ(window->hoverPreviewsAction->isChecked(), on);
        EXPECT_EQ(window->toolPanel->hoverPreviewsEnabled, on);
    }
}
