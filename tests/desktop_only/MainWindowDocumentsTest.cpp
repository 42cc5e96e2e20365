// Documents as tabs: ids are never reused, closing moves to the document before, the
// last one stays, and closing the window writes the preferences before the thumbnail
// cache goes.

#include <filesystem>
#include <memory>

#include <QAction>
#include <QCloseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMTabBar.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "tests/support/TempFolder.h"

namespace {

class MainWindowDocumentsTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }

    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (int i = 0; i < window->documents.count; ++i)
            out.push_back(window->documents[i].tabId);
        return out;
    }
    int currentId() const { return window->documents[window->currentDocument].tabId; }
    std::vector<int> tabIds() const
    {
        std::vector<int> out;
        for (int i = 0; i < window->tabBar->tabCount(); ++i)
            out.push_back(window->tabBar->tabAt(i)->tabId());
        return out;
    }

    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowDocumentsTest, TabIdsGrowAndAreNeverReused)
{
    EXPECT_EQ(ids(), std::vector<int>{0});
    window->addDocumentTab();
    window->addDocumentTab();
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(currentId(), 2);
    window->closeDocumentTab(1);
    window->addDocumentTab();
    EXPECT_EQ(ids(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(tabIds(), ids());
    EXPECT_EQ(window->tabBar->tabAt(window->tabBar->activeIndex())->tabId(), 3);
}

TEST_F(MainWindowDocumentsTest, ClosingMakesTheDocumentBeforeCurrentWhicheverWasCurrent)
{
    window->addDocumentTab();
    window->addDocumentTab();
    ASSERT_EQ(currentId(), 2);  // the third is current; the second closes
    window->closeDocumentTab(1);
    EXPECT_EQ(currentId(), 0);
    EXPECT_EQ(window->tabBar->tabAt(window->tabBar->activeIndex())->tabId(), 0);

    // Closing the first makes the new first current.
    window->closeDocumentTab(0);
    EXPECT_EQ(ids(), std::vector<int>{2});
    EXPECT_EQ(currentId(), 2);

    // The last document stays, also through its tab's close button.
    window->documentTabWantsClosing(2);
    EXPECT_EQ(ids(), std::vector<int>{2});
    EXPECT_EQ(window->tabBar->tabCount(), 1);
}

TEST_F(MainWindowDocumentsTest, ClosingDeletesTheDocumentsWidgetsAndAnUnknownIdChangesNothing)
{
    window->addDocumentTab();
    QPointer<QWidget> viewer = window->documents[1].viewer;
    QPointer<QWidget> tray = window->documents[1].tray;
    QPointer<QWidget> timeline = window->documents[1].timeline;
    window->closeDocumentTab(7);
    EXPECT_EQ(window->documents.count, 2);
    window->closeDocumentTab(1);
    EXPECT_TRUE(viewer.isNull());
    EXPECT_TRUE(tray.isNull());
    EXPECT_TRUE(timeline.isNull());

    window->documents[0].filePath = GrowString("/photos/a.png");
    window->documentTabChosen(42);
    EXPECT_EQ(window->windowTitle(), "Lumiyo - a.png");
    EXPECT_EQ(window->currentDocument, 0);
}

TEST_F(MainWindowDocumentsTest, ClosingTheCurrentDocumentEndsTheToolFirst)
{
    window->addDocumentTab();
    auto* tool = new QWidget(window->documents[1].viewer);
    window->activeTool = tool;
    window->setToolLockedActionsEnabled(false);
    window->closeDocumentTab(1);
    EXPECT_EQ(window->activeTool, nullptr);
    EXPECT_TRUE(window->actionsByText.at("New Tab")->isEnabled());
}

TEST_F(MainWindowDocumentsTest, NewTabCommandAndButtonAddDocuments)
{
    window->menuTriggered(window->actionsByText.at("New Tab"));
    EXPECT_EQ(window->documents.count, 2);
    window->newTabButton->click();
    EXPECT_EQ(window->documents.count, 3);
    // Exact texts only.
    QAction lowerCase(QStringLiteral("new tab"));
    window->menuTriggered(&lowerCase);
    EXPECT_EQ(window->documents.count, 3);
}

TEST_F(MainWindowDocumentsTest, ClosingTheWindowWritesThePreferencesThenDropsTheThumbnailCache)
{
    const std::string cache = std::string(userDataFolder().c_str()) + "Thumb Cache";
    std::filesystem::create_directories(cache);
    testsupport::writeFile(cache + "/beach.jpg.jpg", "thumb");
    preferencesDocument.setString(GrowString("ClosingWindowMarker"), GrowString("written at close"), false);

    window->show();
    window->close();
    EXPECT_FALSE(std::filesystem::exists(cache));
    const std::string prefs = testsupport::readFile(preferencesDocument.filePath.c_str());
    EXPECT_NE(prefs.find("written at close"), std::string::npos);
}
