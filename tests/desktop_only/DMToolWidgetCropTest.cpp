// The crop tool over a viewer of a 1200 x 800 photo: edge, corner and whole-frame drags at
// the 20-pixel tolerance, the minimum frame when edges would cross, the aspect squeeze at
// an image edge, the adopted aspect and its orientation, "Reset", the pixel crop, bad crop
// values from a file, and the paint (shade, grid only while dragging, label).

#include <cmath>
#include <functional>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "desktop_only/DMToolWidgetCrop.h"
#include "tests/support/ViewerSupport.h"

using namespace testsupport;

namespace {

class CropToolTest : public testing::Test {
public:
    void SetUp() override
    {
        view.open(quadrantPhoto(1200, 800));
        tool = new DMToolWidgetCrop(view.viewer);
        tool->resize(view.viewer->size());
        tool->setAdoptedAspect(-1.0f, true);
        tool->startEditing(&document);
        placeImage();
    }
    void placeImage()
    {
        const DMMediaWidget::Placement p = view.placement();
        rect = QRectF(p.left, p.top, p.width, p.height);
        tool->setImageRect(rect);
    }
    void setFrame(float l, float r, float t, float b)
    {
        tool->left = l;
        tool->right = r;
        tool->top = t;
        tool->bottom = b;
        tool->updateCropPixels();
    }
    // Screen points of the stored frame.
    double L() const { return rect.x() + tool->left * rect.width(); }
    double R() const { return rect.x() + rect.width() - tool->right * rect.width(); }
    double T() const { return rect.y() + tool->top * rect.height(); }
    double B() const { return rect.y() + rect.height() - tool->bottom * rect.height(); }
    // Hover at the point, press, move by (dx, dy) in steps, release.
    void drag(QPointF from, double dx, double dy, int steps = 4)
    {
        sendMouse(*tool, QEvent::MouseMove, from, Qt::NoButton);
        sendMouse(*tool, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i)
            sendMouse(*tool, QEvent::MouseMove, from + QPointF(dx * i / steps, dy * i / steps), Qt::LeftButton);
        sendMouse(*tool, QEvent::MouseButtonRelease, from + QPointF(dx, dy), Qt::NoButton);
    }
    void selectAspect(const char* option)
    {
        ImageModAspectRatio& aspect = tool->controlsCrop.aspectRatio;
        for (int i = 0; i < aspect.optionTexts.count; ++i)
            if (aspect.optionTexts.items[i] == GrowString(option))
                aspect.aspectEntry->asChoice()->selectedIndex = i;
    }

    Viewer view{800, 600};
    ImageModCrop document;
    DMToolWidgetCrop* tool = nullptr;  // child of the viewer
    QRectF rect;
};

struct EdgeDrag {
    const char* name;
    std::function<QPointF(const CropToolTest&)> grab;
    double dx, dy;  // in shares of the image rect
    float left, right, top, bottom;
};

class CropToolEdgeTest : public CropToolTest, public testing::WithParamInterface<int> {};

// The frame points a drag grabs, 15 pixels off the edge (inside the tolerance).
const EdgeDrag kEdgeDrags[] = {
    {"left edge", [](const CropToolTest& t) { return QPointF(t.L() + 15, (t.T() + t.B()) / 2); }, 0.1, 0, 0.1f, 0, 0, 0},
    {"right edge", [](const CropToolTest& t) { return QPointF(t.R() - 15, (t.T() + t.B()) / 2); }, -0.25, 0.3, 0, 0.25f, 0, 0},
    {"top edge", [](const CropToolTest& t) { return QPointF((t.L() + t.R()) / 2, t.T() + 15); }, 0.2, 0.2, 0, 0, 0.2f, 0},
    {"bottom-right corner", [](const CropToolTest& t) { return QPointF(t.R() - 10, t.B() - 10); }, -0.1, -0.3, 0, 0.1f, 0, 0.3f},
    {"top-left corner", [](const CropToolTest& t) { return QPointF(t.L() + 5, t.T() + 5); }, 0.5, 0.25, 0.5f, 0, 0.25f, 0},
    // Past the opposite edge: the dragged edge stops 1 % of the photo short of it.
    {"left past right", [](const CropToolTest& t) { return QPointF(t.L() + 15, (t.T() + t.B()) / 2); }, 1.5, 0, 0.99f, 0, 0, 0},
    {"bottom past top", [](const CropToolTest& t) { return QPointF((t.L() + t.R()) / 2, t.B() - 15); }, 0, -3, 0, 0, 0, 0.99f},
};

TEST_P(CropToolEdgeTest, DragsMoveTheGrabbedEdges)
{
    const EdgeDrag& c = kEdgeDrags[GetParam()];
    SCOPED_TRACE(c.name);
    drag(c.grab(*this), c.dx * rect.width(), c.dy * rect.height(), 5);
    EXPECT_NEAR(tool->left, c.left, 1e-4);
    EXPECT_NEAR(tool->right, c.right, 1e-4);
    EXPECT_NEAR(tool->top, c.top, 1e-4);
    EXPECT_NEAR(tool->bottom, c.bottom, 1e-4);
    EXPECT_FALSE(tool->leftButtonHeld);
    // The controls crop holds the same fractions.
    EXPECT_NEAR(floatParameterValue(*tool->controlsCrop.parameterAt(1)), c.left, 1e-4);
    EXPECT_NEAR(floatParameterValue(*tool->controlsCrop.parameterAt(4)), c.bottom, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, CropToolEdgeTest, testing::Range(0, int(std::size(kEdgeDrags))));

TEST_F(CropToolTest, EdgesThatWouldCrossKeepOnePercentAndOnePixel)
{
    // A photo narrower than 100 pixels keeps one pixel, more than 1 %.
    view.open(quadrantPhoto(40, 800));
    placeImage();
    setFrame(0, 0, 0, 0);
    drag(QPointF(R() - 5, (T() + B()) / 2), -2 * rect.width(), 0);
    EXPECT_NEAR(tool->right, 1.0f - 1.0f / 40.0f, 1e-5);
    EXPECT_EQ(tool->cropWidth, 1);
    // The other edge dragged over it pushes nothing past the minimum either.
    drag(QPointF(L() + 5, (T() + B()) / 2), 3 * rect.width(), 0);
    EXPECT_GE(1.0f - tool->left - tool->right, 1.0f / 40.0f - 1e-6f);
    EXPECT_GE(tool->left, 0.0f);
    EXPECT_GE(tool->right, 0.0f);
    EXPECT_GE(tool->cropWidth, 1);
}

TEST_F(CropToolTest, AFrameMovedAgainstAnEdgeWithoutAspectStops)
{
    setFrame(0.1f, 0.2f, 0.1f, 0.3f);
    const QPointF inside((L() + R()) / 2, (T() + B()) / 2);
    // Left by more than the gap: the frame keeps its width at the image's left edge, and
    // moves down as asked.
    drag(inside, -0.3 * rect.width(), 0.1 * rect.height());
    EXPECT_NEAR(tool->left, 0.0f, 1e-5);
    EXPECT_NEAR(tool->right, 0.3f, 1e-4);
    EXPECT_NEAR(tool->top, 0.2f, 1e-4);
    EXPECT_NEAR(tool->bottom, 0.2f, 1e-4);
    // Against the edge further: nothing changes on that axis.
    drag(QPointF((L() + R()) / 2, (T() + B()) / 2), -0.2 * rect.width(), 0);
    EXPECT_NEAR(tool->left, 0.0f, 1e-5);
    EXPECT_NEAR(tool->right, 0.3f, 1e-4);
}

TEST_F(CropToolTest, WithAnAspectTheFrameNarrowsToTheAspectsWidthAtAnEdge)
{
    selectAspect("Square");
    setFrame(0.0f, 0.1f, 0.0f, 0.0f);
    const double heightPx = rect.height();
    drag(QPointF((L() + R()) / 2, (T() + B()) / 2), -0.5 * rect.width(), 0, 10);
    EXPECT_EQ(tool->left, 0.0f);
    const double widthPx = (1.0 - tool->left - tool->right) * rect.width();
    // Down to the square's width and no further.
    EXPECT_NEAR(widthPx, heightPx, 1.0);
    drag(QPointF((L() + R()) / 2, (T() + B()) / 2), -0.5 * rect.width(), 0, 10);
    EXPECT_NEAR((1.0 - tool->left - tool->right) * rect.width(), heightPx, 1.0);
}

TEST_F(CropToolTest, APressInsideAFramePartlyOffScreenPansTheViewer)
{
    // The photo's rect reaches past the widget's left edge.
    tool->setImageRect(QRectF(-200, 40, 1200, 520));
    rect = QRectF(-200, 40, 1200, 520);
    setFrame(0, 0, 0, 0);
    const QPointF inside(400, 300);
    sendMouse(*tool, QEvent::MouseMove, inside, Qt::NoButton);
    EXPECT_FALSE(tool->hoverMove);
    QMouseEvent press(QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.setAccepted(true);
    QCoreApplication::sendEvent(tool, &press);
    EXPECT_FALSE(tool->leftButtonHeld);
    // Entirely on screen again: the same point moves the frame.
    placeImage();
    sendMouse(*tool, QEvent::MouseMove, QPointF((L() + R()) / 2, (T() + B()) / 2), Qt::NoButton);
    EXPECT_TRUE(tool->hoverMove);
}

TEST_F(CropToolTest, HoverFlagsUseATwentyPixelTolerance)
{
    struct Case {
        double x, y;  // from the frame's top-left corner
        bool l, r, t, b, move;
    };
    const double w = rect.width(), h = rect.height();
    const Case cases[] = {{19.5, h / 2, true, false, false, false, false}, {20.5, h / 2, false, false, false, false, true},
                          {-19, h / 2, true, false, false, false, false}, {-19, -19, true, false, true, false, false},
                          {-21, h / 2, false, false, false, false, false}, {w - 3, h + 10, false, true, false, true, false},
                          {w / 2, h + 25, false, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        tool->updateHover(QPointF(rect.x() + c.x, rect.y() + c.y));
        EXPECT_EQ(tool->hoverLeft, c.l);
        EXPECT_EQ(tool->hoverRight, c.r);
        EXPECT_EQ(tool->hoverTop, c.t);
        EXPECT_EQ(tool->hoverBottom, c.b);
        EXPECT_EQ(tool->hoverMove, c.move);
    }
    EXPECT_FALSE(tool->updateHover(QPointF(rect.x() + cases[6].x, rect.y() + cases[6].y)));
}

TEST_F(CropToolTest, AdoptedAspectsHideTheChoiceAndTurnOnlyWhenFlipped)
{
    // A portrait frame: 360 x 800 photo pixels.
    setFrame(0.35f, 0.35f, 0, 0);
    struct Case {
        float aspect;
        bool flip;
        bool aspectShown;
        double shape;  // width / height of the constrained frame
    };
    const Case cases[] = {{1.5f, true, false, 1 / 1.5}, {1.5f, false, false, 1.5}, {-1.0f, true, true, 0.45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.aspect) + (c.flip ? " flip" : ""));
        tool->setAdoptedAspect(c.aspect, c.flip);
        EXPECT_EQ(tool->aspectParameter->visible, c.aspectShown);
        EXPECT_FALSE(tool->customAspectParameter->visible);
        EXPECT_FALSE(tool->controlsNeedRebuild());
        const DMToolWidgetCrop::Frame f = tool->constrainedFrame();
        const double w = (f.right - f.insetX) - (f.left + f.insetX);
        const double h = (f.bottom - f.insetY) - (f.top + f.insetY);
        EXPECT_NEAR(w / h, c.shape, 0.01);
    }
    // The own choice: "Custom" shows its value and asks for a rebuild once.
    selectAspect("Custom");
    EXPECT_TRUE(tool->controlsNeedRebuild());
    EXPECT_TRUE(tool->customAspectParameter->visible);
    EXPECT_FALSE(tool->controlsNeedRebuild());
    selectAspect("None");
    EXPECT_TRUE(tool->controlsNeedRebuild());
    EXPECT_FALSE(tool->customAspectParameter->visible);
}

TEST_F(CropToolTest, ResetReturnsToTheWholePhotoWithoutTouchingTheDocument)
{
    setFrame(0.1f, 0.2f, 0.05f, 0.15f);
    selectAspect("4:3");
    tool->straightenParameter->asFloat()->value = 4.0f;
    tool->parameterAdjusted(tool->straightenParameter);
    EXPECT_EQ(view.viewer->previewRotation, 4.0f);
    EXPECT_TRUE(tool->straightenTimer.isActive());
    tool->parameterAdjusted(tool->resetParameter);
    EXPECT_EQ(tool->left + tool->right + tool->top + tool->bottom, 0.0f);
    EXPECT_EQ(tool->aspectParameter->asChoice()->selectedIndex, 0);
    EXPECT_EQ(floatParameterValue(*tool->straightenParameter), 0.0f);
    EXPECT_EQ(view.viewer->previewRotation, 0.0f);
    EXPECT_EQ(tool->cropWidth, 1200);
    EXPECT_EQ(tool->cropHeight, 800);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(floatParameterValue(*document.parameterAt(i)), 0.0f);
    EXPECT_EQ(document.aspectRatio.ratio(), 0.0f);
}

TEST_F(CropToolTest, FinishingWritesTheEditBackAndRestoresTheRotation)
{
    view.viewer->setPreviewRotation(0.0f);
    tool->finishEditing();
    document.straightenEntry->asFloat()->value = 2.0f;
    view.viewer->setPreviewRotation(7.0f);
    tool->startEditing(&document);
    EXPECT_EQ(view.viewer->previewRotation, 2.0f);
    setFrame(0.1f, 0, 0.2f, 0);
    selectAspect("3:2");
    tool->finishEditing();
    EXPECT_EQ(view.viewer->previewRotation, 7.0f);
    EXPECT_EQ(tool->editedCrop, nullptr);
    EXPECT_FLOAT_EQ(floatParameterValue(*document.parameterAt(1)), 0.1f);
    EXPECT_FLOAT_EQ(floatParameterValue(*document.parameterAt(3)), 0.2f);
    EXPECT_FLOAT_EQ(document.aspectRatio.ratio(), 1.5f);
    EXPECT_FLOAT_EQ(document.straightenAngle(), 2.0f);
}

TEST_F(CropToolTest, ThePixelCropFollowsTheConstrainedMargins)
{
    setFrame(0.125f, 0.25f, 0.0625f, 0.25f);
    EXPECT_EQ(tool->cropX, 150);
    EXPECT_EQ(tool->cropY, 50);
    EXPECT_EQ(tool->cropWidth, 750);
    EXPECT_EQ(tool->cropHeight, 550);
    // A square narrows the 750 x 550 frame about its middle.
    selectAspect("Square");
    tool->updateCropPixels();
    EXPECT_NEAR(tool->cropWidth, 550, 1);
    EXPECT_EQ(tool->cropHeight, 550);
    EXPECT_NEAR(tool->cropX, 250, 1);
}

// Crops a filter file may hold open the tool on a frame that keeps some photo, with a
// finite turn within half a circle.
TEST_F(CropToolTest, BadCropValuesOpenOnASaneFrame)
{
    struct Case {
        const char* name;
        float l, r, t, b, straighten, custom;
        float turn;  // the preview's
    };
    const Case cases[] = {{"edges crossing", 0.7f, 0.6f, 0.5f, 0.5f, 0, 1, 0},
                          {"edges past the photo", 3.0f, -2.0f, NAN, INFINITY, 0, 1, 0},
                          {"turn not a number", 0, 0, 0, 0, NAN, 1, 0},
                          {"thousands of degrees", 0, 0, 0, 0, -3610.0f, 1, -10.0f},
                          {"custom aspect 0", 0.2f, 0.2f, 0, 0, 0, 0, 0},
                          {"custom aspect infinite", 0.2f, 0.2f, 0, 0, 0, INFINITY, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool->finishEditing();
        ImageModCrop crop;
        const float edges[4] = {c.l, c.r, c.t, c.b};
        for (int i = 0; i < 4; ++i)
            crop.parameterAt(1 + i)->asFloat()->value = edges[i];
        crop.straightenEntry->asFloat()->value = c.straighten;
        crop.aspectRatio.aspectEntry->asChoice()->selectedIndex = crop.aspectRatio.customIndex;
        crop.customAspectEntry->asFloat()->value = c.custom;
        tool->startEditing(&crop);
        for (float v : {tool->left, tool->right, tool->top, tool->bottom}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
        EXPECT_GE(1.0f - tool->left - tool->right, 0.01f - 1e-6f);
        EXPECT_GE(1.0f - tool->top - tool->bottom, 0.01f - 1e-6f);
        EXPECT_NEAR(view.viewer->previewRotation, c.turn, 1e-3);
        EXPECT_NEAR(floatParameterValue(*tool->straightenParameter), c.turn, 1e-3);
        EXPECT_GE(tool->cropWidth, 0);
        EXPECT_GE(tool->cropHeight, 0);
        // Painting and dragging such a frame is safe.
        QImage canvas(tool->size(), QImage::Format_ARGB32_Premultiplied);
        tool->render(&canvas);
        drag(QPointF(L() + 5, (T() + B()) / 2), 40, 0);
        drag(QPointF((L() + R()) / 2, (T() + B()) / 2), -40, 30);
        tool->finishEditing();
        EXPECT_TRUE(std::isfinite(crop.straightenAngle()));
        tool->startEditing(&document);
    }
}

TEST_F(CropToolTest, PaintShadesOutsideTheFrameAndShowsTheGridOnlyWhileDragging)
{
    setFrame(0.25f, 0.25f, 0.25f, 0.25f);
    auto paint = [&] {
        QImage canvas(tool->size(), QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        tool->render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        return canvas;
    };
    const int gridX = int(L() + (R() - 1 - L()) / 3.0);
    const int midY = int((T() + B()) / 2) + 7;  // off the middle grid line
    QImage idle = paint();
    EXPECT_EQ(qAlpha(idle.pixel(5, 5)), 220);                    // shade outside
    EXPECT_EQ(qAlpha(idle.pixel(int(L()) + 40, midY)), 0);       // clear inside
    EXPECT_EQ(qAlpha(idle.pixel(gridX, midY)), 0);               // no grid

    // While the left button holds an edge: the grid, and the label right of the frame.
    sendMouse(*tool, QEvent::MouseMove, QPointF(L() + 2, midY), Qt::NoButton);
    sendMouse(*tool, QEvent::MouseButtonPress, QPointF(L() + 2, midY), Qt::LeftButton);
    QImage held = paint();
    EXPECT_EQ(qGray(held.pixel(gridX, midY)), 200);
    EXPECT_EQ(qAlpha(held.pixel(gridX, midY)), 255);
    // The grabbed left side is drawn red.
    EXPECT_GT(qRed(held.pixel(int(L()), midY)), 200);
    EXPECT_LT(qGreen(held.pixel(int(L()), midY)), 60);
    int labelPixels = 0;
    for (int y = int(T()); y < int(T()) + 30; ++y)
        for (int x = int(R()) + 10; x < int(R()) + 80; ++x)
            labelPixels += qGray(held.pixel(x, y)) > 150 ? 1 : 0;
    EXPECT_GT(labelPixels, 10);
    sendMouse(*tool, QEvent::MouseButtonRelease, QPointF(L() + 2, midY), Qt::NoButton);
    EXPECT_EQ(qAlpha(paint().pixel(gridX, midY)), 0);
}

}  // namespace
