// The render queue window's rows: placement, growing and shrinking, scrolling a long
// list, and each row's cancel button naming its job.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMRenderQueueWindow.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"

namespace {

// Fills the row list with "row i" texts paired with indices counting up from firstIndex, then
// checks what setItems leaves behind. The two arrays are parallel, one entry of each per row. Most
// checks read the public label, button and content members of a bare widget that is resized first;
// the last goes through the window, whose signal must carry the clicked row's index.
void fill(DMRenderQueueWidget& widget, int rows, int firstIndex = 0)
{
    GrowStringArray texts;
    GrowArray<int> indices;
    for (int i = 0; i < rows; ++i) {
        texts.push(GrowString("row ") + i);
        indices.push(firstIndex + i);
    }
    widget.setItems(texts, indices);
}

TEST(DMRenderQueueWidgetTest, RowsStackWithTheirCancelButtonsAtTheLeft)
{
    DMRenderQueueWidget widget;
    widget.resize(300, 400);
    fill(widget, 3);
    ASSERT_EQ(widget.rowLabels.count, 3);
    int y = 10;
    for (int i = 0; i < 3; ++i) {
        const QRect label = widget.rowLabels[i]->geometry();
        EXPECT_EQ(label.topLeft(), QPoint(30, y)) << i;
        EXPECT_EQ(label.width(), 300 - 42) << i;
        EXPECT_EQ(widget.rowLabels[i]->text(), QStringLiteral("row %1").arg(i));
        const QRect button = widget.cancelButtons[i]->geometry();
        EXPECT_EQ(button.size(), QSize(18, 18)) << i;
        // The button ends at 24, leaving 6 pixels before the label at 30.
        EXPECT_EQ(button.x() + button.width(), 24) << i;
        EXPECT_EQ(button.y(), y - 4) << i;
        EXPECT_FALSE(widget.cancelButtons[i]->icon().isNull()) << i;
        // QRect::bottom() is the last row inside the label, so + 1 gives its true lower edge; the
        // 10 is the gap.
        y = label.bottom() + 1 + 10;
    }
    EXPECT_EQ(widget.content->height(), y + 10);
}

TEST(DMRenderQueueWidgetTest, RowsFollowTheListAndAnEmptyListRemovesThem)
{
    DMRenderQueueWidget widget;
    widget.resize(300, 400);
    // One widget takes all four lists in turn, so it shrinks, grows and empties.
    const int counts[] = {4, 2, 5, 0};
    for (int n : counts) {
        fill(widget, n);
        EXPECT_EQ(widget.rowLabels.count, n);
        EXPECT_EQ(widget.cancelButtons.count, n);
        // Counting child objects as well as array entries catches rows dropped from the arrays but
        // still alive under content.
        EXPECT_EQ(widget.content->findChildren<QLabel*>().size(), n);
        EXPECT_EQ(widget.content->findChildren<QPushButton*>().size(), n);
    }
    EXPECT_EQ(widget.content->height(), 10 + 20);  // the first row's place and the empty margin
}

TEST(DMRenderQueueWidgetTest, TwelveRowsInAShortWindowScroll)
{
    DMRenderQueueWidget widget;
    widget.resize(300, 100);
    fill(widget, 12);
    const int total = widget.content->height();
    ASSERT_GT(total, 100);
    EXPECT_FLOAT_EQ(widget.scrollBar->maximum(), float(total - 100));
    EXPECT_EQ(widget.scrollBar->geometry(), QRect(300 - 7, 0, 7, 100));
    // A label's own geometry is relative to its parent, so scrolling shows only after mapping to
    // the widget.
    const int firstY = widget.rowLabels[0]->mapTo(&widget, QPoint(0, 0)).y();
    widget.scrollBar->setPosition(40.0f, true);
    EXPECT_EQ(widget.rowLabels[0]->mapTo(&widget, QPoint(0, 0)).y(), firstY - 40);
}

TEST(DMRenderQueueWidgetTest, ACancelButtonAsksForItsRowsJobThroughTheWindow)
{
    DMRenderQueueWindow window(nullptr);
    window.resize(300, 300);
    EXPECT_EQ(window.titleLabel->text(), QStringLiteral("Render Queue"));
    // Starting at 4 gives row 1 the index 5, which tells the job's index from the row number.
    fill(*window.renderQueueWidget, 3, 4);
    QSignalSpy spy(&window, &DMRenderQueueWindow::cancelItemRequested);
    QTest::mouseClick(window.renderQueueWidget->cancelButtons[1], Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 5);
}

}  // namespace
