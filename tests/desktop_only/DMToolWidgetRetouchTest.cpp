// The spot heal tool over a viewer: a click heals a dark dot in the loaded photo, Undo in
// the tool puts the block back bit for bit, the steps go to the tray on exit and undo
// newest first there, the brush radius in photo pixels follows the zoom, Control and the
// wheel size the brush down to 3, Alt and presses beside the photo pan instead, and a click
// at the very corner heals inside the photo only.

#include <cmath>
#include <memory>

#include <QWheelEvent>

#include <gtest/gtest.h>

#include "desktop_only/DMToolWidgetRetouch.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "tests/support/ViewerSupport.h"

using namespace testsupport;

namespace {

constexpr float kField = 150.0f;

// A flat field with dark dots of radius 3 at the points.
FloatImage* dottedPhoto(int width, int height, std::initializer_list<QPoint> dots)
{
    auto* photo = new FloatImage(width, height, 3);
    photo->setAllSamples(kField);
    for (const QPoint d : dots)
        for (int y = d.y() - 3; y <= d.y() + 3; ++y)
            for (int x = d.x() - 3; x <= d.x() + 3; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height && (x - d.x()) * (x - d.x()) + (y - d.y()) * (y - d.y()) <= 9)
                    for (int k = 0; k < 3; ++k)
                        photo->pixelAt(x, y)[k] = 10.0f;
    return photo;
}

class RetouchToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        view.open(dottedPhoto(400, 300, {{100, 100}, {300, 200}}));
        tool = new DMToolWidgetRetouch(view.viewer);
        tool->resize(view.viewer->size());
        tool->tray = &tray;
        tool->startEditing(nullptr);
        settleRender(*view.viewer);
    }
    // Where photo pixel (x, y) lies in the widget.
    QPointF widgetPoint(double x, double y)
    {
        const DMMediaWidget::Placement p = view.placement();
        return QPointF(p.left + (x + 0.5) * p.width / 400.0, p.top + (y + 0.5) * p.height / 300.0);
    }
    void press(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseButtonPress, at, view.viewer->mapToGlobal(at.toPoint()), Qt::LeftButton,
                      Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(tool, &e);
    }
    // Whether the tool kept the event (else it goes on to the viewer).
    bool wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        const QPointF at(200, 150);
        QWheelEvent e(at, tool->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(tool, &e);
        return e.isAccepted();
    }
    FloatImage photo()
    {
        FloatImage copy;
        view.viewer->lockMedia();
        copy.copyFrom(*view.viewer->shownImage());
        view.viewer->unlockMedia();
        return copy;
    }
    float at(const FloatImage& image, int x, int y) { return image.pixelAt(x, y)[0]; }
    static bool same(const FloatImage& a, const FloatImage& b)
    {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int k = 0; k < a.fPixelWidth; ++k)
                    if (a.pixelAt(x, y)[k] != b.pixelAt(x, y)[k])
                        return false;
        return a.width == b.width && a.height == b.height;
    }

    Viewer view{800, 600};
    TrayWidget tray;
    DMToolWidgetRetouch* tool = nullptr;  // child of the viewer
};

TEST_F(RetouchToolTest, AClickHealsTheDotAndTheToolsUndoPutsItBackExactly)
{
    const FloatImage original = photo();
    press(widgetPoint(100, 100));
    EXPECT_TRUE(tool->pressTaken);
    const FloatImage healed = photo();
    EXPECT_NEAR(at(healed, 100, 100), kField, 1.0f);
    // Pixels 50 away are untouched.
    EXPECT_EQ(at(healed, 150, 100), kField);
    EXPECT_EQ(at(healed, 100, 50), kField);
    EXPECT_EQ(at(healed, 300, 200), 10.0f);
    EXPECT_EQ(tool->ownUndo.undoCount(), 1);

    tool->undo();
    EXPECT_TRUE(same(photo(), original));
    tool->redo();
    EXPECT_TRUE(same(photo(), healed));
    EXPECT_EQ(tray.undoStack()->undoCount(), 0);
}

TEST_F(RetouchToolTest, OnExitTheTrayUndoesTheHealsNewestFirst)
{
    const FloatImage original = photo();
    press(widgetPoint(100, 100));
    const FloatImage first = photo();
    press(widgetPoint(300, 200));
    EXPECT_NEAR(at(photo(), 300, 200), kField, 1.0f);
    tool->finishEditing();
    EXPECT_EQ(tool->ownUndo.undoCount(), 0);
    ASSERT_EQ(tray.undoStack()->undoCount(), 2);
    tray.undoStack()->undo();
    EXPECT_TRUE(same(photo(), first));
    tray.undoStack()->undo();
    EXPECT_TRUE(same(photo(), original));
}

TEST_F(RetouchToolTest, AtHalfSizeTheSpotIsTwiceTheWidgetRadius)
{
    view.open(dottedPhoto(1600, 1200, {}));
    view.viewer->setZoom(0.5f, 400.0f, 300.0f);
    ASSERT_DOUBLE_EQ(view.placement().width, 800.0);
    EXPECT_EQ(tool->imageRadius(), 28);
    tool->radius = 7.5;
    EXPECT_EQ(tool->imageRadius(), 15);
    // So far in that the photo's pixels are larger than the brush: never below one.
    view.viewer->setZoom(20.0f, 400.0f, 300.0f);
    tool->radius = 3;
    EXPECT_EQ(tool->imageRadius(), 1);
}

TEST_F(RetouchToolTest, ControlAndTheWheelSizeTheBrushDownToThree)
{
    EXPECT_TRUE(wheel(120, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(tool->radius, 20.0);
    for (int i = 0; i < 5; ++i)
        wheel(-120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(tool->radius, 3.0);
    wheel(-120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(tool->radius, 3.0);
    // Without Control the wheel is the viewer's (it zooms); the brush keeps its size.
    EXPECT_FALSE(wheel(120, Qt::NoModifier));
    EXPECT_DOUBLE_EQ(tool->radius, 3.0);
}

TEST_F(RetouchToolTest, AltAndPressesBesideThePhotoHealNothing)
{
    const FloatImage original = photo();
    press(widgetPoint(100, 100), Qt::AltModifier);
    EXPECT_FALSE(tool->pressTaken);
    const DMMediaWidget::Placement p = view.placement();
    press(QPointF(p.left - 3, p.top + 10));
    EXPECT_FALSE(tool->pressTaken);
    press(QPointF(p.left + p.width + 1, p.top + p.height + 1));
    EXPECT_FALSE(tool->pressTaken);
    EXPECT_TRUE(same(photo(), original));
    EXPECT_EQ(tool->ownUndo.undoCount(), 0);
}

TEST_F(RetouchToolTest, ACornerHealStaysInsideThePhoto)
{
    view.open(dottedPhoto(400, 300, {{0, 0}, {399, 299}}));
    const FloatImage original = photo();
    const int e = tool->imageRadius();
    for (const QPoint corner : {QPoint(0, 0), QPoint(399, 299), QPoint(399, 0), QPoint(0, 299)}) {
        press(widgetPoint(corner.x(), corner.y()));
        EXPECT_TRUE(tool->pressTaken);
    }
    const FloatImage healed = photo();
    EXPECT_NEAR(at(healed, 0, 0), kField, 1.0f);
    EXPECT_NEAR(at(healed, 399, 299), kField, 1.0f);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool nearCorner = std::min(x, 399 - x) <= e + 1 && std::min(y, 299 - y) <= e + 1;
            if (!nearCorner)
                ASSERT_EQ(at(healed, x, y), at(original, x, y)) << x << "," << y;
        }
    for (int i = 0; i < 4; ++i)
        tool->undo();
    EXPECT_TRUE(same(photo(), original));
}

TEST_F(RetouchToolTest, StartAndFinishSwitchTheViewersGeometryAndEffects)
{
    EXPECT_TRUE(tool->hasMouseTracking());
    EXPECT_EQ(view.viewer->shownOutputSize(), QSize(400, 300));
    tool->finishEditing();
    EXPECT_FALSE(tool->hasMouseTracking());
}

}  // namespace
