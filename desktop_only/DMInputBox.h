// DMInputBox: the compact numeric entry of the control strip, showing whole numbers or
// three decimals and reporting typed changes as editingStarted followed by sliderChanged.
#pragma once

#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"

class QLabel;
class QLineEdit;

class DMInputBox : public QWidget {
    Q_OBJECT
public:
    explicit DMInputBox(QWidget* parent = nullptr);
    ~DMInputBox() override;

    // Kinds 0 and 4: three decimals; 1 and 3: whole numbers; others keep the step factor.
    void setValueType(int kind);
    // Once set, typed values are clamped to the range.
    void setRange(float minimum, float maximum);
    // Emits nothing.
    void setValue(float value);
    float value() const { return value_; }
    void setControlSize(int width, int height);

    float stepFactor() const { return stepFactor_; }
    QLineEdit* entry() const { return entry_; }
    QLabel* background() const { return background_; }

signals:
    void sliderChanged(QWidget* widget);
    void editingStarted(QWidget* widget);

public slots:
    void textEdited();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutForWidth(int width);
    void applyValue(float x, bool signal);

    int valueKind_ = 0;
    float stepFactor_ = 1.0f;
    float minimum_ = -100.0f;
    float maximum_ = 100.0f;
    bool rangeSet_ = false;
    float value_ = 0.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
    float halfHeight_ = 0.0f;
    float halfWidth_ = 0.0f;
    QLabel* background_;          // child
    QLineEdit* entry_;            // child
    GrowArray<QWidget*> owned_;   // the label and the entry, deleted with the box
};
