// The menu of the panel's "AI Upscale" button: the two factors the upscaler offers.

#include <QAction>
#include <QMenu>

#include "desktop_only/DMPanelItemBigButton.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"

void MainWindow::showUpscaleMenu()
{
    auto* menu = new QMenu(this);
    applyStyleSheet(menu, floatingMenuStyleSheet());
    // A new menu each time: it goes once it has closed rather than piling up on the window.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    QAction* twoX = menu->addAction(QStringLiteral("Upscale 2X"));
    QAction* fourX = menu->addAction(QStringLiteral("Upscale 4X"));
    twoX->setShortcut(QKeySequence());
    fourX->setShortcut(QKeySequence());
    // Queued, after the menu is done with its click: the commands run dialogs, whose event
    // loops would otherwise delete the menu under its own feet.
    connect(twoX, &QAction::triggered, this, &MainWindow::upscale2xTriggered, Qt::QueuedConnection);
    connect(fourX, &QAction::triggered, this, &MainWindow::upscale4xTriggered, Qt::QueuedConnection);
    QWidget* anchor = aiUpscaleButton ? static_cast<QWidget*>(aiUpscaleButton) : this;
    menu->popup(anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() / 2)));
}

void MainWindow::upscale2xTriggered()
{
    upscaleImage(2);
}

void MainWindow::upscale4xTriggered()
{
    upscaleImage(4);
}
