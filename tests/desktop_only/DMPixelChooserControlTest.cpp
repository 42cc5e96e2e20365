// The Pixel overlay: where points are drawn (pixels, fractions, the unplaced centre,
// values from damaged files), a click that places a single point and a drag that pans
// instead, hovering and dragging handles, sides and the whole polygon, and what it paints.

#include <memory>
#include <vector>

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "desktop_only/DMPixelChooserControl.h"
#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"
#include "tests/support/ViewerSupport.h"

using testsupport::quadrantPhoto;
using testsupport::Viewer;

namespace {

// A 400 x 300 photo in the 800 x 600 viewer sits 1:1 at (200, 150).
constexpr int kLeft = 200, kTop = 150;

struct Point {
    float x, y;
};

// Builds a parameter whose value is a list of points, in the unit that the style selects: with 15
// they are image pixels, with 14 fractions of the photo's width and height. On the 400 x 300
// photo, (100, 50) in style 15 and (0.25, 1/6) in style 14 are the same place.
ModParameter pixelEntry(std::vector<Point> points, bool handles, bool outside, int style = 15,
                        std::vector<const char*> hints = {})
{
    ModParameter p{GrowString("Where")};
    // The value that the parameter was constructed with is freed first, because the pointer is
    // overwritten with the pixel value further down.
    delete p.value;
    // An empty list passes 0, 0 here, so points[0] is not read when there is no first point.
    auto* value = new ImageModVariableDataPixel(points.empty() ? 0.0f : points[0].x,
                                                points.empty() ? 0.0f : points[0].y, handles, outside);
    // Whatever the constructor put into the list is dropped, so the value holds exactly the points
    // asked for, including none.
    value->points.clear();
    for (const Point& q : points)
        value->points.push({q.x, q.y});
    p.value = value;
    p.controlStyle = style;
    for (const char* h : hints)
        p.hints.push(GrowString(h));
    return p;
}

// Sends one mouse event to the widget. The buttons argument is what is held during the event, so a
// press passes the button and a release passes NoButton; the last argument is the button that
// changed.
void mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::MouseButton button = Qt::NoButton)
{
    // A press or release that names no button counts as the left one, while a move keeps NoButton,
    // since no button changes state during a move.
    if (type != QEvent::MouseMove && button == Qt::NoButton)
        button = Qt::LeftButton;
    QMouseEvent e(type, at, w.mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can check the result on its next line
    // without running an event loop, and the event can live on the stack.
    QCoreApplication::sendEvent(&w, &e);
}

// The member order matters: the overlay keeps a pointer to the entry and is a child of the viewer.
// Members are destroyed in reverse, so the overlay goes first and leaves its parent's child list
// before the viewer is destroyed.
struct Fixture {
    Viewer v;
    ModParameter entry;
    std::unique_ptr<DMPixelChooserControl> overlay;
    explicit Fixture(ModParameter e) : entry(std::move(e))
    {
        v.open(quadrantPhoto(400, 300));
        overlay.reset(new DMPixelChooserControl(&entry, v.viewer, v.viewer));
        // The overlay covers the whole viewer from its origin, so positions on the overlay are
        // viewer positions and kLeft and kTop apply to both.
        overlay->setGeometry(0, 0, 800, 600);
    }
    // Returns a copy, so a point read before a gesture keeps its old value. The index is not
    // checked, and the entry must still hold a pixel value.
    ImageModVariableDataPixel::Point at(int i) { return entry.asPixel()->points.items[i]; }
    void hover(QPointF p) { mouse(*overlay, QEvent::MouseMove, p, Qt::NoButton); }
    // The move without a button comes first because hovering is what picks the active points that
    // the press and the drag then work on.
    void drag(QPointF from, QPointF to)
    {
        hover(from);
        mouse(*overlay, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(*overlay, QEvent::MouseMove, to, Qt::LeftButton);
        mouse(*overlay, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
};

// Copies the indices into a vector that EXPECT_EQ can compare and print. Their order is kept, so
// the closing side of a quadrilateral must read 3, 0 and not 0, 3.
std::vector<int> activeOf(const DMPixelChooserControl& c)
{
    std::vector<int> out;
    for (int32_t i = 0; i < c.activePoints().count; ++i)
        out.push_back(c.activePoints().items[i]);
    return out;
}

struct PositionCase {
    const char* what;
    Point point;
    int style;
    bool outside;
    QPoint expected;
};

}  // namespace

TEST(PixelChooser, DrawsEachPointWhereItsValueSays)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The huge values show the limits. A fraction is held to 0 to 1, or to -1 to 2 where outside
    // is allowed, so 1e30 lands at 200 + 2 x 400 = 1000 across. Not-a-number falls back to the
    // middle, 200 + 200 and 150 + 150.
    const PositionCase cases[] = {
        {"pixels", {100, 50}, 15, false, {kLeft + 100, kTop + 50}},
        {"pixels round to whole widget pixels", {100.6f, 50.4f}, 15, false, {kLeft + 101, kTop + 50}},
        {"not placed yet: the centre", {-1, -1}, 15, false, {400, 300}},
        {"fractions", {0.25f, 0.5f}, 14, false, {kLeft + 100, kTop + 150}},
        // Rounding adds a half and truncates, so a negative position moves up by one.
        {"(-1, -1) as fractions is a position", {-1, -1}, 14, true, {kLeft - 400 + 1, kTop - 300 + 1}},
        {"beyond the image, outside not allowed", {1e30f, -1e30f}, 14, false, {kLeft + 400, kTop}},
        {"beyond the image, outside allowed", {1e30f, -1e30f}, 14, true, {kLeft + 800, kTop - 300 + 1}},
        {"far beyond in pixels", {1e30f, 1e30f}, 15, false, {kLeft + 400, kTop + 300}},
        {"NaN", {nan, nan}, 14, false, {kLeft + 200, kTop + 150}},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(pixelEntry({c.point}, true, c.outside, c.style));
        EXPECT_EQ(f.overlay->screenPosition(0), c.expected);
    }
}

TEST(PixelChooser, AnyOtherValueOrAMissingPointIsAtTheOrigin)
{
    // There is one point, so index 1 is just past the end of the list and -1 is before its start.
    Fixture f(pixelEntry({{100, 50}}, true, false));
    EXPECT_EQ(f.overlay->screenPosition(1), QPoint(0, 0));
    EXPECT_EQ(f.overlay->screenPosition(-1), QPoint(0, 0));
    // The entry now holds a float while the overlay still points at it, so the overlay has to
    // check the kind of value at each use and not just when it is built.
    f.entry.setFloat(0.5f, 0.0f, 1.0f, true, true);
    EXPECT_EQ(f.overlay->screenPosition(0), QPoint(0, 0));
    EXPECT_FALSE(f.overlay->placePoint(0, QPointF(300, 300)));
    f.overlay->grab();  // paints nothing, and does not fail
}

TEST(PixelChooser, AClickPlacesASinglePointAndADragPansAndChangesNothing)
{
    for (const bool handles : {true, false}) {
        SCOPED_TRACE(handles ? "handle mode" : "cross mode");
        Fixture f(pixelEntry({{-1, -1}}, handles, false));
        QSignalSpy about(f.overlay.get(), &DMPixelChooserControl::aboutToAdjust);
        QSignalSpy did(f.overlay.get(), &DMPixelChooserControl::didAdjust);

        // Away from the handle: a drag leaves the point and lets the viewer have the moves.
        f.hover(QPointF(kLeft + 30, kTop + 40));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(kLeft + 30, kTop + 40), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(f.overlay.get(), &press);
        // The move is built by hand because the test reads its accepted flag afterwards, which the
        // mouse helper keeps to itself.
        QMouseEvent move(QEvent::MouseMove, QPointF(kLeft + 80, kTop + 90), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        // event() is public in QObject but protected in QWidget, hence the cast; the call is
        // virtual and still reaches the overlay. Going through sendEvent would offer an ignored
        // move to the parent as well, and the flag would no longer tell what the overlay decided.
        static_cast<QObject*>(f.overlay.get())->event(&move);  // the overlay alone, not its parent
        EXPECT_FALSE(move.isAccepted()) << "the viewer pans";
        mouse(*f.overlay, QEvent::MouseButtonRelease, QPointF(kLeft + 80, kTop + 90), Qt::NoButton);
        EXPECT_FLOAT_EQ(f.at(0).x, -1.0f);
        EXPECT_FLOAT_EQ(f.at(0).y, -1.0f);
        EXPECT_EQ(did.count(), 0);

        // A click without movement puts the point under the pointer.
        f.hover(QPointF(kLeft + 60, kTop + 20));
        mouse(*f.overlay, QEvent::MouseButtonPress, QPointF(kLeft + 60, kTop + 20), Qt::LeftButton);
        mouse(*f.overlay, QEvent::MouseButtonRelease, QPointF(kLeft + 60, kTop + 20), Qt::NoButton);
        EXPECT_FLOAT_EQ(f.at(0).x, 60.0f);
        EXPECT_FLOAT_EQ(f.at(0).y, 20.0f);
        // The spies have been counting since before the drag, so a count of one here also shows
        // that the drag announced no change.
        EXPECT_EQ(about.count(), 1);
        EXPECT_EQ(did.count(), 1);
    }
}

TEST(PixelChooser, AClickOutsideThePictureCountsOnlyWhereOutsideIsAllowed)
{
    for (const bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "outside allowed" : "inside only");
        Fixture f(pixelEntry({{0.5f, 0.5f}}, true, outside, 14));
        QSignalSpy did(f.overlay.get(), &DMPixelChooserControl::didAdjust);
        // This is 100 pixels left of the photo and halfway down it: -100 / 400 = -0.25 and 150 /
        // 300 = 0.5. Where outside is not allowed the click is dropped, not moved to the nearest
        // edge, so x stays 0.5 and does not become 0.
        mouse(*f.overlay, QEvent::MouseButtonPress, QPointF(kLeft - 100, kTop + 150), Qt::LeftButton);
        mouse(*f.overlay, QEvent::MouseButtonRelease, QPointF(kLeft - 100, kTop + 150), Qt::NoButton);
        EXPECT_FLOAT_EQ(f.at(0).x, outside ? -0.25f : 0.5f);
        EXPECT_FLOAT_EQ(f.at(0).y, 0.5f);
        EXPECT_EQ(did.count(), outside ? 1 : 0);
    }
}

TEST(PixelChooser, AClickOnTheHandleItselfAnnouncesItsChangeOnce)
{
    // One undo step, not a second one that would change nothing.
    Fixture f(pixelEntry({{60, 20}}, true, false));
    QSignalSpy about(f.overlay.get(), &DMPixelChooserControl::aboutToAdjust);
    // Two pixels right of the handle and one below it is close enough for the hover to pick it, so
    // the press already announces a change. The click then moves the point to 62 without
    // announcing again.
    f.hover(QPointF(kLeft + 62, kTop + 21));
    mouse(*f.overlay, QEvent::MouseButtonPress, QPointF(kLeft + 62, kTop + 21), Qt::LeftButton);
    mouse(*f.overlay, QEvent::MouseButtonRelease, QPointF(kLeft + 62, kTop + 21), Qt::NoButton);
    EXPECT_EQ(about.count(), 1);
    EXPECT_FLOAT_EQ(f.at(0).x, 62.0f);
}

TEST(PixelChooser, ARightClickPlacesNothing)
{
    Fixture f(pixelEntry({{10, 10}}, false, false));
    // The right button is named in both calls, because the helper would otherwise send the left
    // one.
    mouse(*f.overlay, QEvent::MouseButtonPress, QPointF(kLeft + 60, kTop + 20), Qt::RightButton, Qt::RightButton);
    mouse(*f.overlay, QEvent::MouseButtonRelease, QPointF(kLeft + 60, kTop + 20), Qt::NoButton, Qt::RightButton);
    EXPECT_FLOAT_EQ(f.at(0).x, 10.0f);
}

TEST(PixelChooser, ADraggedHandleFollowsThePointerAndTheViewerDoesNotPan)
{
    Fixture f(pixelEntry({{100, 100}}, true, false));
    QSignalSpy about(f.overlay.get(), &DMPixelChooserControl::aboutToAdjust);
    // The pointer is 4 and 3 pixels off the handle's centre, a distance of 5, which still picks
    // the handle.
    f.hover(QPointF(kLeft + 104, kTop + 103));
    EXPECT_EQ(activeOf(*f.overlay), std::vector<int>{0});
    mouse(*f.overlay, QEvent::MouseButtonPress, QPointF(kLeft + 104, kTop + 103), Qt::LeftButton);
    // The announcement comes with the press, before any movement, so a listener can still store
    // the old value.
    EXPECT_EQ(about.count(), 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(kLeft + 150, kTop + 120), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    static_cast<QObject*>(f.overlay.get())->event(&move);  // the overlay alone, not its parent
    EXPECT_TRUE(move.isAccepted());
    // The handle's centre jumps to the pointer: the 4 pixels between them at the press are not
    // kept, which would have given 146.
    EXPECT_FLOAT_EQ(f.at(0).x, 150.0f);
    EXPECT_FLOAT_EQ(f.at(0).y, 120.0f);
    mouse(*f.overlay, QEvent::MouseButtonRelease, QPointF(kLeft + 150, kTop + 120), Qt::NoButton);
    EXPECT_FLOAT_EQ(f.at(0).x, 150.0f) << "the release after a drag places nothing";
    EXPECT_EQ(about.count(), 1);
    // The release ends the selection even though the pointer is still right on the handle.
    EXPECT_TRUE(f.overlay->activePoints().count == 0);
}

// Four corners of a quadrilateral, as fractions: on screen (300, 225), (500, 225),
// (500, 375), (300, 375).
ModParameter quad(bool sides = true)
{
    // The first hint joins the points with lines. The second makes the sides selectable; without
    // it a position near a side counts as the inside and picks all four corners.
    std::vector<const char*> hints{"drawpointswithline"};
    if (sides)
        hints.push_back("allowlineselection");
    return pixelEntry({{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}}, true, true, 14, hints);
}

TEST(PixelChooser, HoverPicksAPointBeforeASideAndASideBeforeTheInside)
{
    struct Case {
        const char* what;
        QPointF at;
        bool sides;
        std::vector<int> active;
    };
    // Corner 1 is at (500, 225). (495, 228) is 5 and 3 away from it, about 5.8, so the corner
    // wins; (492, 225) is 8 away, so the side between 0 and 1 is taken. (400, 231) and (306, 300)
    // are both 6 pixels inside their side.
    const Case cases[] = {
        {"on a point", {500, 225}, true, {1}},
        {"a point within 7 wins over its side", {495, 228}, true, {1}},
        {"just beyond 7 of the point, on the side", {492, 225}, true, {0, 1}},
        {"near the top side", {400, 231}, true, {0, 1}},
        {"near the closing side", {306, 300}, true, {3, 0}},
        {"inside", {400, 300}, true, {0, 1, 2, 3}},
        {"outside", {600, 300}, true, {}},
        {"a side without the hint is the inside", {400, 231}, false, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(quad(c.sides));
        f.hover(c.at);
        EXPECT_EQ(activeOf(*f.overlay), c.active);
    }
}

TEST(PixelChooser, ASideDragsBothItsEndsAndTheInsideDragsAllFour)
{
    struct Case {
        const char* what;
        QPointF from;
        // One flag for each corner, in the order of the list.
        std::vector<bool> moves;  // by the pointer's movement
    };
    const Case cases[] = {
        {"top side", {400, 226}, {true, true, false, false}},
        {"right side", {499, 300}, {false, true, true, false}},
        {"inside", {400, 300}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(quad());
        std::vector<ImageModVariableDataPixel::Point> before;
        for (int i = 0; i < 4; ++i)
            before.push_back(f.at(i));
        f.drag(c.from, c.from + QPointF(40, 30));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const bool moves = c.moves[size_t(i)];
            // Several points move by the pointer's movement and keep their distances, unlike a
            // single handle, which goes to the pointer. 40 pixels of 400 and 30 of 300 are both
            // 0.1, so corner 0 goes from 0.25 to 0.35 in each direction.
            EXPECT_FLOAT_EQ(f.at(i).x, before[size_t(i)].x + (moves ? 40.0f / 400.0f : 0.0f));
            EXPECT_FLOAT_EQ(f.at(i).y, before[size_t(i)].y + (moves ? 30.0f / 300.0f : 0.0f));
        }
    }
}

TEST(PixelChooser, OneHoveredCornerGoesToThePointer)
{
    Fixture f(quad());
    // The drag starts 2 pixels right of corner 3 and 1 above it. Going to the pointer gives x =
    // 142 / 400 = 0.355; moving by the difference would give 0.35, so the check tells the two
    // apart.
    f.drag(QPointF(302, 374), QPointF(342, 404));
    EXPECT_FLOAT_EQ(f.at(3).x, (342.0f - kLeft) / 400.0f);
    EXPECT_FLOAT_EQ(f.at(3).y, (404.0f - kTop) / 300.0f);
    EXPECT_FLOAT_EQ(f.at(2).x, 0.75f);
}

TEST(PixelChooser, AListShorterThanWhenBuiltIsNeverReadBeyondItsEnd)
{
    Fixture f(quad());
    EXPECT_EQ(f.overlay->pointCount, 4);
    f.hover(QPointF(400, 300));
    // All four indices must be active before the list shrinks, or the test would not exercise the
    // stale indices 1 to 3.
    ASSERT_EQ(f.overlay->activePoints().count, 4);
    // The value shrinks under the overlay (a file loaded, an undo).
    f.entry.asPixel()->points.clear();
    f.entry.asPixel()->points.push({0.5f, 0.5f});
    mouse(*f.overlay, QEvent::MouseButtonPress, QPointF(400, 300), Qt::LeftButton);
    mouse(*f.overlay, QEvent::MouseMove, QPointF(420, 310), Qt::LeftButton);
    mouse(*f.overlay, QEvent::MouseButtonRelease, QPointF(420, 310), Qt::NoButton);
    EXPECT_EQ(f.entry.asPixel()->points.count, 1);
    // The point that is left still follows the drag, by 20 / 400 = 0.05 to 0.55, while the indices
    // past the end are skipped.
    EXPECT_FLOAT_EQ(f.at(0).x, 0.5f + 20.0f / 400.0f);
    f.overlay->grab();
}

TEST(PixelChooser, HandlesAreBlueAndTheHoveredOneOrange)
{
    Fixture f(pixelEntry({{100, 100}, {300, 200}}, true, false));
    f.hover(QPointF(kLeft + 300, kTop + 200));
    // The grabbed image holds what the overlay painted and not the photo beneath it, so an alpha
    // of 0 means that nothing was drawn there.
    const QImage shot = f.overlay->grab().toImage();
    const QColor idle = shot.pixelColor(kLeft + 100, kTop + 100);
    const QColor lit = shot.pixelColor(kLeft + 300, kTop + 200);
    EXPECT_EQ(idle.rgb(), QColor(55, 133, 205).rgb());
    EXPECT_EQ(lit.rgb(), QColor(255, 136, 26).rgb());
    // The handle is 6 pixels in radius: nothing at 9.
    EXPECT_EQ(shot.pixelColor(kLeft + 109, kTop + 100).alpha(), 0);
}

TEST(PixelChooser, CrossesAndLinesWithoutHandles)
{
    Fixture f(pixelEntry({{100, 100}, {300, 100}}, false, false, 15, {"drawpointswithline"}));
    const QImage shot = f.overlay->grab().toImage();
    // The cross's arms reach 10 pixels; the line runs between the two points.
    EXPECT_GT(shot.pixelColor(kLeft + 108, kTop + 100).alpha(), 0);
    // This pixel is 13 right and 5 below the first point, clear of both the cross's arms and the
    // line.
    EXPECT_EQ(shot.pixelColor(kLeft + 113, kTop + 105).alpha(), 0);
    // Halfway between the points, 100 pixels from either cross, so just the line can have coloured
    // it.
    EXPECT_GT(shot.pixelColor(kLeft + 200, kTop + 100).alpha(), 0);
    EXPECT_EQ(shot.pixelColor(kLeft + 200, kTop + 110).alpha(), 0);
}

TEST(PixelChooser, NothingIsDrawnWithoutAPhoto)
{
    Viewer v;
    ModParameter entry = pixelEntry({{-1, -1}}, true, false);
    // Declared after the viewer, the overlay is destroyed first; as a stack object it must never
    // be left for its parent to delete.
    DMPixelChooserControl overlay(&entry, v.viewer, v.viewer);
    overlay.setGeometry(0, 0, 800, 600);
    const QImage shot = overlay.grab().toImage();
    int drawn = 0;
    // Every third pixel is enough: an unplaced point's handle would be about 12 pixels wide at the
    // centre, so the grid could not miss it.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            drawn += shot.pixelColor(x, y).alpha() > 0;
    EXPECT_EQ(drawn, 0);
    mouse(overlay, QEvent::MouseButtonPress, QPointF(400, 300), Qt::LeftButton);
    mouse(overlay, QEvent::MouseButtonRelease, QPointF(400, 300), Qt::NoButton);
    // Without a photo there is nothing to convert the click against, so the point keeps the -1
    // that marks it as not placed.
    EXPECT_FLOAT_EQ(entry.asPixel()->points.items[0].x, -1.0f);
}
