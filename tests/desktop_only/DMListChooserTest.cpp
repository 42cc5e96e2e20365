// The list chooser: row layout with and without a separator, the height cap and its
// scrolling, the order of its signals through a whole open-hover-choose round, Escape,
// leaving the list, and keys and wheel over a long list.

#include <ostream>
#include <string>
#include <vector>

#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "desktop_only/DMListChooser.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"

namespace {

// Tests the list first on its own, by setting its public fields and calling measureItems() and
// updateScroll() by hand, and then through a chooser in a shown window with synthetic mouse, key
// and wheel events. The geometry checks share one model: a margin of 10 above the rows and 6 below
// them, rows 22 high, and a scroll offset of zero or less that is added to a row's top. The
// chooser tests record signal names in order, so a missing, extra or misplaced signal fails the
// comparison.
GrowStringArray numbered(int n, const char* stem = "Item ")
{
    GrowStringArray items;
    for (int i = 0; i < n; ++i)
        items.push(GrowString((std::string(stem) + std::to_string(i)).c_str()));
    return items;
}

// itemTops holds one entry more than there are rows, the last being the bottom of the last row, so
// each height is the difference of two neighbours.
std::vector<int> rowHeights(const DMListChooserList& list)
{
    std::vector<int> rows;
    for (int i = 0; i + 1 < list.itemTops.count; ++i)
        rows.push_back(list.itemTops.items[i + 1] - list.itemTops.items[i]);
    return rows;
}

// A chooser in a window tall enough for its list to open above it.
struct ChooserWindow {
    QWidget window;
    DMListChooser* chooser;
    std::vector<std::string> events;
    // The window must be shown, or the list's isVisible() would stay false after it opens. The
    // signals are connected after setItems(), so the record begins with what the test itself does.
    explicit ChooserWindow(int items, int index = 0)
    {
        window.resize(600, 900);
        chooser = new DMListChooser(&window);
        chooser->move(200, 800);
        chooser->setItems(numbered(items), index);
        window.show();
        // A structured binding cannot be captured by name in C++17, so the lambda makes its own
        // string from it.
        for (auto [signal, name] : {std::pair{&DMListChooser::listToggled, "listToggled"},
                                    std::pair{&DMListChooser::itemAboutToChange, "itemAboutToChange"},
                                    std::pair{&DMListChooser::itemHovered, "itemHovered"},
                                    std::pair{&DMListChooser::itemChanged, "itemChanged"}})
            QObject::connect(chooser, signal, [this, n = std::string(name)](QWidget*) { events.push_back(n); });
    }
    DMListChooserList* list() const { return chooser->list(); }
    void hoverRow(int i)
    {
        // Row tops are measured in the unscrolled list; adding the offset turns them into widget
        // coordinates. The extra 8 lands inside the 22 high row.
        const QPoint at(30, list()->scrollOffset + list()->itemTops.items[i] + 8);
        QMouseEvent move(QEvent::MouseMove, at, list()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list(), &move);
    }
};

TEST(ListChooser, RowsAreTwentyTwoWithoutASeparator)
{
    DMListChooserList list;
    list.separatorIndex = 0;
    list.items = numbered(5);
    list.measureItems();
    EXPECT_EQ(rowHeights(list), (std::vector<int>{22, 22, 22, 22, 22}));
    EXPECT_EQ(list.itemTops.items[0], 10);
    // 10 + 110 + 6 = 126.
    EXPECT_EQ(list.height(), 10 + 5 * 22 + 6);
}

TEST(ListChooser, SeparatorMakesItsItemsRowTaller)
{
    DMListChooserList list;
    list.separatorIndex = 2;
    list.items = numbered(5);
    list.measureItems();
    // The gap of 10 belongs to the row of the separator's item: 22 + 10 = 32 for item 2, while the
    // rows after it only move down.
    EXPECT_EQ(rowHeights(list), (std::vector<int>{22, 22, 32, 22, 22}));
    list.resize(200, list.height());
    // An opaque format, so that pixels compare equal to qRgb() values, whose alpha is 255.
    const QImage image = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The white line lies half a gap below the top of item 2's row.
    const int lineY = list.itemTops.items[2] + 5;
    EXPECT_EQ(image.pixel(100, lineY), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(100, lineY - 2), qRgb(255, 255, 255));
    // The last possible index adds no gap.
    list.separatorIndex = 4;
    list.measureItems();
    EXPECT_EQ(rowHeights(list), (std::vector<int>{22, 22, 22, 22, 22}));
}

TEST(ListChooser, ListGrowsForTheWidestTextAndNeverShrinks)
{
    DMListChooserList list;
    list.resize(50, 10);
    GrowStringArray items;
    items.push("short");
    items.push("a much much longer item text than the others");
    list.items = items;
    list.measureItems();
    // Measured with the list's own font, so the expected width follows the fonts of the machine.
    const int wide = QFontMetrics(list.font()).boundingRect(QString("a much much longer item text than the others")).width();
    EXPECT_EQ(list.width(), wide + 10);
    // The only text is now shorter, yet the width has to stay.
    list.items = numbered(1);
    list.measureItems();
    EXPECT_EQ(list.width(), wide + 10);
}

TEST(ListChooser, MaximumHeightCapsAndScrolls)
{
    DMListChooserList list;
    list.maximumHeight = 500;
    list.separatorIndex = 0;
    list.items = numbered(40);
    list.measureItems();
    list.resize(200, list.height());
    // Uncapped it would be 10 + 40 * 22 + 6 = 896.
    EXPECT_EQ(list.height(), 500);
    list.hoverIndex = 39;
    list.updateScroll(true);
    // Row 39 starts at 10 + 39 * 22 = 868 and the rows end at 890. Fitting the row above the
    // bottom margin needs an offset of at most 494 - 890 = -396, and the second check allows no
    // less than -396, so together they pin the offset to that one value.
    const int lastTop = list.scrollOffset + list.itemTops.items[39];
    EXPECT_LE(lastTop + 22, 500 - 6);
    EXPECT_GE(list.scrollOffset, 500 - 6 - list.itemTops.items[40]);
    // The bar shows, and its handle stays inside its track.
    qtCustomScrollBar* bar = list.scrollBar();
    EXPECT_FALSE(bar->handle()->isHidden());
    EXPECT_LE(bar->handle()->y() + bar->handle()->height(), bar->height());
    // The bar counts downwards from zero, the list's offset upwards to zero, hence the sign
    // change.
    EXPECT_FLOAT_EQ(bar->position(), float(-list.scrollOffset));
}

TEST(ListChooser, ShortListShowsNoScrollHandle)
{
    DMListChooserList list;
    list.items = numbered(3);
    list.measureItems();
    list.updateScroll(false);
    EXPECT_TRUE(list.scrollBar()->handle()->isHidden());
    EXPECT_EQ(list.scrollOffset, 0);
}

// The first hover of a round announces the coming change before the hover itself; the second gives
// only the hover. On a choice itemChanged comes before the closing listToggled, so a listener sees
// the new index while the round is still open.
TEST(ListChooser, OpenHoverTwiceChoose)
{
    ChooserWindow w(5, 1);
    QTest::mousePress(w.chooser, Qt::LeftButton);
    ASSERT_TRUE(w.list()->isVisible());
    EXPECT_EQ(w.list()->hoverIndex, 1);
    EXPECT_EQ(w.list()->chosenIndex, 1);
    w.hoverRow(3);
    EXPECT_EQ(w.chooser->hoverIndex(), 3);
    w.hoverRow(4);
    QTest::mousePress(w.list(), Qt::LeftButton, Qt::NoModifier, QPoint(30, w.list()->itemTops.items[4] + 8));
    EXPECT_EQ(w.events, (std::vector<std::string>{"listToggled", "itemAboutToChange", "itemHovered", "itemHovered",
                                                  "itemChanged", "listToggled"}));
    EXPECT_EQ(w.chooser->currentIndex(), 4);
    EXPECT_FALSE(w.list()->isVisible());
    EXPECT_EQ(w.chooser->text(), "Item 4");
}

// Escape ends with itemChanged like a choice does, so a listener that followed the hover to item 0
// is told to go back to item 2.
TEST(ListChooser, EscapeChoosesTheIndexTheListOpenedWith)
{
    ChooserWindow w(5, 2);
    QTest::mousePress(w.chooser, Qt::LeftButton);
    w.hoverRow(0);
    QTest::keyClick(w.list(), Qt::Key_Escape);
    EXPECT_EQ(w.chooser->currentIndex(), 2);
    EXPECT_FALSE(w.list()->isVisible());
    EXPECT_EQ(w.events.back(), "listToggled");
    EXPECT_EQ(w.events[w.events.size() - 2], "itemChanged");
}

TEST(ListChooser, LeavingTheListReannouncesTheCurrentItem)
{
    ChooserWindow w(5, 2);
    QTest::mousePress(w.chooser, Qt::LeftButton);
    w.hoverRow(4);
    // The event is sent directly, so the result does not depend on where the real pointer is.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w.list(), &leave);
    EXPECT_EQ(w.chooser->hoverIndex(), 2);
    EXPECT_EQ(w.events.back(), "itemHovered");
}

TEST(ListChooser, PressingTheChooserAgainOnlyCloses)
{
    ChooserWindow w(5);
    QTest::mousePress(w.chooser, Qt::LeftButton);
    QTest::mouseRelease(w.chooser, Qt::LeftButton);
    QTest::mousePress(w.chooser, Qt::LeftButton);
    EXPECT_FALSE(w.list()->isVisible());
    EXPECT_EQ(w.events, (std::vector<std::string>{"listToggled", "listToggled"}));
}

// Two hovers still give a single itemAboutToChange.
TEST(ListChooser, HoverNotificationsOffAnnounceOnlyTheStart)
{
    ChooserWindow w(5);
    w.chooser->hoverNotifications = false;
    QTest::mousePress(w.chooser, Qt::LeftButton);
    w.hoverRow(3);
    w.hoverRow(2);
    EXPECT_EQ(w.events, (std::vector<std::string>{"listToggled", "itemAboutToChange"}));
}

TEST(ListChooser, KeysAndWheelOverALongListKeepTheHoverInside)
{
    ChooserWindow w(30);
    w.list()->maximumHeight = 300;
    // The items are set again after the cap, so that they are measured with it; 30 rows would
    // otherwise take 10 + 660 + 6 = 676.
    w.chooser->setItems(numbered(30), 0);
    QTest::mousePress(w.chooser, Qt::LeftButton);
    ASSERT_EQ(w.list()->height(), 300);
    // The hovered row must lie wholly between the margins: its top from 10 to 272 in a list 300
    // high.
    const auto hoverInside = [&] {
        const int top = w.list()->scrollOffset + w.list()->itemTops.items[w.list()->hoverIndex];
        return top >= 10 && top + 22 <= 300 - 6;
    };
    // Ten presses more than there are rows, so the hover has to stop at the last row and not wrap
    // round to the first.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(w.list(), Qt::Key_Down);
        ASSERT_TRUE(hoverInside()) << "down " << i;
    }
    EXPECT_EQ(w.list()->hoverIndex, 29);
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(w.list(), Qt::Key_Up);
        ASSERT_TRUE(hoverInside()) << "up " << i;
    }
    EXPECT_EQ(w.list()->hoverIndex, 0);
    // A wheel storm never scrolls past either end.
    for (int i = 0; i < 50; ++i) {
        // 120 is one notch of a common wheel, so each event is a jump of 1000 notches, in
        // alternating directions. The lowest offset allowed is 294 - 670 = -376.
        QWheelEvent wheel(QPointF(30, 30), QPointF(30, 30), QPoint(), QPoint(0, i % 2 ? 120000 : -120000),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w.list(), &wheel);
        ASSERT_LE(w.list()->scrollOffset, 0);
        ASSERT_GE(w.list()->scrollOffset, 300 - 6 - w.list()->itemTops.items[30]);
    }
}

// Only 60 pixels lie above the chooser, far less than 30 rows need, so a list simply placed above
// it would start at a negative y.
TEST(ListChooser, TallListNearTheTopStaysInsideTheWindow)
{
    QWidget window;
    window.resize(400, 400);
    auto* chooser = new DMListChooser(&window);
    chooser->move(100, 60);
    chooser->setItems(numbered(30), 0);
    window.show();
    QTest::mousePress(chooser, Qt::LeftButton);
    EXPECT_GE(chooser->list()->y(), 0);
}

// setItems() keeps an index outside the items, but setCurrentIndex() ignores one: 9 leaves the 7
// in place.
TEST(ListChooser, IndexOutsideTheItemsShowsAnEmptyButton)
{
    QWidget window;
    auto* chooser = new DMListChooser(&window);
    chooser->setItems(numbered(3), 7);
    EXPECT_EQ(chooser->text(), "");
    chooser->setCurrentIndex(9);
    EXPECT_EQ(chooser->currentIndex(), 7);
    chooser->setCurrentIndex(1);
    EXPECT_EQ(chooser->text(), "Item 1");
}

// With no rows there is nothing to hover or choose, so Down and Return must not index the items;
// Return still closes the list.
TEST(ListChooser, EmptyListOpensAndClosesCleanly)
{
    ChooserWindow w(0);
    QTest::mousePress(w.chooser, Qt::LeftButton);
    QTest::keyClick(w.list(), Qt::Key_Down);
    QTest::keyClick(w.list(), Qt::Key_Return);
    EXPECT_FALSE(w.list()->isVisible());
    EXPECT_EQ(w.chooser->currentIndex(), 0);
}

TEST(ListChooser, ListGoesWithTheChooserOrWithTheParent)
{
    auto* window = new QWidget;
    auto* chooser = new DMListChooser(window);
    chooser->setItems(numbered(3), 0);
    QPointer<DMListChooserList> list = chooser->list();
    delete chooser;
    // No event loop runs in this test, and deferred deletions wait for one, so they are delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
    delete window;

    // The parent deletes the list itself; the chooser's deferred deletion then finds
    // nothing to delete.
    auto* other = new QWidget;
    auto* second = new DMListChooser(other);
    QPointer<DMListChooserList> secondList = second->list();
    delete other;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(secondList.isNull());
}

}  // namespace
