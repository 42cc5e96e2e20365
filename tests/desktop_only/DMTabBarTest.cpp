// Tabs and the tab bar: a tab's size from its title, the lone hidden tab, the first tab
// becoming active, crowded tabs sharing the width, clicks and close buttons, ids the bar
// does not hold, and removing a tab.

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMTabBar.h"

namespace {

// The tab has to be polished first, or the metrics would come from the default font and not the
// style sheet's. The width is that of the bounding rectangle, which can differ from the text's
// advance.
int titleWidth(QWidget& tab, const char* title)
{
    tab.ensurePolished();
    return QFontMetrics(tab.font()).boundingRect(QString::fromUtf8(title)).width();
}

TEST(TabButton, SizedByItsTitleInTheSheetsFont)
{
    const char* title = "Holiday.jpg";
    // The last argument is the direction, 0 for horizontal and 1 for vertical.
    DMTabButton horizontal(1, nullptr, title, 0);
    const int w = titleWidth(horizontal, title);
    EXPECT_EQ(horizontal.font().pixelSize(), 13);
    // A horizontal tab adds 44 to the title's width and is 28 high. A vertical one adds 40 along
    // its height and is 23 wide.
    EXPECT_EQ(horizontal.size(), QSize(w + 44, 28));
    DMTabButton vertical(2, nullptr, title, 1);
    EXPECT_EQ(vertical.size(), QSize(23, w + 40));
}

TEST(TabButton, FiftyPixelTitleGivesNinetyFourByTwentyEight)
{
    // Find a title 50 pixels wide in the tab's font.
    DMTabButton probe(0, nullptr, "", 0);
    std::string title;
    // Adding one narrow letter at a time gives the best chance of landing on 50. If a step jumps
    // past it, as from 49 to 52, the test is skipped below.
    while (titleWidth(probe, title.c_str()) < 50)
        title += "i";
    if (titleWidth(probe, title.c_str()) != 50)
        GTEST_SKIP() << "no title of exactly 50 pixels in this font";
    DMTabButton horizontal(1, nullptr, title.c_str(), 0);
    // 50 + 44 = 94 across, and 50 + 40 = 90 down for the vertical tab.
    EXPECT_EQ(horizontal.size(), QSize(94, 28));
    DMTabButton vertical(1, nullptr, title.c_str(), 1);
    EXPECT_EQ(vertical.size(), QSize(23, 90));
}

TEST(TabButton, MaximumLengthCapsAndElides)
{
    DMTabButton tab(1, nullptr, "A very long document title.tif", 0);
    // maximumLength is a plain field, so the tab takes it up only when updateSize() runs.
    tab.maximumLength = 80;
    tab.updateSize();
    EXPECT_EQ(tab.size(), QSize(80, 28));
    EXPECT_NE(tab.shownTitle(), QString("A very long document title.tif"));
    // U+2026 is the single ellipsis character that Qt puts where it cuts a text.
    EXPECT_TRUE(tab.shownTitle().endsWith(QChar(0x2026)));
}

TEST(TabBar, LoneTabIsHiddenAndTheFirstTabIsActive)
{
    DMTabBar bar;
    bar.resize(800, 28);
    bar.show();
    bar.addTab(7, "first.jpg");
    EXPECT_EQ(bar.activeIndex(), 0);
    // isHidden() tells whether the tab itself was hidden, whatever the state of the bar. The lone
    // tab is active and checked all the same.
    EXPECT_TRUE(bar.tabAt(0)->isHidden());
    EXPECT_TRUE(bar.tabAt(0)->isChecked());
    bar.addTab(8, "second.jpg");
    EXPECT_EQ(bar.activeIndex(), 0);
    EXPECT_FALSE(bar.tabAt(0)->isHidden());
    EXPECT_FALSE(bar.tabAt(1)->isChecked());
    // The tabs start after a side margin of 20 and follow one another without a gap.
    EXPECT_EQ(bar.tabAt(0)->pos(), QPoint(20, 0));
    EXPECT_EQ(bar.tabAt(1)->pos(), QPoint(20 + bar.tabAt(0)->width(), 0));
    // Only the active tab shows its close button.
    EXPECT_FALSE(bar.closeButtonAt(0)->isHidden());
    EXPECT_TRUE(bar.closeButtonAt(1)->isHidden());
    EXPECT_EQ(bar.closeButtonAt(0)->geometry(), QRect(3, 8, 18, 18));
    // The background reaches the last tab's right edge plus the side margin.
    const DMTabButton* last = bar.tabAt(1);
    // With tabs 100 and 90 wide, the last one starts at 120, its right edge is 209 and the
    // background is 229 wide.
    EXPECT_EQ(bar.background()->width(), last->x() + last->width() - 1 + 20);
}

TEST(TabBar, CrowdedTabsShareTheWidth)
{
    DMTabBar bar;
    bar.resize(400, 28);
    bar.show();
    for (int i = 0; i < 5; ++i)
        bar.addTab(i, "A photograph with a long name.jpg");
    // Both side margins come off first: 360 / 5 = 72 pixels a tab. The long title needs more than
    // that, so the tabs are cut to the share and their titles elided.
    const int share = (400 - 40) / 5;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bar.tabAt(i)->width(), share);
        EXPECT_TRUE(bar.tabAt(i)->shownTitle().endsWith(QChar(0x2026)));
    }
}

TEST(TabBar, ClickActivatesAndMovesTheCloseButton)
{
    DMTabBar bar;
    bar.resize(800, 28);
    bar.show();
    bar.addTab(1, "a.jpg");
    bar.addTab(2, "b.jpg");
    QSignalSpy activated(&bar, &DMTabBar::tabActivated);
    QTest::mouseClick(bar.tabAt(1), Qt::LeftButton);
    ASSERT_EQ(activated.count(), 1);
    // The signal carries the tab's id, 2, while activeIndex() gives its place in the bar, 1.
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);
    EXPECT_EQ(bar.activeIndex(), 1);
    EXPECT_TRUE(bar.closeButtonAt(0)->isHidden());
    EXPECT_FALSE(bar.closeButtonAt(1)->isHidden());
}

TEST(TabBar, ReleasingTheCloseButtonAsksToClose)
{
    DMTabBar bar;
    bar.resize(800, 28);
    bar.show();
    bar.addTab(1, "a.jpg");
    bar.addTab(2, "b.jpg");
    QSignalSpy close(&bar, &DMTabBar::tabRequestedClose);
    // The first tab is active, so its close button is the one on show. The request carries the id
    // 1, not the index 0.
    QTest::mouseClick(bar.closeButtonAt(0), Qt::LeftButton);
    ASSERT_EQ(close.count(), 1);
    EXPECT_EQ(close.at(0).at(0).toInt(), 1);
    EXPECT_EQ(bar.tabCount(), 2);  // the owner decides
}

TEST(TabBar, UnknownIdKeepsTheActiveTabAndDuplicatesActivateTheFirst)
{
    DMTabBar bar;
    bar.resize(800, 28);
    bar.addTab(1, "a.jpg");
    bar.addTab(1, "twin.jpg");
    bar.addTab(3, "c.jpg");
    bar.setActiveTab(3);
    // No tab has the id 99, so the call leaves the tab with id 3, at index 2, active and checked.
    bar.setActiveTab(99);
    EXPECT_EQ(bar.activeIndex(), 2);
    EXPECT_TRUE(bar.tabAt(2)->isChecked());
    // Two tabs share the id 1. Activating stops at the first of them, while setTabTitle() below
    // renames both.
    bar.setActiveTab(1);
    EXPECT_EQ(bar.activeIndex(), 0);
    EXPECT_FALSE(bar.tabAt(1)->isChecked());
    bar.setTabTitle(1, "renamed.jpg");
    EXPECT_STREQ(bar.tabAt(0)->title().c_str(), "renamed.jpg");
    EXPECT_STREQ(bar.tabAt(1)->title().c_str(), "renamed.jpg");
}

TEST(TabBar, RemovingATabKeepsTheListsInStep)
{
    DMTabBar bar;
    bar.resize(800, 28);
    bar.show();
    bar.addTab(1, "a.jpg");
    bar.addTab(2, "b.jpg");
    bar.addTab(3, "c.jpg");
    // removeTab() takes an index, not an id, so this drops the tab with id 2.
    bar.removeTab(1);
    ASSERT_EQ(bar.tabCount(), 2);
    EXPECT_EQ(bar.tabAt(1)->tabId(), 3);
    // Tabs and close buttons are looked up by the same index, so removing a tab must remove the
    // same entry from both, or a button would answer for a neighbour.
    EXPECT_EQ(bar.closeButtonAt(1)->parentWidget(), bar.tabAt(1));
    bar.setActiveTab(3);
    bar.removeTab(0);
    // One tab is left, so index 5 is out of range and the call changes nothing.
    bar.removeTab(5);
    EXPECT_EQ(bar.tabCount(), 1);
    EXPECT_TRUE(bar.tabAt(0)->isHidden());
    bar.removeTab(0);
    EXPECT_EQ(bar.tabCount(), 0);
    // With no tab left there is no right edge to measure from, and the background takes the bar's
    // whole size.
    bar.layoutTabs();
    EXPECT_EQ(bar.background()->size(), bar.size());
}

TEST(TabButton, VerticalTitleIsPaintedDownward)
{
    DMTabButton tab(1, nullptr, "WWWWWW", 1);
    tab.setActive(true);
    tab.show();
    // The fixed format gives plain red, green and blue values, whatever format the grab has.
    const QImage image = tab.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Light title pixels lie in the column band from x 7 rightward, below y 19; none
    // elsewhere inside the frame (its transparent corners show the grab's backdrop).
    int inBand = 0, outside = 0;
    // Three pixels are left out on all sides to skip the frame. The band is counted from x 5 and y
    // 17, two pixels wider than the title needs, which leaves room for soft edges.
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (qRed(image.pixel(x, y)) > 200)
                (x >= 5 && x <= 21 && y >= 17 ? inBand : outside)++;
    // Enough light pixels show that the title was painted at all; without this, a blank tab would
    // pass the check below.
    EXPECT_GT(inBand, 20);
    EXPECT_EQ(outside, 0);
}

}  // namespace
