/*
 * Lays out a framed child window by hand and turns mouse drags on it into moves or resizes. A
 * press picks the mode in dragMode and stores a start point in lastPosition_, each mouse move
 * applies the difference since the last point and stores the new one, and the release ends the
 * drag. Resizing reaches layoutContents through resizeEvent, so the background, title and content
 * follow the frame without a layout manager.
 */
#include "desktop_only/DMSubWindow.h"

#include <algorithm>

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/StyleSheets.h"

DMSubWindow::DMSubWindow(QWidget* parent, GrowString title) : QWidget(parent)
{
    qRegisterMetaType<DMSubWindow*>("DMSubWindow*");
    background = new QWidget(this);
    GrowString sheet("border-image: url(:/img/generic_tool_bg.png) 24 24 24 24;");
    sheet += "border-top: 12px transparent;";
    sheet += "border-bottom: 12px transparent;";
    sheet += "border-right: 12px transparent;";
    sheet += "border-left: 12px transparent;";
    sheet += "background:none;;";
    applyStyleSheet(background, sheet);
    if (title.length() > 0) {
        titleLabel = new QLabel(QString::fromUtf8(title.c_str()), this);
        titleLabel->setAlignment(Qt::AlignCenter);
        titleLabel->setStyleSheet(QStringLiteral("color: #bbbbbb;"));
    }
    // Created after the background and the title label, so it is stacked above both where they
    // overlap.
    closeButton = new DMPushButton(this);
    closeButton->setPixmaps(new QPixmap(QStringLiteral(":/img/mini_icon_close.png")), nullptr, true, false);
    closeButton->setFixedSize(closeButtonSize, closeButtonSize);
    closeButton->move(5, 5);
    connect(closeButton, &QPushButton::released, this, &DMSubWindow::closeButtonPressed);
    resize(300, 200);
}

void DMSubWindow::layoutContents()
{
    const int w = width();
    const int h = height();
    background->move(0, 0);
    background->resize(w, h);
    int t = 0;
    if (titleLabel) {
        titleLabel->move(10, 10);
        titleLabel->resize(std::max(0, w - 20), titleHeight);
        t = titleHeight;
    }
    if (contentWidget) {
        // With a title in a 300 by 200 window the content sits at y 28 and gets 280 by 162;
        // without one it starts at y 10 and is 180 high.
        contentWidget->move(10, t + 10);
        contentWidget->resize(std::max(0, w - 20), std::max(0, h - t - 20));
    }
}

void DMSubWindow::closeButtonPressed()
{
    // Hidden before the signal goes out, so a listener finds the window already closed; it is not
    // deleted here.
    hide();
    emit closeButtonWasPressed(this);
}

void DMSubWindow::mousePressEvent(QMouseEvent* event)
{
    raise();
    const QPoint p = event->pos();
    // In a 300 by 200 window the corner is x above 270 and y above 170. Resizing keeps the point
    // in window coordinates, because the top-left corner stays put; moving keeps it in parent
    // coordinates, because window coordinates would shift with each move.
    if (p.x() > width() - 30 && p.y() > height() - 30) {
        dragMode = 0;
        lastPosition_ = p;
    } else {
        dragMode = 1;
        lastPosition_ = mapToParent(p);
    }
}

void DMSubWindow::mouseReleaseEvent(QMouseEvent*)
{
    dragMode = 2;
}

void DMSubWindow::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* parent = parentWidget();
    if (dragMode == 0) {
        const QPoint p = event->pos();
        int newWidth = width() + (p.x() - lastPosition_.x());
        int newHeight = height() + (p.y() - lastPosition_.y());
        lastPosition_ = p;
        if (parent) {
            if (x() + newWidth > parent->width() - 1)
                newWidth = parent->width() - 1 - x();
            if (y() + newHeight > parent->height() - 1)
                newHeight = parent->height() - 1 - y();
        }
        // The minimum is applied after the parent limit and so wins over it. In a parent 800 wide,
        // a window at x 600 can grow to 199.
        resize(std::max(newWidth, minimumWidth), std::max(newHeight, minimumHeight));
    } else if (dragMode == 1) {
        const QPoint p = mapToParent(event->pos());
        int newX = std::max(0, x() + (p.x() - lastPosition_.x()));
        int newY = std::max(0, y() + (p.y() - lastPosition_.y()));
        lastPosition_ = p;
        if (parent) {
            if (newX + width() > parent->width() - 1)
                newX = parent->width() - 1 - width();
            if (newY + height() > parent->height() - 1)
                newY = parent->height() - 1 - height();
        }
        move(newX, newY);
    }
}

void DMSubWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContents();
    emit windowResized(this);
}
