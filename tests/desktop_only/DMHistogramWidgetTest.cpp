// The five graphs, as the widget draws them offscreen: histogram heights and the clipping
// tints, waveform brightening, where the chart plots a colour, what bad samples and tiny
// regions do, and the render thread's side: it computes for the size it is handed and
// the repaint reaches the GUI thread through its event queue.

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMHistogramWidget.h"

namespace {

using Graph = DMHistogramWidget::HistogramWidgetGraph;

// A w x h RGB picture whose pixels the function colours.
FloatImage picture(int w, int h, const std::function<void(int x, int y, float* rgb)>& colour)
{
    FloatImage image(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            colour(x, y, image.pixelAt(x, y));
    return image;
}

void grey(float* rgb, float v)
{
    rgb[0] = rgb[1] = rgb[2] = v;
}

// A grab draws the widget over its palette's window colour; in the program the dark
// sub-window frame shows through instead.
void darken(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget.setPalette(palette);
}

// The widget at a size, with one graph computed for that size.
struct Graphed {
    DMHistogramWidget widget;

    Graphed(Graph graph, int w, int h, const FloatImage& image)
    {
        darken(widget);
        widget.resize(w, h);
        widget.setGraph(graph);
        computeHistogram(&widget, &image, widget.graphSize());
    }

    QImage shot() { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

bool bright(QRgb c)
{
    return qRed(c) > 120 && qGreen(c) > 120 && qBlue(c) > 120;
}

// The first row from the top in column x whose pixel is bright, or -1.
int topBrightRow(const QImage& shot, int x)
{
    for (int y = 0; y < shot.height(); ++y)
        if (bright(shot.pixel(x, y)))
            return y;
    return -1;
}

bool redTinted(QRgb c)
{
    return qRed(c) > qGreen(c) + 30 && qRed(c) > qBlue(c) + 30;
}

}  // namespace

TEST(HistogramWidget, FourPixelsOfFiveHundredTenReachHalfHeight)
{
    // 510 pixels give scale 8; four at luminance 100.4 fill bin 100 halfway.
    const FloatImage image = picture(51, 10, [](int x, int y, float* rgb) { grey(rgb, y == 0 && x < 4 ? 100.4f : 128.0f); });
    Graphed g(Graph::LuminanceHistogram, 256, 200, image);
    EXPECT_EQ(g.widget.scale(), 8);
    EXPECT_EQ(g.widget.bins(0)[100], 4);

    const QImage shot = g.shot();
    // With 256 device columns bin i is plotted in column i.
    const int top = topBrightRow(shot, 100);
    EXPECT_GE(top, 99);
    EXPECT_LE(top, 101);
    // An empty bin stays on the baseline.
    EXPECT_GE(topBrightRow(shot, 60), 197);
}

struct TintCase {
    const char* name;
    Graph graph;
    float extreme;  // one pixel of this grey among mid-greys
    bool leftTint;
    bool rightTint;
};

std::ostream& operator<<(std::ostream& os, const TintCase& c)
{
    return os << c.name;
}

class HistogramTintTest : public testing::TestWithParam<TintCase> {};

TEST_P(HistogramTintTest, ClippedEndsTintTheirQuarter)
{
    const TintCase& c = GetParam();
    const FloatImage image = picture(51, 10, [&](int x, int y, float* rgb) { grey(rgb, x == 0 && y == 0 ? c.extreme : 128.0f); });
    Graphed g(c.graph, 256, 200, image);
    const QImage shot = g.shot();
    // Above the polygons, clear of the frame and the grid lines.
    EXPECT_EQ(redTinted(shot.pixel(20, 20)), c.leftTint);
    EXPECT_EQ(redTinted(shot.pixel(235, 20)), c.rightTint);
    EXPECT_FALSE(redTinted(shot.pixel(100, 20)));
    EXPECT_FALSE(redTinted(shot.pixel(160, 20)));
}

const TintCase kTintCases[] = {
    {"BlackTintsTheLeftQuarter", Graph::LuminanceHistogram, 0.0f, true, false},
    {"WhiteTintsTheRightQuarter", Graph::LuminanceHistogram, 255.0f, false, true},
    {"MidGreyTintsNothing", Graph::LuminanceHistogram, 100.0f, false, false},
    {"RgbHistogramNeverTintsBlack", Graph::RGBHistogram, 0.0f, false, false},
    {"RgbHistogramNeverTintsWhite", Graph::RGBHistogram, 255.0f, false, false},
};

INSTANTIATE_TEST_SUITE_P(Ends, HistogramTintTest, testing::ValuesIn(kTintCases), testing::PrintToStringParamName());

TEST(HistogramWidget, RgbHistogramCountsEachChannel)
{
    const FloatImage image = picture(10, 1, [](int x, int, float* rgb) {
        rgb[0] = 10.5f;
        rgb[1] = float(x);
        rgb[2] = 255.0f;
    });
    Graphed g(Graph::RGBHistogram, 256, 200, image);
    EXPECT_EQ(g.widget.bins(1)[10], 10);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(g.widget.bins(2)[x], 1);
    EXPECT_EQ(g.widget.bins(3)[255], 10);
    EXPECT_EQ(g.widget.bins(0).count, 0);  // the other graphs' bins are emptied
}

TEST(HistogramWidget, TwelfthWaveformHitIsGrey240AndFurtherHits255)
{
    // Column for column: twelve rows at luminance 200 everywhere; a thirteenth on the left half.
    const FloatImage image = picture(300, 13, [](int x, int y, float* rgb) { grey(rgb, y < 12 || x < 150 ? 200.0f : 100.0f); });
    // W x 256 graph image drawn 1:1 into a 300 x 256 widget.
    Graphed g(Graph::LuminanceWaveform, 300, 256, image);
    const QImage shot = g.shot();
    const int row200 = 255 - 200;
    EXPECT_EQ(shot.pixel(50, row200), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(200, row200), qRgb(240, 240, 240));
    EXPECT_EQ(shot.pixel(200, 255 - 100), qRgb(20, 20, 20));  // a first hit

    const QImage graph = g.widget.graphImage();
    ASSERT_EQ(graph.size(), QSize(300, 256));
    EXPECT_EQ(qAlpha(graph.pixel(200, 10)), 0);  // no hit stays transparent
}

TEST(HistogramWidget, RgbWaveformBrightensEachChannelByTen)
{
    // One column of 25 rows: red 255 (row 0), green and blue 0 (row 255).
    for (int hits : {1, 2, 23, 24, 25}) {
        const FloatImage image = picture(1, hits, [](int, int, float* rgb) {
            rgb[0] = 255.0f;
            rgb[1] = rgb[2] = 0.0f;
        });
        Graphed g(Graph::RGBWaveform, 4, 100, image);
        const QImage graph = g.widget.graphImage();
        ASSERT_EQ(graph.size(), QSize(4, 256));
        const int expected = hits == 1 ? 20 : (hits <= 23 ? 20 + 10 * (hits - 1) : (hits == 24 ? 250 : 255));
        const QRgb top = graph.pixel(0, 0);
        const QRgb bottom = graph.pixel(0, 255);
        EXPECT_EQ(qRed(top), expected) << hits << " hits";
        EXPECT_EQ(qGreen(top), 0);
        EXPECT_EQ(qAlpha(top), 255);
        EXPECT_EQ(qRed(bottom), 0);
        EXPECT_EQ(qGreen(bottom), expected);
        EXPECT_EQ(qBlue(bottom), expected);
    }
}

struct ChartCase {
    const char* name;
    float r, g, b;
    int x;  // on a 300 x 180 chart
    int y;  // -1: not checked
};

std::ostream& operator<<(std::ostream& os, const ChartCase& c)
{
    return os << c.name;
}

class ChartPositionTest : public testing::TestWithParam<ChartCase> {};

TEST_P(ChartPositionTest, PlotsTheColourAtItsTurnedHue)
{
    const ChartCase& c = GetParam();
    const FloatImage image = picture(7, 5, [&](int, int, float* rgb) {
        rgb[0] = c.r;
        rgb[1] = c.g;
        rgb[2] = c.b;
    });
    Graphed g(Graph::ChrominanceChart, 300, 180, image);
    const QImage graph = g.widget.graphImage();
    ASSERT_EQ(graph.size(), QSize(300, 180));
    int plotted = 0, px = -1, py = -1;
    for (int y = 0; y < graph.height(); ++y)
        for (int x = 0; x < graph.width(); ++x)
            if (qAlpha(graph.pixel(x, y)) > 0) {
                ++plotted;
                px = x;
                py = y;
            }
    EXPECT_EQ(plotted, 1);
    EXPECT_EQ(px, c.x);
    if (c.y >= 0)
        EXPECT_EQ(py, c.y);
}

const ChartCase kChartCases[] = {
    {"NeutralGreyInTheMiddleOfTheBottomRow", 128, 128, 128, 150, 179},
    {"BlackToo", 0, 0, 0, 150, 179},
    {"PureRedInTheMiddleColumn", 255, 0, 0, 150, -1},
    {"CyanAtTheRightEdge", 0, 255, 255, 299, -1},
    {"BlueAtASixth", 0, 0, 255, 50, -1},
    {"YellowAtTwoThirds", 255, 255, 0, 200, -1},
};

INSTANTIATE_TEST_SUITE_P(Colours, ChartPositionTest, testing::ValuesIn(kChartCases), testing::PrintToStringParamName());

TEST(HistogramWidget, ChartBlendsEveryHitOfAPixel)
{
    // Three rows hit one chart pixel, however the rows are shared out: each hit keeps 60%
    // of the colour and halves the remaining transparency.
    const FloatImage image = picture(1, 3, [](int, int, float* rgb) { grey(rgb, 128.0f); });
    Graphed g(Graph::ChrominanceChart, 300, 180, image);
    const QRgb p = g.widget.graphImage().pixel(150, 179);
    EXPECT_EQ(qAlpha(p), 223);  // 127, 191, 223
    EXPECT_EQ(qRed(p), 99);     // 51, 81, 99
    EXPECT_EQ(qGreen(p), 99);
    EXPECT_EQ(qBlue(p), 99);

    // The grab shows the chart's pixel over the bottom frame line, brighter than the line alone.
    const QImage shot = g.shot();
    EXPECT_GT(qRed(shot.pixel(150, 179)), qRed(shot.pixel(100, 179)) + 20);
}

TEST(HistogramWidget, BadSamplesLandInTheEndBinsAndRows)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float samples[] = {nan, -5.0f, -0.5f, 255.9f, 300.0f, inf, -inf, 1e30f};
    const int n = int(std::size(samples));
    const FloatImage image = picture(n, 1, [&](int x, int, float* rgb) { grey(rgb, samples[x]); });

    for (Graph graph : {Graph::LuminanceHistogram, Graph::RGBHistogram, Graph::LuminanceWaveform, Graph::RGBWaveform,
                        Graph::ChrominanceChart}) {
        Graphed g(graph, 64, 50, image);
        EXPECT_TRUE(g.widget.hasData());
        EXPECT_FALSE(g.shot().isNull());
    }

    // Only -0.5 (bin 0) and 255.9 (bin 255) truncate into the histogram.
    Graphed lum(Graph::LuminanceHistogram, 64, 50, image);
    const GrowArray<int> bins = lum.widget.bins(0);
    int counted = 0;
    for (int i = 0; i < bins.count; ++i)
        counted += bins[i];
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(bins[0], 1);
    EXPECT_EQ(bins[255], 1);

    // In the waveform NaN and the lows go to the bottom row, the highs to the top one.
    Graphed wave(Graph::LuminanceWaveform, n, 50, image);
    const QImage graph = wave.widget.graphImage();
    for (int x = 0; x < n; ++x) {
        const bool high = samples[x] > 128.0f;
        EXPECT_EQ(qAlpha(graph.pixel(x, high ? 0 : 255)), 255) << "sample " << samples[x];
    }
}

TEST(HistogramWidget, RegionsUnder255PixelsFillTheGraph)
{
    // Scale 0: every point of the polygon lies on the top edge.
    for (int w : {0, 1, 254}) {
        const FloatImage image = picture(w, w > 0 ? 1 : 0, [](int, int, float* rgb) { grey(rgb, 90.0f); });
        Graphed g(Graph::LuminanceHistogram, 256, 200, image);
        EXPECT_EQ(g.widget.scale(), 0);
        const QImage shot = g.shot();
        EXPECT_EQ(qRed(shot.pixel(128, 100)), 160) << w << " pixels";
        EXPECT_EQ(qGreen(shot.pixel(128, 100)), 160);
        EXPECT_TRUE(bright(shot.pixel(128, 1)));
    }
}

TEST(HistogramWidget, NullImageClearsTheDataAndLeavesTheFrame)
{
    const FloatImage image = picture(51, 10, [](int, int, float* rgb) { grey(rgb, 128.0f); });
    Graphed g(Graph::LuminanceHistogram, 256, 200, image);
    ASSERT_TRUE(g.widget.hasData());
    computeHistogram(&g.widget, nullptr);
    EXPECT_FALSE(g.widget.hasData());
    const QImage shot = g.shot();
    EXPECT_FALSE(bright(shot.pixel(128, 150)));
    // The frame and the doubled half line still show over the background.
    EXPECT_GT(qRed(shot.pixel(127, 150)), qRed(shot.pixel(126, 150)));
}

TEST(HistogramWidget, ANewGraphDropsTheOldData)
{
    const FloatImage image = picture(51, 10, [](int, int, float* rgb) { grey(rgb, 128.0f); });
    Graphed g(Graph::LuminanceHistogram, 256, 200, image);
    g.widget.setGraph(Graph::LuminanceHistogram);
    EXPECT_TRUE(g.widget.hasData());
    g.widget.setGraph(Graph::ChrominanceChart);
    EXPECT_FALSE(g.widget.hasData());
    EXPECT_EQ(g.widget.graph(), Graph::ChrominanceChart);
}

namespace {

class CountingHistogram : public DMHistogramWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        DMHistogramWidget::paintEvent(event);
    }
};

}  // namespace

TEST(HistogramWidget, AnotherThreadComputesForTheSizeItIsHandedAndQueuesTheRepaint)
{
    CountingHistogram widget;
    widget.resize(300, 200);
    widget.setGraph(Graph::LuminanceWaveform);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
    widget.paints = 0;

    // The size the GUI thread recorded before the widget changed.
    const HistogramGraphSize recorded{120, 80, 1};
    const FloatImage image = picture(40, 30, [](int x, int, float* rgb) { grey(rgb, float(x)); });
    std::thread render([&] { computeHistogram(&widget, &image, recorded); });
    render.join();
    EXPECT_EQ(widget.graphImage().size(), QSize(120, 256));
    EXPECT_EQ(widget.paints, 0);  // nothing is painted from the render thread

    QElapsedTimer clock;
    clock.start();
    while (widget.paints == 0 && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GT(widget.paints, 0);
}
