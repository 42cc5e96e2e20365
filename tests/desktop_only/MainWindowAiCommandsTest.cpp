// The main window's AI Upscale and AI Denoise on its current document: the crop comes from
// the tray and leaves it, the photo and the crop come back with one Undo, a cancel or a
// missing model leaves photo, crop and history alone, a photo-less document is refused,
// and a close while the model runs cancels it and closes afterwards.

#include <memory>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMPanelItemBigButton.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/libraries/AiImageCommands.h"
#include "mods/ImageModCompound.h"
#include "mods/utility/ImageModCrop.h"
#include "tests/support/AiCommandDialogs.h"
#include "tests/support/OnnxTestSupport.h"
#include "tests/support/ViewerSupport.h"

using namespace testsupport;

namespace {

class MainWindowAiCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        window->aiModelFile = testModel("up2_d2s.onnx");
        window->show();
        window->layoutInterface();
    }
    void TearDown() override { window->stopBackgroundWork(); }

    DMMediaWidget* viewer() const { return qobject_cast<DMMediaWidget*>(window->documents[0].viewer); }
    TrayWidget* tray() const { return window->documents[0].tray; }
    void run(const char* text)
    {
        QAction action(QString::fromUtf8(text));
        window->menuTriggered(&action);
    }
    // A 600 x 400 photo of four quadrants, cropped by the tray's crop to 528 x 300 at (38, 50).
    void openCroppedPhoto()
    {
        viewer()->setMediaImage(quadrantPhoto(600, 400, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {90, 90, 90}),
                                nullptr);
        ImageModCrop crop;
        crop.parameters[1]->asFloat()->value = 0.0625f;  // left: 37.5, up to 38
        crop.parameters[2]->asFloat()->value = 0.0565f;  // right: 33.9, up to 34
        crop.parameters[3]->asFloat()->value = 0.125f;   // top: 50
        crop.parameters[4]->asFloat()->value = 0.125f;   // bottom: 50
        tray()->toolMod(&crop, true);
        emit tray()->trayAdjusted();
        settleRender(*viewer());
        const PixelInsets margins = viewer()->cropRectPixels();
        ASSERT_EQ(600 - margins.left - margins.right, 528);
        ASSERT_EQ(400 - margins.top - margins.bottom, 300);
    }
    // A photo of many tiles.
    void openLargePhoto()
    {
        viewer()->setMediaImage(quadrantPhoto(1800, 1200, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {90, 90, 90}),
                                nullptr);
        emit tray()->trayAdjusted();
        settleRender(*viewer());
    }
    QSize photoSize()
    {
        viewer()->lockMedia();
        const FloatImage* photo = viewer()->shownImage();
        const QSize size = photo ? QSize(photo->width, photo->height) : QSize();
        viewer()->unlockMedia();
        return size;
    }
    int cropsInTray() const
    {
        int crops = 0;
        const ImageModCompound* tools = tray()->toolCompound();
        for (int32_t i = 0; i < tools->children.count; ++i)
            crops += tools->children.items[i]->hasRoleTag(RoleCrop) ? 1 : 0;
        return crops;
    }
    int steps() const { return tray()->undoStack()->undoCount(); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowAiCommandsTest, Upscale2XBakesTheTraysCropAndUndoBringsBothBack)
{
    openCroppedPhoto();
    run("AI Upscale 2X");
    EXPECT_EQ(photoSize(), QSize(1056, 600));
    EXPECT_EQ(cropsInTray(), 0);
    EXPECT_EQ(steps(), 1);
    settleRender(*viewer());
    EXPECT_EQ(viewer()->shownOutputSize(), QSize(1056, 600));
    // The enlarged photo stands where the zoomed-in one stood, at the same size on screen.
    EXPECT_FALSE(viewer()->fitMode);
    EXPECT_NEAR(viewer()->placement().width, 1056.0 / uiScale() * viewer()->zoom, 1.0);

    run("Undo");
    settleRender(*viewer());
    EXPECT_EQ(photoSize(), QSize(600, 400));
    EXPECT_EQ(cropsInTray(), 1);
    EXPECT_EQ(viewer()->shownOutputSize(), QSize(528, 300));
    EXPECT_EQ(steps(), 0);
}

struct FailureCase {
    const char* command;
    const char* model;
    const char* title;
};

TEST_F(MainWindowAiCommandsTest, FailuresLeavePhotoCropAndHistoryAloneAndSaySo)
{
    const FailureCase cases[] = {
        {"AI Upscale 2X", "no_such_model.onnx", "No AI Model"},
        {"AI Upscale 4X", "fixed100.onnx", "AI Model Failed"},
        {"AI Denoise", "two_ch.onnx", "AI Model Failed"},
    };
    openCroppedPhoto();
    for (const FailureCase& c : cases) {
        window->aiModelFile = testModel(c.model);
        DialogWatch watch;
        run(c.command);
        EXPECT_EQ(photoSize(), QSize(600, 400)) << c.model;
        EXPECT_EQ(cropsInTray(), 1) << c.model;
        EXPECT_EQ(steps(), 0) << c.model;
        EXPECT_EQ(watch.title.toStdString(), c.title) << c.model;
    }
}

TEST_F(MainWindowAiCommandsTest, CancelChangesNothingAndSaysNothing)
{
    openLargePhoto();
    DialogWatch watch;
    cancelProgressSoon();
    run("AI Upscale 2X");
    EXPECT_EQ(photoSize(), QSize(1800, 1200));
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(watch.title.isEmpty()) << watch.title.toStdString();
}

TEST_F(MainWindowAiCommandsTest, ADocumentWithoutAPhotoIsRefused)
{
    DialogWatch watch;
    run("AI Denoise");
    EXPECT_EQ(watch.title, QStringLiteral("No Image Loaded"));
    EXPECT_EQ(steps(), 0);
}

TEST_F(MainWindowAiCommandsTest, ThePanelsUpscaleEntryPopsUpBothFactorsAtItsCentre)
{
    QWidget* entry = window->aiUpscaleButton;
    ASSERT_NE(entry, nullptr);
    window->showUpscaleMenu();
    QPointer<QMenu> menu;
    for (QMenu* m : window->findChildren<QMenu*>())
        if (m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Upscale 2X"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Upscale 4X"));
    EXPECT_TRUE(menu->actions()[0]->shortcut().isEmpty());
    // Its corner at the entry's centre, moved left only as far as keeps it on the screen.
    const QPoint centre = entry->mapToGlobal(QPoint(entry->width() / 2, entry->height() / 2));
    EXPECT_EQ(menu->pos().y(), centre.y());
    EXPECT_LE(menu->pos().x(), centre.x());
    // Its items run the command once the menu is done: here on a document without a photo.
    DialogWatch watch;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menu->actions()[1]).center());
    for (int i = 0; i < 100 && watch.title.isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(watch.title, QStringLiteral("No Image Loaded"));
    QApplication::processEvents();
    EXPECT_TRUE(menu.isNull());  // gone once closed
}

TEST_F(MainWindowAiCommandsTest, ACloseWhileTheModelRunsCancelsItAndClosesAfter)
{
    openLargePhoto();
    // While the progress box is up: the close is put off and the run cancelled. The close
    // comes at the first turn of the event loop once the command runs its model, however
    // soon the model would be done.
    bool deferred = false;
    QTimer closing;
    QObject::connect(&closing, &QTimer::timeout, [&] {
        if (!window->runningAiCommand)
            return;
        closing.stop();
        deferred = !window->close() && window->isVisible();
    });
    closing.start(0);
    run("AI Upscale 2X");
    closing.stop();
    EXPECT_TRUE(deferred);
    EXPECT_EQ(photoSize(), QSize(1800, 1200));
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(window->runningAiCommand, nullptr);
    // The close comes once the command is over.
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
