// The main window's Quicklook model, File Browser tab, Files Quicklook and file hover: the
// cache folder and bound, the rescan that waits for the tab, the folder chooser, the grid
// over the window, and the cache that goes when the window closes after the builder.

#include <filesystem>
#include <memory>

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/ChooserThumb.h"
#include "desktop_only/DMPanelItemBigButton.h"
#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DMPreviewChooserNew.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DMToolTipBox.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/utility/ImageModCrop.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/QuicklookFolder.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace testsupport::steps;
using testsupport::writePicture;

namespace {

class MainWindowQuicklookTest : public testing::Test {
protected:
    void SetUp() override
    {
        preferencesDocument.setString(GrowString("LastMediaLoadPath"), GrowString(""), false);
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        fs::create_directories(photos);
    }
    void TearDown() override
    {
        QTest::qWait(30);  // dialog polls that acted see the dialog gone
        window.reset();
    }
    std::string photo(const std::string& name) const { return photos + "/" + name; }
    // The texts of the File Browser tab's items, in order: buttons by title, rows by path.
    std::vector<std::string> browserItems() const
    {
        std::vector<std::string> out;
        PanelTab* tab = window->toolPanel->findTab(2);
        for (int32_t i = 0; i < tab->items.count; ++i) {
            if (auto* button = dynamic_cast<DMPanelItemBigButton*>(tab->items.items[i]))
                out.push_back(button->title.c_str());
            else if (auto* row = dynamic_cast<DMPanelItemListButton*>(tab->items.items[i]))
                out.push_back(row->path);
        }
        return out;
    }
    void browse(const std::string& folder) { window->setBrowseFolder(GrowString(folder.c_str())); }

    testsupport::TempFolder root;
    std::string photos = root / "photos";
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowQuicklookTest, TheModelCachesInTheDataFolderAtTheHoverBoxSize)
{
    EXPECT_EQ(window->quicklookModel.cacheFolder, DMString(userDataFolder().c_str()) + "Thumb Cache/");
    EXPECT_EQ(window->quicklookModel.boundWidth.load(), int(350 * uiScale()));
    EXPECT_EQ(window->quicklookModel.boundHeight.load(), int(300 * uiScale()));
    // The window starts with no folder: the tab holds its two buttons.
    EXPECT_EQ(browserItems(), (std::vector<std::string>{"Quicklook", "Choose Folder..."}));
}

TEST_F(MainWindowQuicklookTest, TheFileBrowserListsTheFolderAndBuildsOnlyOnceItShows)
{
    writePicture(photo("b.jpg"), 8, 8);
    writePicture(photo("A.png"), 8, 8);
    testsupport::writeFile(photo("notes.txt"), "x");
    const std::string cache = std::string(window->quicklookModel.cacheFolder);
    fs::remove_all(cache);
    window->toolPanel->setCurrentTab(0);
    browse(photos + "\\");  // a trailing backslash is a separator too
    EXPECT_EQ(window->quicklookModel.folder, DMString(photos + "/"));
    EXPECT_EQ(browserItems(),
              (std::vector<std::string>{"Quicklook", "Choose Folder...", photo("A.png"), photo("b.jpg")}));
    EXPECT_TRUE(window->quicklookStale);
    QTest::qWait(30);
    EXPECT_FALSE(fs::exists(cache));  // no builder yet

    // Clicking the tab rescans (a file added meanwhile shows) and starts the builder.
    writePicture(photo("c.jpg"), 8, 8);
    window->toolPanel->setCurrentTab(2);
    emit window->toolPanel->tabClicked(2);
    EXPECT_FALSE(window->quicklookStale);
    EXPECT_EQ(browserItems().size(), 5u);
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(cache + "c.jpg.jpg"), 5000);

    // Rows open their file in the current document.
    emit window->toolPanel->fileButtonClicked(DMString(photo("c.jpg")));
    EXPECT_EQ(std::string(window->documents[window->currentDocument].filePath.c_str()), photo("c.jpg"));
}

TEST_F(MainWindowQuicklookTest, ChooseFolderShowsTheChosenFolderAndRemembersIt)
{
    writePicture(photo("a.jpg"), 8, 8);
    Seen seen;
    drive(seen, {fileDialog(photos)});
    window->chooseBrowseFolder();
    ASSERT_EQ(seen.titles.size(), 1u);
    EXPECT_EQ(seen.titles[0], QStringLiteral("Choose Browsing Folder"));
    EXPECT_EQ(window->quicklookModel.folder, DMString(photos + "/"));
    EXPECT_EQ(preferencesDocument.getString(GrowString("LastMediaLoadPath"), GrowString(""), false),
              GrowString((photos + "/").c_str()));
    EXPECT_EQ(browserItems().back(), photo("a.jpg"));

    // Cancelling changes nothing.
    drive(seen, {fileDialog("")});
    window->chooseBrowseFolder();
    EXPECT_EQ(window->quicklookModel.folder, DMString(photos + "/"));
}

TEST_F(MainWindowQuicklookTest, FilesQuicklookWithoutAFolderAsksForOneAndACancelOpensNothing)
{
    Seen seen;
    drive(seen, {fileDialog("")});
    window->menuTriggered(window->actionsByText.at("Files Quicklook"));
    ASSERT_EQ(seen.titles.size(), 1u);
    EXPECT_EQ(seen.titles[0], QStringLiteral("Choose Browsing Folder"));
    EXPECT_FALSE(window->filesChooser->isVisible());

    // An empty folder: the grid shows with no cells, over the whole window.
    window->show();
    drive(seen, {fileDialog(photos)});
    window->menuTriggered(window->actionsByText.at("Files Quicklook"));
    EXPECT_TRUE(window->filesChooser->isVisible());
    EXPECT_TRUE(window->filesChooser->cells.empty());
    EXPECT_EQ(window->filesChooser->geometry(), QRect(0, 0, window->width(), window->height()));
}

TEST_F(MainWindowQuicklookTest, AChosenCellOpensItsFileAndEveryCellTakesTheDocumentsCrop)
{
    writePicture(photo("wide.jpg"), 200, 100);
    writePicture(photo("other.png"), 100, 50);
    window->show();
    browse(photos);
    // The document's crop sits in the tray's tool compound; the adjusted grid takes it.
    TrayWidget* tray = window->currentTray();
    ImageModCrop crop;
    crop.parameterAt(1)->asFloat()->value = 0.5f;  // the left half goes
    ASSERT_NE(tray->toolMod(&crop, false), nullptr);
    window->showFilesQuicklook(true);
    DMPreviewChooserNew* grid = window->filesChooser;
    ASSERT_EQ(grid->cells.size(), 2u);
    QTRY_VERIFY_WITH_TIMEOUT(grid->cells[0]->hasPicture && grid->cells[1]->hasPicture, 5000);
    for (ChooserThumb* cell : grid->cells)
        EXPECT_EQ(cell->drawnWidth, cell->drawnHeight);

    // The plain form keeps each file's shape; a click opens the file and closes the grid.
    window->showFilesQuicklook(false);
    QTRY_VERIFY_WITH_TIMEOUT(grid->cells[1]->hasPicture, 5000);
    EXPECT_EQ(grid->cells[1]->drawnWidth, 2 * grid->cells[1]->drawnHeight);
    ChooserThumb* cell = grid->cells[1];
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell->mapTo(grid, cell->rect().center()));
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(std::string(window->documents[window->currentDocument].filePath.c_str()), photo("wide.jpg"));
}

TEST_F(MainWindowQuicklookTest, HoveringAFileShowsItsThumbnailSizeAndPathAsText)
{
    const std::string name = "a<b>&c.jpg";
    writePicture(photo(name), 40, 30);
    testsupport::writeFile(photo("broken.jpg"), "not a picture");
    browse(photos);
    window->filePathHovered(DMString(photo("broken.jpg")));
    EXPECT_FALSE(window->toolTipBox->isVisible());

    window->show();
    window->filePathHovered(DMString(photo(name)));
    DMToolTipBox* box = window->toolTipBox;
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->title(), GrowString("a&lt;b&gt;&amp;c.jpg"));
    EXPECT_EQ(box->body(), GrowString(("40 x 30<br>" + photos + "/a&lt;b&gt;&amp;c.jpg").c_str()));
    EXPECT_EQ(box->x() + box->width(), window->toolPanel->x());
    EXPECT_EQ(box->y(), 0);
    EXPECT_EQ(window->fileHoverThumbnail.width, 40);
    EXPECT_FLOAT_EQ(window->fileHoverImage.scale, 1.0f);
    // The hover rescanned the stale folder and cached the thumbnail it made.
    EXPECT_FALSE(window->quicklookStale);
    EXPECT_TRUE(fs::exists(std::string(window->quicklookModel.cacheFolder) + name + ".jpg"));
}

TEST_F(MainWindowQuicklookTest, ClosingStopsTheBuilderBeforeTheCacheGoes)
{
    for (int i = 0; i < 6; ++i)
        testsupport::writeFile(photo("p" + std::to_string(i) + ".jpg"), "not decoded");
    QuicklookModel& model = window->quicklookModel;
    model.folder = folderPathWithSlash(DMString(photos));
    model.scan();
    model.startBuilder();
    model.startBuilder();
    window->show();
    window->close();
    EXPECT_FALSE(fs::exists(std::string(model.cacheFolder)));
    // Stopped: a builder asked for now starts nothing, so the folder stays gone.
    model.startBuilder();
    model.buildThumbnails(false);
    EXPECT_FALSE(fs::exists(std::string(model.cacheFolder)));
}
