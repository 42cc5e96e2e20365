// The main window places its children itself, with fixed pixel constants, in one pass;
// the control strip along the bottom has a pass of its own. Also what shows and hides
// the tray and the tool panel, and the viewport modes.

#include <algorithm>

#include <QAction>
#include <QLabel>
#include <QMenuBar>

#include "desktop_only/ColorChooserWidget.h"
#include "desktop_only/DMColorChoiceWidget.h"
#include "desktop_only/DMInputBox.h"
#include "desktop_only/DMListChooser.h"
#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMPreviewChooser.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMSlider.h"
#include "desktop_only/DMStringInputBox.h"
#include "desktop_only/DMTabBar.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DMToolWidget.h"
#include "desktop_only/DMPreviewChooserNew.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/ToneCurveWidget.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/qt/qtWidgetDivider.h"

namespace {

// Derives positions from the window's size and a few state flags, so the passes can be rerun after
// a change of tool, tray, panel or viewport mode. layoutInterface settles visibility first, then
// places the panel, tray, tab bar and document area, and after them what is measured from those.
// layoutControlStrip reads the document area's geometry, so it has to run after layoutInterface.
// The toggles at the end change flags such as trayVisible or panelVisible and then run the passes
// again.
constexpr int kToolPanelWidth = 224;
constexpr int kTrayHeight = 96;
constexpr int kTabBarHeight = 28;

// The last pixel column inside the widget: x 10 and width 20 give 29, so a touching neighbour
// starts at rightEdge + 1.
int rightEdge(const QWidget* w)
{
    return w->x() + w->width() - 1;
}

int bottomEdge(const QWidget* w)
{
    return w->y() + w->height() - 1;
}

void setLists(GrowArray<QWidget*>& list, QWidget* a, QWidget* b)
{
    list.clear();
    list.push(a);
    if (b)
        list.push(b);
}

}  // namespace

void MainWindow::layoutInterface()
{
    if (!constructionDone)
        return;
    const int W = width();
    const int H = height();
    const int M = menuBar()->height();
    const bool toolActive = activeTool != nullptr;
    // An active tool suspends the split: viewportMode keeps its value, but only the current viewer
    // is shown and it gets the whole area.
    const bool split = viewportMode != 0 && !toolActive;
    const int n = documents.count;

    for (int i = 0; i < n; ++i) {
        const DocumentTab& d = documents[i];
        if (i == currentDocument) {
            d.tray->setVisible(!toolActive);
            d.viewer->show();
            d.timeline->show();
        } else {
            d.viewer->setVisible(split);
            d.tray->hide();
            d.timeline->hide();
        }
    }
    trayTitleLabel->setVisible(!toolActive);

    backgroundLabel->setGeometry(0, 0, W, H);
    if (filesChooser)
        filesChooser->setGeometry(0, 0, W, H);
    if (presetChooser)
        presetChooser->setGeometry(0, 0, W, H);

    // An active tool opens the tray area even when trayVisible is false, and layoutControlStrip
    // then measures its baseline from this area. The document's own tray is hidden above.
    trayArea->setVisible(toolActive || trayVisible);
    toolPanel->setVisible(!toolActive && panelVisible);
    hidePanelButton->setChecked(!panelVisible);
    hideTrayButton->setChecked(!trayVisible);

    toolPanel->setGeometry(W - kToolPanelWidth, M, kToolPanelWidth, H - M);
    // isHidden() rather than !isVisible(): a widget also counts as not visible while its window
    // has yet to be shown, and the panel's width would then be left out.
    const int P = toolPanel->isHidden() ? 0 : kToolPanelWidth;

    trayArea->setGeometry(5, H - kTrayHeight, W - P - 10, kTrayHeight);
    if (currentDocument >= 0 && currentDocument < n)
        documents[currentDocument].tray->setGeometry(0, 0, trayArea->width(), trayArea->height());
    const bool trayHidden = trayArea->isHidden();

    for (DMPushButton* b : {hideTrayButton, bypassButton, deleteTilesButton, quickSearchButton, hidePanelButton,
                            previousPresetButton, nextPresetButton})
        b->setVisible(!toolActive);

    newTabButton->show();
    tabBar->show();
    const bool several = n >= 2;
    for (DMPushButton* b : {singleViewButton, verticalSplitButton, horizontalSplitButton})
        b->setVisible(several);

    // The four buttons are subtracted whether or not they show, so the tab bar keeps its width
    // when a second document brings in the split buttons. With buttons 28 wide and the panel open
    // at W 1200: 1200 - 224 - 44 - 4 * 27 = 824.
    int tabBarWidth = W - P - 44;
    for (DMPushButton* b : {newTabButton, singleViewButton, verticalSplitButton, horizontalSplitButton})
        tabBarWidth -= b->width() - 1;
    tabBar->setGeometry(0, M, tabBarWidth, kTabBarHeight);
    tabBar->layoutTabs();

    // With fewer than two tabs this stays 0, which puts the new-tab button at x 1. Otherwise the
    // button follows the last tab, but no further than the bar's end.
    int lastTabRight = 0;
    if (tabBar->tabCount() >= 2)
        lastTabRight = rightEdge(tabBar->tabAt(tabBar->tabCount() - 1));
    newTabButton->move(1 + std::min(tabBar->width(), lastTabRight), tabBar->y() - 1);
    if (several) {
        singleViewButton->move(rightEdge(newTabButton) + 21, tabBar->y() + 4);
        verticalSplitButton->move(rightEdge(singleViewButton) + 1, singleViewButton->y());
        horizontalSplitButton->move(rightEdge(verticalSplitButton) + 1, singleViewButton->y());
    }

    // The 72 pixels make room for the tray. With H 800 and M 24 the area starts at 58 and is 640
    // high, ending six pixels above the tray's top at 704; without the tray it is 712 high.
    documentArea->setGeometry(6, M + 34, W - P - 12, H - M - 64 - (trayHidden ? 0 : 72));
    if (n > 0)
        documents[0].divider->hide();

    const int AW = documentArea->width();
    const int AH = documentArea->height();
    if (split && viewportMode == 1 && n > 1) {
        // Stacked top to bottom.
        const int S = AH - 4 * n;
        // Fractions kept for another number of documents do not fit, so equal panes are used then.
        const bool fractions = splitFractions.count == n;
        int top = 2;
        for (int i = 0; i < n; ++i) {
            const DocumentTab& d = documents[i];
            int pane = fractions ? int(float(S) * splitFractions[i]) : S / n;
            // The last pane takes what is left, because the integer panes before it drop their
            // remainders: 640 - 428 - 2 = 210, not 209.
            if (i == n - 1)
                pane = AH - top - 2;
            d.viewer->setGeometry(2, top, AW - 4, pane);
            d.viewer->lower();
            if (i > 0) {
                qtWidgetDivider* divider = d.divider;
                divider->show();
                divider->setGeometry(d.viewer->x(), top - divider->thickness / 2, d.viewer->width(),
                                     divider->thickness);
                divider->setCursor(Qt::SplitVCursor);
                // The frame around the current viewer is listed on the side it belongs to; a
                // divider that does not touch the current pane gets it on neither side.
                setLists(divider->topWidgets, documents[i - 1].viewer, i - 1 == currentDocument ? currentFrame : nullptr);
                setLists(divider->bottomWidgets, d.viewer, i == currentDocument ? currentFrame : nullptr);
                divider->leftWidgets.clear();
                divider->rightWidgets.clear();
                divider->raise();
            }
            top += pane + 4;
        }
    } else if (split && viewportMode == 2 && n > 1) {
        // Side by side.
        const int S = AW - 4 * n;
        const bool fractions = splitFractions.count == n;
        int left = 2;
        for (int i = 0; i < n; ++i) {
            const DocumentTab& d = documents[i];
            int pane = fractions ? int(float(S) * splitFractions[i]) : S / n;
            if (i == n - 1)
                pane = AW - left - 2;
            d.viewer->setGeometry(left, 2, pane, AH - 4);
            d.viewer->lower();
            if (i > 0) {
                qtWidgetDivider* divider = d.divider;
                divider->show();
                divider->setGeometry(left - divider->thickness / 2, d.viewer->y(), divider->thickness,
                                     d.viewer->height());
                divider->setCursor(Qt::SplitHCursor);
                setLists(divider->leftWidgets, documents[i - 1].viewer, i - 1 == currentDocument ? currentFrame : nullptr);
                setLists(divider->rightWidgets, d.viewer, i == currentDocument ? currentFrame : nullptr);
                divider->topWidgets.clear();
                divider->bottomWidgets.clear();
                divider->raise();
            }
            left += pane + 4;
        }
    } else {
        // Reached in single view, with a tool active, and in a split mode with fewer than two
        // documents, so dividers from an earlier split have to go.
        for (int i = 0; i < n; ++i)
            documents[i].divider->hide();
        if (currentDocument >= 0 && currentDocument < n) {
            QWidget* viewer = documents[currentDocument].viewer;
            viewer->setGeometry(2, 2, AW - 4, AH - 4);
            viewer->lower();
        }
    }

    if (currentDocument >= 0 && currentDocument < n &&
        (viewerHasMedia(documents[currentDocument]) || viewportMode != 0)) {
        QWidget* viewer = documents[currentDocument].viewer;
        // Two pixels larger than the viewer on each side and stacked beneath it, so just a border
        // shows. It copies the viewer's geometry, which must be final by now.
        currentFrame->setGeometry(viewer->geometry().adjusted(-2, -2, 2, 2));
        currentFrame->stackUnder(viewer);
        currentFrame->show();
    } else {
        currentFrame->hide();
    }

    layoutStartupButtons();

    // The 6 lets the buttons run past the window's bottom edge: a height of 30 at H 800 gives Y
    // 776 and an end at 806.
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

    if (toolActive && currentDocument >= 0 && currentDocument < n) {
        const QWidget* viewer = documents[currentDocument].viewer;
        // The tool takes the current viewer's size, so this has to come after the viewer was
        // placed.
        activeTool->setFixedSize(viewer->size());
        activeTool->move(0, 0);
        activeTool->raise();
        activeTool->show();
        auto* tool = qobject_cast<DMToolWidget*>(activeTool);
        auto* media = qobject_cast<DMMediaWidget*>(documents[currentDocument].viewer);
        if (tool && media) {
            const DMMediaWidget::Placement p = media->placement();
            tool->setImageRect(QRectF(p.left, p.top, p.width, p.height));
        }
    }
    fitOverlays();
}

void MainWindow::fitOverlays()
{
    if (currentDocument < 0 || currentDocument >= documents.count)
        return;
    const QWidget* viewer = documents[currentDocument].viewer;
    for (int i = 0; i < overlayBindings.count; ++i)
        overlayBindings[i].control->setGeometry(0, 0, viewer->width(), viewer->height());
}

// With full false the controls keep their sizes and are only placed again, which is enough when
// just stripOffset has changed.
void MainWindow::layoutControlStrip(bool full)
{
    const QRect A = documentArea->geometry();
    if (full) {
        ControlLists& lists = controlLists;
        int e = A.width() - (4 * controlBindings.count + 76);
        int d = lists.total();
        // Each control of these six kinds takes its width out of what the rest share.
        const auto took = [&](QWidget* control) {
            e -= control->width();
            --d;
        };
        // An equal part of the remaining width for each remaining control. Fixed widths are taken
        // first and later controls are capped, so what one does not use goes to the rest: with 904
        // for five controls, an 80 wide button leaves 824 / 4 = 206, and a wheel capped at 150
        // then leaves 674 / 3 = 224.
        const auto share = [&] { return d > 0 ? e / d : 0; };
        for (int i = 0; i < lists.buttons.count; ++i) {
            lists.buttons[i]->resize(80, 48);
            took(lists.buttons[i]);
        }
        for (int i = 0; i < lists.listChoosers.count; ++i) {
            lists.listChoosers[i]->resize(lists.listChoosers[i]->width(), 48);
            took(lists.listChoosers[i]);
        }
        for (int i = 0; i < lists.inputBoxes.count; ++i) {
            auto* box = static_cast<DMInputBox*>(lists.inputBoxes[i]);
            box->setControlSize(box->width(), 48);
            took(box);
        }
        for (int i = 0; i < lists.colorChoosers.count; ++i) {
            auto* chooser = static_cast<ColorChooserWidget*>(lists.colorChoosers[i]);
            const int s = share();
            // The wheel chooses only hue and strength: a square.
            if (chooser->mode() == 1)
                chooser->setControlSize(std::min(s, 150), std::min(s, 150));
            else
                chooser->setControlSize(std::min(s, 300), 130);
            took(chooser);
        }
        for (int i = 0; i < lists.swatchRows.count; ++i) {
            auto* row = static_cast<DMColorChoiceWidget*>(lists.swatchRows[i]);
            row->resize(std::min(row->preferredWidth(), share()), 48);
            took(row);
        }
        for (int i = 0; i < lists.curveEditors.count; ++i) {
            auto* curve = static_cast<ToneCurveWidget*>(lists.curveEditors[i]);
            const int s = share();
            if (curve->kind() >= 1 && curve->kind() <= 3) {
                const int w = std::min(s, 600);
                curve->resize(w, w / 2);
            } else {
                const int side = std::min(s, 250);
                curve->resize(side, side);
            }
            took(curve);
        }
        // String boxes and sliders are not passed to took, so both shares are the same number and
        // neither loop affects the other.
        const int stringShare = share();
        for (int i = 0; i < lists.stringBoxes.count; ++i)
            static_cast<DMStringInputBox*>(lists.stringBoxes[i])->setControlSize(std::min(stringShare, 600), 48);
        const int sliderShare = share();
        for (int i = 0; i < lists.sliders.count; ++i)
            static_cast<DMSlider*>(lists.sliders[i])->setControlSize(std::min(sliderShare, 600), 48);
    }

    const int c = controlBindings.count;
    int sum = 0;
    for (int i = 0; i < c; ++i)
        sum += controlBindings[i].control->width();
    // There is one 4 pixel gap fewer than controls: widths 80, 206 and 206 take 492 + 8 = 500, so
    // in an area 1000 wide the row starts 250 in.
    int x = A.x() + int(float(A.width() - (sum + 4 * c - 4)) * 0.5f);
    // Controls of different heights all stand on this line and their captions hang below it. With
    // a tool active the line lies in the tray area.
    const int baseline = activeTool ? bottomEdge(trayArea) - 30 : A.y() + A.height() - 1 - 20;
    for (int i = 0; i < c; ++i) {
        QWidget* control = controlBindings[i].control;
        control->move(x, baseline - control->height() + int(stripOffset));
        if (i < controlCaptions.count) {
            QLabel* caption = controlCaptions[i];
            caption->adjustSize();
            caption->move(int(float(x) + float(control->width()) * 0.5f - float(caption->width()) * 0.5f),
                          int(float(baseline) + stripOffset));
        }
        x += control->width() + 4;
    }
    fitOverlays();
    for (int i = 0; i < noticeBoxes.count; ++i) {
        QWidget* box = noticeBoxes[i];
        box->raise();
        box->show();
        box->move(int(float(A.width() - box->width()) * 0.5f), 40);
    }
    updateStripLines();
}

// The pointer heights that start the strip's slide: above the hide line it slides
// away, below the show line it comes back.
void MainWindow::updateStripLines()
{
    const int areaBottom = bottomEdge(documentArea);
    stripShowLine = areaBottom - 2;
    int hide = areaBottom - 50;
    for (int i = 0; i < controlBindings.count; ++i) {
        const QWidget* control = controlBindings[i].control;
        int top = control->y();
        // A list that is open counts as part of its chooser, so the hide line moves up by the
        // list's height.
        if (auto* chooser = qobject_cast<const DMListChooser*>(control))
            if (chooser->list() && chooser->list()->isVisible())
                top -= chooser->list()->height();
        // Taking stripOffset out gives the control's resting place, so the line stays put during a
        // slide: a top of 600 at offset 40 gives 560 - 50 = 510.
        hide = std::min(hide, int(float(top) - stripOffset) - 50);
    }
    stripHideLine = hide;
}

void MainWindow::layoutStartupButtons()
{
    if (currentDocument < 0 || currentDocument >= documents.count)
        return;
    const bool show = (viewportMode == 0 || documents.count < 2) && !viewerHasMedia(documents[currentDocument]);
    if (startupButtons.count == 0)
        return;
    const int AW = documentArea->width();
    const int AH = documentArea->height();
    QWidget* first = startupButtons[0];
    const int y = int(float(int(float(AH) * 0.5f)) - float(first->height()) * 0.5f);
    // Taking half of each width off the centre centres the whole row: three buttons of 100 in an
    // area 1000 wide start at 500 - 150 = 350.
    float left = float(int(float(AW) * 0.5f)) - float(first->width()) * 0.5f;
    for (int i = 1; i < startupButtons.count; ++i)
        left -= float(startupButtons[i]->width()) * 0.5f;
    int x = int(left);
    for (int i = 0; i < startupButtons.count; ++i) {
        QWidget* b = startupButtons[i];
        b->setVisible(show);
        b->move(x, y);
        x += b->width();
    }
}

void MainWindow::setViewportMode(int mode)
{
    viewportMode = mode;
    // Buttons and menu items are set together so they agree whichever one changed the mode.
    // QAction::setChecked emits toggled, not triggered, so this does not come back as a menu
    // command.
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

void MainWindow::hidePanelButtonPressed()
{
    panelVisible = !panelVisible;
    // The order matters: the panel changes the document area's width, and the strip is then sized
    // from that width.
    layoutInterface();
    layoutControlStrip(true);
}

void MainWindow::hideTrayButtonPressed()
{
    clearTraySelection();
    trayVisible = !trayVisible;
    layoutInterface();
    refreshControls();
}

void MainWindow::toggleInterfaceVisibility()
{
    const bool show = !trayVisible && !panelVisible;
    trayVisible = show;
    panelVisible = show;
    layoutInterface();
    layoutControlStrip(true);
}

// Decided from what is on screen: from both shown, tray only, neither, panel only, both.
void MainWindow::cycleInterfaceVisibility()
{
    // Read before the flags change, since both branches need the old state. From both shown the
    // tray stays and the panel goes; next panelShown is false, so the tray goes; then the panel
    // comes alone; then panelShown brings the tray back.
    const bool panelShown = !toolPanel->isHidden();
    if (!trayArea->isHidden()) {
        trayVisible = panelShown;
        panelVisible = false;
    } else {
        panelVisible = true;
        trayVisible = panelShown;
    }
    layoutInterface();
    layoutControlStrip(true);
}
