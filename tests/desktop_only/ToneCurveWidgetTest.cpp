// The curve editor: its plot mapping, inserting, dragging out and clamping points, the
// hue kind's pinned ends, the context menu's presets, Reset and Paste, the signal
// contract of every kind of change in both editors, and a seeded fuzz of edits.

#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "desktop_only/ColorChooserWidget.h"
#include "desktop_only/DMWheelGesture.h"
#include "desktop_only/ToneCurveWidget.h"

namespace {

// Drives the curve editor and the colour chooser with made-up mouse, wheel and key events and
// checks curves, menus and signals. sendEvent() delivers at once, so the effect of an event can be
// checked on the next line. A press acts on the point found by an earlier hover, which is why
// tests hover first to grab a point and leave that out to insert one. Wheel input takes effect
// when the gesture's timer function is called, which the tests do by hand. Copied curves and
// colours are static, so tests that use them clear them.
void mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons held, Qt::MouseButton button = Qt::LeftButton)
{
    // A move has no button that caused it, so Qt expects NoButton there; the buttons held down go
    // in the next argument.
    QMouseEvent e(type, at, w.mapToGlobal(at.toPoint()), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

void hover(QWidget& w, QPointF at)
{
    mouse(w, QEvent::MouseMove, at, Qt::NoButton);
}

void press(QWidget& w, QPointF at)
{
    mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
}

void drag(QWidget& w, QPointF at)
{
    // Differs from hover() only in the held left button, which is how the widget tells a drag from
    // a plain move.
    mouse(w, QEvent::MouseMove, at, Qt::LeftButton);
}

void release(QWidget& w, QPointF at)
{
    // On a release the button is already up, so it is missing from the held ones.
    mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void wheel(QWidget& w, QPoint delta)
{
    // The delta goes in as the angle, where 120 is one notch, and the pixel delta stays empty. The
    // position is always (5, 5), so what the wheel acts on is decided by an earlier hover or by
    // the cursor.
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &e);
}

Curve threePoints()
{
    CurvePointArray points;
    points.push(CurvePoint(0.0f, 0.0f));
    // Off the diagonal, so a mix-up of x and y would show.
    points.push(CurvePoint(0.5f, 0.7f));
    points.push(CurvePoint(1.0f, 1.0f));
    Curve c(points);
    c.update();
    return c;
}

struct Editor {
    ToneCurveWidget w;
    explicit Editor(int kind = 0, int width = 250, int height = 250) : w(nullptr, kind)
    {
        w.resize(width, height);
        w.show();
        // The curve set here is also the one that resetCurve() goes back to.
        w.setCurve(threePoints());
    }
    // Follows the current curve, so the result changes once a point has been moved; call it before
    // the drag it is meant for.
    QPoint at(int i) const { return w.widgetPointOf(w.curve.point(i).x, w.curve.point(i).y); }
};

TEST(ToneCurve, PlotMappingOfAPlainEditor)
{
    Editor e;
    // The width of 250 less a margin of 10 on both sides.
    EXPECT_FLOAT_EQ(e.w.plotWidth(), 230.0f);
    EXPECT_FLOAT_EQ(e.w.plotHeight(), 230.0f);
    const QPointF middle = e.w.curvePointAt(QPointF(125, 125));
    // (125 - 10) / 230 = 0.5.
    EXPECT_FLOAT_EQ(middle.x(), 0.5f);
    EXPECT_FLOAT_EQ(middle.y(), 0.5f);
    // Curve y grows upwards and widget y downwards, so the curve's origin is at the bottom left.
    EXPECT_EQ(e.w.widgetPointOf(0, 0), QPoint(10, 240));
    EXPECT_EQ(e.w.widgetPointOf(1, 1), QPoint(240, 10));
    // The hover radius of 0.05 is 11.5 pixels here.
    const QPoint p = e.at(1);
    hover(e.w, QPointF(p.x() + 11, p.y()));
    EXPECT_EQ(e.w.hoveredPoint(), 1);
    hover(e.w, QPointF(p.x() + 12, p.y()));
    EXPECT_EQ(e.w.hoveredPoint(), -1);
}

TEST(ToneCurve, PressLeftOfTheSecondPointInsertsHalfwayAndFollowsThePointer)
{
    Editor e;
    // No point is hovered, so this inserts one. The pointer is at x = 30 / 230, about 0.13, yet
    // the new point lands midway between (0, 0) and (0.5, 0.7), at (0.25, 0.35).
    press(e.w, QPointF(40, 100));
    ASSERT_EQ(e.w.curve.pointCount(), 4);
    EXPECT_FLOAT_EQ(e.w.curve.point(1).x, 0.25f);
    EXPECT_FLOAT_EQ(e.w.curve.point(1).y, 0.35f);
    drag(e.w, QPointF(50, 90));
    // The point moves by the pointer's travel since the press, 10 pixels right and 10 up, and does
    // not jump to the pointer.
    EXPECT_NEAR(e.w.curve.point(1).x, 0.25f + 10.0f / 230.0f, 1e-5);
    EXPECT_NEAR(e.w.curve.point(1).y, 0.35f + 10.0f / 230.0f, 1e-5);
    // It cannot pass its neighbour.
    drag(e.w, QPointF(240, 90));
    // The pointer's travel of 200 pixels would put it at about 1.12; the next point at 0.5 stops
    // it.
    EXPECT_FLOAT_EQ(e.w.curve.point(1).x, 0.5f);
}

TEST(ToneCurve, PressRightOfTheLastPointInsertsAtIndexOne)
{
    Editor e;
    // The last point is at pixel 240, so 248 is in the margin to its right. The new point still
    // goes between the first two.
    press(e.w, QPointF(248, 100));
    ASSERT_EQ(e.w.curve.pointCount(), 4);
    EXPECT_FLOAT_EQ(e.w.curve.point(1).x, 0.25f);
}

TEST(ToneCurve, InnerPointsAreDraggedOutEndPointsOnlyClamp)
{
    Editor e;
    hover(e.w, e.at(1));
    press(e.w, e.at(1));
    // 71.3 pixels below the widget's bottom edge, far enough for an inner point to be removed.
    drag(e.w, QPointF(e.at(1).x(), 250 + 0.31 * 230));
    EXPECT_EQ(e.w.curve.pointCount(), 2);
    // Ends the first drag, so that the next press starts afresh on the end point.
    release(e.w, QPointF(0, 0));
    hover(e.w, e.at(0));
    press(e.w, e.at(0));
    // Far out to the left and below, yet an end point is not removed; it is held at the corner (0,
    // 0).
    drag(e.w, QPointF(-300, 600));
    EXPECT_EQ(e.w.curve.pointCount(), 2);
    EXPECT_FLOAT_EQ(e.w.curve.point(0).x, 0.0f);
    EXPECT_FLOAT_EQ(e.w.curve.point(0).y, 0.0f);
}

TEST(ToneCurve, HueKindPinsItsEndsAndMovesThemTogether)
{
    Editor e(3, 400, 200);
    hover(e.w, e.at(0));
    press(e.w, e.at(0));
    // Moves right and up, but only the upward part may count, as the first point is pinned to x =
    // 0.
    drag(e.w, QPointF(e.at(0).x() + 40, e.at(0).y() - 50));
    EXPECT_FLOAT_EQ(e.w.curve.point(0).x, 0.0f);
    EXPECT_FLOAT_EQ(e.w.curve.point(2).x, 1.0f);
    // The given curve has its ends at 0 and 1, so equal heights show that the last point followed
    // the first.
    EXPECT_FLOAT_EQ(e.w.curve.point(2).y, e.w.curve.point(0).y);
    EXPECT_GT(e.w.curve.point(0).y, 0.0f);
    EXPECT_EQ(e.w.stripArea().height(), 12);
}

TEST(ToneCurve, PresetsOnlyWhenNamesAndCurvesAgree)
{
    Editor e;
    e.w.setPresetCurves({Curve(1), Curve(2)}, {DMString("Soft"), DMString("Hard")});
    mouse(e.w, QEvent::MouseButtonPress, QPointF(20, 20), Qt::RightButton, Qt::RightButton);
    ASSERT_NE(e.w.contextMenu(), nullptr);
    EXPECT_EQ(e.w.contextMenu()->actions().size(), 6);  // three, a separator, two presets
    e.w.contextMenu()->hide();
    // One curve for two names: the lists do not match, so neither preset is offered and only the
    // three fixed entries remain.
    e.w.setPresetCurves({Curve(1)}, {DMString("Soft"), DMString("Hard")});
    mouse(e.w, QEvent::MouseButtonPress, QPointF(20, 20), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(e.w.contextMenu()->actions().size(), 3);
    // The second entry may be enabled only while something has been copied.
    EXPECT_FALSE(e.w.contextMenu()->actions().at(1)->isEnabled() && ToneCurveWidget::copiedCurves.empty());
    e.w.contextMenu()->hide();
}

TEST(ToneCurve, ResetRestoresTheGivenCurveAndPasteCopiesHueOffsetAndCyclic)
{
    ToneCurveWidget::copiedCurves.clear();
    Editor hue(3, 400, 200);
    hue.w.curve.hueOffset = 90.0f;
    hue.w.curve.cyclic = true;
    // Copied from an editor of kind 3 and pasted into one of kind 0: the copy is shared between
    // kinds.
    hue.w.copyCurve();
    Editor tone;
    // Inserts a point, so that the reset has something to undo.
    press(tone.w, QPointF(40, 100));
    release(tone.w, QPointF(40, 100));
    tone.w.resetCurve();
    EXPECT_TRUE(tone.w.curve == threePoints());
    tone.w.pasteCurve();
    EXPECT_FLOAT_EQ(tone.w.curve.hueOffset, 90.0f);
    EXPECT_TRUE(tone.w.curve.cyclic);
    // Leaves nothing behind that would enable pasting in a later test.
    ToneCurveWidget::copiedCurves.clear();
}

TEST(ToneCurve, BrokenCurvesFromFilesAreEditedOrdered)
{
    CurvePointArray points;
    // The x values run backwards with a NaN between them, and one y lies above 1.
    points.push(CurvePoint(0.8f, 0.2f));
    points.push(CurvePoint(NAN, 0.5f));
    points.push(CurvePoint(0.3f, 2.0f));
    Curve broken(points);
    Editor e;
    e.w.setCurve(broken);
    // A comparison with NaN is false, so a NaN left in x would fail here as well.
    for (int i = 1; i < e.w.curve.pointCount(); ++i)
        EXPECT_LE(e.w.curve.point(i - 1).x, e.w.curve.point(i).x);
    for (int i = 0; i < e.w.curve.table.count; ++i)
        ASSERT_TRUE(std::isfinite(e.w.curve.table.items[i]));
    e.w.grab();  // draws without reading outside a list
}

// One way of changing an editor, and whether it changes anything.
struct ContractCase {
    const char* name;
    // Takes a plain QWidget so that one struct serves both editors; curveOf() and chooserOf() cast
    // it back.
    std::function<void(QWidget&)> act;
    int changes;  // curveChanged / colorChanged expected; each preceded by one editingStarted per step
    int steps;    // undo steps (editingStarted)
};

std::ostream& operator<<(std::ostream& os, const ContractCase& c)
{
    return os << c.name;
}

// The cast is unchecked, so this is only for cases of the curve table; chooserOf() is its
// counterpart for the chooser table.
ToneCurveWidget& curveOf(QWidget& w)
{
    return static_cast<ToneCurveWidget&>(w);
}

ColorChooserWidget& chooserOf(QWidget& w)
{
    return static_cast<ColorChooserWidget&>(w);
}

class CurveContractTest : public testing::TestWithParam<ContractCase> {};

TEST_P(CurveContractTest, EditingStartedOncePerStepBeforeItsChanges)
{
    ToneCurveWidget::copiedCurves.clear();
    Editor e(3, 400, 200);
    // Gives choosePreset(0) in the "Preset" case something to choose.
    e.w.setPresetCurves({Curve(2)}, {DMString("Two")});
    std::vector<char> order;
    // Connected after the setup, so signals sent while the editor is prepared are not counted. A
    // drag of two moves should record s, c, c: one step and two changes.
    QObject::connect(&e.w, &ToneCurveWidget::editingStarted, [&](QWidget*) { order.push_back('s'); });
    QObject::connect(&e.w, &ToneCurveWidget::curveChanged, [&](QWidget*) { order.push_back('c'); });
    GetParam().act(e.w);
    int steps = 0, changes = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == 's') {
            ++steps;
            // A start must be followed directly by a change; otherwise an undo step would be
            // opened for nothing.
            ASSERT_TRUE(i + 1 < order.size() && order[i + 1] == 'c') << "editingStarted without a change";
        } else {
            ++changes;
            // Catches a change at the very beginning, which would belong to no undo step.
            ASSERT_GT(steps, 0) << "a change before any editingStarted";
        }
    }
    EXPECT_EQ(changes, GetParam().changes);
    EXPECT_EQ(steps, GetParam().steps);
    ToneCurveWidget::copiedCurves.clear();
}

const ContractCase kCurveCases[] = {
    {"PressInserts", [](QWidget& w) { press(w, QPointF(60, 100)); }, 1, 1},
    {"PressAndDragAPoint",
     [](QWidget& w) {
         auto& e = curveOf(w);
         const QPoint p = e.widgetPointOf(0.5f, 0.7f);
         hover(w, p);
         // Pressing on a point records nothing yet, as the next case shows. The step starts with
         // the first move, and the second move belongs to the same step.
         press(w, p);
         drag(w, p + QPoint(5, 5));
         drag(w, p + QPoint(9, 9));
         release(w, p);
     },
     2, 1},
    {"PressOnAPointWithoutMoving",
     [](QWidget& w) {
         const QPoint p = curveOf(w).widgetPointOf(0.5f, 0.7f);
         hover(w, p);
         press(w, p);
         release(w, p);
     },
     0, 0},
    {"DeleteKey",
     [](QWidget& w) {
         // Delete works on the hovered point, so no press is needed.
         hover(w, curveOf(w).widgetPointOf(0.5f, 0.7f));
         QTest::keyClick(&w, Qt::Key_Delete);
     },
     1, 1},
    {"DeleteOnAnEndPoint",
     [](QWidget& w) {
         hover(w, curveOf(w).widgetPointOf(0.0f, 0.0f));
         QTest::keyClick(&w, Qt::Key_Delete);
     },
     0, 0},
    {"WheelOnAPointTwiceInOneGesture",
     [](QWidget& w) {
         hover(w, curveOf(w).widgetPointOf(0.5f, 0.7f));
         // Ten notches at once. Calling the timer function directly spares the test from waiting
         // for the real timer.
         wheel(w, QPoint(0, 1200));
         curveOf(w).wheelGesture()->scrollTimerFired();
         // No pause ends the gesture between the two turns, so they make two changes but a single
         // undo step.
         wheel(w, QPoint(0, 1200));
         curveOf(w).wheelGesture()->scrollTimerFired();
     },
     2, 1},
    {"WheelOverNothingThenOnAPoint",
     [](QWidget& w) {
         // The first turn has no target and must not open a step; the later turn over a point
         // opens it.
         hover(w, QPointF(100, 30));
         wheel(w, QPoint(0, 1200));
         curveOf(w).wheelGesture()->scrollTimerFired();
         hover(w, curveOf(w).widgetPointOf(0.5f, 0.7f));
         wheel(w, QPoint(0, 1200));
         curveOf(w).wheelGesture()->scrollTimerFired();
     },
     1, 1},
    {"WheelOnTheHueStrip",
     [](QWidget& w) {
         hover(w, curveOf(w).stripArea().center());
         // A horizontal turn, unlike the vertical ones used on points.
         wheel(w, QPoint(1200, 0));
         curveOf(w).wheelGesture()->scrollTimerFired();
     },
     1, 1},
    {"Reset", [](QWidget& w) { press(w, QPointF(60, 100)); release(w, QPointF(60, 100)); curveOf(w).resetCurve(); }, 2, 2},
    {"ResetToTheSameCurve", [](QWidget& w) { curveOf(w).resetCurve(); }, 0, 0},
    {"Preset", [](QWidget& w) { curveOf(w).choosePreset(0); }, 1, 1},
    {"PasteOfACopy", [](QWidget& w) { curveOf(w).copyCurve(); curveOf(w).pasteCurve(); }, 0, 0},
};

// The case names become test names, so they must be unique and made of characters valid in an
// identifier.
INSTANTIATE_TEST_SUITE_P(Ways, CurveContractTest, testing::ValuesIn(kCurveCases),
                         [](const testing::TestParamInfo<ContractCase>& info) { return info.param.name; });

class ChooserContractTest : public testing::TestWithParam<ContractCase> {};

TEST_P(ChooserContractTest, EditingStartedOncePerStepBeforeItsChanges)
{
    delete ColorChooserWidget::copiedColor;
    // Set to null after the delete, so that neither the chooser nor the next delete meets a
    // dangling pointer.
    ColorChooserWidget::copiedColor = nullptr;
    // The name picks the mode: a case whose name starts with "Wheel" runs in mode 1, the others in
    // mode 0. Renaming a case can therefore change what it tests.
    ColorChooserWidget c(nullptr, std::string(GetParam().name).rfind("Wheel", 0) == 0 ? 1 : 0);
    // The pixel positions in the cases below count on these sizes.
    c.setControlSize(c.mode() == 1 ? 150 : 300, c.mode() == 1 ? 150 : 130);
    c.show();
    c.setColor(ColorRGBA(200, 40, 40, 255));
    std::vector<char> order;
    QObject::connect(&c, &ColorChooserWidget::editingStarted, [&](QWidget*) { order.push_back('s'); });
    QObject::connect(&c, &ColorChooserWidget::colorChanged, [&](QWidget*) { order.push_back('c'); });
    GetParam().act(c);
    int steps = 0, changes = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == 's') {
            ++steps;
            ASSERT_TRUE(i + 1 < order.size() && order[i + 1] == 'c') << "editingStarted without a change";
        } else {
            ++changes;
            ASSERT_GT(steps, 0) << "a change before any editingStarted";
        }
    }
    EXPECT_EQ(changes, GetParam().changes);
    EXPECT_EQ(steps, GetParam().steps);
    delete ColorChooserWidget::copiedColor;
    ColorChooserWidget::copiedColor = nullptr;
}

const ContractCase kChooserCases[] = {
    {"PressAndDragOnTheField",
     [](QWidget& w) {
         // Unlike a press on a curve point, a press on the field already changes the value, so
         // press and drag give two changes in one step.
         press(w, QPointF(100, 50));
         drag(w, QPointF(120, 60));
         release(w, QPointF(120, 60));
     },
     2, 1},
    {"PressOnTheMarginFirst", [](QWidget& w) { press(w, QPointF(2, 60)); }, 0, 0},
    {"PressOnTheHueStrip", [](QWidget& w) { press(w, QPointF(150, 115)); }, 1, 1},
    {"TypedValues",
     [](QWidget& w) {
         auto& c = chooserOf(w);
         // Selected first, so that the typed digits replace the old value and are not added to it.
         c.entry(1)->selectAll();
         QTest::keyClicks(c.entry(1), "99");
         // Sent by hand, as no Enter key or change of focus ends the typing here.
         emit c.entry(1)->editingFinished();
     },
     1, 1},
    {"PasteOfAnotherColour",
     [](QWidget& w) {
         // A second chooser supplies the colour. It is gone when the lambda returns, while the
         // copy stays until the test deletes it.
         ColorChooserWidget other(nullptr, 0);
         other.setColor(ColorRGBA(1, 2, 3, 4));
         other.copyColor();
         chooserOf(w).pasteColor();
     },
     1, 1},
    {"PasteOfItsOwnColour", [](QWidget& w) { chooserOf(w).copyColor(); chooserOf(w).pasteColor(); }, 0, 0},
    {"WheelStepOverTheCaption",
     [](QWidget& w) {
         // The wheel event carries the fixed position (5, 5), so the real cursor is moved over the
         // caption. QCursor works in screen coordinates, hence the mapping.
         QCursor::setPos(w.mapToGlobal(chooserOf(w).previewArea().center()));
         wheel(w, QPoint(0, 120));
         chooserOf(w).wheelGesture()->scrollTimerFired();
     },
     0, 0},
    {"WheelStepsOnTheWheel",
     [](QWidget& w) {
         // The signals are already connected here, yet only the two wheel turns are expected as
         // changes, so setting a colour from code must send none.
         chooserOf(w).setColor(ColorRGBA(200, 40, 40, 128));  // inside the rim
         wheel(w, QPoint(0, 120));
         chooserOf(w).wheelGesture()->scrollTimerFired();
         // A turn on the other axis, still within the same gesture and so within the same undo
         // step.
         wheel(w, QPoint(120, 0));
         chooserOf(w).wheelGesture()->scrollTimerFired();
     },
     2, 1},
};

INSTANTIATE_TEST_SUITE_P(Ways, ChooserContractTest, testing::ValuesIn(kChooserCases),
                         [](const testing::TestParamInfo<ContractCase>& info) { return info.param.name; });

TEST(ToneCurve, SeededFuzzKeepsPointsOrderedAndTheTableFinite)
{
    for (int kind : {0, 3}) {
        Editor e(kind, 300, kind == 3 ? 150 : 300);
        // A fixed seed for each kind, 1234 and 1237, so that a failing run can be repeated.
        std::mt19937 random(1234 + kind);
        // Reaches 40 pixels beyond the 300-pixel width on both sides, so points outside the widget
        // are tried too.
        std::uniform_real_distribution<double> x(-40, 340), y(-40, 340);
        for (int step = 0; step < 2000; ++step) {
            const QPointF at(x(random), y(random));
            // Nothing keeps the events in a sensible order: drags and releases without a press are
            // part of the test.
            switch (random() % 5) {
            case 0: press(e.w, at); break;
            case 1: drag(e.w, at); break;
            case 2: release(e.w, at); hover(e.w, at); break;
            case 3: QTest::keyClick(&e.w, Qt::Key_Delete); break;
            default:
                hover(e.w, at);
                // Cast to int before subtracting, since the generator's values are unsigned and
                // would wrap instead of going negative. The range is -2000 to 1999 on each axis.
                wheel(e.w, QPoint(int(random() % 4000) - 2000, int(random() % 4000) - 2000));
                e.w.wheelGesture()->scrollTimerFired();
            }
            const Curve& c = e.w.curve;
            // Checked after every event, so the step number in the message below names the one
            // that broke the order. Two points must survive any number of deletions.
            ASSERT_GE(c.pointCount(), 2);
            for (int i = 1; i < c.pointCount(); ++i)
                ASSERT_LE(c.point(i - 1).x, c.point(i).x) << "step " << step;
        }
        // The table is checked once per kind, for the curve that all 2000 steps have left.
        for (int i = 0; i < e.w.curve.table.count; ++i)
            ASSERT_TRUE(std::isfinite(e.w.curve.table.items[i]));
    }
}

}  // namespace
