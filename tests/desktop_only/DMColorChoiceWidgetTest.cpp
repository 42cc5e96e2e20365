// The swatch row: parsing its colour texts and selection, the layout of its squares,
// selecting with and without Shift or Control, and the outlines it paints.

#include <ostream>
#include <vector>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMColorChoiceWidget.h"

namespace {

GrowStringArray texts(std::initializer_list<const char*> list)
{
    GrowStringArray out;
    for (const char* t : list)
        out.push(GrowString(t));
    return out;
}

GrowArray<int> indices(std::initializer_list<int> list)
{
    GrowArray<int> out;
    for (int i : list)
        out.push(i);
    return out;
}

// Copies the selection in its stored order into a vector, which gtest can compare and print. An
// empty selection gives an empty vector.
std::vector<int> selectionOf(const DMColorChoiceWidget& row)
{
    return std::vector<int>(row.selection.items, row.selection.items + row.selection.count);
}

// Three colours, 48 high and wide enough: the strip's usual row.
struct ThreeSwatches {
    DMColorChoiceWidget row;
    ThreeSwatches()
    {
        row.setChoices(texts({"255 0 0", "0 255 0", "0 0 255"}), indices({0}));
        // Three swatches need 100 pixels, so at 120 they keep their full size.
        row.resize(120, 48);
        row.show();  // a hidden widget gets its resize, and so its layout, when shown
    }
    // Reads the current layout, so it follows a resize but is meaningful only once the row has
    // been shown.
    QPoint centreOf(int i) const { return row.swatchRects().items[i].center(); }
};

TEST(ColorChoice, ParsesColoursAndKeepsOnlyRealSelections)
{
    DMColorChoiceWidget row;
    // A short text leaves its last channels at 0, a fourth number does not become the alpha, and
    // text without numbers gives black. Both indices are past the end, so the selection falls back
    // to the first colour.
    row.setChoices(texts({"255 128", "10 20 30 40", "x"}), indices({5, 6}));
    ASSERT_EQ(row.colors().count, 3);
    EXPECT_EQ(row.colors().items[0], ColorRGBA(255, 128, 0, 255));
    EXPECT_EQ(row.colors().items[1], ColorRGBA(10, 20, 30, 255));
    EXPECT_EQ(row.colors().items[2], ColorRGBA(0, 0, 0, 255));
    EXPECT_EQ(selectionOf(row), std::vector<int>{0});
    // With two colours, -1 and 2 are out of range and dropped. One valid index remains, so the
    // fallback to 0 must not step in.
    row.setChoices(texts({"1 1 1", "2 2 2"}), indices({-1, 1, 2}));
    EXPECT_EQ(selectionOf(row), std::vector<int>{1});
    // Without colours even index 0 is invalid, and there is no first swatch to fall back to.
    row.setChoices(GrowStringArray(), indices({0}));
    EXPECT_TRUE(selectionOf(row).empty());
}

TEST(ColorChoice, PreferredWidth)
{
    DMColorChoiceWidget row;
    EXPECT_EQ(row.preferredWidth(), 50);
    for (int n : {1, 2, 3, 7}) {
        GrowStringArray list;
        for (int i = 0; i < n; ++i)
            list.push(GrowString("1 2 3"));
        row.setChoices(list, GrowArray<int>());
        // Each swatch takes 22 plus a gap of 5, and two margins of 12 less the one gap too many
        // leave 19. One swatch would need 46 and is raised to the minimum of 50; three need 100.
        EXPECT_EQ(row.preferredWidth(), std::max(50, 27 * n + 19)) << n;
    }
}

TEST(ColorChoice, SquaresOfTwentyTwoAtTheStripHeight)
{
    ThreeSwatches s;
    // Exactly the preferred width for three: 12 + 3 * 22 + 2 * 5 + 12 = 100. The top is (48 - 22)
    // / 2 = 13.
    s.row.resize(100, 48);
    const auto& rects = s.row.swatchRects();
    ASSERT_EQ(rects.count, 3);
    EXPECT_EQ(rects.items[0], QRect(12, 13, 22, 22));
    EXPECT_EQ(rects.items[1], QRect(39, 13, 22, 22));
    EXPECT_EQ(rects.items[2], QRect(66, 13, 22, 22));
}

TEST(ColorChoice, NarrowAndLowRowsShrinkTheirSwatches)
{
    ThreeSwatches s;
    s.row.resize(64, 48);  // (64 - 24 - 10) / 3 = 10 wide
    // The height shrinks with the width here, so the swatch stays square and is centred at (48 -
    // 10) / 2 = 19. The second one starts at 12 + 10 + 5 = 27.
    EXPECT_EQ(s.row.swatchRects().items[1], QRect(27, 19, 10, 10));
    s.row.resize(100, 40);  // (40 - 22) / 2 < 12: height 16, width stays 22
    EXPECT_EQ(s.row.swatchRects().items[0], QRect(12, 12, 22, 16));
    // Too small for any swatch: nothing inverted, nothing divided by zero.
    s.row.resize(5, 5);
    for (int i = 0; i < s.row.swatchRects().count; ++i)
        EXPECT_GE(s.row.swatchRects().items[i].width(), 0);
    DMColorChoiceWidget empty;
    empty.resize(10, 10);
    // Showing the widget forces the layout to run with a swatch count of zero.
    empty.show();
    EXPECT_EQ(empty.swatchRects().count, 0);
}

// The selections are compared in order, so a case also fixes where a newly added index goes.
struct ClickCase {
    const char* name;
    std::vector<int> before;
    int swatch;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> after;
    bool emits;
};

// Makes gtest print the case's name in failure messages instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ClickCase& c)
{
    return os << c.name;
}

class ColorChoiceClickTest : public testing::TestWithParam<ClickCase> {};

TEST_P(ColorChoiceClickTest, ClickChangesTheSelection)
{
    const ClickCase& c = GetParam();
    ThreeSwatches s;
    GrowArray<int> before;
    for (int i : c.before)
        before.push(i);
    // Set before the spies are attached, so that signals from the preparation cannot be counted as
    // results of the click.
    s.row.setChoices(texts({"255 0 0", "0 255 0", "0 0 255"}), before);
    QSignalSpy started(&s.row, &DMColorChoiceWidget::editingStarted);
    QSignalSpy changed(&s.row, &DMColorChoiceWidget::selectionChanged);
    std::vector<int> atStart;
    // The lambda runs inside the emission, so it captures the selection as it stood at that
    // moment. Reading it after the click would show the new one.
    QObject::connect(&s.row, &DMColorChoiceWidget::editingStarted,
                     [&](QWidget*) { atStart = selectionOf(s.row); });
    // A click is a press followed by a release, and the counts below require that the pair emits
    // at most once.
    QTest::mouseClick(&s.row, Qt::LeftButton, c.modifiers, s.centreOf(c.swatch));
    EXPECT_EQ(selectionOf(s.row), c.after);
    EXPECT_EQ(changed.count(), c.emits ? 1 : 0);
    // A click that changes nothing must not announce an edit either, or it would leave an empty
    // undo step.
    EXPECT_EQ(started.count(), c.emits ? 1 : 0);
    if (c.emits)
        EXPECT_EQ(atStart, c.before);  // the undo step records the old selection
}

// Control on the sole selected swatch keeps it, so that click cannot empty the selection. An added
// index goes to the end, {2, 0}, and is not sorted in.
const ClickCase kClickCases[] = {
    {"PlainClickSelectsOnlyTheHit", {0, 2}, 1, Qt::NoModifier, {1}, true},
    {"PlainClickOnTheOnlySelectedIsNoChange", {1}, 1, Qt::NoModifier, {1}, false},
    {"ControlOnTheOnlySelectedKeepsIt", {1}, 1, Qt::ControlModifier, {1}, false},
    {"ControlOnAnUnselectedAppendsIt", {2}, 0, Qt::ControlModifier, {2, 0}, true},
    {"ShiftOnASelectedOneRemovesIt", {0, 2}, 0, Qt::ShiftModifier, {2}, true},
};

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Clicks, ColorChoiceClickTest, testing::ValuesIn(kClickCases),
                         [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST(ColorChoice, ClickInAGapEmitsNothing)
{
    ThreeSwatches s;
    QSignalSpy changed(&s.row, &DMColorChoiceWidget::selectionChanged);
    QTest::mouseClick(&s.row, Qt::LeftButton, Qt::NoModifier, QPoint(36, 24));  // between 34 and 39
    // Left of the first swatch, which starts at 12, and above the row's top at 13.
    QTest::mouseClick(&s.row, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(changed.count(), 0);
}

TEST(ColorChoice, OutlinesOnlyTheSelectedSwatches)
{
    ThreeSwatches s;
    // Selects the middle swatch, because index 0 could also come from the fallback.
    s.row.setChoices(texts({"255 0 0", "0 255 0", "0 0 255"}), indices({1}));
    s.row.resize(100, 48);
    // Without an alpha channel the pixels can be compared exactly with qRgb values.
    const QImage image = s.row.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The left edge of each square: white on the selected one, its own colour elsewhere.
    EXPECT_EQ(image.pixel(12, 24), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(39, 24), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(66, 24), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(50, 24), qRgb(0, 255, 0));  // inside the outline, the fill
}

}  // namespace
