// ColorChooserWidget: the control of a colour parameter. Picker mode: a preview patch,
// R, G, B entries, a saturation/value field and a hue strip. Wheel mode: a colour wheel
// whose angle is the hue and whose distance from the centre is the strength (alpha).
// Reports each change as editingStarted followed by colorChanged.
#pragma once

#include <QBrush>
#include <QImage>
#include <QLabel>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/data/GrowArray.h"

class DMPushButton;
class DMWheelGesture;
class QAction;
class QLineEdit;
class QMenu;

class ColorChooserWidget : public QLabel {
    Q_OBJECT
public:
    // Mode 0: picker; 1: wheel.
    ColorChooserWidget(QWidget* parent, int mode);
    ~ColorChooserWidget() override;

    // Emits nothing and does not repaint.
    void setColor(const ColorRGBA& colour);
    ColorRGBA color() const;
    void setControlSize(int width, int height);

    // The wheel picture of s x s pixels (hue by angle, 0 at the top, saturation by
    // distance to the power 1.5, a one-pixel soft rim).
    static QImage buildWheelImage(int s, float exponent = 1.5f);
    // The wheel point of a hue (turns) and strength, for the current wheel area.
    QPointF wheelPoint(float hue, float strength) const;
    void setFromPoint(QPointF at, bool isPress);

    // Applied when the dropper is pressed; all four -1: none.
    ColorRGBA pickerResetColor{-1.0f, -1.0f, -1.0f, -1.0f};

    // The process-wide colour of "Copy Color" and "Paste Color"; null until the first copy.
    static ColorRGBA* copiedColor;

    int mode() const { return mode_; }
    float hue() const { return hue_; }
    float saturation() const { return saturation_; }
    float value() const { return value_; }
    float alpha() const { return alpha_; }
    QRect hueArea() const { return hueArea_; }
    QRect fieldArea() const { return fieldArea_; }
    QRect previewArea() const { return previewArea_; }
    QLineEdit* entry(int i) const { return entries_.items[i]; }
    QLabel* caption() const { return caption_; }
    DMPushButton* dropperButton() const { return dropperButton_; }
    QMenu* contextMenu() const { return menu_; }
    QAction* pasteAction() const { return pasteAction_; }
    DMWheelGesture* wheelGesture() const { return wheel_; }

    void copyColor();
    void pasteColor();

signals:
    void colorChanged(QWidget* widget);
    void editingStarted(QWidget* widget);
    void pickerRequested();

public slots:
    void textEdited();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct State {
        float hue, saturation, value, alpha;
        bool operator==(const State& o) const
        {
            return hue == o.hue && saturation == o.saturation && value == o.value && alpha == o.alpha;
        }
    };
    State state() const { return {hue_, saturation_, value_, alpha_}; }
    // Emits editingStarted (once per undo step) and colorChanged when the state moved.
    bool announceIfChanged(const State& before, bool& stepOpen);
    void computeAreas();
    void updateIndicators();
    void updateEntries();
    bool isInCentre(QPointF at) const;
    bool wheelStep(bool startsGesture, QPoint delta);
    void dropperPressed();
    QColor opaqueColor(float hueTurns, float saturation, float value) const;

    int mode_;
    QImage wheelPicture_;
    int centreRadius_ = 5;
    bool startedOutsideCentre_ = false;
    DMPushButton* dropperButton_;
    QLabel* caption_ = nullptr;
    GrowArray<QLineEdit*> entries_;
    QPoint colourIndicator_;
    QPoint hueIndicator_;
    float saturation_ = 0.0f;
    float value_ = 0.0f;
    float hue_ = 0.0f;      // degrees / 360
    float alpha_ = 1.0f;    // picker: alpha / 255; wheel: strength
    float wheelExponent_ = 1.5f;
    QRect hueArea_;
    QRect fieldArea_;
    QRect previewArea_;
    int rowHeight_ = 18;
    int outerMargin_ = 7;
    int gap_ = 3;
    int hueStripHeight_ = 14;
    int indicatorRadius_ = 7;
    QPen pen_;
    QBrush brush_;
    int dragTarget_ = 2;    // 0 hue strip, 1 field, 2 none
    bool dragStepOpen_ = false;  // the press's undo step has been announced
    DMWheelGesture* wheel_;
    QMenu* menu_;
    QAction* pasteAction_;
};
