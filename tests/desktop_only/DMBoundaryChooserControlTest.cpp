// The Boundary overlay: its rectangle on screen, which handle the pointer is over,
// dragging sides, corners and the whole box with snapping to the picture's edges, its
// centre and the other margins, the red guides and their timer, margins beyond the
// picture, and values from damaged files.

#include <cmath>
#include <limits>
#include <memory>
#include <regex>
#include <string>

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "desktop_only/DMBoundaryChooserControl.h"
#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"
#include "tests/support/ViewerSupport.h"

using testsupport::quadrantPhoto;
using testsupport::Viewer;
using H = DMBoundaryChooserControl;

namespace {

// A 400 x 300 photo in the 800 x 600 viewer sits 1:1 at (200, 150); a margin of 1 is
// (400 + 300) / 2 = 350 widget pixels.
constexpr double kLeft = 200, kTop = 150, kUnit = 350;

// Delivers one mouse event straight to the widget and returns when it has been handled, so a test
// can check the result on the next line without running an event loop.
void mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    // A Qt move event names no causing button. The buttons held down during it travel separately
    // in the buttons argument, which is what tells a drag from a hover.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w.mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
    // QWidget::event is protected while QObject::event is public and virtual, so the cast reaches
    // the widget's own override.
    static_cast<QObject&>(w).event(&e);  // the overlay alone, not the viewer behind it
}

// Members are destroyed in reverse order, so the overlay goes before the entry and the viewer it
// was built on.
struct Fixture {
    Viewer v;
    ModParameter entry{GrowString("Area")};
    std::unique_ptr<DMBoundaryChooserControl> overlay;
    // Margins in the value's order: left, top, right, bottom.
    Fixture(float left, float top, float right, float bottom)
    {
        entry.setBoundary(left, top, right, bottom);
        v.open(quadrantPhoto(400, 300));
        overlay.reset(new DMBoundaryChooserControl(&entry, v.viewer, v.viewer));
        // Covering the viewer from its origin makes overlay coordinates equal viewer coordinates,
        // so kLeft and kTop can be used directly as pointer positions.
        overlay->setGeometry(0, 0, 800, 600);
    }
    // Returns a reference into the entry, so each read after a drag sees the current margins:
    // edge1 left, edge2 top, edge3 right, edge4 bottom.
    ImageModVariableDataBoundary& value() { return *entry.asBoundary(); }
    void hover(QPointF p) { mouse(*overlay, QEvent::MouseMove, p, Qt::NoButton); }
    void press(QPointF p)
    {
        // The handle is chosen by a move without buttons, as with a real pointer. Tests can
        // therefore check hoveredHandle() after the press to be sure which part they hold.
        hover(p);
        mouse(*overlay, QEvent::MouseButtonPress, p, Qt::LeftButton);
    }
    void moveTo(QPointF p) { mouse(*overlay, QEvent::MouseMove, p, Qt::LeftButton); }
    // The buttons argument holds the state after the event, hence none for a release of the one
    // held button.
    void release(QPointF p) { mouse(*overlay, QEvent::MouseButtonRelease, p, Qt::NoButton); }
};

}  // namespace

TEST(BoundaryChooser, TheRectangleSitsItsMarginsInsideThePicture)
{
    // Four different margins, so two swapped sides would show. Both axes use the same unit: 0.1 is
    // 35 pixels from the left and 0.2 is 70 from the top.
    Fixture f(0.1f, 0.2f, 0.15f, 0.05f);
    const QRectF r = f.overlay->screenRect();
    EXPECT_NEAR(r.left(), kLeft + 35, 1e-3);
    EXPECT_NEAR(r.top(), kTop + 70, 1e-3);
    EXPECT_NEAR(r.left() + r.width(), kLeft + 400 - 52.5, 1e-3);
    EXPECT_NEAR(r.top() + r.height(), kTop + 300 - 17.5, 1e-3);
}

TEST(BoundaryChooser, CornersComeBeforeSidesAndSidesBeforeTheInside)
{
    // The rectangle runs from (235, 185) to (565, 415).
    struct Case {
        QPointF at;
        int code;
    };
    // The reach is checked on both sides of its limit. 408 is 7 pixels from the bottom side at 415
    // and still hits it, while 243 and 227 are 8 pixels from the left side at 235 and give Inside
    // and None. The first point lies on two sides and their corner, and the corner wins.
    const Case cases[] = {
        {{235, 185}, H::TopLeft},     {{570, 185}, H::TopRight},   {{240, 419}, H::BottomLeft},
        {{565, 415}, H::BottomRight}, {{238, 300}, H::LeftSide},   {{400, 188}, H::TopSide},
        {{571, 300}, H::RightSide},   {{400, 408}, H::BottomSide}, {{400, 300}, H::Inside},
        {{243, 300}, H::Inside},      {{227, 300}, H::None},       {{600, 300}, H::None},
    };
    Fixture f(0.1f, 0.1f, 0.1f, 0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x()) + ", " + std::to_string(c.at.y()));
        f.hover(c.at);
        EXPECT_EQ(f.overlay->hoveredHandle(), c.code);
    }
}

TEST(BoundaryChooser, AnEdgeWithinSevenPixelsOfThePictureSnapsToExactlyZeroAndShowsItsGuide)
{
    Fixture f(0.1f, 0.1f, 0.1f, 0.1f);
    QSignalSpy about(f.overlay.get(), &H::aboutToAdjust);
    QSignalSpy did(f.overlay.get(), &H::didAdjust);
    f.press(QPointF(235, 300));
    // The announcement comes at the press, before any margin has changed, so a listener can still
    // read the old value.
    EXPECT_EQ(about.count(), 1);
    f.moveTo(QPointF(kLeft + 6, 300));
    // Following the pointer would give 6 / 350, about 0.017. The exact comparison shows that the
    // snap stores a true zero.
    EXPECT_EQ(f.value().edge1, 0.0f);
    EXPECT_FLOAT_EQ(f.value().edge3, 0.1f);
    EXPECT_EQ(did.count(), 1);
    ASSERT_TRUE(f.overlay->guidesVisible());
    ASSERT_EQ(f.overlay->guideLines().count, 1);
    EXPECT_EQ(f.overlay->guideLines()[0], QLineF(kLeft, kTop, kLeft, kTop + 300)) << "the picture's left edge";
    EXPECT_TRUE(f.overlay->guideTimer().isActive());
    // The timer has just been started by the snap, so nearly its whole interval must still be
    // left.
    EXPECT_GT(f.overlay->guideTimer().remainingTime(), 2500);

    // Beyond the reach the pointer is followed again and the guide goes.
    f.moveTo(QPointF(kLeft + 20, 300));
    // 20 pixels is out of reach of the picture's edge, and 15 short of the other margins at 35
    // pixels, so nothing else catches the edge.
    EXPECT_FLOAT_EQ(f.value().edge1, float(20 / kUnit));
    EXPECT_FALSE(f.overlay->guidesVisible());
    EXPECT_FALSE(f.overlay->guideTimer().isActive());
}

TEST(BoundaryChooser, AnEdgeNearAnotherMarginTakesExactlyItsValue)
{
    struct Case {
        const char* what;
        float left, top, right, bottom;
        double dragTo;  // screen margin of the dragged left edge
        float expected;
    };
    // Computed with the same float conversion as the margin it is compared with, because the test
    // asks for exact equality.
    const float tie = float(37 / kUnit);
    // In the first case 50 pixels is 2.5 from the right margin (0.15 is 52.5) and far from 70 and
    // 17.5. In the second, 40 lies 3 from both the right margin at 43 and the bottom one at 37,
    // and the later in value order wins.
    const Case cases[] = {
        {"the nearest", 0.1f, 0.2f, 0.15f, 0.05f, 50, 0.15f},
        {"the last of two as near", 0.1f, float(100 / kUnit), float(43 / kUnit), tie, 40, tie},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.left, c.top, c.right, c.bottom);
        f.press(QPointF(kLeft + c.left * kUnit, 300));
        ASSERT_EQ(f.overlay->hoveredHandle(), H::LeftSide);
        f.moveTo(QPointF(kLeft + c.dragTo, 300));
        EXPECT_EQ(f.value().edge1, c.expected);
        EXPECT_TRUE(f.overlay->guidesVisible());
        // One indicator from the picture's edge for each margin of that value.
        EXPECT_EQ(f.overlay->guideLines().count, 2);
    }
}

TEST(BoundaryChooser, MovingTheBoxNearTheCentreCentresItExactly)
{
    // The box starts off centre: 17.5 pixels from the left and 52.5 from the right puts its middle
    // at 382.5, against 400 for the picture.
    Fixture f(0.05f, 0.1f, 0.15f, 0.1f);
    f.press(QPointF(400, 300));
    ASSERT_EQ(f.overlay->hoveredHandle(), H::Inside);
    // 14 pixels bring the middle to 396.5, 3.5 short of the centre, and one pixel down leaves it 1
    // off vertically. Both axes are within reach and snap independently, which gives two guides.
    f.moveTo(QPointF(414, 301));
    EXPECT_EQ(f.value().edge1, f.value().edge3);
    EXPECT_EQ(f.value().edge2, f.value().edge4);
    EXPECT_NEAR(f.value().edge1, 0.1f, 1e-6);
    ASSERT_EQ(f.overlay->guideLines().count, 2);
    EXPECT_EQ(f.overlay->guideLines()[0], QLineF(400, kTop, 400, kTop + 300));
    EXPECT_EQ(f.overlay->guideLines()[1], QLineF(kLeft, 300, kLeft + 400, 300));

    // Off the centre, the box follows the pointer by what it moved since the last step.
    f.moveTo(QPointF(474, 301));
    // The expected margin is the one at the press plus all 74 pixels: 17.5 + 74 = 91.5. The 3.5
    // pixels added by the snap must not stay in the drag; going on from the snapped 35 by 60 would
    // give 95.
    EXPECT_FLOAT_EQ(f.value().edge1, 0.05f + float(74 / kUnit));
}

TEST(BoundaryChooser, TheBoxSnapsToAPictureEdgeKeepingItsSize)
{
    Fixture f(0.1f, 0.1f, 0.1f, 0.1f);
    f.press(QPointF(300, 300));
    f.moveTo(QPointF(268, 250));  // 32 left: the left edge lands 3 pixels inside
    EXPECT_EQ(f.value().edge1, 0.0f);
    // The right margin takes up the whole shift including the snap, 35 + 32 + 3 = 70 pixels or
    // 0.2, so the width stays 330.
    EXPECT_NEAR(f.value().edge3, 0.2f, 1e-6);
}

TEST(BoundaryChooser, GuidesGoAtTheTimerOrAtTheRelease)
{
    for (const bool byTimer : {true, false}) {
        SCOPED_TRACE(byTimer ? "timer" : "release");
        Fixture f(0.1f, 0.1f, 0.1f, 0.1f);
        f.press(QPointF(235, 300));
        f.moveTo(QPointF(kLeft + 2, 300));
        ASSERT_TRUE(f.overlay->guidesVisible());
        if (byTimer) {
            testing::internal::CaptureStdout();
            // QTimer::timeout is a private signal that outside code cannot emit, so it is invoked
            // by name. This also spares the test the real wait.
            QMetaObject::invokeMethod(&f.overlay->guideTimer(), "timeout");
            const std::string printed = testing::internal::GetCapturedStdout();
            // The expiry prints one line, and regex_match demands that this is the entire output:
            // the word, a number of one to three digits and a newline.
            EXPECT_TRUE(std::regex_match(printed, std::regex("timeout [0-9]{1,3}\n"))) << printed;
        } else {
            f.release(QPointF(kLeft + 2, 300));
            EXPECT_FALSE(f.overlay->guideTimer().isActive());
        }
        EXPECT_FALSE(f.overlay->guidesVisible());
    }
}

TEST(BoundaryChooser, DraggingBeyondThePictureGivesANegativeMargin)
{
    Fixture f(0.1f, 0.1f, 0.1f, 0.1f);
    f.press(QPointF(235, 185));
    // One corner drag changes two margins. At 50 and 70 pixels outside, both edges are beyond the
    // snapping reach, so the negative values are kept as they are.
    f.moveTo(QPointF(kLeft - 50, kTop - 70));
    EXPECT_FLOAT_EQ(f.value().edge1, float(-50 / kUnit));
    EXPECT_FLOAT_EQ(f.value().edge2, float(-70 / kUnit));
    EXPECT_NEAR(f.overlay->screenRect().left(), kLeft - 50, 1e-3);
}

TEST(BoundaryChooser, APressAwayFromTheBoxIsTheViewersAndChangesNothing)
{
    Fixture f(0.1f, 0.1f, 0.1f, 0.1f);
    QSignalSpy about(f.overlay.get(), &H::aboutToAdjust);
    QSignalSpy did(f.overlay.get(), &H::didAdjust);
    f.hover(QPointF(700, 500));
    // Built here rather than through the helper because the test needs the event afterwards, to
    // read whether it was accepted.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(700, 500), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(f.overlay.get())->event(&press);
    // Mouse events start out accepted, so this proves the overlay ignored it. Qt passes an ignored
    // press on to the parent widget.
    EXPECT_FALSE(press.isAccepted());
    // The pointer is now over the box with the button held, yet no drag may begin, since the press
    // did not take hold of it.
    f.moveTo(QPointF(300, 300));
    EXPECT_FLOAT_EQ(f.value().edge1, 0.1f);
    EXPECT_EQ(about.count(), 0);
    EXPECT_EQ(did.count(), 0);
    EXPECT_FALSE(f.overlay->guidesVisible());
}

TEST(BoundaryChooser, MarginsFromADamagedFileAreDrawnClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Fixture f(nan, 1e30f, -1e30f, std::numeric_limits<float>::infinity());
    const QRectF r = f.overlay->screenRect();
    EXPECT_NEAR(r.left(), kLeft, 1e-3) << "NaN draws as 0";
    EXPECT_NEAR(r.top(), kTop + kUnit, 1e-3);
    EXPECT_NEAR(r.left() + r.width(), kLeft + 400 + kUnit, 1e-3);
    // Infinity clamps to 1 like the huge top margin, so the box is upside down: its top is at 500
    // and its bottom at 100.
    EXPECT_NEAR(r.top() + r.height(), kTop + 300 - kUnit, 1e-3);
    // A drag starts from the drawn box, so nothing of the damage spreads.
    f.press(QPointF(kLeft, 300));
    // The press at y 300 lies between those two, so the left side must be found even with the
    // height negative.
    ASSERT_EQ(f.overlay->hoveredHandle(), H::LeftSide);
    f.moveTo(QPointF(kLeft + 100, 300));
    EXPECT_FLOAT_EQ(f.value().edge1, float(100 / kUnit));
    EXPECT_FALSE(std::isnan(f.value().edge3));
    // Painting must also cope with the remaining extreme margins; the check is that the call
    // returns.
    f.overlay->grab();
}

TEST(BoundaryChooser, SidesAreBlueTheHoveredOneOrangeAndGuidesRed)
{
    // Antialiased lines on whole pixels cover two rows at half strength: compare colours.
    const auto colourAt = [](const QImage& shot, int x, int y) {
        const QColor c = shot.pixelColor(x, y);
        // Dropping the alpha lets a half-covered line pixel match its full colour. An untouched
        // pixel becomes black, which is far from the three colours tested.
        return c.alpha() == 0 ? QColor(0, 0, 0, 0) : QColor(c.red(), c.green(), c.blue());
    };
    const auto near = [](QColor a, QColor b) {
        // The tolerance absorbs the rounding that comes from storing half-transparent pixels with
        // premultiplied colour.
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
               std::abs(a.blue() - b.blue()) <= 8;
    };
    const QColor blue(55, 133, 205), orange(255, 136, 26), red(255, 0, 0);
    Fixture f(0.1f, 0.1f, 0.1f, 0.1f);
    f.hover(QPointF(400, 186));
    QImage shot = f.overlay->grab().toImage();
    EXPECT_TRUE(near(colourAt(shot, 400, 185), orange)) << "the hovered top side";
    EXPECT_TRUE(near(colourAt(shot, 400, 415), blue)) << "the bottom side";
    // The corner touches the hovered top side but is a handle of its own, so it keeps the resting
    // colour.
    EXPECT_TRUE(near(colourAt(shot, 235, 185), blue)) << "a corner";
    EXPECT_EQ(shot.pixelColor(400, 300).alpha(), 0) << "the inside stays clear";

    f.hover(QPointF(400, 300));
    shot = f.overlay->grab().toImage();
    EXPECT_TRUE(near(colourAt(shot, 400, 415), orange)) << "moving the box lights every side";
    EXPECT_TRUE(near(colourAt(shot, 565, 415), orange)) << "and every corner";

    f.press(QPointF(235, 300));
    f.moveTo(QPointF(kLeft + 3, 300));
    shot = f.overlay->grab().toImage();
    // Ten pixels below the picture's top is y 160, above the box's top at 185. The snapped left
    // side shares the guide's column but does not reach this row, so the red is the guide's alone.
    EXPECT_TRUE(near(colourAt(shot, int(kLeft), int(kTop) + 10), red)) << "the edge guide";
}
