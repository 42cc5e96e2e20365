// DMPushButton: the flat push button of the whole interface, with optional pictures
// for its normal and pressed or checked states and a help label shown after a second.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "dunmarrow_std_core/data/GrowString.h"

class QPixmap;
class QTimer;

class DMPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit DMPushButton(QWidget* parent = nullptr);
    // Also hides and deletes the help label, which lives in the parent widget.
    ~DMPushButton() override;

    // Takes ownership of both pictures (either may be null) and deletes the previous
    // ones. pixmapOnly paints only the picture, without the button face; fit fixes the
    // button to the pictures' drawn size (half their pixel size at ratio 1).
    void setPixmaps(QPixmap* normal, QPixmap* alternate, bool pixmapOnly, bool fit);
    // The help label's text; empty turns the label off.
    void setTooltipText(const GrowString& text);

    const GrowString& tooltipText() const { return tooltipText_; }
    // The help label once it has been shown; null before.
    QLabel* tooltipLabel() const { return tooltipLabel_; }

signals:
    void mouseEnter();
    void mouseExit();

public slots:
    void tooltipTimerFired();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Every point counts as the button, so a press released outside still clicks.
    bool hitButton(const QPoint& pos) const override;

private:
    void hideTooltipLabel();

    QTimer* tooltipTimer_;                // child of the button, single-shot, 1000 ms
    GrowString tooltipText_;              // UTF-8; empty means no label
    QPointer<QLabel> tooltipLabel_;       // child of the parent widget; null until shown
    bool pixmapOnly_ = false;
    QPixmap* normalPixmap_ = nullptr;     // owned; null when none
    QPixmap* alternatePixmap_ = nullptr;  // owned; null when none
};
