// The flat push button: which picture each state draws, the drawn sizes, the delayed
// help label and its placement, and the clean-up of the parent-owned label.

#include <ostream>

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"

namespace {

// The normal picture is red and the alternate one green throughout, so a single pixel tells which
// of them was drawn.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);

// Returns a pixmap that nobody owns yet. setPixmaps takes it over, and the button deletes it when
// new pictures are set or when it is destroyed itself.
QPixmap* solidPixmap(int w, int h, QRgb color, qreal ratio = 1.0)
{
    auto* pixmap = new QPixmap(w, h);
    pixmap->fill(QColor(color));
    pixmap->setDevicePixelRatio(ratio);
    return pixmap;
}

QRgb pixelAt(QWidget& w, int x, int y)
{
    // grab() paints the widget without it being shown. The fixed format makes the result
    // comparable with qRgb values, which are fully opaque.
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

struct StateCase {
    bool checkable;
    bool down;
    bool checked;
    QRgb expected;
};

std::ostream& operator<<(std::ostream& os, const StateCase& c)
{
    return os << (c.checkable ? "checkable" : "plain") << (c.down ? " down" : "") << (c.checked ? " checked" : "");
}

class DMPushButtonStates : public testing::TestWithParam<StateCase> {};

}  // namespace

TEST_P(DMPushButtonStates, DrawsTheAlternatePictureWhenDownXorChecked)
{
    const StateCase c = GetParam();
    DMPushButton button;
    button.setPixmaps(solidPixmap(64, 44, kRed), solidPixmap(64, 44, kGreen), true, true);
    // Must come before setChecked, because Qt ignores setChecked on a button that is not
    // checkable.
    button.setCheckable(c.checkable);
    button.setChecked(c.checked);
    // Changes only the state that is drawn; setDown sends neither pressed nor clicked.
    button.setDown(c.down);
    EXPECT_EQ(pixelAt(button, 16, 11), c.expected);
}

// The alternate picture is expected when exactly one of down and checked holds, so the last row,
// with both, is red again. A plain button cannot be checked, so those combinations are left out.
INSTANTIATE_TEST_SUITE_P(Table, DMPushButtonStates,
                         testing::Values(StateCase{false, false, false, kRed},
                                         StateCase{false, true, false, kGreen},
                                         StateCase{true, false, false, kRed},
                                         StateCase{true, true, false, kGreen},
                                         StateCase{true, false, true, kGreen},
                                         StateCase{true, true, true, kRed}));

TEST(DMPushButton, ANormalPictureAloneShowsAtHalfOpacityWhileChecked)
{
    DMPushButton button;
    button.setPixmaps(solidPixmap(64, 44, kRed), nullptr, true, false);
    // This works because the last argument of setPixmaps is false and leaves the size free. The
    // picture then covers x 4 to 35 and y 4 to 25, so (1, 1) is background and (20, 15) lies
    // inside the picture.
    button.resize(40, 30);  // a margin of background around the 32 x 22 picture
    button.setCheckable(true);
    EXPECT_EQ(pixelAt(button, 20, 15), kRed);
    button.setChecked(true);
    const QRgb background = pixelAt(button, 1, 1);
    const QRgb half = pixelAt(button, 20, 15);
    // Half red over the background: a background of 240 gives 247 for red and 120 for green. The
    // tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(qRed(half), (255 + qRed(background)) / 2, 2);
    EXPECT_NEAR(qGreen(half), qGreen(background) / 2, 2);
    button.setDown(true);  // pressing a checked button shows the normal state again
    EXPECT_EQ(pixelAt(button, 20, 15), kRed);
}

TEST(DMPushButton, WithNoPictureNothingIsDrawnInEitherState)
{
    DMPushButton button;
    button.setPixmaps(nullptr, nullptr, true, false);
    button.resize(20, 20);
    // Taken in the normal state and compared with the same spot while down, so a pressed frame or
    // shade drawn by the style would show up as well.
    const QRgb background = pixelAt(button, 10, 10);
    button.setDown(true);
    EXPECT_EQ(pixelAt(button, 10, 10), background);
    EXPECT_EQ(pixelAt(button, 0, 0), background);
}

struct FitCase {
    int normalW, normalH;
    qreal normalRatio;
    // The ratio above applies only to the normal picture; the alternate one is made with ratio 1.
    int alternateW, alternateH;  // 0 x 0: no alternate picture
    int normalCount;             // 0: no normal picture
    QSize expected;
};

std::ostream& operator<<(std::ostream& os, const FitCase& c)
{
    return os << c.normalCount * c.normalW << "x" << c.normalCount * c.normalH << "@" << c.normalRatio << " + "
              << c.alternateW << "x" << c.alternateH;
}

class DMPushButtonFit : public testing::TestWithParam<FitCase> {};

TEST_P(DMPushButtonFit, FixesTheButtonToThePicturesDrawnSize)
{
    const FitCase c = GetParam();
    DMPushButton button;
    QPixmap* normal = c.normalCount ? solidPixmap(c.normalW, c.normalH, kRed, c.normalRatio) : nullptr;
    QPixmap* alternate = c.alternateW ? solidPixmap(c.alternateW, c.alternateH, kGreen) : nullptr;
    button.setPixmaps(normal, alternate, true, true);
    EXPECT_EQ(button.size(), c.expected);
    // Equal minimum and maximum sizes mean a layout cannot stretch or shrink the button.
    EXPECT_EQ(button.minimumSize(), c.expected);
    EXPECT_EQ(button.maximumSize(), c.expected);
}

// The drawn size is half the pixel size, divided by the pixel ratio: 64 x 44 at ratio 2 gives 16 x
// 11. With two pictures each side takes the larger value, so 64 x 44 with 80 x 20 gives 40 x 22.
// Odd sizes round down, so 63 x 45 gives 31 x 22, and no picture at all gives 0 x 0.
INSTANTIATE_TEST_SUITE_P(Table, DMPushButtonFit,
                         testing::Values(FitCase{64, 44, 1.0, 0, 0, 1, QSize(32, 22)},
                                         FitCase{64, 44, 2.0, 0, 0, 1, QSize(16, 11)},
                                         FitCase{0, 0, 1.0, 0, 0, 0, QSize(0, 0)},
                                         FitCase{64, 44, 1.0, 80, 20, 1, QSize(40, 22)},
                                         FitCase{63, 45, 1.0, 0, 0, 1, QSize(31, 22)}));

TEST(DMPushButton, WithoutFitTheSizeIsLeftAlone)
{
    DMPushButton button;
    button.resize(70, 30);
    button.setPixmaps(solidPixmap(64, 44, kRed), nullptr, false, false);
    EXPECT_EQ(button.size(), QSize(70, 30));
}

TEST(DMPushButton, DrawsThePictureCentredAtHalfItsPixelSize)
{
    DMPushButton button;
    button.setPixmaps(solidPixmap(64, 44, kRed), nullptr, true, false);
    // The odd height leaves 39 spare rows, so 19 go above the picture and 20 below.
    button.resize(100, 61);
    const QImage shot = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // left = (100 - 32) / 2 = 34, top = (61 - 22) / 2 = 19
    EXPECT_EQ(shot.pixel(34, 19), kRed);
    // The last pixel inside: 34 + 32 - 1 = 65 and 19 + 22 - 1 = 40. The four checks at the end
    // step one pixel past the left, right, top and bottom edges.
    EXPECT_EQ(shot.pixel(65, 40), kRed);
    const QRgb background = shot.pixel(0, 0);
    // Without this, a picture filling the whole button would pass the four edge checks below.
    EXPECT_NE(background, kRed);
    EXPECT_EQ(shot.pixel(33, 19), background);
    EXPECT_EQ(shot.pixel(66, 40), background);
    EXPECT_EQ(shot.pixel(34, 18), background);
    EXPECT_EQ(shot.pixel(34, 41), background);
}

namespace {

// Counts its own destruction, to see which pictures the button deleted.
class CountedPixmap : public QPixmap {
public:
    CountedPixmap(int* deaths) : QPixmap(4, 4), deaths_(deaths) {}
    // Runs even when the button deletes through a QPixmap pointer, because that destructor is
    // virtual. The counter has to outlive the pixmap, so the test declares its counters outside
    // the button's block.
    ~CountedPixmap() override { ++*deaths_; }

private:
    int* deaths_;
};

}  // namespace

TEST(DMPushButton, SettingPicturesDeletesTheOnesGivenBefore)
{
    int firstDeaths = 0;
    int secondDeaths = 0;
    {
        DMPushButton button;
        button.setPixmaps(new CountedPixmap(&firstDeaths), new CountedPixmap(&firstDeaths), false, false);
        button.setPixmaps(new CountedPixmap(&secondDeaths), nullptr, false, false);
        EXPECT_EQ(firstDeaths, 2);
        // The new picture must still be alive here; it goes only with the button at the end of the
        // block, which brings the count to 1.
        EXPECT_EQ(secondDeaths, 0);
    }
    EXPECT_EQ(secondDeaths, 1);
}

TEST(DMPushButton, TakesNoFocusIsFlatAndAPressReleasedOutsideStillClicks)
{
    QWidget parent;
    parent.resize(300, 300);
    auto* button = new DMPushButton(&parent);
    button->setGeometry(10, 10, 40, 20);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button->isFlat());
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The point is relative to the 40 x 20 button and so lies well outside it. A standard
    // QPushButton would send no click for such a release.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(250, 250));
    EXPECT_EQ(clicked.count(), 1);
}

namespace {

void sendEnter(QWidget* w)
{
    // The event is made by hand and delivered at once, so the test does not depend on where the
    // real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w, &enter);
}

void sendLeave(QWidget* w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// A shown 400 x 300 parent with one button at `place` whose help text is `text`.
struct ButtonInParent {
    QWidget parent;
    DMPushButton* button;

    explicit ButtonInParent(const char* text, QRect place = QRect(100, 150, 40, 20))
    {
        parent.resize(400, 300);
        button = new DMPushButton(&parent);
        button->setGeometry(place);
        button->setTooltipText(text);
        // The label becomes a child of this parent, and isVisible() is true only while the parent
        // is shown too.
        parent.show();
    }
    // Counts labels at any depth below the parent. The fixture makes none itself, so every label
    // found is a help label.
    int labelCount() { return parent.findChildren<QLabel*>().size(); }
};

}  // namespace

TEST(DMPushButton, TheHelpLabelShowsOneSecondAfterEnter)
{
    ButtonInParent t("Adds a tab");
    DMPushButton* button = t.button;
    sendEnter(button);
    // Well short of the second. The label is created only when it is first needed, so until then
    // the pointer is null, not just hidden.
    QTest::qWait(700);
    EXPECT_EQ(button->tooltipLabel(), nullptr) << "shown too early";
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->tooltipLabel() && button->tooltipLabel()->isVisible(); }, 3000));
    EXPECT_EQ(button->tooltipLabel()->text(), QString("Adds a tab"));
    // The label belongs to the button's parent, which lets it reach beyond the small button
    // without being clipped.
    EXPECT_EQ(button->tooltipLabel()->parentWidget(), &t.parent);
    EXPECT_EQ(button->tooltipLabel()->width(), 220);
    sendLeave(button);
    // Leaving hides the label but keeps it, so the pointer can still be used.
    EXPECT_FALSE(button->tooltipLabel()->isVisible());
}

TEST(DMPushButton, LeavingWithinASecondShowsNoLabel)
{
    ButtonInParent t("Adds a tab");
    DMPushButton* button = t.button;
    sendEnter(button);
    QTest::qWait(300);
    sendLeave(button);
    // Together with the 300 ms before, this goes past the one second mark, so a timer still
    // running after the leave would have fired.
    QTest::qWait(1200);
    EXPECT_EQ(button->tooltipLabel(), nullptr);
    EXPECT_EQ(t.labelCount(), 0);
}

TEST(DMPushButton, AnEmptyTextNeverShowsALabelButEnterAndLeaveAreStillSignalled)
{
    ButtonInParent t("");
    DMPushButton* button = t.button;
    QSignalSpy entered(button, &DMPushButton::mouseEnter);
    QSignalSpy left(button, &DMPushButton::mouseExit);
    sendEnter(button);
    // Calls the timer's handler directly instead of waiting a second, so it is the empty text and
    // not a stopped timer that prevents the label.
    button->tooltipTimerFired();
    sendLeave(button);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(button->tooltipLabel(), nullptr);
    EXPECT_EQ(t.labelCount(), 0);
}

TEST(DMPushButton, APressHidesTheLabel)
{
    ButtonInParent t("Help");
    DMPushButton* button = t.button;
    button->tooltipTimerFired();
    ASSERT_NE(button->tooltipLabel(), nullptr);
    EXPECT_TRUE(button->tooltipLabel()->isVisible());
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_FALSE(button->tooltipLabel()->isVisible());
    QTest::mouseRelease(button, Qt::LeftButton);
}

namespace {

enum class Expect { Above, LeftAbove, Below, LeftBelow };

struct PlacementCase {
    QRect button;
    Expect where;
};

std::ostream& operator<<(std::ostream& os, const PlacementCase& c)
{
    return os << "button at " << c.button.x() << "," << c.button.y();
}

class DMPushButtonLabelPlacement : public testing::TestWithParam<PlacementCase> {};

}  // namespace

TEST_P(DMPushButtonLabelPlacement, StaysInsideTheParentOnTheRightAndTop)
{
    const PlacementCase c = GetParam();
    ButtonInParent t("A help text long enough to wrap onto a second line of the label", c.button);
    DMPushButton* button = t.button;
    button->tooltipTimerFired();
    QLabel* label = button->tooltipLabel();
    ASSERT_NE(label, nullptr);
    // The height depends on the font and on how the text wraps, so it is read from the label; only
    // the width of 220 is fixed.
    const int lh = label->height();
    const int bx = c.button.x();
    const int by = c.button.y();
    QPoint expected;
    switch (c.where) {
    // Above, the label's lower edge meets the button's top. The left variants put its right edge
    // at the button's left side, and the lower ones start at the button's bottom edge.
    case Expect::Above: expected = QPoint(bx - 2, by - lh); break;
    case Expect::LeftAbove: expected = QPoint(bx - 220, by - lh); break;
    case Expect::Below: expected = QPoint(bx - 2, by + c.button.height()); break;
    case Expect::LeftBelow: expected = QPoint(bx - 220, by + c.button.height()); break;
    }
    EXPECT_EQ(label->pos(), expected);
    EXPECT_TRUE(label->isVisible());
}

// The parent is 400 wide. At x = 100 the label spans 98 to 318 and fits; at x = 360 it would reach
// 578, so it moves left to 140. A button at y = 0 has no room above, so its label starts at y =
// 20.
INSTANTIATE_TEST_SUITE_P(Table, DMPushButtonLabelPlacement,
                         testing::Values(PlacementCase{QRect(100, 150, 40, 20), Expect::Above},
                                         PlacementCase{QRect(360, 150, 40, 20), Expect::LeftAbove},
                                         PlacementCase{QRect(100, 0, 40, 20), Expect::Below},
                                         PlacementCase{QRect(360, 0, 40, 20), Expect::LeftBelow}));

TEST(DMPushButton, DeletingTheButtonWhileItsLabelShowsLeavesNoLabel)
{
    ButtonInParent t("Help");
    DMPushButton* button = t.button;
    button->tooltipTimerFired();
    ASSERT_EQ(t.labelCount(), 1);
    // The label is the parent's child, so Qt would keep it when only the button goes. The button
    // has to remove it itself, or help text would stay on screen for a button that is gone.
    delete button;
    EXPECT_EQ(t.labelCount(), 0);
}

TEST(DMPushButton, TheLabelIsMadeOnceAndReused)
{
    ButtonInParent t("First");
    DMPushButton* button = t.button;
    button->tooltipTimerFired();
    QLabel* first = button->tooltipLabel();
    // The new text is expected on the existing label the next time the timer fires, without a
    // second label being made.
    button->setTooltipText("Second");
    button->tooltipTimerFired();
    EXPECT_EQ(button->tooltipLabel(), first);
    EXPECT_EQ(first->text(), QString("Second"));
    EXPECT_EQ(t.labelCount(), 1);
}

TEST(DMPushButton, AButtonWithoutAParentShowsNoLabel)
{
    DMPushButton button;
    button.setTooltipText("Help");
    // The label lives in the button's parent, so without one there is nowhere to put it, even
    // though the text is set.
    button.tooltipTimerFired();
    EXPECT_EQ(button.tooltipLabel(), nullptr);
}

TEST(DMPushButton, AParentDeletedWhileTheLabelShowsTakesButtonAndLabelCleanly)
{
    auto* parent = new QWidget;
    parent->resize(400, 300);
    auto* button = new DMPushButton(parent);
    button->setGeometry(100, 150, 40, 20);
    button->setTooltipText("Help");
    // A QPointer turns null when its object is destroyed, so the test can ask about the label
    // after the parent has gone. The button and the label are both children of that parent and are
    // both destroyed within its destructor.
    QPointer<QLabel> label;
    button->tooltipTimerFired();
    label = button->tooltipLabel();
    ASSERT_FALSE(label.isNull());
    delete parent;
    EXPECT_TRUE(label.isNull());
}

TEST(DMPushButton, ALabelDeletedByItsParentLeavesTheButtonWorking)
{
    ButtonInParent t("Help");
    t.button->tooltipTimerFired();
    // Stands for a parent that deletes its children on its own. The button must notice that the
    // label has gone, return null and build another one on the next firing instead of using the
    // old pointer.
    delete t.button->tooltipLabel();
    EXPECT_EQ(t.button->tooltipLabel(), nullptr);
    t.button->tooltipTimerFired();  // a fresh label
    ASSERT_NE(t.button->tooltipLabel(), nullptr);
    EXPECT_TRUE(t.button->tooltipLabel()->isVisible());
}
