// The main window places its children itself, with fixed pixel constants, in one pass.

#include <algorithm>

#include <QAction>
#include <QLabel>
#include <QMenuBar>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMTabBar.h"
#include "desktop_only/MainWindow.h"

namespace {

constexpr int kToolPanelWidth = 224;
constexpr int kTrayHeight = 96;
constexpr int kTabBarHeight = 28;

int rightEdge(const QWidget* w)
{
    return w->x() + w->width() - 1;
}

int bottomEdge(const QWidget* w)
{
    return w->y() + w->height() - 1;
}

}  // namespace

void MainWindow::layoutInterface()
{
    if (!constructionDone)
        return;
    const int W = width();
    const int H = height();
    const int M = menuBar()->height();

    backgroundLabel->setGeometry(0, 0, W, H);

    trayArea->setVisible(trayVisible);
    hidePanelButton->setChecked(!panelVisible);
    hideTrayButton->setChecked(!trayVisible);

    const int P = panelVisible ? kToolPanelWidth : 0;
    trayArea->setGeometry(5, H - kTrayHeight, W - P - 10, kTrayHeight);
    const bool trayHidden = !trayVisible;

    for (DMPushButton* b : {hideTrayButton, bypassButton, deleteTilesButton, quickSearchButton, hidePanelButton,
                            previousPresetButton, nextPresetButton})
        b->show();

    newTabButton->show();
    tabBar->show();
    const bool several = documents.count >= 2;
    for (DMPushButton* b : {singleViewButton, verticalSplitButton, horizontalSplitButton})
        b->setVisible(several);

    int tabBarWidth = W - P - 44;
    for (DMPushButton* b : {newTabButton, singleViewButton, verticalSplitButton, horizontalSplitButton})
        tabBarWidth -= b->width() - 1;
    tabBar->setGeometry(0, M, tabBarWidth, kTabBarHeight);
    tabBar->layoutTabs();

    int lastTabRight = 0;
    if (tabBar->tabCount() >= 2)
        lastTabRight = rightEdge(tabBar->tabAt(tabBar->tabCount() - 1));
    newTabButton->move(1 + std::min(tabBar->width(), lastTabRight), tabBar->y() - 1);
    if (several) {
        singleViewButton->move(rightEdge(newTabButton) + 21, tabBar->y() + 4);
        verticalSplitButton->move(rightEdge(singleViewButton) + 1, singleViewButton->y());
        horizontalSplitButton->move(rightEdge(verticalSplitButton) + 1, singleViewButton->y());
    }

    documentArea->setGeometry(6, M + 34, W - P - 12, H - M - 64 - (trayHidden ? 0 : 72));
    // It frames the current viewer once that shows media or the view is split.
    currentFrame->setVisible(viewportMode != 0);

    const int Y = H - hideTrayButton->height() + 6;
    hidePanelButton->move(W - hidePanelButton->width() + 6, M + 11);
    hideTrayButton->move(11, Y);
    previousPresetButton->move(hideTrayButton->width() + 15, Y);
    DMPushButton* previous = previousPresetButton;
    for (DMPushButton* b : {nextPresetButton, bypassButton, quickSearchButton, deleteTilesButton}) {
        b->move(previous->x() + previous->width() + 4, Y);
        previous = b;
    }
    trayTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    trayTitleLabel->move(deleteTilesButton->x() + deleteTilesButton->width() + 8, Y + 8);
    cancelProcessingButton->move(rightEdge(trayArea) - cancelProcessingButton->width() - 11,
                                 bottomEdge(trayArea) - cancelProcessingButton->height() - 3);
    processingInfoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    processingInfoLabel->move(rightEdge(trayTitleLabel) + 1, trayTitleLabel->y());
    processingInfoLabel->resize(cancelProcessingButton->x() - processingInfoLabel->x() - 4,
                                processingInfoLabel->height());
}

void MainWindow::setViewportMode(int mode)
{
    viewportMode = mode;
    singleViewButton->setChecked(mode == 0);
    verticalSplitButton->setChecked(mode == 1);
    horizontalSplitButton->setChecked(mode == 2);
    singleViewAction->setChecked(mode == 0);
    splitVerticalAction->setChecked(mode == 1);
    splitHorizontalAction->setChecked(mode == 2);
    layoutInterface();
}

void MainWindow::viewportButtonPressed()
{
    QObject* from = sender();
    setViewportMode(from && from == verticalSplitButton ? 1 : from && from == horizontalSplitButton ? 2 : 0);
}
