// The main window's viewers: each document gets one; a photo opened by path shows in the
// current document's viewer; the zoom, turn and mirror commands reach it; documents and
// the window close while their viewers render.

#include <memory>

#include <QAction>
#include <QCloseEvent>
#include <QImage>

#include <gtest/gtest.h>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMSlider.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "mods/tone_color/ImageModExposure.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ViewerSupport.h"

using testsupport::settleRender;
using testsupport::TempFolder;

namespace {

// Drives a real MainWindow through its public members and checks what arrives in the document
// viewers. Photos are written to a temporary folder, opened by path, and then read back as pixels,
// sizes and zoom state. Commands are triggered through the window's table of actions by text, so
// the tests cover the wiring between menu and viewer as well as the viewer. Rendering runs on
// after a call returns, so a test settles it with settleRender before it samples the displayed
// pixels. The fixture builds a new window for each test.
class MainWindowViewerTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }
    // A negative index means the current document, looked up at the moment of the call, so the
    // same expression can give another viewer after tabs change. The cast gives null when the
    // document holds another kind of widget. The index is not range checked.
    DMMediaWidget* viewer(int index = -1)
    {
        return qobject_cast<DMMediaWidget*>(window->documents[index < 0 ? window->currentDocument : index].viewer);
    }
    std::string writePhoto(const char* name, int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(qRgb(30, 160, 90));
        const std::string path = folder / name;
        // An EXPECT and not an ASSERT, because ASSERT macros return without a value and this
        // function returns the path.
        EXPECT_TRUE(picture.save(QString::fromStdString(path)));
        return path;
    }

    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the photo files outlast the window that opened them.
    TempFolder folder;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowViewerTest, APhotoOpensInTheCurrentViewerAndNamesTheDocument)
{
    ASSERT_NE(viewer(), nullptr);
    const std::string path = writePhoto("meadow.png", 120, 80);
    window->loadMedia(QString::fromStdString(path));
    settleRender(*viewer());
    ASSERT_TRUE(viewer()->hasMedia());
    EXPECT_EQ(viewer()->outputSize(true, true, true), QSize(120, 80));
    EXPECT_STREQ(window->documents[window->currentDocument].filePath.c_str(), path.c_str());
    // The title carries the file name alone, while the document keeps the full path.
    EXPECT_EQ(window->windowTitle(), QString("Lumiyo - meadow.png"));
    // The middle of the widget is sampled because the photo covers it even when fitting leaves
    // bars at the edges.
    const PixelSample s = viewer()->pixelAt(viewer()->width() / 2, viewer()->height() / 2);
    ASSERT_TRUE(s.valid);
    // PNG is lossless, so the green of 160 written by writePhoto has to come back on the 0 to 255
    // scale.
    EXPECT_NEAR(s.green, 160.0f, 0.5f);
}

TEST_F(MainWindowViewerTest, TheZoomCommandsReachTheViewer)
{
    const std::string path = writePhoto("wide.png", 4000, 1000);
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(path)));
    settleRender(*viewer());
    EXPECT_TRUE(viewer()->fitMode);
    // The order matters: 200% leaves fit mode, Fit returns to it, and the toggle then has to leave
    // it again. Ending at zoom 1.0 shows that the toggle does not go back to the earlier 200%.
    for (const char* text : {"Zoom To 200%", "Zoom To Fit", "Zoom Toggle"}) {
        QAction* action = window->actionsByText.at(text);
        ASSERT_NE(action, nullptr) << text;
        action->trigger();
    }
    EXPECT_FALSE(viewer()->fitMode); // fit, then the toggle shows 100 %
    EXPECT_EQ(viewer()->zoom, 1.0f);
    window->actionsByText.at("Zoom Toggle")->trigger();
    EXPECT_TRUE(viewer()->fitMode);
}

TEST_F(MainWindowViewerTest, TurnsAndMirrorsChangeThePhotoAndTurnBack)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 0));
    picture.setPixel(0, 0, qRgb(255, 0, 0)); // a red top-left corner
    const std::string path = folder / "corner.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(path)));
    settleRender(*viewer());
    // Reads the red channel of the photo itself, not of the rendered view. The value is copied out
    // before the unlock, and every lock is paired with an unlock.
    const auto redAt = [this](int x, int y) {
        FloatImage* photo = viewer()->lockMediaImage();
        const float red = photo->pixelAt(x, y)[0];
        viewer()->unlockMediaImage();
        return red;
    };
    // A clockwise turn sends (x, y) to (height - 1 - y, x), so the red pixel at (0, 0) of the
    // 40x20 photo lands on (19, 0) of a 20x40 one.
    window->actionsByText.at("Rotate Right")->trigger();
    EXPECT_EQ(viewer()->outputSize(true, true, true), QSize(20, 40));
    EXPECT_GT(redAt(19, 0), 250.0f); // the top-left corner turned to the top-right
    window->actionsByText.at("Rotate Left")->trigger();
    EXPECT_EQ(viewer()->outputSize(true, true, true), QSize(40, 20));
    EXPECT_GT(redAt(0, 0), 250.0f);
    // Mirroring maps x to 39 - x, so red moves from (0, 0) to (39, 0). The vertical flip then maps
    // y to 19 - y and takes it to (39, 19).
    window->actionsByText.at("Flip Horizontal")->trigger();
    EXPECT_GT(redAt(39, 0), 250.0f);
    window->actionsByText.at("Flip Vertical")->trigger();
    EXPECT_GT(redAt(39, 19), 250.0f);
    // Lets rendering come to rest before the fixture tears the window down.
    settleRender(*viewer());
}

TEST_F(MainWindowViewerTest, DocumentsAndTheWindowCloseWhileTheirViewersRender)
{
    // A large photo makes it likely that rendering is still under way when the documents close.
    const std::string path = writePhoto("large.png", 3000, 2000);
    window->loadMedia(QString::fromStdString(path));
    window->addDocumentTab();
    window->loadMedia(QString::fromStdString(path));
    ASSERT_NE(viewer(0), viewer(1));
    viewer(0)->startRender(true, true);
    viewer(1)->startRender(true, true);
    // Tabs are closed by their id, not by their position in the list.
    window->closeDocumentTab(window->documents[1].tabId);
    EXPECT_EQ(window->documents.count, 1);
    viewer(0)->startRender(false, true);
    QCloseEvent close;
    // sendEvent delivers the close before it returns, so the next check can demand that rendering
    // has already stopped.
    QCoreApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(viewer(0)->isRendering());
    window.reset();
    // Runs whatever is still queued once the window is gone, so that a late callback into a
    // destroyed viewer would show up here.
    QCoreApplication::processEvents();
}

// A slider of the selected tile brightens the photo in the viewer; its undo step takes
// the change back.
TEST_F(MainWindowViewerTest, ASliderChangeOfTheSelectedTileRendersInTheViewer)
{
    // The test does not show the window, so it sets the size and the flag and asks for the layout
    // itself.
    window->resize(1200, 800);
    window->constructionDone = true;
    window->layoutInterface();
    QImage grey(60, 40, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    const std::string path = folder / "grey.png";
    ASSERT_TRUE(grey.save(QString::fromStdString(path)));
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(path)));
    // Settles first on each call, so a reading reflects the latest change and not an earlier
    // frame.
    const auto centre = [&] {
        settleRender(*viewer());
        return viewer()->pixelAt(viewer()->width() / 2, viewer()->height() / 2);
    };
    ASSERT_NEAR(centre().green, 128.0f, 1.0f);

    ImageModExposure exposure(1.0f);
    TrayWidget* tray = window->currentTray();
    tray->selectOnly(tray->addModToTray(&exposure, false));
    // Called by hand after the selection; the binding checked next is the one between the tile's
    // value and its slider.
    window->traySelectionChanged();
    ASSERT_EQ(window->controlBindings.count, 1);
    auto* slider = qobject_cast<DMSlider*>(window->controlBindings[0].control);
    ASSERT_NE(slider, nullptr);
    // The value is set first and the signals follow by hand, with the start of the edit before the
    // change. The undo below relies on this edit having become one step.
    slider->setValue(1.6f);
    emit slider->editingStarted(slider);
    emit slider->sliderChanged(slider);
    EXPECT_GT(centre().green, 150.0f);

    // Ctrl+Z's step puts the photo back.
    tray->undoStack()->undo();
    // Sent by hand after the undo, before centre() settles the viewer and samples it again.
    emit tray->trayAdjusted();
    EXPECT_NEAR(centre().green, 128.0f, 1.0f);
}
