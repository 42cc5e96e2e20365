// DMRenderQueueWindow: the "Render Queue" sub-window; its only content is one
// DMRenderQueueWidget, whose cancel requests it passes on.
#pragma once

#include "desktop_only/DMRenderQueueWidget.h"
#include "desktop_only/DMSubWindow.h"

class DMRenderQueueWindow : public DMSubWindow {
    Q_OBJECT
public:
    explicit DMRenderQueueWindow(QWidget* parent);

    DMRenderQueueWidget* renderQueueWidget;  // child, fills the window

signals:
    void cancelItemRequested(int myID);

public slots:
    void cancelItemPressed(int myID);
};
