// The graphs are computed where the processed region lives (the viewer's render thread)
// and only drawn here. The render thread never touches the widget itself: the size comes
// in as a value the GUI thread recorded, and the repaint goes out as a queued signal.

#include "desktop_only/DMHistogramWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QPainter>
#include <QPolygonF>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "platform/Parallel.h"

namespace {

// Leaves exactly kBinCount zeros, which countSample relies on because it indexes without a check.
void zeroBins(GrowArray<int>& bins)
{
    bins.clear();
    for (int i = 0; i < DMHistogramWidget::kBinCount; ++i)
        bins.push(0);
}

// A sample that truncates into 0..255 counts in its bin; others (NaN included) do not.
inline void countSample(GrowArray<int>& bins, float v)
{
    // The cast cuts towards 0, so -0.4 counts in bin 0 and 255.9 in bin 255, while 256 is left
    // out.
    if (v > -1.0f && v < 256.0f)
        ++bins.items[static_cast<int>(v)];
}

// The graph image at the given size, recreated only when it differs, then transparent.
void prepareGraphImage(QImage& image, int width, int height)
{
    if (width < 1 || height < 1) {
        image = QImage();
        return;
    }
    if (image.width() != width || image.height() != height || image.format() != QImage::Format_ARGB32)
        image = QImage(width, height, QImage::Format_ARGB32);
    // Needed for a reused image too: the graphs add to the pixels they find, so old ones would
    // show through.
    image.fill(Qt::transparent);
}

// The waveform row of a sample: 255 at the bottom for 0 (and NaN), 0 at the top for 255.
inline int waveformRow(float v)
{
    return 255 - toSample8(v);
}

// A value in 0..hi, truncated; NaN goes to 0.
inline int clampIndex(float v, int hi)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= static_cast<float>(hi))
        return hi;
    return static_cast<int>(v);
}

// Each graph column collects the samples of one picture column over all rows, with one graph row
// per 8-bit level; a pixel gets brighter with the number of samples that land on it. When the
// picture is wider than the graph, the columns in between are skipped.
void computeWaveform(QImage& graph, const FloatImage& image, int columns, bool rgb)
{
    prepareGraphImage(graph, columns, 256);
    if (graph.isNull() || !image.data || image.width < 1 || image.height < 1)
        return;
    const int c = image.fPixelWidth;
    // One column of the graph follows one column of the picture; a one-column graph
    // follows the first.
    const float step = columns > 1 ? static_cast<float>(image.width - 1) / static_cast<float>(columns - 1) : 0.0f;
    for (int row = 0; row < image.height; ++row) {
        const float* line = image.row(row);
        for (int j = 0; j < columns; ++j) {
            // With 1001 picture columns and 201 graph columns the step is 5, so column 200 reads
            // 1000, the last one. The minimum guards against the float product rounding past it.
            const int x = std::min(static_cast<int>(step * static_cast<float>(j)), image.width - 1);
            const float* px = line + size_t(x) * size_t(c);
            if (!rgb) {
                QRgb& q = reinterpret_cast<QRgb*>(graph.scanLine(waveformRow(pixelLuma(px, c))))[j];
                // The three bytes are equal, so red serves as the counter. A hit adds 20 and the
                // thirteenth reaches 255: twelve give 240, and from 236 up the value is set to 255
                // instead of overflowing.
                int v = qRed(q);
                v = v < 236 ? v + 20 : 255;
                q = qRgb(v, v, v);
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const float sample = c > 2 ? px[k] : px[0];
                QRgb& q = reinterpret_cast<QRgb*>(graph.scanLine(waveformRow(sample)))[j];
                int bytes[3] = {qRed(q), qGreen(q), qBlue(q)};
                int& b = bytes[k];
                // A colour adds to its own byte, so red and green on one spot turn yellow. The
                // first hit gives 20 and later ones 10 more, up to 250 after 24 hits and 255 after
                // 25.
                b = b < 10 ? 20 : (b >= 246 ? 255 : b + 10);
                q = qRgba(bytes[0], bytes[1], bytes[2], 255);
            }
        }
    }
}

// Where a colour lands on the chart: hue across (turned half a turn, so greys and reds sit
// in the middle and cyan at the right edge), chroma up from the bottom row.
inline void chartPosition(float R, float G, float B, float luma, int width, int height, int& x, int& y)
{
    // A grey, or a colour without a finite hue, has hue 0 here and so lands at 180 too.
    const double hue = BlendColor(R / 255.0f, G / 255.0f, B / 255.0f, 1.0).hue();
    // Green, hue 120, goes to 300 and so to x 300 on a chart 360 wide; cyan, hue 180, goes to 360
    // and is cut to the last column.
    const double h = hue > 180.0 ? hue - 180.0 : hue + 180.0;
    const double redDiff = std::fabs((R - luma) * 0.7132667617689015);
    const double blueDiff = std::fabs((B - luma) * 0.5643340857787811);
    // The larger difference, doubled, sets the height: 127.5 after doubling on a chart 201 high
    // gives level 100, which is row 100 from the top.
    const float level = static_cast<float>(std::max(2.0 * redDiff, 2.0 * blueDiff) * (height - 1) / 255.0);
    x = clampIndex(static_cast<float>(width * h / 360.0), width - 1);
    y = height - 1 - clampIndex(level, height - 1);
}

// The new colour counts 40 percent and the remaining transparency is halved, so alpha goes 0, 127,
// 191 as colours land on an empty pixel.
inline uint32_t blendChartPixel(uint32_t old, float R, float G, float B)
{
    const int red = toSample8(qRed(old) * 0.6f + R * 0.4f);
    const int green = toSample8(qGreen(old) * 0.6f + G * 0.4f);
    const int blue = toSample8(qBlue(old) * 0.6f + B * 0.4f);
    const int alpha = static_cast<int>(255.0f - (255.0f - qAlpha(old)) * 0.5f);
    return qRgba(red, green, blue, alpha);
}

void computeChart(QImage& graph, const FloatImage& image, int width, int height)
{
    prepareGraphImage(graph, width, height);
    if (graph.isNull() || !image.data || image.width < 1 || image.height < 1)
        return;
    // Taken once before the rows are shared out, because the non-const bits() may detach the
    // image, which must not happen while several threads write.
    uchar* bits = graph.bits();
    const qsizetype bytesPerLine = graph.bytesPerLine();
    const int c = image.fPixelWidth;
    // Pixels of different rows may land on one chart pixel: each update is a
    // compare-and-swap of the whole 32-bit pixel, so none is lost or torn.
    parallelFor(0, image.height, [&](int row) {
        const float* px = image.row(row);
        for (int i = 0; i < image.width; ++i, px += c) {
            const float R = px[0];
            const float G = c > 2 ? px[1] : px[0];
            const float B = c > 2 ? px[2] : px[0];
            int x, y;
            chartPosition(R, G, B, pixelLuma(px, c), width, height, x, y);
            uint32_t* target = reinterpret_cast<uint32_t*>(bits + y * bytesPerLine) + x;
            // A failed exchange loads the current pixel into old, so the blend is computed again
            // from it. Relaxed order is enough as no other data depends on the pixel. The mix
            // depends on the order of arrival, so colours may differ slightly between runs.
            uint32_t old = __atomic_load_n(target, __ATOMIC_RELAXED);
            while (!__atomic_compare_exchange_n(target, &old, blendChartPixel(old, R, G, B), true, __ATOMIC_RELAXED,
                                                __ATOMIC_RELAXED)) {
            }
        }
    });
}

}  // namespace

DMHistogramWidget::DMHistogramWidget(QWidget* parent) : QWidget(parent)
{
    framePen_ = QPen(QColor(255, 255, 255, 35));
    framePen_.setWidth(0);
    framePen_.setCosmetic(true);
    connect(this, &DMHistogramWidget::graphUpdated, this, [this] { update(); }, Qt::QueuedConnection);
}

DMHistogramWidget::~DMHistogramWidget() = default;

DMHistogramWidget::HistogramWidgetGraph DMHistogramWidget::graph()
{
    std::lock_guard<std::mutex> lock(graphLock_);
    return graph_;
}

void DMHistogramWidget::setGraph(HistogramWidgetGraph graph)
{
    {
        std::lock_guard<std::mutex> lock(graphLock_);
        // Setting the same graph again keeps its data. A real change drops it, since graphImage_
        // and the bins belong to the old kind until computeHistogram runs again.
        if (graph == graph_)
            return;
        graph_ = graph;
        hasData_ = false;
    }
    update();
}

HistogramGraphSize DMHistogramWidget::graphSize() const
{
    return {width(), height(), std::max(1, devicePixelRatio())};
}

bool DMHistogramWidget::hasData()
{
    std::lock_guard<std::mutex> lock(graphLock_);
    return hasData_;
}

int DMHistogramWidget::scale()
{
    std::lock_guard<std::mutex> lock(graphLock_);
    return scale_;
}

// Hands out a copy made under the lock; the bins can be rewritten once it is released. An unknown
// channel gives an empty array.
GrowArray<int> DMHistogramWidget::bins(int channel)
{
    std::lock_guard<std::mutex> lock(graphLock_);
    switch (channel) {
    case 0: return luminance_;
    case 1: return red_;
    case 2: return green_;
    case 3: return blue_;
    default: return {};
    }
}

QImage DMHistogramWidget::graphImage()
{
    std::lock_guard<std::mutex> lock(graphLock_);
    return graphImage_.copy();
}

void computeHistogram(DMHistogramWidget* widget, const FloatImage* image, HistogramGraphSize size)
{
    if (!widget)
        return;
    if (!image) {
        std::lock_guard<std::mutex> lock(widget->graphLock_);
        widget->hasData_ = false;
        return;
    }
    const int ratio = std::max(1, size.ratio);
    {
        std::lock_guard<std::mutex> lock(widget->graphLock_);
        widget->luminance_.clear();
        widget->red_.clear();
        widget->green_.clear();
        widget->blue_.clear();
        const bool hasPixels = image->data && image->width > 0 && image->height > 0;
        // Multiplied as 64 bits because the pixel count of a large picture can exceed an int. It
        // is 0 without pixels, so the counting loop does not touch a null pointer.
        const int64_t n = hasPixels ? int64_t(image->width) * int64_t(image->height) : 0;
        const int c = image->fPixelWidth;
        // Fewer than 255 pixels give 0: paint then fills the graph to the top.
        const int scale = static_cast<int>(std::min<int64_t>(4 * (n / 255), INT32_MAX));
        switch (widget->graph_) {
        case DMHistogramWidget::LuminanceHistogram:
            image->lumaHistogram(widget->luminance_);
            // About four times the average count of a bin reaches the top of the graph: 1,000,000
            // pixels give 4 * 3921 = 15684.
            widget->scale_ = scale;
            break;
        case DMHistogramWidget::RGBHistogram: {
            zeroBins(widget->red_);
            zeroBins(widget->green_);
            zeroBins(widget->blue_);
            const float* px = image->data;
            for (int64_t i = 0; i < n; ++i, px += c) {
                countSample(widget->red_, px[0]);
                countSample(widget->green_, c > 2 ? px[1] : px[0]);
                countSample(widget->blue_, c > 2 ? px[2] : px[0]);
            }
            widget->scale_ = scale;
            break;
        }
        case DMHistogramWidget::LuminanceWaveform:
        case DMHistogramWidget::RGBWaveform:
            // The waveform is made in widget pixels across and 256 rows, then stretched by
            // paintEvent; the chart is made at device pixels.
            computeWaveform(widget->graphImage_, *image, size.width,
                            widget->graph_ == DMHistogramWidget::RGBWaveform);
            break;
        case DMHistogramWidget::ChrominanceChart:
            computeChart(widget->graphImage_, *image, size.width * ratio, size.height * ratio);
            break;
        }
        widget->hasData_ = true;
    }
    emit widget->graphUpdated();
}

// The caller holds graphLock_: this reads the bins and scale_ and redraws graphImage_, at device
// pixels.
void DMHistogramWidget::paintHistogramImage(int gw, int gh)
{
    prepareGraphImage(graphImage_, gw, gh);
    if (graphImage_.isNull())
        return;
    QPainter p(&graphImage_);
    p.setRenderHint(QPainter::Antialiasing, true);
    auto polygon = [&](const GrowArray<int>& bins, QColor fill, QColor outline) {
        if (bins.count < kBinCount)
            return;
        QPolygonF points;
        points.reserve(kBinCount + 2);
        // Starting and ending at the bottom corners closes the shape along the base, so the fill
        // covers the area under the curve.
        points << QPointF(0, gh);
        for (int i = 0; i < kBinCount; ++i) {
            // No scale (a region under 255 pixels) puts every point on the top edge.
            float y = 0.0f;
            if (scale_ > 0)
                y = static_cast<float>(gh) - static_cast<float>(bins[i]) / static_cast<float>(scale_) * gh;
            if (!std::isfinite(y))
                y = 0.0f;
            // With gh 100 and scale_ 400, a bin of 100 lies at y 75. Fuller bins than the scale
            // are cut off at the top, and empty ones sit at 99 so their outline stays in the
            // image.
            y = std::clamp(y, 0.0f, static_cast<float>(gh - 1));
            points << QPointF(static_cast<double>(i) * (gw - 1) / 255.0, y);
        }
        points << QPointF(gw - 1, gh);
        p.setPen(QPen(outline, 1.2));
        p.setBrush(fill);
        p.drawPolygon(points);
    };
    if (graph_ == LuminanceHistogram) {
        polygon(luminance_, QColor(160, 160, 160), QColor(200, 200, 200));
        // The bins can be empty, as before the first computation, so they are indexed after this
        // test.
        if (luminance_.count == kBinCount) {
            // Clipped shadows and highlights.
            const int quarter = static_cast<int>(gw * 0.25f);
            const QColor tint(255, 0, 0, 80);
            if (luminance_[0] > 0)
                p.fillRect(QRect(0, 0, quarter, gh), tint);
            if (luminance_[kBinCount - 1] > 0)
                p.fillRect(QRect(gw - quarter, 0, quarter, gh), tint);
        }
        return;
    }
    // The fills are opaque, so where the curves overlap red covers green and green covers blue.
    polygon(blue_, QColor(0, 0, 200), QColor(0, 0, 255));
    polygon(green_, QColor(0, 200, 0), QColor(0, 255, 0));
    polygon(red_, QColor(200, 0, 0), QColor(255, 0, 0));
}

void DMHistogramWidget::paintFrame(QPainter& p, int w, int h, bool grid)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(framePen_);
    p.setBrush(Qt::NoBrush);
    p.drawLine(0, 0, 0, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, h - 1, w - 1, h - 1);
    if (!grid)
        return;
    // The half lines twice, so they show brighter than the quarters.
    for (float f : {0.25f, 0.5f, 0.75f, 0.5f}) {
        const int y = static_cast<int>((h - 1) * f);
        const int x = static_cast<int>((w - 1) * f);
        p.drawLine(0, y, w - 1, y);
        p.drawLine(x, 0, x, h - 1);
    }
}

void DMHistogramWidget::paintChartGuides(QPainter& p, int w, int h)
{
    // The hue targets of the six primaries and secondaries, and a skin-tone band.
    static const QPointF kTargets[] = {
        {0, 0},           {0.0736111, 0.37}, {1.0 / 6.0, 0}, {0.3111111, 0.295}, {1.0 / 3.0, 0.16667}, {0.5, 0},
        {0.5736111, 0.37}, {2.0 / 3.0, 0},    {0.8111111, 0.295}, {5.0 / 6.0, 0.16667}, {1, 0},
    };
    static const QPointF kBand[] = {
        {0, 0.22}, {0.208, 0.297}, {0.35, 0.29}, {0.5, 0.185}, {0.677, 0.234}, {0.832, 0.327}, {1, 0.22},
    };
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    // The points are fractions of the width and height; scaling by w - 1 and h - 1 puts 1 on the
    // last pixel.
    auto polyline = [&](const QPointF* points, int count, int alpha) {
        QPolygonF line;
        for (int i = 0; i < count; ++i)
            line << QPointF(points[i].x() * (w - 1), points[i].y() * (h - 1));
        p.setPen(QPen(QColor(255, 255, 255, alpha), 1.3));
        p.drawPolyline(line);
    };
    polyline(kTargets, int(std::size(kTargets)), 160);
    polyline(kBand, int(std::size(kBand)), 60);
}

void DMHistogramWidget::paintEvent(QPaintEvent*)
{
    // Held for the whole paint because the render thread rewrites the bins and graphImage_ under
    // the same lock.
    std::lock_guard<std::mutex> lock(graphLock_);
    const int ratio = std::max(1, devicePixelRatio());
    const int gw = width() * ratio;
    const int gh = height() * ratio;
    const int w = gw / ratio;
    const int h = gh / ratio;
    if (w < 1 || h < 1)
        return;
    QPainter p(this);
    const QRect area(0, 0, w, h);
    switch (graph_) {
    case LuminanceHistogram:
    case RGBHistogram:
        paintHistogramImage(gw, gh);
        // Drawn first, so the opaque histogram covers the grid; the waveform below gets its frame
        // on top.
        paintFrame(p, w, h, true);
        if (hasData_ && !graphImage_.isNull())
            p.drawImage(area, graphImage_);
        break;
    case LuminanceWaveform:
    case RGBWaveform:
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (hasData_ && !graphImage_.isNull())
            p.drawImage(area, graphImage_);
        paintFrame(p, w, h, true);
        break;
    case ChrominanceChart:
        if (hasData_ && !graphImage_.isNull())
            p.drawImage(area, graphImage_);
        paintChartGuides(p, w, h);
        paintFrame(p, w, h, false);
        break;
    }
}
