// qtCustomScrollBar: the thin overlay scroll bar: a 7-pixel strip with a grey capsule
// handle drawn over the edge of the content it scrolls, with wheel input batched over
// 5 ms and an optional momentum glide. Either attached to a Qt scroll area, whose own
// bar it mirrors and drives, or driven by a panel that moves its content on `scrolled`.
#pragma once

#include <QBrush>
#include <QLabel>
#include <QPen>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"

class QAbstractScrollArea;
class QTimer;

class qtCustomScrollBarHandle : public QLabel {
    Q_OBJECT
public:
    explicit qtCustomScrollBarHandle(QWidget* parent);

signals:
    // The pointer's travel since the last report, in the bar's pixels.
    void dragged(QPoint pixels);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint lastPoint_;  // in the bar's coordinates
};

class qtCustomScrollBar : public QWidget {
    Q_OBJECT
public:
    explicit qtCustomScrollBar(QWidget* parent = nullptr);
    ~qtCustomScrollBar() override;

    // Panels pass 0, their overflow and (visible / content) x overflow as the page, so the
    // handle's share of the track is the visible share of the content; the handle hides
    // when the content fits.
    void setRange(float minimum, float maximum, float page);
    void setPosition(float position, bool announce);
    // Wheel input: panels pass the negated vertical angle delta (-120 a notch).
    void addMomentum(float delta, bool momentumMode);
    void attachToView(QAbstractScrollArea* view, bool horizontal);
    // A panel's bar along its bottom edge: the handle runs left to right.
    void setHorizontal(bool horizontal);

    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    float position() const { return position_; }
    float page() const { return page_; }
    float velocity() const { return velocity_; }
    float freeTrack() const { return freeTrack_; }
    bool isHorizontal() const { return horizontal_; }
    qtCustomScrollBarHandle* handle() const { return handle_; }
    QTimer* momentumTimer() const { return momentumTimer_; }
    QTimer* activateTimer() const { return activateTimer_; }

signals:
    void scrolled(float position);

public slots:
    void syncFromAttachedView();
    void activateTimerFired();
    void momentumTimerFired();
    void handleDragged(QPoint pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutHandle();
    // One momentum step: moves by the velocity, slows it while the handle moves, and
    // stops the glide at either end or once the handle no longer moves.
    void glide();
    float clamped(float position) const;
    int handlePlace() const;

    float minimum_ = 0.0f;
    float maximum_ = 100.0f;
    float position_ = 0.0f;
    float page_ = 30.0f;
    float velocity_ = 0.0f;
    float freeTrack_ = 0.0f;
    bool momentumMode_ = false;
    float accumulated_ = 0.0f;
    bool horizontal_ = false;
    float friction_ = 0.9f;
    QTimer* momentumTimer_;             // child, repeating, 30 ms
    QTimer* activateTimer_;             // child, 5 ms
    QLabel* trackLabel_;                // child covering the bar
    QPointer<QAbstractScrollArea> view_;  // null for panel use
    QBrush handleBrush_;
    QPen handlePen_;
    qtCustomScrollBarHandle* handle_;   // child
    GrowArray<QObject*> owned_;         // the four children, in order of creation
};
