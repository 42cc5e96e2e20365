// The graphs-and-inspector page: each graph window computed once from one picture, the
// inspector showing a pixel and three recent ones, and a timeline control whose bubble
// shows its position.

#include <cmath>

#include "desktop_only/DMHistogramWindow.h"
#include "desktop_only/DMPixelInfoWindow.h"
#include "desktop_only/DMShuttleControl.h"
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GraphGallery.h"

namespace gallery::graphs {
namespace {

// Columns 0 to 99 are black, 300 to 399 white, and the 200 between carry the hues.
FloatImage makePicture()
{
    FloatImage image(kPictureWidth, kPictureHeight, 3);
    const int quarter = kPictureWidth / 4;
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            float* p = image.pixelAt(x, y);
            if (x < quarter || x >= kPictureWidth - quarter) {
                p[0] = p[1] = p[2] = x < quarter ? 0.0f : 255.0f;
                continue;
            }
            // Hues around the circle across, from dull at the top to vivid at the bottom.
            const float t = float(x - quarter) / float(kPictureWidth - 2 * quarter);
            // Dividing by the height less one makes the last row exactly 1.
            const float vivid = float(y) / float(kPictureHeight - 1);
            for (int k = 0; k < 3; ++k) {
                // The channels run a third of a turn apart. At t = 0 in the bottom row red is 128
                // + 110 = 238 and green and blue are 128 - 55 = 73; the samples stay within 18 to
                // 238, so nothing clips.
                const float phase = t * 6.2831853f - k * 2.0943951f;
                p[k] = 128.0f + vivid * 110.0f * std::cos(phase);
            }
        }
    }
    return image;
}

void build(QWidget* backdrop)
{
    const FloatImage picture = makePicture();
    // The index serves as both graph kind and place, so kGraphWindows must follow the enum's
    // order.
    for (int g = 0; g < 5; ++g) {
        auto* window = new DMHistogramWindow(backdrop);
        window->setGeometry(kGraphWindows[g]);
        // The layout comes before graphSize() is read, since the graph is computed for that size.
        window->layoutContents();
        window->histogramWidget->setGraph(DMHistogramWidget::HistogramWidgetGraph(g));
        computeHistogram(window->histogramWidget, &picture, window->histogramWidget->graphSize());
        window->show();
    }

    auto* inspector = new DMPixelInfoWindow(backdrop);
    inspector->setGeometry(kInspector);
    inspector->layoutContents();
    PixelSample current;
    current.valid = true;
    // The position lies in the coloured part, but the colour shown comes from the constants and is
    // not read from the picture.
    current.x = 119;
    current.y = 40;
    current.red = kCurrentRed;
    current.green = kCurrentGreen;
    current.blue = kCurrentBlue;
    GrowArray<RecentPixelValue> recent;
    // The first two agree with the picture's black and white quarters; the third is a made-up
    // colour.
    recent.push({10, 10, 0.0f, 0.0f, 0.0f, 255.0f});
    recent.push({390, 10, 255.0f, 255.0f, 255.0f, 255.0f});
    recent.push({200, 100, 40.0f, 200.0f, 90.0f, 255.0f});
    inspector->pixelInfoWidget->setRecentPixels(recent);
    inspector->pixelInfoWidget->setCurrentPixel(current);
    inspector->show();

    auto* shuttle = new DMShuttleControl(backdrop);
    shuttle->move(kShuttleAt);
    // Set before the position, so that 0.5 means the middle.
    shuttle->setRange(0, 1);
    shuttle->show();
    shuttle->followPosition(kShuttlePosition);
}

const Page page("graphs", build);

}  // namespace
}  // namespace gallery::graphs
