// DMShuttleControl: a document's timeline slider (200 x 36): a track with a position
// handle, in-point and out-point markers, and a time bubble that floats above the handle
// while the position changes. Reports each user change as editingStarted followed by
// sliderChanged.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class DMShuttleInfoWidget;
class DMWheelGesture;
class QLabel;
class QTimer;

class DMShuttleControl : public QWidget {
    Q_OBJECT
public:
    explicit DMShuttleControl(QWidget* parent = nullptr);
    ~DMShuttleControl() override;

    // Range, both limits (enabled), in point and out point from minimum and maximum.
    void setRange(float minimum, float maximum);
    void setLowerLimit(bool enabled, float value);
    void setUpperLimit(bool enabled, float value);
    // Position and in point to the minimum, out point to the maximum, the position handle dragged.
    void resetPoints();
    void setPosition(float value, bool emitChange);
    // setPosition without a signal.
    void followPosition(float value);
    void setInPointToPosition();
    void setOutPointToPosition();
    float position() const { return position_; }
    float inPoint() const { return inPoint_; }
    float outPoint() const { return outPoint_; }
    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    // 0 the position, 1 the in point, 2 the out point.
    int draggedHandle() const { return draggedHandle_; }
    // centreHandle puts the handle in the middle of the track whatever the position.
    void updateLayout(bool centreHandle);

    QLabel* positionHandle() const { return handle_; }
    QLabel* inMarker() const { return inMarker_; }
    QLabel* outMarker() const { return outMarker_; }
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
    bool wheelStep(bool startsGesture, QPoint delta);

    float minimum_ = 0.0f;
    float maximum_ = 100.0f;
    float lowerLimit_ = 0.0f;
    float upperLimit_ = 0.0f;
    bool lowerLimitEnabled_ = false;
    bool upperLimitEnabled_ = false;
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
    // A child of the control's parent, so that it can float above the control; deleted
    // with the control.
    QPointer<DMShuttleInfoWidget> bubble_;
    DMWheelGesture* wheel_;
    QTimer* hideInfoTimer_;
};
