// The pixel inspector's text and swatches: values as a whole part and rounded thousandths,
// the one-based position, the empty state, the recent rows and where everything sits.

#include <ostream>

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include "desktop_only/DMPixelInfoWindow.h"
#include "desktop_only/DMPushButton.h"

namespace {

// A valid sample at a fixed zero-based position, (4, 9), which the widget shows as 5, 10. A
// default PixelSample stands for having no pixel at all.
PixelSample sample(float r, float g, float b, float a = 255.0f)
{
    PixelSample s;
    s.valid = true;
    s.x = 4;
    s.y = 9;
    s.red = r;
    s.green = g;
    s.blue = b;
    s.alpha = a;
    return s;
}

struct ValueCase {
    float value;
    const char* caption;
    const char* thousandths;
};

// Lets a failing case print its value instead of the bytes of the struct. It has to be in the same
// namespace as ValueCase for the test library to find it.
std::ostream& operator<<(std::ostream& os, const ValueCase& c)
{
    return os << c.value;
}

class PixelValueTextTest : public testing::TestWithParam<ValueCase> {};

TEST_P(PixelValueTextTest, WholePartAndThousandths)
{
    const ValueCase& c = GetParam();
    DMPixelInfoWidget widget;
    // Red alone varies; the four channels share one format, which the next test checks for the
    // others.
    widget.setCurrentPixel(sample(c.value, 0.0f, 0.0f));
    EXPECT_EQ(widget.captionLabels[0]->text().toStdString(), std::string("Red: ") + c.caption);
    EXPECT_EQ(widget.valueLabels[0]->text().toStdString(), c.thousandths);
}

// Thousandths are padded to three digits, so 0.0006 rounds to 1 and shows as 001. 12.9996 rounds
// to 13000 thousandths and splits into 13 and 000. In the last row the minus sign has to survive
// although the whole part is zero.
const ValueCase kValueCases[] = {
    {12.05f, "12.", "050"},
    {200.0f, "200.", "000"},
    {12.9996f, "13.", "000"},  // rounded once, then split: no "1000"
    {254.9999f, "255.", "000"},
    {0.0004f, "0.", "000"},
    {0.0006f, "0.", "001"},
    {127.5f, "127.", "500"},
    {-0.25f, "-0.", "250"},
};

INSTANTIATE_TEST_SUITE_P(Values, PixelValueTextTest, testing::ValuesIn(kValueCases));

TEST(PixelInfoWidget, EveryChannelAndThePosition)
{
    DMPixelInfoWidget widget;
    // These fractions are exact in binary, so no rounding is involved here.
    widget.setCurrentPixel(sample(1.5f, 2.25f, 3.125f));
    const char* captions[4] = {"Red: 1.", "Green: 2.", "Blue: 3.", "Alpha: 255."};
    const char* values[4] = {"500", "250", "125", "000"};  // no alpha: 255 and 000
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(widget.captionLabels[i]->text().toStdString(), captions[i]);
        EXPECT_EQ(widget.valueLabels[i]->text().toStdString(), values[i]);
    }
    EXPECT_EQ(widget.positionLabel->text().toStdString(), "Position: 5, 10");
}

TEST(PixelInfoWidget, WithoutAPixelTheCaptionsStandAlone)
{
    DMPixelInfoWidget widget;
    // The labels are filled first, so the empty sample has to clear old text and not merely leave
    // new labels blank.
    widget.setCurrentPixel(sample(10, 20, 30));
    widget.setCurrentPixel(PixelSample());
    const char* captions[4] = {"Red:", "Green:", "Blue:", "Alpha:"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(widget.captionLabels[i]->text().toStdString(), captions[i]);
        EXPECT_TRUE(widget.valueLabels[i]->text().isEmpty());
    }
    EXPECT_EQ(widget.positionLabel->text().toStdString(), "Position:");
}

TEST(PixelInfoWidget, NonFiniteValuesShowWithoutThousandths)
{
    DMPixelInfoWidget widget;
    // 1e30 is finite, so it still gets its thousandths, but it is far too large for a 64-bit
    // integer; splitting it by way of one would not give 000.
    widget.setCurrentPixel(sample(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f));
    EXPECT_EQ(widget.captionLabels[0]->text().toStdString(), "Red: nan.");
    EXPECT_TRUE(widget.valueLabels[0]->text().isEmpty());
    EXPECT_EQ(widget.captionLabels[1]->text().toStdString(), "Green: inf.");
    EXPECT_EQ(widget.valueLabels[2]->text().toStdString(), "000");
}

TEST(PixelInfoWidget, LabelsSitInTheirColumnAndRows)
{
    DMPixelInfoWidget widget;
    widget.setCurrentPixel(sample(12.05f, 0, 0));
    for (int i = 0; i < 4; ++i) {
        // Rows are 18 pixels apart, at 10, 28, 46 and 64. The position at 82, the recent caption
        // at 100 and the recent rows from 118 continue the same spacing.
        EXPECT_EQ(widget.captionLabels[i]->pos(), QPoint(66, 10 + 18 * i));
        // The thousandths follow their caption on its row.
        EXPECT_EQ(widget.valueLabels[i]->y(), widget.captionLabels[i]->y());
        // QRect::right() is the last column inside the rectangle, so adding 2 leaves one free
        // column between the two labels.
        EXPECT_EQ(widget.valueLabels[i]->x(), widget.captionLabels[i]->geometry().right() + 2);
        EXPECT_EQ(widget.valueLabels[i]->styleSheet().toStdString(), "color:#444444;");
    }
    EXPECT_EQ(widget.positionLabel->pos(), QPoint(66, 82));
    EXPECT_EQ(widget.recentCaptionLabel->pos(), QPoint(66, 100));
    EXPECT_EQ(widget.recentCaptionLabel->text().toStdString(), "Recent Pixels:");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(widget.recentRowLabels[i]->pos(), QPoint(84, 118 + 18 * i));
}

TEST(PixelInfoWidget, RecentRowsShowOneDecimalAndHideTheRest)
{
    DMPixelInfoWidget widget;
    GrowArray<RecentPixelValue> values;
    // The first two numbers are the position, which the row does not show; the other four are its
    // components.
    values.push({1, 2, 255.0f, 127.5f, 0.0f, 255.0f});
    // Rounding carries into the whole part: 99.96 becomes 100.0, while 0.06 goes up to 0.1 and
    // 12.04 down to 12.0.
    values.push({3, 4, 12.04f, 0.06f, 99.96f, 255.0f});
    widget.setRecentPixels(values);
    widget.updateText();
    EXPECT_EQ(widget.recentRowLabels[0]->text().toStdString(), "255.0, 127.5, 0.0, 255.0");
    EXPECT_EQ(widget.recentRowLabels[1]->text().toStdString(), "12.0, 0.1, 100.0, 255.0");
    // isHidden tells whether the label itself was hidden. isVisible would be false for all the
    // rows, since the widget is never shown.
    EXPECT_FALSE(widget.recentRowLabels[0]->isHidden());
    EXPECT_FALSE(widget.recentRowLabels[1]->isHidden());
    EXPECT_TRUE(widget.recentRowLabels[2]->isHidden());
    // A row is exactly as wide as its text needs.
    EXPECT_EQ(widget.recentRowLabels[0]->minimumWidth(), widget.recentRowLabels[0]->maximumWidth());

    // An empty list must also hide rows that were showing before.
    widget.setRecentPixels(GrowArray<RecentPixelValue>());
    widget.updateText();
    EXPECT_TRUE(widget.recentRowLabels[0]->isHidden());
}

TEST(PixelInfoWidget, SwatchesPaintTheColours)
{
    DMPixelInfoWidget widget;
    widget.resize(280, 184);
    QPalette palette = widget.palette();
    // A black background makes a missing swatch readable as pure black, a colour that none of the
    // swatches here uses.
    palette.setColor(QPalette::Window, Qt::black);
    widget.setPalette(palette);
    widget.setCurrentPixel(sample(200.7f, 100.2f, 50.9f));
    GrowArray<RecentPixelValue> values;
    values.push({0, 0, 0.0f, 0.0f, 255.0f, 255.0f});
    values.push({0, 0, 0.0f, 255.0f, 0.0f, 255.0f});
    widget.setRecentPixels(values);
    widget.updateText();
    const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The large swatch is read well inside its corner at (10, 10), away from its edges. 200.7 must
    // give 200, where rounding would give 201.
    EXPECT_EQ(shot.pixel(10 + 23, 10 + 23), qRgb(200, 100, 50));  // components truncated
    EXPECT_EQ(shot.pixel(66 + 6, 118 + 6), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(66 + 6, 136 + 6), qRgb(0, 255, 0));
    EXPECT_EQ(shot.pixel(66 + 6, 154 + 6), qRgb(0, 0, 0));  // no third row, no swatch
}

TEST(PixelInfoWindow, TitledWindowHoldsTheWidget)
{
    QWidget area;
    area.resize(800, 600);
    DMPixelInfoWindow window(&area);
    // Qt holds back the resize event of a hidden widget until it is shown, so showing the area
    // first lets the resize below take effect at once.
    area.show();
    // Ends the test here if there is no title label, since the next line reads through the
    // pointer.
    ASSERT_NE(window.titleLabel, nullptr);
    EXPECT_EQ(window.titleLabel->text().toStdString(), "Pixel Inspector");
    window.resize(300, 222);
    // The margins are 10 at the sides and bottom and 28 at the top: 300 - 20 = 280 and 222 - 28 -
    // 10 = 184.
    EXPECT_EQ(window.pixelInfoWidget->geometry(), QRect(10, 28, 280, 184));
    EXPECT_EQ(window.childAt(QPoint(15, 15)), static_cast<QWidget*>(window.closeButton));
}

}  // namespace
