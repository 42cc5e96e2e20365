// The main window's editing tools, through their commands: the crop tool over the current
// viewer with the locked actions off, which exits keep the crop mod, the aspect a size mod
// forces, Undo and Redo doing nothing while it is open, the crop button's "*", and a crop
// whose edges cross opening on a sane frame; the spot heal tool with its notice, its own
// Undo while open and its heals on the tray's history after "Done".

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMPanelItemBigButton.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DMToolWidgetCrop.h"
#include "desktop_only/DMToolWidgetRetouch.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "mods/utility/ImageModAspectRatio.h"
#include "mods/utility/ImageModConstrainSize.h"
#include "mods/utility/ImageModCrop.h"
#include "mods/utility/ImageModExactSize.h"
#include "tests/support/ViewerSupport.h"

using namespace testsupport;

namespace {

// Drives the crop and spot heal tools the way a user would, by command text, edits on the open
// tool and its "Done" parameter, then checks the window, the viewer and the tray. A test opens a
// photo first, since neither tool starts without one, and then runs the command that puts the tool
// over the viewer. Crop edits stay in the tool until it closes and then go to the tray's crop mod,
// while spot heals show at once and reach the tray's history on "Done". Window, tray and undo
// stack are shared through the fixture, so step counts are compared with a count taken earlier in
// the same test.
class MainWindowToolsTest : public testing::Test {
public:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        window->show();
        window->layoutInterface();
    }
    // Runs before the fixture destroys the window, so background work has been told to stop while
    // everything it uses still exists.
    void TearDown() override { window->stopBackgroundWork(); }

    DMMediaWidget* viewer() const
    {
        return qobject_cast<DMMediaWidget*>(window->documents[window->currentDocument].viewer);
    }
    TrayWidget* tray() const { return window->currentTray(); }
    // The action is a temporary that carries just the text, so the command is picked by that text
    // and not by the identity of the window's own menu action.
    void run(const char* text)
    {
        QAction action(QString::fromUtf8(text));
        window->menuTriggered(&action);
    }
    // The signal tells listeners that the tray's result has changed. Settling the render before
    // returning lets tests read the placement and the output size straight away.
    void openPhoto(int width = 1200, int height = 800)
    {
        viewer()->setMediaImage(quadrantPhoto(width, height), nullptr);
        emit tray()->trayAdjusted();
        settleRender(*viewer());
    }
    DMToolWidgetCrop* startCrop()
    {
        run("Crop/Straighten");
        return window->cropTool;
    }
    // Looks the crop up by role among the tray's tool mods and returns null when there is none,
    // which is how the tests see that a crop was dropped.
    ImageModCrop* documentCrop() const
    {
        const GrowArray<ImageMod*> mods = tray()->toolMods();
        for (int i = 0; i < mods.count; ++i)
            if (mods[i]->hasRoleTag(RoleCrop))
                return dynamic_cast<ImageModCrop*>(mods[i]);
        return nullptr;
    }
    // Sets the index directly, without telling the tool. An option text that isn't in the list
    // leaves the selection as it was. It is public and static so that the lambdas in the exit
    // table can call it.
    static void selectAspect(ImageModAspectRatio& mod, const char* option)
    {
        for (int i = 0; i < mod.optionTexts.count; ++i)
            if (mod.optionTexts.items[i] == GrowString(option))
                mod.aspectEntry->asChoice()->selectedIndex = i;
    }
    bool stripShows(const char* name) const
    {
        for (int i = 0; i < window->controlBindings.count; ++i)
            if (window->controlBindings[i].parameter->name == GrowString(name))
                return true;
        return false;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowToolsTest, TheCropToolCoversTheViewerAndLocksTheActions)
{
    run("Crop/Straighten");
    EXPECT_EQ(window->activeTool, nullptr) << "no photo, no tool";

    openPhoto();
    DMToolWidgetCrop* tool = startCrop();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(window->activeTool, tool);
    EXPECT_EQ(tool->parentWidget(), viewer());
    // Geometry is relative to the parent, so covering the viewer means starting at (0, 0) with the
    // viewer's size.
    EXPECT_EQ(tool->geometry(), QRect(QPoint(0, 0), viewer()->size()));
    EXPECT_TRUE(tool->isVisible());
    EXPECT_TRUE(window->toolPanel->isHidden());
    EXPECT_FALSE(window->actionsByText.at("Crop/Straighten")->isEnabled());
    EXPECT_FALSE(window->actionsByText.at("Load Photo...")->isEnabled());
    // Undo stays enabled while the tool is open because the command is routed by tool: crop
    // ignores it, spot heal uses it for its own history.
    EXPECT_TRUE(window->actionsByText.at("Undo")->isEnabled());
    // The strip shows the tool's controls; the photo's rect is the viewer's placement.
    for (const char* name : {"Aspect", "Straighten", "Reset", "Done"})
        EXPECT_TRUE(stripShows(name)) << name;
    EXPECT_FALSE(stripShows("Custom Aspect"));
    const DMMediaWidget::Placement p = viewer()->placement();
    EXPECT_EQ(tool->imageRect, QRectF(p.left, p.top, p.width, p.height));
    // Opening the tool already puts a pinned crop mod in the tray, and the tool edits that same
    // object. Whether the mod stays is settled on closing.
    EXPECT_EQ(tool->editedCrop, documentCrop());
    EXPECT_TRUE(documentCrop()->pinned);

    tool->parameterAdjusted(tool->doneParameter);
    EXPECT_EQ(window->activeTool, nullptr);
    // Closing detaches the tool from the viewer but doesn't destroy it, so the pointer can still
    // be read here.
    EXPECT_EQ(tool->parentWidget(), nullptr);
    EXPECT_TRUE(window->actionsByText.at("Crop/Straighten")->isEnabled());
    EXPECT_FALSE(window->toolPanel->isHidden());
    EXPECT_EQ(window->controlBindings.count, 0);
}

// One way to leave the crop tool: the edit is applied to the open tool, and cropKept says whether
// a crop mod should remain after "Done".
struct ExitCase {
    const char* name;
    std::function<void(DMToolWidgetCrop&)> edit;
    bool cropKept;
};

// The parameter is an index into kExits, since the cases hold functions. SCOPED_TRACE adds the
// case's name to a failure.
class MainWindowToolsExitTest : public MainWindowToolsTest, public testing::WithParamInterface<int> {};

const ExitCase kExits[] = {
    {"nothing set", [](DMToolWidgetCrop&) {}, false},
    {"only an aspect", [](DMToolWidgetCrop& t) { MainWindowToolsTest::selectAspect(t.controlsCrop.aspectRatio, "16:9"); }, true},
    {"left edge", [](DMToolWidgetCrop& t) { t.left = 0.2f; }, true},
    {"bottom edge", [](DMToolWidgetCrop& t) { t.bottom = 0.05f; }, true},
    {"straightened", [](DMToolWidgetCrop& t) { t.straightenParameter->asFloat()->value = -3.0f; }, true},
    {"cut, then reset", [](DMToolWidgetCrop& t) {
         t.left = 0.3f;
         t.straightenParameter->asFloat()->value = 2.0f;
         // Reset has to clear both the edge and the angle, or the crop would count as a change and
         // stay.
         t.parameterAdjusted(t.resetParameter);
     }, false},
};

TEST_P(MainWindowToolsExitTest, OnlyACropThatChangesSomethingStays)
{
    const ExitCase& c = kExits[GetParam()];
    SCOPED_TRACE(c.name);
    openPhoto();
    DMToolWidgetCrop* tool = startCrop();
    ASSERT_NE(tool, nullptr);
    c.edit(*tool);
    // Read before "Done" so that the stored crop is compared with what the tool held while it was
    // open. After a reset these are the cleared values.
    const float left = tool->left, bottom = tool->bottom;
    tool->parameterAdjusted(tool->doneParameter);
    ImageModCrop* crop = documentCrop();
    EXPECT_EQ(crop != nullptr, c.cropKept);
    EXPECT_EQ(window->cropButton->title, GrowString(c.cropKept ? "Crop/Straighten*" : "Crop/Straighten"));
    if (crop) {
        // Parameter 1 of the crop mod is the left edge and parameter 4 the bottom, both as
        // fractions of the photo.
        EXPECT_FLOAT_EQ(floatParameterValue(*crop->parameterAt(1)), left);
        EXPECT_FLOAT_EQ(floatParameterValue(*crop->parameterAt(4)), bottom);
    }
    // What the viewer lays out is the cropped photo.
    const QSize shown = viewer()->shownOutputSize();
    // A kept crop needn't shrink the output. Left 0.2 takes 1200 to about 960 and 16:9 takes 800
    // to about 675, but the straightened case sets no edge or aspect, so the full 1200 x 800 is
    // expected.
    const bool cuts = crop && (left > 0 || bottom > 0 || crop->aspectRatio.ratio() > 0);
    EXPECT_EQ(shown.width() < 1200 || shown.height() < 800, cuts);
}

INSTANTIATE_TEST_SUITE_P(Table, MainWindowToolsExitTest, testing::Range(0, int(std::size(kExits))));

TEST_F(MainWindowToolsTest, ASizeModThatFixesTheAspectHidesTheChoice)
{
    openPhoto();
    struct Case {
        const char* name;
        std::function<ImageMod*()> make;
        // The aspect the size mod forces on the tool, as width over height. A negative value means
        // none is forced and the user may choose.
        float aspect;
        bool flip;
    };
    const Case cases[] = {
        {"exact size", [] {
             auto* m = new ImageModExactSize();
             m->parameterAt(0)->asFloat()->value = 600;
             // 600 wide by 1200 high gives 600 / 1200 = 0.5. An exact size also rules out the
             // orientation flip, unlike a bare ratio.
             m->parameterAt(1)->asFloat()->value = 1200;
             return m;
         }, 0.5f, false},
        {"aspect ratio", [] {
             auto* m = new ImageModAspectRatio();
             selectAspect(*m, "3:2");
             return m;
         }, 1.5f, true},
        {"constrain size", [] { return new ImageModConstrainSize(); }, -1.0f, true},
    };
    // The cases share one tray and nothing is cleared between them, so the results also need the
    // size mod added last to be the one that counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ImageMod> size(c.make());
        tray()->addModToTray(size.get(), true);
        DMToolWidgetCrop* tool = startCrop();
        ASSERT_NE(tool, nullptr);
        EXPECT_FLOAT_EQ(tool->adoptedAspect, c.aspect);
        EXPECT_EQ(tool->orientationFlip, c.flip);
        EXPECT_EQ(stripShows("Aspect"), c.aspect < 0);
        // With no forced aspect, -1 becomes a frame aspect of 0, which leaves the frame free.
        EXPECT_FLOAT_EQ(tool->frameAspect(), c.aspect > 0 ? c.aspect : 0.0f);
        // The display shows the whole photo: the size mod sits out while the tool is open.
        EXPECT_EQ(viewer()->shownOutputSize(), QSize(1200, 800));
        tool->parameterAdjusted(tool->doneParameter);
    }
}

TEST_F(MainWindowToolsTest, UndoAndRedoDoNothingWhileTheToolIsOpen)
{
    openPhoto();
    DMToolWidgetCrop* tool = startCrop();
    tool->left = 0.25f;
    tool->parameterAdjusted(tool->doneParameter);
    ASSERT_NE(documentCrop(), nullptr);
    // Taken after the first crop is on the history, so the counts below cover just the second use
    // of the tool.
    const int steps = tray()->undoStack()->undoCount();

    tool = startCrop();
    EXPECT_EQ(tray()->undoStack()->undoCount(), steps + 1);  // the tool's own undo point
    EXPECT_FLOAT_EQ(tool->left, 0.25f);
    tool->left = 0.4f;
    run("Undo");
    run("Redo");
    run("Undo");
    EXPECT_EQ(window->activeTool, tool);
    EXPECT_FLOAT_EQ(tool->left, 0.4f);
    EXPECT_EQ(tray()->undoStack()->undoCount(), steps + 1);
    EXPECT_EQ(tray()->undoStack()->redoCount(), 0);
    // The tray's crop still has the old edge while the tool holds 0.4, because the tool's value is
    // written to the mod on closing.
    EXPECT_FLOAT_EQ(floatParameterValue(*documentCrop()->parameterAt(1)), 0.25f);

    // Closed, one Undo takes back the whole use of the tool, a second the first crop.
    tool->parameterAdjusted(tool->doneParameter);
    EXPECT_FLOAT_EQ(floatParameterValue(*documentCrop()->parameterAt(1)), 0.4f);
    run("Undo");
    ASSERT_NE(documentCrop(), nullptr);
    EXPECT_FLOAT_EQ(floatParameterValue(*documentCrop()->parameterAt(1)), 0.25f);
    run("Undo");
    // The second Undo goes back to before the first crop, so the mod itself is gone and the button
    // loses its "*".
    EXPECT_EQ(documentCrop(), nullptr);
    EXPECT_EQ(window->cropButton->title, GrowString("Crop/Straighten"));
}

TEST_F(MainWindowToolsTest, EscapeEndsTheToolAndTheEditStays)
{
    openPhoto();
    DMToolWidgetCrop* tool = startCrop();
    tool->top = 0.1f;
    // Sent to the window and not to the tool, so it is the window's key handling that ends the
    // tool.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_EQ(window->activeTool, nullptr);
    ASSERT_NE(documentCrop(), nullptr);
    // Parameter 3 is the top edge.
    EXPECT_FLOAT_EQ(floatParameterValue(*documentCrop()->parameterAt(3)), 0.1f);
}

// A crop whose edges cross, turned by a NaN and held to an aspect of 0 (say from an
// edited file) opens on a frame that keeps some photo; closing it leaves sane values.
TEST_F(MainWindowToolsTest, ACropWithCrossedEdgesOpensOnASaneFrame)
{
    openPhoto();
    ImageModCrop bad;
    bad.pinned = true;
    // Each opposite pair adds up to 1.5 (0.8 + 0.7 and 0.6 + 0.9), so the width and height left
    // over would be 1 - 1.5 = -0.5.
    const float edges[4] = {0.8f, 0.7f, 0.6f, 0.9f};
    for (int i = 0; i < 4; ++i)
        bad.parameterAt(1 + i)->asFloat()->value = edges[i];
    bad.straightenEntry->asFloat()->value = NAN;
    // The custom option has to be selected, or the aspect of 0 set on the next line would not be
    // the one in use.
    bad.aspectRatio.aspectEntry->asChoice()->selectedIndex = bad.aspectRatio.customIndex;
    bad.customAspectEntry->asFloat()->value = 0.0f;
    tray()->toolMod(&bad, true);
    window->updateWindowTitle();

    DMToolWidgetCrop* tool = startCrop();
    ASSERT_NE(tool, nullptr);
    EXPECT_GE(1.0f - tool->left - tool->right, 0.01f);
    EXPECT_GE(1.0f - tool->top - tool->bottom, 0.01f);
    // At least 1% of each side must remain: 12 of 1200 pixels and 8 of 800.
    EXPECT_GE(tool->cropWidth, 12);
    EXPECT_GE(tool->cropHeight, 8);
    // NaN compares unequal to everything, so this passes only if the bad angle was replaced by 0.
    EXPECT_EQ(viewer()->previewRotation, 0.0f);
    settleRender(*viewer());
    tool->parameterAdjusted(tool->doneParameter);
    settleRender(*viewer());
    ImageModCrop* crop = documentCrop();
    ASSERT_NE(crop, nullptr);
    CropFractions m;
    // Works out the margins from the stored crop for a 1200 x 800 photo, so this checks what was
    // saved and not just what the open tool showed.
    constrainedCropMargins(*crop, 1200, 800, &m);
    EXPECT_GT(1.0f - (m.left + m.right), 0.0f);
    EXPECT_GT(1.0f - (m.top + m.bottom), 0.0f);
    EXPECT_GE(viewer()->shownOutputSize().width(), 12);
    EXPECT_GE(viewer()->shownOutputSize().height(), 8);
}

TEST_F(MainWindowToolsTest, SpotHealKeepsItsOwnHistoryUntilDone)
{
    run("Spot Heal");
    EXPECT_EQ(window->activeTool, nullptr) << "no photo, no tool";
    openPhoto(400, 300);
    const int steps = tray()->undoStack()->undoCount();
    run("Spot Heal");
    DMToolWidgetRetouch* tool = window->spotHealTool;
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(window->activeTool, tool);
    EXPECT_EQ(tool->tray, tray());
    EXPECT_TRUE(stripShows("Done"));
    ASSERT_EQ(window->noticeBoxes.count, 1);
    settleRender(*viewer());

    // Reads the first channel of one pixel of the shown image. The media is locked around the read
    // so that the image can't be swapped meanwhile.
    auto red = [&](int x, int y) {
        viewer()->lockMedia();
        const float v = viewer()->shownImage()->pixelAt(x, y)[0];
        viewer()->unlockMedia();
        return v;
    };
    // The quadrants meet at (200, 150): a heal there mixes them.
    const float before = red(200, 150);
    const DMMediaWidget::Placement p = viewer()->placement();
    // The middle of the placement is photo pixel (200, 150) of 400 x 300, so the press lands where
    // the red values are read, whatever scale the viewer uses.
    const QPointF centre(p.left + p.width / 2, p.top + p.height / 2);
    QMouseEvent press(QEvent::MouseButtonPress, centre, tool->mapToGlobal(centre.toPoint()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tool, &press);
    ASSERT_TRUE(tool->pressTaken);
    const float healed = red(200, 150);
    EXPECT_NE(healed, before);
    run("Undo");
    EXPECT_EQ(red(200, 150), before);
    // The heal was undone in the tool's own history; the tray's count hasn't moved since before
    // the tool opened.
    EXPECT_EQ(tray()->undoStack()->undoCount(), steps);
    run("Redo");
    EXPECT_EQ(red(200, 150), healed);

    tool->parameterAdjusted(tool->doneParameter);
    EXPECT_EQ(window->activeTool, nullptr);
    // "Done" hands the heal to the tray as one step and empties the tool's own history.
    EXPECT_EQ(tray()->undoStack()->undoCount(), steps + 1);
    EXPECT_EQ(tool->ownUndo.undoCount(), 0);
    // With the tool closed, the same command works on the tray's stack and takes the heal out of
    // the photo.
    run("Undo");
    EXPECT_EQ(red(200, 150), before);
}

}  // namespace
