// The Painted Mask's brush overlay and its undo step: where a dab lands and how large it
// is on screen, one undo step per stroke (also one that changed nothing) keeping only
// the changed box, undo and redo with one refresh request, Shift alone erasing, Alt
// panning, the brush size shared by every overlay and sized with Control and the wheel.

#include <algorithm>
#include <memory>

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "desktop_only/DMPaintControl.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoCommandPaintControl.h"
#include "desktop_only/UndoStack.h"
#include "mods/ImageModImageSelector.h"
#include "mods/PaintedMaskBrush.h"
#include "tests/support/ViewerSupport.h"

using testsupport::quadrantPhoto;
using testsupport::Viewer;

namespace {

// Members are destroyed in reverse order, so the overlay has to stay last: it goes before the
// tray, selector and viewer whose pointers it was given.
struct Fixture {
    Viewer v;
    ImageModImageSelector selector;
    TrayWidget tray;
    std::unique_ptr<DMPaintControl> overlay;
    // A 400 x 300 photo sits 1:1 at (200, 150) in the 800 x 600 viewer.
    explicit Fixture(int width = 400, int height = 300)
    {
        v.open(quadrantPhoto(width, height));
        overlay.reset(new DMPaintControl(&selector, selector.parameterAt(0), v.viewer, &tray, v.viewer));
        overlay->setGeometry(0, 0, 800, 600);
        // The size is static and outlives a test, and the wheel test leaves another value behind,
        // so each fixture sets it again. It acts as a radius: 40 gives a dab 80 pixels wide.
        DMPaintControl::brushSize = 40;
    }
    // The painted mask is 2000 x 2000 whatever the photo's size, so a dab's mask coordinates are
    // fractions of the photo times 2000.
    IntImage& mask() { return selector.maskStore()->painted(); }
    int steps() { return tray.undoStack()->undoCount(); }
    bool send(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt keeps apart the button that caused an event and those held after it: a move has no
        // causing button, and after a release none is held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, button, held, modifiers);
        // The call goes through QObject because event() is protected in QWidget. Calling it
        // directly also skips the application's passing of ignored mouse events to the parent, so
        // the returned flag is the overlay's own answer.
        static_cast<QObject*>(overlay.get())->event(&e);  // the overlay alone, not the viewer
        return e.isAccepted();
    }
    // The list needs at least one point, since the first is read unchecked. A single point gives a
    // press and a release with no move between them, which is one dab.
    void stroke(std::initializer_list<QPointF> points, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto p = points.begin();
        send(QEvent::MouseButtonPress, *p, modifiers);
        for (++p; p != points.end(); ++p)
            send(QEvent::MouseMove, *p, modifiers);
        send(QEvent::MouseButtonRelease, *(points.end() - 1), modifiers);
    }
    bool wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent e(QPointF(400, 300), QPointF(400, 300), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        // Events start out accepted, so the flag is cleared first and a true result can only come
        // from the overlay taking the event.
        e.ignore();
        static_cast<QObject*>(overlay.get())->event(&e);
        return e.isAccepted();
    }
};

bool anyPainted(const IntImage& mask)
{
    // The cast comes before the multiplication so that the pixel count is computed in size_t and
    // not in int.
    return std::any_of(mask.data16(), mask.data16() + size_t(mask.width) * mask.height, [](uint16_t v) { return v; });
}

// The smallest box around everything painted, found by comparing with a mask of the same size
// filled with zeros. When nothing differs, the box stays as it was constructed.
PixelRect paintedBox(const IntImage& mask)
{
    IntImage empty(mask.width, mask.height, IntImage::Grey, IntImage::Depth16);
    std::fill(empty.data16(), empty.data16() + size_t(mask.width) * mask.height, uint16_t(0));
    PixelRect box;
    differingBox(empty, mask, box);
    return box;
}

}  // namespace

TEST(PaintControl, AStrokeIsOneUndoStepThatKeepsOnlyItsBox)
{
    Fixture f;
    QSignalSpy did(f.overlay.get(), &DMPaintControl::didAdjust);
    QSignalSpy about(f.overlay.get(), &DMPaintControl::aboutToAdjust);
    EXPECT_TRUE(f.send(QEvent::MouseButtonPress, QPointF(300, 250)));
    EXPECT_TRUE(f.overlay->isPainting());
    EXPECT_TRUE(f.send(QEvent::MouseMove, QPointF(320, 250)));
    EXPECT_TRUE(f.send(QEvent::MouseMove, QPointF(340, 250)));
    f.send(QEvent::MouseButtonRelease, QPointF(340, 250));
    EXPECT_FALSE(f.overlay->isPainting());
    // The press and the two moves make a dab each; the release only closes the stroke. The overlay
    // adds its own undo step, so aboutToAdjust stays silent.
    EXPECT_EQ(did.count(), 3) << "one per dab";
    EXPECT_EQ(about.count(), 0);
    ASSERT_EQ(f.steps(), 1);

    // A copy with pixels of its own is needed, because undo and redo below rewrite the mask it is
    // compared with.
    const IntImage painted(f.mask());
    const PixelRect box = paintedBox(painted);
    auto* step = static_cast<UndoCommandPaintControl*>(f.tray.undoStack()->undoSteps()[0]);
    EXPECT_FALSE(step->holdsWholeCopy());
    EXPECT_EQ(step->storedLeft(), box.x);
    EXPECT_EQ(step->storedTop(), box.y);
    EXPECT_EQ(step->storedImage().width, box.width);
    EXPECT_EQ(step->storedImage().height, box.height);

    // Undo and redo, over and over: exactly the box comes and goes, one refresh request.
    f.mask().strings.clear();
    // The strings were cleared so that only requests from here on count. Six changes follow, and
    // one entry must remain: a request already waiting is not added again.
    for (int round = 0; round < 3; ++round) {
        f.tray.undoStack()->undo();
        EXPECT_FALSE(anyPainted(f.mask()));
        f.tray.undoStack()->redo();
        PixelRect same;
        EXPECT_FALSE(differingBox(painted, f.mask(), same));
    }
    EXPECT_EQ(std::count(f.mask().strings.begin(), f.mask().strings.end(), ImageModImageSelector::refreshRequest()), 1);
}

TEST(PaintControl, AStrokeThatChangesNothingIsStillAStepAndItsUndoChangesNothing)
{
    Fixture f;
    f.stroke({QPointF(300, 250), QPointF(320, 260)}, Qt::ShiftModifier);  // erasing an empty mask
    ASSERT_EQ(f.steps(), 1);
    auto* step = static_cast<UndoCommandPaintControl*>(f.tray.undoStack()->undoSteps()[0]);
    // With no changed box there is nothing to store, so the step holds no pixels and its undo asks
    // for no refresh. It still takes its place in the history, one step per stroke.
    EXPECT_FALSE(step->storedImage().hasBuffer());
    f.tray.undoStack()->undo();
    EXPECT_FALSE(anyPainted(f.mask()));
    EXPECT_TRUE(f.mask().strings.empty());
}

TEST(PaintControl, OnlyShiftAloneErasesAndAltAlonePans)
{
    struct Case {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        // False means the overlay leaves the press to the viewer for panning; such a press must
        // also add no undo step.
        bool pressTaken;
        int centre;  // the mask under the pointer after painting over 30000
    };
    const Case cases[] = {
        {"no key paints", Qt::NoModifier, true, 30000 + 2621},
        {"Shift erases", Qt::ShiftModifier, true, 30000 - 2622},  // 27378.6, truncated
        {"Shift with Control paints", Qt::ShiftModifier | Qt::ControlModifier, true, 30000 + 2621},
        {"Shift with Alt paints", Qt::ShiftModifier | Qt::AltModifier, true, 30000 + 2621},
        {"Alt pans", Qt::AltModifier, false, 30000},
        {"Control paints", Qt::ControlModifier, true, 30000 + 2621},
    };
    // The press at (399, 299) reads one pixel further, (400, 300). Less the photo's corner (200,
    // 150) that is (200, 150) of 400 x 300, so 0.5 x 2000 = 1000 both ways.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // A middle value leaves room both ways. On an empty mask an erasing dab would look the
        // same as a press that did nothing.
        std::fill(f.mask().data16(), f.mask().data16() + 2000 * 2000, uint16_t(30000));
        f.selector.parameterAt(2)->asFloat()->value = 1.0f;  // a hard brush: full under the pointer
        // The photo's centre is mask (1000, 1000); the dab reads one pixel in.
        EXPECT_EQ(f.send(QEvent::MouseButtonPress, QPointF(399, 299), c.modifiers), c.pressTaken);
        f.send(QEvent::MouseButtonRelease, QPointF(399, 299), c.modifiers);
        // Flow 0.2 squared of full: 0.04 x 65535 = 2621.4.
        EXPECT_EQ(f.mask().data16()[size_t(1000) * 2000 + 1000], c.centre);
        EXPECT_EQ(f.steps(), c.pressTaken ? 1 : 0);
    }
}

TEST(PaintControl, APressOffThePhotoPansAndPaintsNothing)
{
    Fixture f;
    EXPECT_FALSE(f.send(QEvent::MouseButtonPress, QPointF(150, 300)));
    // This point is on the photo, yet the move is refused: the press at 150, left of the photo's
    // edge at 200, decides for the whole drag.
    EXPECT_FALSE(f.send(QEvent::MouseMove, QPointF(300, 300))) << "the drag goes on to the viewer";
    f.send(QEvent::MouseButtonRelease, QPointF(300, 300));
    EXPECT_FALSE(anyPainted(f.mask()));
    EXPECT_EQ(f.steps(), 0);
}

// A dab that is round on screen is stretched in the square mask. For 400 x 100 the 80 pixel dab
// spans 80 / 400 x 2000 = 400 columns but 80 / 100 x 2000 = 1600 rows; scaling by the placement
// brings both back to 80.
TEST(PaintControl, TheStampIsRoundOnScreenAlsoForANonSquarePhoto)
{
    for (const QSize photo : {QSize(400, 300), QSize(400, 100), QSize(120, 500)}) {
        SCOPED_TRACE(std::to_string(photo.width()) + " x " + std::to_string(photo.height()));
        Fixture f(photo.width(), photo.height());
        f.selector.parameterAt(2)->asFloat()->value = 1.0f;
        f.stroke({QPointF(400, 300)});
        const PixelRect box = paintedBox(f.mask());
        const DMMediaWidget::Placement p = f.v.placement();
        // The dab's width and height in widget pixels: the brush's diameter both ways.
        EXPECT_NEAR(box.width * p.width / 2000.0, 80.0, 2.0);
        EXPECT_NEAR(box.height * p.height / 2000.0, 80.0, 2.0);
        // Centred under the pointer (one pixel in).
        EXPECT_NEAR((box.x + box.width / 2.0) / 2000.0 * p.width + p.left, 401.0, 2.0);
        EXPECT_NEAR((box.y + box.height / 2.0) / 2000.0 * p.height + p.top, 301.0, 2.0);
    }
}

TEST(PaintControl, ControlAndTheWheelSizeTheBrushOfEveryPaintedMask)
{
    Fixture f;
    ImageModImageSelector other;
    DMPaintControl second(&other, other.parameterAt(0), f.v.viewer, &f.tray, f.v.viewer);
    struct Step {
        int delta;
        Qt::KeyboardModifiers modifiers;
        bool taken;
        int size;
    };
    // The steps run in order and each size builds on the one before. The change is delta / 20: 120
    // gives 6, 10 gives 0.5 and so 1, and -2400 gives -120, which stops at the lower limit. A zero
    // delta with Control is still taken, so the viewer does not see it.
    const Step steps[] = {
        {120, Qt::ControlModifier, true, 46},   // 6, rounded up
        {10, Qt::ControlModifier, true, 47},    // 0.5 rounds away from zero
        {-10, Qt::ControlModifier, true, 46},
        {120, Qt::NoModifier, false, 46},       // without Control the viewer zooms
        {-2400, Qt::ControlModifier, true, 3},  // never below 3
        {0, Qt::ControlModifier, true, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.delta);
        EXPECT_EQ(f.wheel(s.delta, s.modifiers), s.taken);
        EXPECT_EQ(DMPaintControl::brushSize, s.size);
    }
    // The other mask's overlay paints with the same size.
    DMPaintControl::brushSize = 20;
    other.parameterAt(2)->asFloat()->value = 1.0f;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(400, 300), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The press alone paints the first dab, so no release is needed before the mask is read.
    static_cast<QObject&>(second).event(&press);
    const PixelRect box = paintedBox(other.maskStore()->painted());
    EXPECT_NEAR(box.width * f.v.placement().width / 2000.0, 40.0, 2.0);
}

TEST(PaintControl, WithoutAPhotoADabChangesNothing)
{
    Viewer v;
    ImageModImageSelector selector;
    TrayWidget tray;
    DMPaintControl overlay(&selector, selector.parameterAt(0), v.viewer, &tray, v.viewer);
    overlay.setGeometry(0, 0, 800, 600);
    QSignalSpy did(&overlay, &DMPaintControl::didAdjust);
    // Called directly, past the press handling that would turn away a point off the photo. The
    // signal comes once even though the mask stays empty, so it reports a dab and not a change.
    overlay.paintDab(QPointF(400, 300), Qt::NoModifier);
    EXPECT_EQ(did.count(), 1);
    EXPECT_FALSE(anyPainted(selector.maskStore()->painted()));
}

TEST(PaintControl, TheBrushCircleFollowsThePointer)
{
    Fixture f;
    f.send(QEvent::MouseMove, QPointF(300, 250));
    const QImage shot = f.overlay->grab().toImage();
    // The pointer is at 300 and the radius is 40, so the ring crosses 340. The system cursor is
    // blank because the circle takes its place.
    EXPECT_GT(shot.pixelColor(340, 250).alpha(), 0) << "on the circle";
    EXPECT_EQ(shot.pixelColor(300, 250).alpha(), 0) << "the inside stays clear";
    EXPECT_EQ(f.overlay->cursor().shape(), Qt::BlankCursor);
}

TEST(PaintControl, AStrokeOfAMaskThatChangedSizeIsNotKept)
{
    Fixture f;
    f.send(QEvent::MouseButtonPress, QPointF(300, 250));
    // The mask shrinks between press and release, so what was saved at the press no longer matches
    // it pixel for pixel. The stroke is then dropped without a step.
    f.mask().reallocate(100, 100, IntImage::Grey, IntImage::Depth16);
    f.send(QEvent::MouseButtonRelease, QPointF(300, 250));
    EXPECT_EQ(f.steps(), 0);
}
