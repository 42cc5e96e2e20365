// The main window's Quicklook model: its cache folder and thumbnail bound, and the cache
// that goes when the window closes, after the builder has stopped.

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "tests/support/TempFolder.h"

namespace {

class MainWindowQuicklookTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowQuicklookTest, TheModelCachesInTheDataFolderAtTheHoverBoxSize)
{
    EXPECT_EQ(window->quicklookModel.cacheFolder, DMString(userDataFolder().c_str()) + "Thumb Cache/");
    EXPECT_EQ(window->quicklookModel.boundWidth.load(), int(350 * uiScale()));
    EXPECT_EQ(window->quicklookModel.boundHeight.load(), int(300 * uiScale()));
}

TEST_F(MainWindowQuicklookTest, ClosingStopsTheBuilderBeforeTheCacheGoes)
{
    testsupport::TempFolder photos;
    for (int i = 0; i < 6; ++i)
        testsupport::writeFile(photos / ("p" + std::to_string(i) + ".jpg"), "not decoded");
    QuicklookModel& model = window->quicklookModel;
    model.folder = folderPathWithSlash(DMString(photos.path()));
    model.scan();
    model.startBuilder();
    model.startBuilder();
    window->show();
    window->close();
    EXPECT_FALSE(std::filesystem::exists(std::string(model.cacheFolder)));
    // Stopped: a builder asked for now starts nothing, so the folder stays gone.
    model.startBuilder();
    model.buildThumbnails(false);
    EXPECT_FALSE(std::filesystem::exists(std::string(model.cacheFolder)));
}
