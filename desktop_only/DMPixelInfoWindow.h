// DMPixelInfoWindow: the "Pixel Inspector" sub-window; its only content is one
// DMPixelInfoWidget.
#pragma once

#include "desktop_only/DMPixelInfoWidget.h"
#include "desktop_only/DMSubWindow.h"

class DMPixelInfoWindow : public DMSubWindow {
    Q_OBJECT
public:
    explicit DMPixelInfoWindow(QWidget* parent);

    DMPixelInfoWidget* pixelInfoWidget;  // child, fills the window
};
