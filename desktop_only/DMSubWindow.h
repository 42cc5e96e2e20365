// DMSubWindow: a framed child window inside the main window: a rounded dark panel with
// an optional title, a close button and one content widget; moved by dragging its frame,
// resized by its bottom-right corner, always inside its parent.
#pragma once

#include <QMetaType>
#include <QPoint>
#include <QWidget>

#include "dunmarrow_std_core/data/GrowString.h"

class DMPushButton;
class QLabel;

class DMSubWindow : public QWidget {
    Q_OBJECT
public:
    DMSubWindow(QWidget* parent, GrowString title);

    void layoutContents();

    int titleHeight = 18;
    int closeButtonSize = 18;
    DMPushButton* closeButton;
    QLabel* titleLabel = nullptr;      // null without a title
    QWidget* contentWidget = nullptr;  // set by the subclass, a child of the window
    QWidget* background;
    int dragMode = 2;                  // 0 resizing, 1 moving, 2 none
    int minimumWidth = 100;
    int minimumHeight = 100;

signals:
    void closeButtonWasPressed(DMSubWindow* window);
    void windowResized(DMSubWindow* window);

public slots:
    void closeButtonPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint lastPosition_;
};

Q_DECLARE_METATYPE(DMSubWindow*)
