// The menu of the panel's "AI Upscale" button: the two factors the upscaler offers.

#include <QMenu>

#include "desktop_only/DMPanelItemBigButton.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"

void MainWindow::showUpscaleMenu()
{
    auto* menu = new QMenu(this);
    applyStyleSheet(menu, floatingMenuStyleSheet());
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->addAction(QStringLiteral("Upscale 2X"), this, [this] { upscaleImage(2); });
    menu->addAction(QStringLiteral("Upscale 4X"), this, [this] { upscaleImage(4); });
    QWidget* anchor = aiUpscaleButton ? static_cast<QWidget*>(aiUpscaleButton) : this;
    menu->popup(anchor->mapToGlobal(anchor->rect().center()));
}
