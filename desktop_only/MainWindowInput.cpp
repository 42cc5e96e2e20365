// The main window's own handling of the pointer and the keys: sampling the pixel under
// the pointer for a colour pick, sliding the control strip away from the pointer, and
// the keys no menu item carries.

#include <QGuiApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "desktop_only/DMPixelInfoWindow.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/MainWindow.h"

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::HoverMove && QGuiApplication::mouseButtons() == Qt::NoButton)
        hoverMoved(static_cast<QHoverEvent*>(event));
    return QMainWindow::event(event);
}

void MainWindow::hoverMoved(QHoverEvent* event)
{
    const QPoint pointer = event->pos();
    const bool inspecting = !pixelInspector->isHidden();
    if (pickParameter || inspecting) {
        const QPoint at = documentArea->mapFrom(this, pointer) - QPoint(2, 2);
        pointerSample = PixelSample();
        for (int i = 0; i < documents.count; ++i) {
            const QWidget* viewer = documents[i].viewer;
            if (viewer->isVisible() && viewer->geometry().contains(at)) {
                pointerSample = sampleViewer(documents[i], viewer->mapFrom(documentArea, at));
                break;
            }
        }
    }
    if (inspecting)
        showPointerSample();
    if (pickParameter) {
        if (pointerSample.valid)
            showPickSwatch(pointer);
        else
            pickSwatch->hide();
    }

    // The strip slides down out of the way when the pointer heads up over it, and back
    // when the pointer comes down to the bottom again.
    const bool movedUp = pointer.y() < lastHoverPosition_.y();
    const bool movedDown = pointer.y() > lastHoverPosition_.y();
    lastHoverPosition_ = pointer;
    const bool leftOfPanel = toolPanel->isHidden() || pointer.x() < toolPanel->x();
    if (stripAnimationTimer->isActive() || controlBindings.count == 0 || !leftOfPanel)
        return;
    const int H = height();
    float step = 0;
    if (autohideControls && pointer.y() < stripHideLine && stripOffset == 0 && movedUp)
        step = float(H - stripHideLine) * 0.06666667f;
    else if (pointer.y() > stripShowLine && stripOffset != 0 && movedDown)
        step = float(H - stripHideLine) * -0.06666667f;
    if (step != 0 && !activeTool)
        startStripSlide(step);
}

void MainWindow::startStripSlide(float step)
{
    slideStartY_ = lastHoverPosition_.y();
    stripAnimationStep = int(step);
    stripAnimationTimer->start(30);
}

// The pointer moves on while the strip slides, and its moves start nothing then. When it
// went to the other side meanwhile (down to the bottom while the strip slid away, or up
// over the photo while it came back), the slide that move would have started follows
// now: otherwise a quick move down to the tray leaves the strip away with the pointer
// resting below it, and only a new selection would bring the controls back.
void MainWindow::followPointerAfterSlide(bool slidDown)
{
    const QPoint pointer = lastHoverPosition_;
    const bool leftOfPanel = toolPanel->isHidden() || pointer.x() < toolPanel->x();
    if (controlBindings.count == 0 || !leftOfPanel || activeTool)
        return;
    const float span = float(height() - stripHideLine);
    if (slidDown && pointer.y() > stripShowLine && pointer.y() > slideStartY_)
        startStripSlide(span * -0.06666667f);
    else if (!slidDown && autohideControls && pointer.y() < stripHideLine && pointer.y() < slideStartY_)
        startStripSlide(span * 0.06666667f);
}

// A round swatch of the sampled colour just above and to the left of the pointer.
void MainWindow::showPickSwatch(QPoint at)
{
    const int side = 2 * pickSwatchRadius;
    QPixmap picture(side * 2, side * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(QColor(int(pointerSample.red), int(pointerSample.green), int(pointerSample.blue)));
        p.setPen(QPen(QColor(55, 133, 205), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    }
    pickSwatch->setPixmap(picture);
    pickSwatch->resize(side, side);
    pickSwatch->raise();
    pickSwatch->show();
    pickSwatch->move(at.x() - pickSwatchRadius, at.y() - pickSwatchRadius);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!activeTool)
            deleteSelectedTiles();
        break;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // One step back at a time: the pick, then the tool, then the selection.
        if (pickParameter) {
            pickParameter = nullptr;
            pickSwatch->hide();
        } else if (activeTool) {
            toolRequestedExit(activeTool);
        } else {
            clearTraySelection();
            traySelectionChanged();
        }
        break;
    case Qt::Key_Up:
        previousPreset();
        break;
    case Qt::Key_Down:
        nextPreset();
        break;
    default:
        break;
    }
}

void MainWindow::leaveEvent(QEvent* event)
{
    endPanelHover();
    QMainWindow::leaveEvent(event);
}
