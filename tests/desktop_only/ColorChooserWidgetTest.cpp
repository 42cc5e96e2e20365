// The colour chooser: the layout of both modes, the wheel's mapping of points to hue and
// strength and back, the centre snap, copy and paste, typed values and the dropper.

#include <cmath>
#include <ostream>

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/ColorChooserWidget.h"
#include "desktop_only/DMPushButton.h"
#include "tests/support/LocaleGuard.h"

namespace {

// Goes through sendEvent, so the widget's handler has run by the time this returns and a test can
// check the result on its next line. The position is a QPointF, which lets a caller aim between
// pixels.
void press(QWidget& w, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, w.mapToGlobal(at.toPoint()), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// A move has no button of its own, so the event carries NoButton and reports the left button as
// held; that held state is what makes it a drag.
void dragTo(QWidget& w, QPointF at)
{
    QMouseEvent e(QEvent::MouseMove, at, w.mapToGlobal(at.toPoint()), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

void release(QWidget& w, QPointF at)
{
    // The button being released is named, but the held set is already empty, as Qt reports it once
    // the button is up.
    QMouseEvent e(QEvent::MouseButtonRelease, at, w.mapToGlobal(at.toPoint()), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// The copied colour is a static pointer shared by the choosers, so a copy made in one test would
// still be there in the next. Freeing and clearing it here lets the paste test start with nothing
// copied, whatever ran before it.
struct ChooserFixture : testing::Test {
    void SetUp() override
    {
        delete ColorChooserWidget::copiedColor;
        ColorChooserWidget::copiedColor = nullptr;
    }
};

using ColorChooser = ChooserFixture;

TEST_F(ColorChooser, PickerLayoutAt300By130)
{
    ColorChooserWidget c(nullptr, 0);
    c.setControlSize(300, 130);
    c.show();
    // A QRect built from two points includes both, so this field is 105 - 28 + 1 = 78 pixels high
    // and 286 wide, which is 300 less a margin of 7 on each side.
    EXPECT_EQ(c.fieldArea(), QRect(QPoint(7, 28), QPoint(292, 105)));
    EXPECT_EQ(c.fieldArea().height(), 78);
    EXPECT_EQ(c.hueArea(), QRect(QPoint(7, 109), QPoint(292, 122)));
    EXPECT_EQ(c.previewArea(), QRect(7, 7, 27, 18));
    // The entries are placed from the right edge in steps of 40, so they move with the width while
    // the preview and the dropper stay at the left.
    EXPECT_EQ(c.entry(2)->pos(), QPoint(300 - 47, 7));
    EXPECT_EQ(c.entry(1)->pos(), QPoint(300 - 87, 7));
    EXPECT_EQ(c.entry(0)->pos(), QPoint(300 - 127, 7));
    EXPECT_EQ(c.caption()->x(), 300 - 131 - c.caption()->width());
    EXPECT_EQ(c.dropperButton()->geometry(), QRect(37, 7, 22, 22));
    EXPECT_TRUE(c.entry(0)->isVisible());
}

TEST_F(ColorChooser, NarrowPickerHidesTheEntries)
{
    ColorChooserWidget c(nullptr, 0);
    // Shown before resizing, because isVisible() is false for any child of a hidden window and the
    // checks at 189 would then pass without proving anything. 190 is the narrowest width that
    // keeps the entries.
    c.show();
    c.setControlSize(190, 130);
    EXPECT_TRUE(c.entry(0)->isVisible());
    c.setControlSize(189, 130);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(c.entry(i)->isVisible());
    EXPECT_FALSE(c.caption()->isVisible());
}

TEST_F(ColorChooser, WheelLayoutAt150)
{
    ColorChooserWidget c(nullptr, 1);
    c.setControlSize(150, 150);
    c.show();
    // 150 less 7 on each side leaves a wheel 136 across, so its radius is 68 and its centre is at
    // (75, 75). The presses in the wheel tests below rely on these numbers.
    EXPECT_EQ(c.hueArea(), QRect(7, 7, 136, 136));
    EXPECT_EQ(c.dropperButton()->pos(), QPoint(0, 0));
}

struct WheelCase {
    float hue;       // turns
    float strength;
};

// GoogleTest finds this operator and prints a failing parameter as, for example, 0.25/0.5 instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const WheelCase& c)
{
    return os << c.hue << "/" << c.strength;
}

class WheelMappingTest : public testing::TestWithParam<WheelCase> {};

TEST_P(WheelMappingTest, WheelPointAndSetFromPointRoundTrip)
{
    ColorChooserWidget c(nullptr, 1);
    c.setControlSize(150, 150);
    c.show();
    c.setFromPoint(c.wheelPoint(GetParam().hue, GetParam().strength), false);
    // The hue may come back as a negative turn, so one turn is added before comparing: -0.1 and
    // 0.9 are the same direction. In wheel mode the strength is read back through alpha().
    float hue = c.hue() < 0 ? c.hue() + 1.0f : c.hue();
    EXPECT_NEAR(hue, GetParam().hue, 1e-4);
    EXPECT_NEAR(c.alpha(), GetParam().strength, 1e-4);
}

const WheelCase kWheelCases[] = {{0.0f, 1.0f}, {0.25f, 0.5f}, {0.6f, 0.2f}, {0.9f, 0.75f}};

INSTANTIATE_TEST_SUITE_P(Points, WheelMappingTest, testing::ValuesIn(kWheelCases));

TEST_F(ColorChooser, TopRimIsRedAndLeftRimIsAQuarterTurn)
{
    ColorChooserWidget c(nullptr, 1);
    c.setControlSize(150, 150);
    c.show();
    press(c, QPointF(75, 7));
    EXPECT_NEAR(c.hue(), 0.0f, 1e-6);
    EXPECT_NEAR(c.alpha(), 1.0f, 1e-6);
    EXPECT_EQ(c.color(), ColorRGBA(255, 0, 0, 255));
    // The left rim gives a quarter turn, so hue grows anticlockwise from red at the top.
    press(c, QPointF(7, 75));
    EXPECT_NEAR(c.hue(), 0.25f, 1e-6);
}

TEST_F(ColorChooser, CentrePressIsNearlyNothingAndADragIntoTheCentreSnapsToBlack)
{
    ColorChooserWidget c(nullptr, 1);
    c.setControlSize(150, 150);
    c.show();
    // A press beside the centre (not a drag into it) keeps a sliver of strength.
    press(c, QPointF(76, 75));
    EXPECT_GT(c.alpha(), 0.0f);
    // The press is 1 pixel from the centre of a wheel of radius 68. A linear scale would give
    // about 0.015, so this bound also requires strength to rise more slowly than distance near the
    // centre.
    EXPECT_LT(c.alpha(), 0.01f);
    EXPECT_EQ(c.value(), 1.0f);
    // Ends the first press, so the drag that follows starts from its own press near the rim.
    release(c, QPointF(75, 75));
    press(c, QPointF(75, 10));
    dragTo(c, QPointF(75, 40));
    EXPECT_GT(c.alpha(), 0.1f);
    // About 1.4 pixels from the centre, close to where the plain press above kept some strength.
    // Arriving by a drag makes the difference: the colour becomes zero in all four channels.
    dragTo(c, QPointF(76, 76));
    EXPECT_EQ(c.color(), ColorRGBA(0, 0, 0, 0));
}

TEST_F(ColorChooser, PasteCarriesAlphaAndIsDisabledUntilACopy)
{
    ColorChooserWidget from(nullptr, 0);
    ColorChooserWidget to(nullptr, 0);
    from.show();
    to.show();
    press(to, QPointF(10, 10), Qt::RightButton);
    EXPECT_FALSE(to.pasteAction()->isEnabled());
    to.contextMenu()->hide();
    from.setColor(ColorRGBA(10, 200, 30, 128));
    from.copyColor();
    // The menu has to be opened again after the copy, since the paste action's enabled state is
    // checked as it stands after a right press.
    press(to, QPointF(10, 10), Qt::RightButton);
    EXPECT_TRUE(to.pasteAction()->isEnabled());
    to.contextMenu()->hide();
    // The spies are attached only now, so they count the signals of the paste alone.
    QSignalSpy started(&to, &ColorChooserWidget::editingStarted);
    QSignalSpy changed(&to, &ColorChooserWidget::colorChanged);
    to.pasteAction()->trigger();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NEAR(to.color().a, 128.0f, 1e-3);
    EXPECT_NEAR(to.color().g, 200.0f, 1e-3);
    // Into a wheel only the hue and the alpha carry.
    ColorChooserWidget wheel(nullptr, 1);
    wheel.pasteColor();
    EXPECT_NEAR(wheel.alpha(), 128.0f / 255.0f, 1e-6);
    // The copied colour has a saturation of 0.95 (1 - 10/200), so a full 1 here shows that the
    // wheel did not take it over.
    EXPECT_EQ(wheel.saturation(), 1.0f);
}

struct TypedCase {
    const char* r;
    const char* g;
    const char* b;
    ColorRGBA expected;
};

std::ostream& operator<<(std::ostream& os, const TypedCase& c)
{
    return os << c.r << " " << c.g << " " << c.b;
}

class ChooserTypedTest : public ChooserFixture, public testing::WithParamInterface<TypedCase> {};

TEST_P(ChooserTypedTest, TypedValuesAreClampedAndOneUndoStep)
{
    ColorChooserWidget c(nullptr, 0);
    // Starts from blue so that the rows expecting no blue prove a change: "abc" must turn 255 into
    // 0, not leave the old value standing.
    c.setColor(ColorRGBA(0, 0, 255, 255));
    QSignalSpy started(&c, &ColorChooserWidget::editingStarted);
    QSignalSpy changed(&c, &ColorChooserWidget::colorChanged);
    const char* texts[3] = {GetParam().r, GetParam().g, GetParam().b};
    for (int i = 0; i < 3; ++i) {
        // Selecting the text first makes the typed keys replace the old number instead of adding
        // to it.
        c.entry(i)->selectAll();
        QTest::keyClicks(c.entry(i), texts[i]);
    }
    // Emitted by hand from one entry only, after all three were typed. That single signal must
    // apply all three values together, which is why one start and one change are expected.
    emit c.entry(2)->editingFinished();
    const ColorRGBA got = c.color();
    EXPECT_NEAR(got.r, GetParam().expected.r, 0.01);
    EXPECT_NEAR(got.g, GetParam().expected.g, 0.01);
    EXPECT_NEAR(got.b, GetParam().expected.b, 0.01);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(), 1);
}

const TypedCase kTypedCases[] = {
    {"255", "128", "0", ColorRGBA(255, 128, 0, 255)},
    {"300", "-5", "abc", ColorRGBA(255, 0, 0, 255)},
    {"nan", "10", "10", ColorRGBA(0, 10, 10, 255)},
};

INSTANTIATE_TEST_SUITE_P(Texts, ChooserTypedTest, testing::ValuesIn(kTypedCases));

TEST_F(ColorChooser, GreyKeepsTheHueAndUneditedEntriesApplyNothing)
{
    ColorChooserWidget c(nullptr, 0);
    c.setColor(ColorRGBA(0, 255, 0, 255));  // hue a third of a turn
    QSignalSpy changed(&c, &ColorChooserWidget::colorChanged);
    // Nothing has been typed yet, so finishing an entry must not report a change.
    emit c.entry(0)->editingFinished();
    EXPECT_EQ(changed.count(), 0);
    for (int i = 0; i < 3; ++i) {
        c.entry(i)->selectAll();
        QTest::keyClicks(c.entry(i), "100");
    }
    emit c.entry(0)->editingFinished();
    EXPECT_EQ(changed.count(), 1);
    // Equal channels have no hue of their own, so the third of a turn from the earlier green must
    // be kept and not reset to 0.
    EXPECT_NEAR(c.hue(), 1.0f / 3.0f, 1e-5);
    EXPECT_NEAR(c.color().r, 100.0f, 0.01);
}

TEST_F(ColorChooser, TypedNumbersUseAPointUnderACommaLocale)
{
    testsupport::CommaLocaleScope comma;
    // Without a comma locale in force the test would pass without checking anything, so it stops
    // here.
    ASSERT_TRUE(comma.active());
    ColorChooserWidget c(nullptr, 0);
    c.entry(0)->selectAll();
    QTest::keyClicks(c.entry(0), "127.5");
    emit c.entry(0)->editingFinished();
    EXPECT_NEAR(c.color().r, 127.5f, 0.01);
    c.setColor(ColorRGBA(64.75f, 0, 0, 255));
    // The entry shows the whole part, cut and not rounded: 64.75 reads "64". The typed 127.5 above
    // still kept its fraction in the colour.
    EXPECT_EQ(c.entry(0)->text(), "64");
}

TEST_F(ColorChooser, DropperAppliesTheResetColourThenAsksForAPick)
{
    ColorChooserWidget c(nullptr, 0);
    c.setColor(ColorRGBA(10, 10, 10, 255));
    std::vector<std::string> order;
    QObject::connect(&c, &ColorChooserWidget::editingStarted, [&](QWidget*) { order.push_back("started"); });
    QObject::connect(&c, &ColorChooserWidget::colorChanged, [&](QWidget*) { order.push_back("changed"); });
    QObject::connect(&c, &ColorChooserWidget::pickerRequested, [&] { order.push_back("picker"); });
    // A press alone is enough to ask for a pick. No reset colour has been set yet, so no edit is
    // reported before it.
    QTest::mousePress(c.dropperButton(), Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<std::string>{"picker"}));
    order.clear();
    c.pickerResetColor = ColorRGBA(255, 255, 255, 255);
    // The order was cleared before this release, so the exact list expected below also shows that
    // letting go reports nothing.
    QTest::mouseRelease(c.dropperButton(), Qt::LeftButton);
    QTest::mousePress(c.dropperButton(), Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<std::string>{"started", "changed", "picker"}));
    EXPECT_EQ(c.color(), ColorRGBA(255, 255, 255, 255));
}

TEST_F(ColorChooser, WheelModePictureHasARedTopAndATransparentCorner)
{
    const QImage wheel = ColorChooserWidget::buildWheelImage(136);
    EXPECT_EQ(wheel.format(), QImage::Format_ARGB32);
    const QRgb top = wheel.pixel(68, 2);
    // Two pixels inside the rim the colour is not quite at full strength, so a little green is
    // allowed. The corner is about 96 pixels from the centre, well outside the radius of 68, and
    // so transparent.
    EXPECT_EQ(qRed(top), 255);
    EXPECT_LT(qGreen(top), 40);
    EXPECT_EQ(qAlpha(wheel.pixel(0, 0)), 0);
    EXPECT_EQ(wheel.pixel(68, 68), qRgba(255, 255, 255, 255));  // the centre is unsaturated
}

}  // namespace
