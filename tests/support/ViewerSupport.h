#pragma once
// Test helpers for the viewer: a viewer in a parent, photos with four flat quadrants, a fake
// effect that paints one colour, mouse and wheel events, and waiting for the render thread
// to settle.

#include <chrono>
#include <initializer_list>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWheelEvent>

#include "desktop_only/DMMediaWidget.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageMod.h"

namespace testsupport {

struct Rgb {
    float r, g, b;
};

// Quadrants top-left, top-right, bottom-left, bottom-right; the caller owns the photo.
inline FloatImage* quadrantPhoto(int width, int height, Rgb tl = {255, 0, 0}, Rgb tr = {0, 255, 0},
                                 Rgb bl = {0, 0, 255}, Rgb br = {255, 255, 0}, int channels = 3)
{
    auto* photo = new FloatImage(width, height, channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            const Rgb c = bottom ? (right ? br : bl) : (right ? tr : tl);
            float* p = photo->pixelAt(x, y);
            p[0] = c.r;
            if (channels > 1)
                p[1] = c.g;
            if (channels > 2)
                p[2] = c.b;
            if (channels > 3)
                p[3] = 255.0f;
        }
    }
    return photo;
}

// Paints every pixel "Red", "Green", "Blue"; counts its renders.
class PaintMod : public ImageMod {
public:
    explicit PaintMod(Rgb c = {10, 20, 30}) : ImageMod("Test Paint", "")
    {
        const char* names[] = {"Red", "Green", "Blue"};
        const float values[] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            ModParameter p(names[i], true);
            p.setFloat(values[i], 0.0f, 255.0f, true, true);
            addParameter(p);
        }
    }
    ImageMod* createInstance() const override { return new PaintMod(); }
    void renderFloat(FloatImage& image, const ApplyContext*) override
    {
        const float c[3] = {floatParameterValue(*parameters[0]), floatParameterValue(*parameters[1]),
                            floatParameterValue(*parameters[2])};
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                for (int k = 0; k < 3 && k < image.fPixelWidth; ++k)
                    image.pixelAt(x, y)[k] = c[k];
    }
};

void settleRender(DMMediaWidget& viewer, int ms = 10000);

// A viewer of width x height in a parent of the same size (not shown).
struct Viewer {
    QWidget parent;
    DMMediaWidget* viewer;
    explicit Viewer(int width = 800, int height = 600)
    {
        parent.resize(width, height);
        viewer = new DMMediaWidget(&parent);
        viewer->resize(width, height);
    }
    // Takes the photo and waits for its first render.
    void open(FloatImage* photo)
    {
        viewer->setMediaImage(photo, nullptr);
        settleRender(*viewer);
    }
    DMMediaWidget::Placement placement() { return viewer->placement(); }
    // Hands the mods over (they stay the caller's) and requests a render.
    void show(std::initializer_list<ImageMod*> mods, bool fast = false)
    {
        GrowArray<ImageMod*> list;
        for (ImageMod* m : mods)
            list.push(m);
        viewer->setModList(list, fast);
    }
    // The display image's pixel under widget point (x, y).
    QRgb shownAt(double x, double y)
    {
        const QImage image = viewer->displayImageCopy();
        const DMMediaWidget::Placement p = viewer->placement();
        const int column = int((x - p.left) / p.width * image.width());
        const int row = int((y - p.top) / p.height * image.height());
        return image.pixel(column, row);
    }
};

// Runs the GUI thread's events until the viewer's render thread has ended and its queued
// signals were delivered (at most ten seconds).
inline void settleRender(DMMediaWidget& viewer, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (viewer.isRendering() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Runs the GUI thread's events for that long (timers fire).
inline void runEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Runs the GUI thread's events until done() holds, at most ms; answers done().
template <typename Done>
bool runEventsUntil(Done done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void sendMouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w.mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

inline void sendWheel(QWidget& w, QPointF at, QPoint angleDelta, QPoint pixelDelta = QPoint())
{
    QWheelEvent e(at, w.mapToGlobal(at.toPoint()), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &e);
}

} // namespace testsupport
