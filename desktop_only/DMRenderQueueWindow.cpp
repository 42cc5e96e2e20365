/*
 * Builds the queue window around a single row widget, lays it out, and passes each cancel request
 * on as its own signal with the number unchanged.
 */
#include "desktop_only/DMRenderQueueWindow.h"

#include "desktop_only/DMPushButton.h"

DMRenderQueueWindow::DMRenderQueueWindow(QWidget* parent) : DMSubWindow(parent, GrowString("Render Queue"))
{
    renderQueueWidget = new DMRenderQueueWidget(this);
    contentWidget = renderQueueWidget;
    connect(renderQueueWidget, &DMRenderQueueWidget::cancelItemRequested, this,
            &DMRenderQueueWindow::cancelItemPressed);
    closeButton->raise();
    layoutContents();
}

void DMRenderQueueWindow::cancelItemPressed(int myID)
{
    emit cancelItemRequested(myID);
}
