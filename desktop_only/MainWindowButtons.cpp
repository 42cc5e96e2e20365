// The buttons the main window builds: the new-tab and viewport buttons beside the tab
// bar, the mini buttons of the tray row and the render queue's cancel button.

#include <QPixmap>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/MainWindow.h"

namespace {

// Builds the main window's own push buttons from one table. Each row names the window member to
// fill, the pictures, the size, the look, the tooltip and the slot, and a single loop makes a
// DMPushButton from it, connects it and stores the pointer in that member. The buttons that must
// start out of sight are hidden after the loop, since their members are set only there.
enum class Signal { Released, Pressed };

// Pointers to members let one const row say both where the new button is stored and which method
// answers it. Width alone decides about the size: when it is 0 the height is not read either.
struct ButtonRow {
    DMPushButton* MainWindow::*member;
    const char* picture;           // under ":/img/"
    const char* alternatePicture;  // or null
    int width, height;             // 0: the pictures' own size
    bool checkable;
    bool mini;                     // the mini buttons share one sheet and draw their face
    const char* tooltip;           // or null
    Signal signal;
    void (MainWindow::*slot)();
};

// The eight mini buttons' face: a framed picture with 4-pixel borders.
const char* const kMiniButtonSheet =
    "QPushButton {"
    "background-color:transparent;"
    "background-image:none;"
    "border-image: url(:/img/mini_button_bg.png) 8 8 8 8;"
    "border-top: 4px transparent;"
    "border-bottom: 4px transparent;"
    "border-right: 4px transparent;"
    "border-left: 4px transparent;"
    "}";

// A null name gives a null pointer, so a row without an alternate picture passes null on to
// setPixmaps. Otherwise each call allocates a new QPixmap from the resources.
QPixmap* picture(const char* name)
{
    return name ? new QPixmap(QString::fromUtf8(":/img/") + QString::fromUtf8(name)) : nullptr;
}

}  // namespace

void MainWindow::createButtons()
{
    const ButtonRow rows[] = {
        {&MainWindow::newTabButton, "new_tab_button.png", "new_tab_button_down.png", 0, 0, false, false, nullptr,
         Signal::Released, &MainWindow::newTabButtonPressed},
        {&MainWindow::singleViewButton, "panels_single_inactive.png", "panels_single_active.png", 0, 0, true, false,
         nullptr, Signal::Released, &MainWindow::viewportButtonPressed},
        {&MainWindow::verticalSplitButton, "panels_vertical_inactive.png", "panels_vertical_active.png", 0, 0, true,
         false, nullptr, Signal::Released, &MainWindow::viewportButtonPressed},
        {&MainWindow::horizontalSplitButton, "panels_horizontal_inactive.png", "panels_horizontal_active.png", 0, 0,
         true, false, nullptr, Signal::Released, &MainWindow::viewportButtonPressed},
        {&MainWindow::hidePanelButton, "minib_icon_hide_p.png", "minib_icon_show_p.png", 32, 22, true, true,
         "Show and hide the side panel.", Signal::Released, &MainWindow::hidePanelButtonPressed},
        {&MainWindow::hideTrayButton, "minib_icon_hide_t.png", "minib_icon_show_t.png", 22, 32, true, true,
         "Show and hide the bottom tray.", Signal::Released, &MainWindow::hideTrayButtonPressed},
        {&MainWindow::bypassButton, "minib_icon_visible.png", nullptr, 22, 32, false, true,
         "Temporarily disable and re-enable the image modification tiles in the tray.", Signal::Pressed,
         &MainWindow::previewButtonPressed},
        {&MainWindow::deleteTilesButton, "minib_icon_del.png", nullptr, 22, 32, false, true,
         "Delete the image modification tiles in the tray. Press a second time to also delete pinned tiles.",
         Signal::Pressed, &MainWindow::deleteNodesButtonPressed},
        {&MainWindow::quickSearchButton, "minib_icon_search.png", nullptr, 22, 32, false, true,
         "Quick search for adjustments and presets.", Signal::Released, &MainWindow::showCommandPalette},
        {&MainWindow::previousPresetButton, "minib_icon_previous_preset.png", nullptr, 22, 32, false, true,
         "Load the previous preset in the Presets tab.", Signal::Pressed, &MainWindow::previousPresetButtonPressed},
        {&MainWindow::nextPresetButton, "minib_icon_next_preset.png", nullptr, 22, 32, false, true,
         "Load the next preset in the Presets tab.", Signal::Pressed, &MainWindow::nextPresetButtonPressed},
        {&MainWindow::cancelProcessingButton, "mini_icon_close.png", nullptr, 18, 18, false, false,
         "Cancel all items currently queued for processing.", Signal::Released,
         &MainWindow::cancelProcessingButtonPressed},
    };
    for (const ButtonRow& row : rows) {
        // The window is the parent, so Qt deletes the buttons with it and the members are plain
        // pointers that own nothing.
        auto* button = new DMPushButton(this);
        // newTabButton has width 0, so fit is true and no fixed size is set; hidePanelButton has
        // 32 by 22, so fit is false and that size is pinned below.
        const bool fit = row.width == 0;
        button->setPixmaps(picture(row.picture), picture(row.alternatePicture), !row.mini, fit);
        if (!fit)
            button->setFixedSize(row.width, row.height);
        button->setCheckable(row.checkable);
        if (row.mini)
            button->setStyleSheet(QString::fromUtf8(kMiniButtonSheet));
        if (row.tooltip)
            button->setTooltipText(GrowString(row.tooltip));
        // Pressed rows act as soon as the button goes down, Released rows when it comes up again.
        if (row.signal == Signal::Pressed)
            connect(button, &QPushButton::pressed, this, row.slot);
        else
            connect(button, &QPushButton::released, this, row.slot);
        // The dot binds tighter than the pointer-to-member operator, so the row's member is read
        // first and then applied to this window.
        this->*row.member = button;
    }
    // An explicit hide keeps the button hidden when the window itself is shown; it appears only
    // after an explicit show.
    cancelProcessingButton->hide();
    // Shown by the layout once two or more documents are open.
    for (DMPushButton* b : {singleViewButton, verticalSplitButton, horizontalSplitButton})
        b->hide();
}
