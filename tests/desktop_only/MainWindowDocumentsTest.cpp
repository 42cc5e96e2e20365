// Documents as tabs: ids are never reused, closing moves to the document before, the
// last one stays, and closing the window writes the preferences before the thumbnail
// cache goes.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QAction>
#include <QCloseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMTabBar.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/photographic/ImageModRadialBlur.h"
#include "mods/tone_color/ImageModExposure.h"
#include "platform/Parallel.h"
#include "tests/support/ResidentChild.h"
#include "tests/support/SanitizerBuild.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ViewerSupport.h"

namespace {

// Exercises the list of documents behind the tabs: adding, choosing and closing them, and what
// closing does to their widgets, the active tool, the preferences and memory. Tabs are addressed
// by id while currentDocument is an index, so the tests go through ids(), currentId() and
// tabIds(); comparing ids() with tabIds() shows that the document list and the tab bar agree in
// content and order. The memory test at the end uses no fixture: its parent process writes a photo
// and checks figures, and a child process opens and closes that photo and measures itself.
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
    // Closing id 1 leaves 0 and 2. The next id is 3: neither the freed 1 nor the current count of
    // 2, which would collide with the open tab.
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
    // Id 2 was current and is still open, yet the selection moves to 0, the neighbour before the
    // closed tab.
    EXPECT_EQ(currentId(), 0);
    EXPECT_EQ(window->tabBar->tabAt(window->tabBar->activeIndex())->tabId(), 0);

    // Closing the first makes the new first current.
    window->closeDocumentTab(0);
    // Id 2 now sits at index 0, so id and index differ from here on.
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
    // QPointer turns null when its object is destroyed, so the checks below require the widgets to
    // be gone by the time closeDocumentTab returns, not at some later event.
    QPointer<QWidget> viewer = window->documents[1].viewer;
    QPointer<QWidget> tray = window->documents[1].tray;
    QPointer<QWidget> timeline = window->documents[1].timeline;
    window->closeDocumentTab(7);
    EXPECT_EQ(window->documents.count, 2);
    window->closeDocumentTab(1);
    EXPECT_TRUE(viewer.isNull());
    EXPECT_TRUE(tray.isNull());
    EXPECT_TRUE(timeline.isNull());

    // The path is assigned directly, which doesn't touch the title. The title can pick up a.png
    // only through the call below, which refreshes it even for an unknown id while the current
    // document stays put.
    window->documents[0].filePath = GrowString("/photos/a.png");
    window->documentTabChosen(42);
    EXPECT_EQ(window->windowTitle(), "Lumiyo - a.png");
    EXPECT_EQ(window->currentDocument, 0);
}

TEST_F(MainWindowDocumentsTest, ClosingTheCurrentDocumentEndsTheToolFirst)
{
    window->addDocumentTab();
    // The tool is a child of the closing document's viewer and is destroyed along with it, so
    // activeTool has to be cleared or it would dangle.
    auto* tool = new QWidget(window->documents[1].viewer);
    window->activeTool = tool;
    // Puts the actions in the locked state that goes with a running tool; an enabled "New Tab"
    // after closing shows that the lock was lifted.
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
    // Joined without a slash, so userDataFolder() has to end in one.
    const std::string cache = std::string(userDataFolder().c_str()) + "Thumb Cache";
    std::filesystem::create_directories(cache);
    // A file inside the folder means that removing the cache has to delete its contents too.
    testsupport::writeFile(cache + "/beach.jpg.jpg", "thumb");
    preferencesDocument.setString(GrowString("ClosingWindowMarker"), GrowString("written at close"), false);

    window->show();
    window->close();
    EXPECT_FALSE(std::filesystem::exists(cache));
    // Read back from disk, not from the store, which would hold the marker even if nothing had
    // been written.
    const std::string prefs = testsupport::readFile(preferencesDocument.filePath.c_str());
    EXPECT_NE(prefs.find("written at close"), std::string::npos);
}

// A closed photo gives its memory back: in a child process, a 24 MP photo opened in a second
// document, rendered there with Circular Blur and an Exposure and closed leaves the resident
// size within 150 MB of what it was before the photo opened, within 3 s (the released
// working images, the blur's double sums among them, stayed for the process's life).
TEST(MainWindowDocumentsMemory, AClosedPhotoGivesItsMemoryBackWithinThreeSeconds)
{
    using namespace std::chrono_literals;
    if (testsupport::kSanitizerBuild)
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory in quarantine";
    // The child process takes this branch, prints its figures and returns; the parent skips it and
    // continues below.
    if (testsupport::inResidentChild()) {
        MainWindow window(nullptr, baseStyleSheet());
        window.resize(1400, 900);
        window.show();
        // Lets start-up work finish, so that its memory counts towards the baseline.
        testsupport::runEventsFor(200);
        platform::parallelFor(0, 1000, [](int) {}); // the worker threads are up before the count
        const double before = testsupport::residentMb();

        window.addDocumentTab();
        // closeDocumentTab takes an id. The viewer pointer fetched next is not used after that
        // call, because closing deletes the viewer.
        const int tabId = window.documents[window.currentDocument].tabId;
        auto* viewer = qobject_cast<DMMediaWidget*>(window.documents[window.currentDocument].viewer);
        if (!window.loadMedia(QString::fromUtf8(std::getenv("LUMIYO_TEST_PHOTO"))) || !viewer)
            return testsupport::printFigures("loaded=0");
        testsupport::settleRender(*viewer, 60000);
        ImageModRadialBlur blur(0.5f, 50.0f, 1.0f, 2);
        window.applyModToTray(&blur, true, false, false);
        ImageModExposure exposure(0.7f);
        window.applyModToTray(&exposure, true, false, false);
        testsupport::runEventsFor(100);
        testsupport::settleRender(*viewer, 60000);
        const double opened = testsupport::residentMb();

        window.closeDocumentTab(tabId);
        const auto closed = std::chrono::steady_clock::now();
        double after = testsupport::residentMb();
        // Samples in 10 ms steps, running events in between so that deferred releases can happen.
        // The loop ends at the first sample within 150 MB or after 3 s; if memory never drops, the
        // last high value is reported and the parent's limit fails.
        while (after - before > 150.0 && std::chrono::steady_clock::now() - closed < 3s) {
            testsupport::runEventsFor(10);
            after = testsupport::residentMb();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
        return testsupport::printFigures("loaded=1 before=" + std::to_string(before) +
                                         " opened=" + std::to_string(opened) + " after=" + std::to_string(after) +
                                         " seconds=" + std::to_string(seconds));
    }
    testsupport::TempFolder folder;
    const std::string photo = folder / "large.jpg";
    {
        // A gradient with a fine diagonal ramp, for example red 3000 * 255 / 6000 = 127 halfway
        // across. The enclosing braces free these 96 MB (6000 x 4000 x 4 bytes) before the child
        // starts.
        QImage picture(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb(x * 255 / 6000, y * 255 / 4000, (x + y) % 256);
        }
        ASSERT_TRUE(picture.save(QString::fromStdString(photo), "JPEG", 90));
    }
    const std::string figures = testsupport::runInResidentChild("LUMIYO_TEST_PHOTO", photo);
    // Checked first and fatally, because a child that could not load prints no other figures.
    ASSERT_EQ(testsupport::figure(figures, "loaded"), 1.0) << figures;
    std::printf("%s\n", figures.c_str());
    const double before = testsupport::figure(figures, "before");
    EXPECT_GT(testsupport::figure(figures, "opened") - before, 300.0) << figures; // the photo was in memory
    EXPECT_LT(testsupport::figure(figures, "after") - before, 150.0) << figures;
}
