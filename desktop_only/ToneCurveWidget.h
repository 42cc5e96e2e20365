// ToneCurveWidget: the editor of a curve parameter: control points in the unit square
// over a neutral guide, dragged, inserted and deleted with the mouse, moved with the
// wheel, and copied, pasted, reset or replaced by a preset from a context menu. The
// brightness, saturation and hue kinds show a strip for the x axis under the plot; in
// the hue kind a handle on it scrolls the hue axis. Each change is editingStarted
// followed by curveChanged.
#pragma once

#include <vector>

#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include "dunmarrow_std_core/data/DMString.h"
#include "mods/Curve.h"

class DMWheelGesture;
class QMenu;

class ToneCurveWidget : public QWidget {
    Q_OBJECT
public:
    // Kind 0 plain, 1 brightness, 2 saturation, 3 hue.
    ToneCurveWidget(QWidget* parent, int kind);
    ~ToneCurveWidget() override;

    // Also the curve that "Reset" restores. Emits nothing.
    void setCurve(const Curve& curve);
    void setPresetCurves(const std::vector<Curve>& curves, const std::vector<DMString>& names);

    // The edited curve; the owner reads it at curveChanged.
    Curve curve;
    // The neutral guide polyline.
    CurvePointArray guidePoints;

    // The process-wide curves of "Copy Curve" and "Paste Curve".
    static std::vector<Curve> copiedCurves;

    // Pointer position to curve point and back, for the current size.
    QPointF curvePointAt(QPointF widgetPosition) const;
    QPoint widgetPointOf(float u, float v) const;

    int kind() const { return kind_; }
    float plotWidth() const { return plotWidth_; }
    float plotHeight() const { return plotHeight_; }
    float hueScroll() const { return hueScroll_; }
    int hoveredPoint() const { return hoveredPoint_; }
    QRect stripArea() const { return stripArea_; }
    QRect handleArea() const { return handleArea_; }
    DMWheelGesture* wheelGesture() const { return wheel_; }
    // Built at each right press; null before the first.
    QMenu* contextMenu() const { return menu_; }

    void copyCurve();
    void pasteCurve();
    void resetCurve();
    void choosePreset(int index);

signals:
    void editingStarted(QWidget* widget);
    void curveChanged(QWidget* widget);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void computeGeometry();
    // Emits editingStarted once for the open undo step, then curveChanged.
    void announceChange(bool& stepOpen);
    void replaceCurve(const Curve& next);
    bool wheelStep(bool startsGesture, QPoint delta);
    void keepOrdered(int index);

    QPen curvePen_;
    QPen shadowPen_;
    QPen pointPen_;
    QPen hoveredPointPen_;
    QPen gridPen_;
    QPen guidePen_;
    bool mouseInside_ = false;
    QPixmap handlePicture_;
    QRect handleArea_;
    float hueScroll_ = 0.0f;
    bool draggingHandle_ = false;
    Curve resetCurve_;
    int draggedPoint_ = -1;
    int hoveredPoint_ = -1;
    int kind_;
    float margin_ = 10.0f;
    float plotWidth_ = 0.0f;
    float plotHeight_ = 0.0f;
    float stripHeight_ = 0.0f;
    QRect stripArea_;
    QPoint lastMousePosition_;
    float grabOffsetX_ = 0.0f;
    float grabOffsetY_ = 0.0f;
    bool dragStepOpen_ = false;
    DMWheelGesture* wheel_;
    std::vector<Curve> presetCurves_;
    std::vector<DMString> presetNames_;
    QMenu* menu_ = nullptr;
};
