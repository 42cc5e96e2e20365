#include "desktop_only/DMPixelInfoWindow.h"

#include "desktop_only/DMPushButton.h"

DMPixelInfoWindow::DMPixelInfoWindow(QWidget* parent) : DMSubWindow(parent, GrowString("Pixel Inspector"))
{
    pixelInfoWidget = new DMPixelInfoWidget(this);
    contentWidget = pixelInfoWidget;
    // The content overlaps the close button's corner; the button stays on top.
    closeButton->raise();
    layoutContents();
}
