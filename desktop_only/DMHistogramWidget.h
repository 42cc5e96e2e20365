// DMHistogramWidget: one of five graphs of the viewer's processed visible region
// (luminance or RGB histogram, luminance or RGB waveform, chrominance chart). The data
// are computed on the render thread by computeHistogram and drawn by paint on the GUI
// thread; both hold the graph lock for their whole work.
#pragma once

#include <mutex>

#include <QImage>
#include <QMetaType>
#include <QPen>
#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

// The widget's size as the GUI thread last saw it, handed to the render thread so that it
// never reads a widget's geometry itself.
struct HistogramGraphSize {
    int width = 0;   // logical pixels
    int height = 0;
    int ratio = 1;   // device pixels per logical pixel
};

class DMHistogramWidget : public QWidget {
    Q_OBJECT
public:
    enum HistogramWidgetGraph {
        LuminanceHistogram = 0,
        RGBHistogram = 1,
        LuminanceWaveform = 2,
        RGBWaveform = 3,
        ChrominanceChart = 4,
    };
    Q_ENUM(HistogramWidgetGraph)

    explicit DMHistogramWidget(QWidget* parent = nullptr);
    ~DMHistogramWidget() override;

    HistogramWidgetGraph graph();
    // A new graph drops the data of the old one, so paint shows only the frame until the
    // next pass fills it.
    void setGraph(HistogramWidgetGraph graph);
    // GUI thread: what computeHistogram needs to know of the widget.
    HistogramGraphSize graphSize() const;

    // Copies taken under the graph lock.
    bool hasData();
    int scale();
    // 0 luminance, 1 red, 2 green, 3 blue.
    GrowArray<int> bins(int channel);
    QImage graphImage();

    static constexpr int kBinCount = 256;

signals:
    // Emitted by computeHistogram on its own thread; delivered queued to the GUI thread.
    void graphUpdated();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend void computeHistogram(DMHistogramWidget* widget, const FloatImage* image, HistogramGraphSize size);

    void paintHistogramImage(int gw, int gh);
    void paintFrame(QPainter& p, int w, int h, bool grid);
    void paintChartGuides(QPainter& p, int w, int h);

    // Everything below is guarded by graphLock_.
    HistogramWidgetGraph graph_ = LuminanceHistogram;
    GrowArray<int> luminance_;
    GrowArray<int> red_;
    GrowArray<int> green_;
    GrowArray<int> blue_;
    int scale_ = 0;        // bin count that reaches the full height: 4 x (pixels / 255)
    QImage graphImage_;    // 32-bit ARGB: the polygons, the waveform or the chart
    bool hasData_ = false;
    std::mutex graphLock_;

    QPen framePen_;
};

Q_DECLARE_METATYPE(DMHistogramWidget::HistogramWidgetGraph)

// Fills the widget's data for its current graph from the image (render thread) and
// schedules a repaint; with a null image it only clears has-data (any thread).
void computeHistogram(DMHistogramWidget* widget, const FloatImage* image, HistogramGraphSize size = {});
