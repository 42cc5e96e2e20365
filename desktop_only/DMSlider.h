// DMSlider: the horizontal value slider of the control strip: a framed track with tick
// marks, a handle and an editable value entry above it, reporting each user change as
// editingStarted followed by sliderChanged.
#pragma once

#include <QLabel>
#include <QPoint>

#include "dunmarrow_std_core/data/GrowArray.h"

class DMWheelGesture;
class QLineEdit;
class QPixmap;

class DMSlider : public QLabel {
    Q_OBJECT
public:
    explicit DMSlider(QWidget* parent = nullptr);
    ~DMSlider() override;

    // Sets the track's range and both limits to it (enabled); turns the display mapping off.
    void setRange(float minimum, float maximum);
    void setMinimumLimit(bool enabled, float limit);
    void setMaximumLimit(bool enabled, float limit);
    // The numbers the entry shows for minimum and maximum; turns the mapping on.
    void setDisplayRange(float displayMinimum, float displayMaximum);
    // 1: whole numbers ("%.0f"); anything else: two decimals.
    void setValueFormat(int format);
    // Takes effect at the next setControlSize.
    void setTickCount(int count);
    // Emits nothing; clamps to the enabled limits and re-centres when open-ended.
    void setValue(float value);
    float value() const { return value_; }
    void setControlSize(int width, int height);

    // The range follows the value: after each change the handle returns to the middle.
    bool openEnded = false;

    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    float displayMinimum() const { return displayMinimum_; }
    float displayMaximum() const { return displayMaximum_; }
    QPoint handlePosition() const { return handlePosition_; }
    const GrowArray<QPoint>& tickPositions() const { return tickPositions_; }
    QLineEdit* valueEntry() const { return entry_; }
    DMWheelGesture* wheelGesture() const { return wheel_; }

    static constexpr int kTrackInset = 18;

signals:
    void sliderChanged(QWidget* widget);
    void editingStarted(QWidget* widget);

public slots:
    void textEdited();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateDisplay();
    void valueFromPosition(int x);
    void recentreRange();
    float clampToLimits(float v) const;
    bool wheelStep(bool startsGesture, QPoint delta);

    int valueFormat_ = 0;
    int tickCount_ = 10;
    float minimum_ = 0.0f;
    float maximum_ = 100.0f;
    float minimumLimit_ = 0.0f;
    float maximumLimit_ = 0.0f;
    bool minimumLimitEnabled_ = false;
    bool maximumLimitEnabled_ = false;
    bool displayMapping_ = false;
    float displayMinimum_ = 0.0f;
    float displayMaximum_ = 0.0f;
    float value_ = 0.0f;
    float trackStart_ = kTrackInset;
    float trackEnd_ = 0.0f;
    QLineEdit* entry_;           // child
    QPoint handlePosition_;      // top-left corner of the handle picture
    QPixmap* tickPicture_;       // owned
    QPixmap* handlePicture_;     // owned
    bool dragging_ = false;
    DMWheelGesture* wheel_;      // child
    GrowArray<QPoint> tickPositions_;  // top-left corners of the tick pictures
};
