// DMShuttleControl: a document's timeline slider (200 x 36): a track with a position
// handle, in-point and out-point markers, and a time bubble that floats above the handle
// while the position changes. Reports each user change as editingStarted followed by
// sliderChanged. A video document would also show its range in seconds (the display
// range), keep the handle centred while the video plays (scrollToPosition) and take a
// typed time (the value field, created hidden like its range labels).
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class DMShuttleInfoWidget;
class DMWheelGesture;
class QLabel;
class QLineEdit;
class QTimer;

class DMShuttleControl : public QWidget {
    Q_OBJECT
public:
    explicit DMShuttleControl(QWidget* parent = nullptr);
    ~DMShuttleControl() override;

    // Range, both limits (enabled), in point and out point from minimum and maximum;
    // turns the display mapping off.
    void setRange(float minimum, float maximum);
    // The numbers shown for minimum and maximum (the bubble, the value field and its
    // range labels); turns the mapping on.
    void setDisplayRange(float displayMinimum, float displayMaximum);
    void setLowerLimit(bool enabled, float value);
    void setUpperLimit(bool enabled, float value);
    // Position and in point to the minimum, out point to the maximum, the position handle dragged.
    void resetPoints();
    void setPosition(float value, bool emitChange);
    // setPosition without a signal.
    void followPosition(float value);
    // followPosition, then the range (and the display range with it) shifted, its span
    // kept, so that the position lies in its middle: the handle stays centred while the
    // track moves under it. The limits stay where they are.
    void scrollToPosition(float value);
    void setInPointToPosition();
    void setOutPointToPosition();
    float position() const { return position_; }
    float inPoint() const { return inPoint_; }
    float outPoint() const { return outPoint_; }
    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    bool displayMapping() const { return displayMapping_; }
    float displayMinimum() const { return displayMinimum_; }
    float displayMaximum() const { return displayMaximum_; }
    // The value as the bubble and the field show it: mapped onto the display range when set.
    float displayedValue(float value) const;
    // 0 the position, 1 the in point, 2 the out point.
    int draggedHandle() const { return draggedHandle_; }
    // centreHandle puts the handle in the middle of the track whatever the position.
    void updateLayout(bool centreHandle);

    QLabel* positionHandle() const { return handle_; }
    QLabel* inMarker() const { return inMarker_; }
    QLabel* outMarker() const { return outMarker_; }
    QLineEdit* valueField() const { return valueField_; }
    QLabel* minimumLabel() const { return minimumLabel_; }
    QLabel* maximumLabel() const { return maximumLabel_; }
    DMShuttleInfoWidget* timeBubble() const;
    DMWheelGesture* wheelGesture() const { return wheel_; }
    QTimer* hideInfoTimer() const { return hideInfoTimer_; }

    static constexpr int kWidth = 200;
    static constexpr int kHeight = 36;
    static constexpr int kTrackLeft = 10;
    static constexpr int kTrackRight = 190;
    static constexpr int kHideInfoMs = 2000;

signals:
    void sliderChanged(QWidget* widget);
    void editingStarted(QWidget* widget);

public slots:
    void hideInfoTimerFired();
    // The typed value (a displayed number, mapped back) as a user change of the position.
    void textEdited();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    float valueAt(int x) const;
    // 0..1 along the range; 0 for an empty range.
    float fraction(float value) const;
    void showBubble();
    // The bubble's time, the field's number and the range labels from the current values.
    void updateTexts();
    bool wheelStep(bool startsGesture, QPoint delta);

    float minimum_ = 0.0f;
    float maximum_ = 100.0f;
    float lowerLimit_ = 0.0f;
    float upperLimit_ = 0.0f;
    bool lowerLimitEnabled_ = false;
    bool upperLimitEnabled_ = false;
    bool displayMapping_ = false;
    float displayMinimum_ = 0.0f;
    float displayMaximum_ = 100.0f;
    float position_ = 0.0f;
    float inPoint_ = 0.0f;
    float outPoint_ = 100.0f;
    int draggedHandle_ = 0;
    bool dragging_ = false;
    QPoint pressPosition_;

    QLabel* background_;
    QLabel* inMarker_;
    QLabel* outMarker_;
    QLabel* handle_;
    QLineEdit* valueField_;
    QLabel* minimumLabel_;
    QLabel* maximumLabel_;
    // A child of the control's parent, so that it can float above the control; deleted
    // with the control.
    QPointer<DMShuttleInfoWidget> bubble_;
    DMWheelGesture* wheel_;
    QTimer* hideInfoTimer_;
};
