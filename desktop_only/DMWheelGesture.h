// DMWheelGesture: the wheel handling shared by the slider, the colour chooser and the
// curve editor. Wheel deltas are summed and applied as one step by a 30 ms single-shot
// timer; the first step of a gesture starts an undo step, and a gesture ends 1000 ms
// after its last step.
#pragma once

#include <functional>

#include <QObject>
#include <QPoint>

class QTimer;
class QWheelEvent;

class DMWheelGesture : public QObject {
    Q_OBJECT
public:
    // Applies one step: `startsGesture` says whether the control must emit
    // editingStarted first; `delta` is the summed angle delta (x horizontal, y vertical).
    // Answers whether the step changed anything: a step that changes nothing leaves the
    // gesture as it was, so the next real change still starts its own undo step.
    using Step = std::function<bool(bool startsGesture, QPoint delta)>;

    DMWheelGesture(QObject* parent, Step step);

    // Adds the event's angle delta to the pending step and starts the step timer when it
    // is not running.
    void addWheelEvent(const QWheelEvent* event);
    void addDelta(QPoint angleDelta);

    bool gestureEnded() const { return gestureEnded_; }
    QPoint pendingDelta() const { return pending_; }
    QTimer* stepTimer() const { return stepTimer_; }
    QTimer* gestureTimer() const { return gestureTimer_; }

    static constexpr int kStepMs = 30;
    static constexpr int kGestureMs = 1000;

public slots:
    void scrollTimerFired();
    void scrollFinishTimerFired();

private:
    Step step_;
    QTimer* stepTimer_;     // child, single-shot
    QTimer* gestureTimer_;  // child, single-shot
    QPoint pending_;        // angle delta not yet applied
    bool gestureEnded_ = true;
};
