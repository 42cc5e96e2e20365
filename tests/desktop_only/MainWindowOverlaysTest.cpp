// The strip's on-image overlays: a Pixel or Boundary entry of the selected tile gets its
// chooser over the current viewer, bound and covering it; a click on the photo sets the
// entry as one undo step and re-renders; a Painted Mask gets its brush, whose stroke
// brightens only its band through the Exposure tile to its right, and Ctrl+Z takes it
// back; the next rebuild takes the overlays away.

#include <memory>

#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include "desktop_only/DMBoundaryChooserControl.h"
#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMPaintControl.h"
#include "desktop_only/DMPixelChooserControl.h"
#include "desktop_only/DMToolTipBox.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "mods/ImageModImageSelector.h"
#include "mods/ModParameter.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/tone_color/ImageModExposure.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ViewerSupport.h"

using testsupport::settleRender;
using testsupport::TempFolder;

namespace {

// A mod with one Boundary entry between two others.
class BoxMod : public ImageMod {
public:
    // The order of the addParameter calls sets the indices: Amount is 0 and Box is 1, the number
    // the boundary test looks for.
    BoxMod() : ImageMod(GrowString("Box Mod"), GrowString("Box Mod"))
    {
        ModParameter amount(GrowString("Amount"), true);
        amount.setFloat(0.5f, 0.0f, 1.0f, true, true);
        addParameter(amount);
        ModParameter box(GrowString("Box"), true);
        box.setBoundary(0.1f, 0.1f, 0.1f, 0.1f);
        addParameter(box);
    }
    ImageMod* createInstance() const override { return new BoxMod(); }
};

// Opens a flat grey photo in a laid-out window, so each test can aim at known image coordinates
// and see any change in brightness.
class MainWindowOverlaysTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        // Fixes the menu bar's height so that the layout does not depend on what the platform's
        // style would give it.
        window->menuBar()->setFixedHeight(25);
        window->resize(1200, 800);
        window->constructionDone = true;
        window->layoutInterface();
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(qRgb(100, 100, 100));
        const std::string path = folder / "grey.png";
        ASSERT_TRUE(picture.save(QString::fromStdString(path)));
        ASSERT_TRUE(window->loadMedia(QString::fromStdString(path)));
        // Lets the first render finish, so that a test does not mistake it for one of its own.
        settleRender(*viewer());
    }
    // Looked up on every call, and null if the current document's viewer is of another class.
    DMMediaWidget* viewer() { return qobject_cast<DMMediaWidget*>(window->documents[window->currentDocument].viewer); }
    TrayWidget& tray() { return *window->currentTray(); }
    // Adds a mod, selects it and returns the tray's own object. The one passed in is deleted here,
    // so callers must go on with the returned pointer and not with the one they created.
    ImageMod* select(ImageMod* mod)
    {
        const int index = tray().addModToTray(mod, false);
        delete mod;
        tray().selectOnly(index);
        // Called by hand after the selection is set, because this is the step that builds the
        // strip's controls and the overlays for the selected tile.
        window->traySelectionChanged();
        return tray().currentModAt(index);
    }
    void click(QWidget* overlay, QPointF at)
    {
        // Events go straight to the overlay in its own coordinates, skipping the search for a
        // widget under the cursor. The release reports no buttons held, as the left one has just
        // gone up.
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &release);
    }

    TempFolder folder;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowOverlaysTest, APixelEntryGetsAChooserOverTheViewerAndAClickIsOneUndoStep)
{
    ImageMod* vignette = select(new ImageModVignette());
    ASSERT_EQ(window->overlayBindings.count, 1);
    // A copy, so the checks below do not depend on the window's list staying as it is.
    const ControlBinding binding = window->overlayBindings[0];
    auto* chooser = qobject_cast<DMPixelChooserControl*>(binding.control);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->parentWidget(), viewer());
    EXPECT_EQ(chooser->geometry(), viewer()->rect());
    // The window is not shown, so isVisible would be false here. isVisibleTo asks whether the
    // chooser would appear if the viewer did.
    EXPECT_TRUE(chooser->isVisibleTo(viewer()));
    EXPECT_EQ(binding.mod, vignette);
    EXPECT_EQ(binding.parameterIndex, 3);
    EXPECT_EQ(binding.parameter, vignette->parameters[3]);
    EXPECT_EQ(window->controlBindings.count, 3) << "the three sliders";

    const int steps = tray().undoStack()->undoCount();
    const DMMediaWidget::Placement p = viewer()->placement();
    // A quarter of the way into the placed picture is 400 / 4 = 100 across and 300 / 4 = 75 down
    // in image pixels, whatever scale the photo is drawn at. The tolerance of 1 allows for
    // rounding.
    click(chooser, QPointF(p.left + p.width / 4, p.top + p.height / 4));
    const ImageModVariableDataPixel* centre = vignette->parameters[3]->asPixel();
    EXPECT_NEAR(centre->points.items[0].x, 100.0f, 1.0f);
    EXPECT_NEAR(centre->points.items[0].y, 75.0f, 1.0f);
    EXPECT_EQ(tray().undoStack()->undoCount(), steps + 1);
    // The press reached the viewer too, yet the tile stays selected with its overlay.
    EXPECT_EQ(tray().singleSelection(), 0);
    EXPECT_EQ(window->overlayBindings.count, 1);
    // The render may still be running or may have finished already, so either state counts.
    EXPECT_TRUE(viewer()->isRendering() || viewer()->renderPassesRun() > 0);

    window->undoCommand(false);
    // The mod is fetched again after the undo instead of reusing vignette, since undo may put
    // another object in the tile's place. The x of -1 is the value from before the click.
    const ImageMod* restored = tray().currentModAt(0);
    EXPECT_FLOAT_EQ(restored->parameters[3]->asPixel()->points.items[0].x, -1.0f);
    settleRender(*viewer());
}

TEST_F(MainWindowOverlaysTest, ABoundaryEntryGetsItsChooserAndARebuildTakesTheOverlaysAway)
{
    select(new BoxMod());
    ASSERT_EQ(window->overlayBindings.count, 1);
    // Guarded by a QPointer because the widget is expected to be destroyed before the test ends.
    QPointer<QWidget> overlay = window->overlayBindings[0].control;
    EXPECT_NE(qobject_cast<DMBoundaryChooserControl*>(overlay.data()), nullptr);
    EXPECT_EQ(window->overlayBindings[0].parameterIndex, 1);
    // The strip shows the slider only; the box is edited on the photo.
    EXPECT_EQ(window->controlBindings.count, 1);

    tray().clearSelection();
    window->traySelectionChanged();
    EXPECT_EQ(window->overlayBindings.count, 0);
    // Deletions requested with deleteLater wait for an event loop, and none runs here, so they are
    // delivered by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
}

TEST_F(MainWindowOverlaysTest, TheOverlaysFollowTheViewersSize)
{
    select(new ImageModVignette());
    ASSERT_EQ(window->overlayBindings.count, 1);
    window->resize(1000, 700);
    window->layoutInterface();
    // The overlay is a child of the viewer, so covering it means matching rect(), which starts at
    // 0,0, and not the viewer's geometry in the window.
    EXPECT_EQ(window->overlayBindings[0].control->geometry(), viewer()->rect());
}

TEST_F(MainWindowOverlaysTest, APaintedStrokeShowsThroughTheTileToItsRightAndUndoTakesItBack)
{
    const ImageModImageSelector painted;
    const ImageModExposure brighter(2.0f);
    // The mask goes in first and the Exposure after it, which puts the Exposure on its right. Both
    // are locals that the test goes on owning, so the tray has to work with copies.
    const int mask = tray().addModToTray(&painted, false);
    tray().addModToTray(&brighter, false);
    tray().selectOnly(mask);
    window->traySelectionChanged();
    settleRender(*viewer());
    ASSERT_EQ(window->overlayBindings.count, 1);
    auto* brush = qobject_cast<DMPaintControl*>(window->overlayBindings[0].control);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(window->overlayBindings[0].parameterIndex, 0);
    for (int i = 0; i < window->controlBindings.count; ++i)
        EXPECT_NE(window->controlBindings[i].parameterIndex, 0) << "the tag has no control in the strip";
    ASSERT_GE(window->noticeBoxes.count, 1) << "the brush's keys are told";

    const DMMediaWidget::Placement p = viewer()->placement();
    // The two sample points share a column: band is halfway down the picture and away a sixth of
    // the way down, image rows 150 and 50. The stroke is horizontal through band, so away has to
    // stay clear of it.
    const QPointF band(p.left + p.width / 2, p.top + p.height / 2);
    const QPointF away(p.left + p.width / 2, p.top + p.height / 6);
    const float before = viewer()->pixelAt(int(band.x()), int(band.y())).green;
    const auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent e(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(brush, &e);
    };
    // Several passes over the same band build it up.
    for (int pass = 0; pass < 8; ++pass) {
        // Each pass runs from 30 left of the centre to 30 right of it in steps of 10. One press
        // with its release makes one undo step, so eight passes give eight.
        send(QEvent::MouseButtonPress, band - QPointF(30, 0));
        for (int dx = -20; dx <= 30; dx += 10)
            send(QEvent::MouseMove, band + QPointF(dx, 0));
        send(QEvent::MouseButtonRelease, band + QPointF(30, 0));
    }
    EXPECT_EQ(tray().undoStack()->undoCount(), 8);
    EXPECT_EQ(tray().singleSelection(), mask) << "painting keeps the mask selected";
    settleRender(*viewer());
    // While the mask is selected, what it holds shows in red.
    const PixelSample preview = viewer()->pixelAt(int(band.x()), int(band.y()));
    // The photo is grey, with red equal to green, so a gap of more than 60 can only come from the
    // red preview.
    EXPECT_GT(preview.red, preview.green + 60.0f);
    EXPECT_NEAR(viewer()->pixelAt(int(away.x()), int(away.y())).green, before, 1.0f);

    // Clearing the selection ends the red preview, so the next samples show the Exposure's own
    // effect.
    tray().clearSelection();
    window->traySelectionChanged();
    settleRender(*viewer());
    EXPECT_GT(viewer()->pixelAt(int(band.x()), int(band.y())).green, before + 20.0f) << "the Exposure shows there";
    EXPECT_NEAR(viewer()->pixelAt(int(away.x()), int(away.y())).green, before, 1.0f) << "and only there";

    // One undo for each of the eight strokes empties the mask, and the green at the band returns
    // to what was measured before painting.
    for (int i = 0; i < 8; ++i)
        window->undoCommand(false);
    settleRender(*viewer());
    EXPECT_NEAR(viewer()->pixelAt(int(band.x()), int(band.y())).green, before, 1.0f);
}
