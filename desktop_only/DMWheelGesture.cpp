/*
 * Gathers wheel deltas in pending_ and passes them to the step callback in one piece; its answer
 * decides whether the gesture carries on and the finish timer starts afresh.
 */
#include "desktop_only/DMWheelGesture.h"

#include <utility>

#include <QTimer>
#include <QWheelEvent>

DMWheelGesture::DMWheelGesture(QObject* parent, Step step)
    : QObject(parent), step_(std::move(step)), stepTimer_(new QTimer(this)), gestureTimer_(new QTimer(this))
{
    stepTimer_->setSingleShot(true);
    stepTimer_->setInterval(kStepMs);
    gestureTimer_->setSingleShot(true);
    gestureTimer_->setInterval(kGestureMs);
    connect(stepTimer_, &QTimer::timeout, this, &DMWheelGesture::scrollTimerFired);
    connect(gestureTimer_, &QTimer::timeout, this, &DMWheelGesture::scrollFinishTimerFired);
}

void DMWheelGesture::addWheelEvent(const QWheelEvent* event)
{
    addDelta(event->angleDelta());
}

void DMWheelGesture::addDelta(QPoint angleDelta)
{
    pending_ += angleDelta;
    // A running timer is left alone, so steady scrolling still steps about every 30 ms: three
    // deltas of 120 within one interval arrive as 360.
    if (!stepTimer_->isActive())
        stepTimer_->start();
}

void DMWheelGesture::scrollTimerFired()
{
    const QPoint delta = pending_;
    pending_ = QPoint();
    if (!step_ || !step_(gestureEnded_, delta))
        return;
    gestureEnded_ = false;
    gestureTimer_->start();
}

void DMWheelGesture::scrollFinishTimerFired()
{
    gestureEnded_ = true;
}
