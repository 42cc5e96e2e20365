// The presets Quicklook in the window: "Presets Quicklook" and its append form open the
// grid over the whole window from the Presets tab, a click applies that preset to the
// current photo, Escape applies nothing, and a section closed in the grid closes in the
// panel.

#include <filesystem>
#include <memory>
#include <string>

#include <QAction>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMImageWithProcessing.h"
#include "desktop_only/DMPreviewChooser.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/Files.h"
#include "mods/tone_color/ImageModExposure.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrayFixture.h"

namespace fs = std::filesystem;
using testsupport::TempHome;
using testsupport::writeFile;

namespace {

// Each test shows a real window with three presets in two folders and a loaded photo, then works
// the chooser by menu text, mouse and keyboard. Opening the grid fills its entries, sections and
// base mods, and closing it empties the entries, so labels are turned into indexes only after
// run(). Results are read from the tray for applied presets and from the tool panel for section
// state, which grid and panel pass to each other.
const char* const kWarm =
    "<filter version=\"4\"><mod name=\"Exposure\" version=\"1\" enabled=\"1\"></mod></filter>\n";

class MainWindowPresetQuicklookTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string presets = std::string(userDataFolder().c_str()) + "Presets/";
        for (const char* file : {"Warm/Sun.lyf", "Warm/Amber.lyf", "Cool/Ice.lyf"}) {
            // Creates Warm or Cool as needed; a folder that already exists, as for the second Warm
            // file, is no error.
            fs::create_directories(fs::path(presets + file).parent_path());
            writeFile(presets + file, kWarm);
        }
        // Built after the files are written, since the Presets tab is filled from the folder
        // during construction.
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        window->resize(1200, 900);
        // A child widget counts as visible only when its window is shown, so the isVisible()
        // checks on the grid depend on this call.
        window->show();
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(QColor(120, 140, 160));
        const QString path = QString::fromStdString(photoFolder / "photo.png");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its photo.
        ASSERT_TRUE(picture.save(path, "PNG"));
        ASSERT_TRUE(window->loadMedia(path));
    }

    // The action lives only for this call and is in no menu; its text selects the command.
    void run(const char* text)
    {
        QAction action(QString::fromUtf8(text));
        window->menuTriggered(&action);
    }
    DMPreviewChooser& chooser() { return *window->presetChooser; }
    TrayWidget& tray() { return *window->currentTray(); }
    // Gives the first entry with that label, or -1 if there is none, so callers check the index
    // before they use it.
    int entryOf(const char* label)
    {
        for (int i = 0; i < chooser().entries.count; ++i)
            if (chooser().entries[i].presetMod->label() == GrowString(label))
                return i;
        return -1;
    }
    int sectionOf(const char* title)
    {
        for (int i = 0; i < chooser().sections.count; ++i)
            if (chooser().sections[i].title == GrowString(title))
                return i;
        return -1;
    }
    bool panelSectionOpen(const char* title)
    {
        const GrowArray<PanelSection> sections = window->toolPanel->sectionsOfTab(1);
        for (int i = 0; i < sections.count; ++i)
            if (sections[i].name == GrowString(title))
                return sections[i].expanded;
        // A missing section is recorded as a failure. The false returned below would otherwise
        // satisfy a test that expects a closed section.
        ADD_FAILURE() << title;
        return false;
    }

    TempHome home;
    testsupport::TempFolder photoFolder;
    // Declared last and so destroyed first, while both temporary folders still exist.
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowPresetQuicklookTest, TheGridCoversTheWindowAndAClickAppliesThatPreset)
{
    run("Presets Quicklook");
    ASSERT_TRUE(chooser().isVisible());
    EXPECT_EQ(chooser().geometry(), window->rect());
    // Some platforms never activate a test's window, and then no widget can have focus; the check
    // counts only when the window is active.
    EXPECT_TRUE(chooser().hasFocus() || !window->isActiveWindow());
    EXPECT_FALSE(chooser().append);
    // The tab's presets themselves, section by section.
    const int amber = entryOf("Amber");
    ASSERT_GE(amber, 0);
    ASSERT_GE(sectionOf("Warm"), 0);
    ASSERT_GE(sectionOf("Cool"), 0);

    // The press is sent to the chooser itself, so the point inside the thumbnail has to be
    // translated into the chooser's coordinates.
    const QPoint at = chooser().entries[amber].thumbnail->mapTo(&chooser(), QPoint(10, 10));
    // A press without a release is enough to apply the preset and close the grid.
    QTest::mousePress(&chooser(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(chooser().isVisible());
    // The tile is named after the one mod in the preset's file, while the tray's title takes the
    // preset's own name.
    EXPECT_EQ(testsupport::tileLabels(tray()), "Exposure");
    EXPECT_EQ(std::string(tray().titleText().c_str()), "Amber");
}

TEST_F(MainWindowPresetQuicklookTest, EscapeClosesTheGridWithoutTouchingTheTray)
{
    testsupport::addTo(tray(), new ImageModExposure(1.5f));
    const std::string before = testsupport::tileLabels(tray());
    run("Presets Quicklook (Append)");
    ASSERT_TRUE(chooser().isVisible());
    EXPECT_TRUE(chooser().append);
    QTest::keyClick(&chooser(), Qt::Key_Escape);
    EXPECT_FALSE(chooser().isVisible());
    EXPECT_EQ(testsupport::tileLabels(tray()), before);
    // Closing drops the entries and does not merely hide them.
    EXPECT_EQ(chooser().entries.count, 0);
}

TEST_F(MainWindowPresetQuicklookTest, ThumbnailsStartFromThePinnedTilesOnlyUnlessAppending)
{
    auto* pinned = new ImageModExposure(1.4f);
    // Both tiles are Exposure mods, so they get labels of their own to be told apart.
    pinned->labelText = "Pinned";
    pinned->pinned = true;
    auto* loose = new ImageModExposure(0.6f);
    loose->labelText = "Loose";
    testsupport::addTo(tray(), pinned);
    testsupport::addTo(tray(), loose);
    // Looks at the chooser's base mods when called, so the same lambda serves both openings.
    const auto has = [&](const char* label) {
        for (int i = 0; i < chooser().baseMods.count; ++i)
            if (chooser().baseMods[i]->label() == GrowString(label))
                return true;
        return false;
    };
    run("Presets Quicklook");
    EXPECT_TRUE(has("Pinned"));
    EXPECT_FALSE(has("Loose"));
    // The first grid is still open here; the second command has to refill the base mods for
    // appending.
    run("Presets Quicklook (Append)");
    EXPECT_TRUE(has("Pinned"));
    EXPECT_TRUE(has("Loose"));
    // Appending keeps the tray's tiles and adds the preset's after them.
    const int sun = entryOf("Sun");
    ASSERT_GE(sun, 0);
    QTest::mousePress(&chooser(), Qt::LeftButton, Qt::NoModifier,
                      chooser().entries[sun].thumbnail->mapTo(&chooser(), QPoint(5, 5)));
    EXPECT_EQ(testsupport::tileLabels(tray()), "Pinned|Loose|Exposure");
}

TEST_F(MainWindowPresetQuicklookTest, ASectionClosedOrOpenedInTheGridFollowsInThePanel)
{
    run("Presets Quicklook");
    const int warm = sectionOf("Warm");
    ASSERT_GE(warm, 0);
    ASSERT_TRUE(panelSectionOpen("Warm"));
    // Clicking Warm must leave Cool alone, and a second click on the same button must open Warm
    // again.
    QTest::mouseClick(chooser().sections[warm].collapseButton, Qt::LeftButton);
    EXPECT_FALSE(panelSectionOpen("Warm"));
    EXPECT_TRUE(panelSectionOpen("Cool"));
    QTest::mouseClick(chooser().sections[warm].collapseButton, Qt::LeftButton);
    EXPECT_TRUE(panelSectionOpen("Warm"));

    // The next time the grid opens, a section closed in the panel starts closed.
    window->toolPanel->setSectionCollapsed(1, GrowString("Cool"), true);
    // Runs while the grid is still open, so the sections have to be read from the panel again. The
    // index is looked up afresh too.
    run("Presets Quicklook");
    EXPECT_FALSE(chooser().sections[sectionOf("Cool")].open);
}

TEST_F(MainWindowPresetQuicklookTest, ClosingTheWindowWithTheGridOpenStopsItsThumbnails)
{
    run("Presets Quicklook");
    // Without entries at this point, the zero expected after the close would prove nothing.
    ASSERT_GT(chooser().entries.count, 0);
    window->close();
    EXPECT_EQ(chooser().entries.count, 0);
    // The window object outlives its close, so the chooser can still be inspected; a null pipeline
    // shows that the thumbnail work was let go.
    EXPECT_EQ(chooser().pipeline, nullptr);
}
