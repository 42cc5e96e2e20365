// The main window's menus, item by item, the two window-level actions, and the maps
// of every menu action by its text. Commands are found by these texts (menuTriggered),
// and shortcut overrides are keyed by them, so each text is part of the interface.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

#include "desktop_only/MainWindow.h"

namespace {

// Turns tables of MenuItem rows into menu actions. addItem sets an action's shortcuts and flags,
// stores it in a MainWindow member where the row names one, and connects a handler where the row
// has one. Rows without a handler are left to menuTriggered, which each top menu's triggered
// signal reaches with the action. Locked actions are collected in toolLockedActions, so they can
// be switched together when a tool opens or closes. fillActionMaps walks the finished menus, so it
// has to run after buildMenus.
enum ItemFlag : unsigned {
    kLocked = 1,     // disabled while an editing tool is active
    kCheckable = 2,
    kHidden = 4,     // not shown, and so never enabled
};

// One row of a menu table; a row without text is a separator.
struct MenuItem {
    const char* text;
    // An unused slot is null and is skipped. The order matters: QAction::shortcut() returns the
    // first key, and that is the one fillActionMaps records as the default.
    const char* shortcuts[2];                  // portable key texts; the first is the primary one
    unsigned flags;
    // A pointer to a data member, so one static kind of row can say where in the window its action
    // is to be stored.
    QAction* MainWindow::*member;              // the member that keeps the action, or null
    void (MainWindow::*handler)();             // a command wired to the action directly, or null
};

// addItem looks only at the null text, so the other fields are never read for it.
const MenuItem kSeparator = {nullptr, {nullptr, nullptr}, 0, nullptr, nullptr};

}  // namespace

// Each menu's triggered signal reaches menuTriggered before its first item is added.
void MainWindow::buildMenus()
{
    fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    connect(fileMenu, &QMenu::triggered, this, &MainWindow::menuTriggered);
    editMenu = menuBar()->addMenu(QStringLiteral("Edit"));
    viewMenu = menuBar()->addMenu(QStringLiteral("View"));
    helpMenu = menuBar()->addMenu(QStringLiteral("Help "));
    // Added after the sheet already set, so earlier rules stay and these win where both style the
    // same thing.
    menuBar()->setStyleSheet(menuBar()->styleSheet() +
                             QStringLiteral("QMenuBar {background-color: #444444;}"
                                            "QMenuBar::item {padding: 5px 6px; background-color: #444444;}"
                                            "QMenuBar::item:selected { background-color: #888888;}"));
    addWindowActions();
    buildFileMenu();
    editMenu->setTitle(QStringLiteral("Edit "));
    connect(editMenu, &QMenu::triggered, this, &MainWindow::menuTriggered);
    buildEditMenu();
    connect(viewMenu, &QMenu::triggered, this, &MainWindow::menuTriggered);
    buildViewMenu();
    connect(helpMenu, &QMenu::triggered, this, &MainWindow::menuTriggered);
    buildHelpMenu();
}

namespace {

QAction* addItem(MainWindow* window, QMenu* menu, const MenuItem& item)
{
    if (!item.text) {
        menu->addSeparator();
        return nullptr;
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.text));
    QList<QKeySequence> keys;
    for (const char* key : item.shortcuts)
        if (key)
            keys.append(QKeySequence(QString::fromUtf8(key)));
    // Without keys the call is skipped. With several, each of them triggers the action: "o" and
    // "Ctrl+o" both load a photo.
    if (!keys.isEmpty())
        action->setShortcuts(keys);
    if (item.flags & kCheckable)
        action->setCheckable(true);
    if (item.flags & kHidden)
        action->setVisible(false);
    // The action is only listed here, not disabled; it starts enabled and follows the tool state
    // later through this list.
    if (item.flags & kLocked)
        window->toolLockedActions.push(action);
    if (item.member)
        window->*item.member = action;
    // The menu's triggered signal still reaches menuTriggered for such an action, so a command
    // with a handler must not be carried out there a second time.
    if (item.handler)
        QObject::connect(action, &QAction::triggered, window, item.handler);
    return action;
}

// The table is taken by reference to an array, so N comes from its initializer and rows can be
// added without keeping a count.
template <size_t N>
void addItems(MainWindow* window, QMenu* menu, const MenuItem (&items)[N])
{
    for (const MenuItem& item : items)
        addItem(window, menu, item);
}

}  // namespace

// "Load Previous" and "Load Next": in no menu, so in neither map.
void MainWindow::addWindowActions()
{
    for (const auto& [text, key] : {std::pair{"Load Previous", Qt::Key_Left}, std::pair{"Load Next", Qt::Key_Right}}) {
        auto* action = new QAction(QString::fromUtf8(text), this);
        action->setShortcut(QKeySequence(key));
        connect(action, &QAction::triggered, this, &MainWindow::actionTriggered);
        // An action's shortcut works only while the action belongs to a widget. No menu holds
        // these two, so the window itself has to, or the arrow keys would do nothing.
        addAction(action);
    }
}

void MainWindow::buildFileMenu()
{
    // Rows without kLocked, such as the two saves, stay usable while a tool is active. Empty
    // braces leave both shortcut slots null. QMenu collapses neighbouring separators by default,
    // so the pair shows as one line.
    const MenuItem top[] = {
        {"Load Photo...", {"o", "Ctrl+o"}, kLocked, &MainWindow::loadPhotoAction, nullptr},
        {"New Blank Image", {}, 0, nullptr, &MainWindow::newBlankImage},
        {"Load From Clipboard", {"Ctrl+v"}, kLocked, nullptr, &MainWindow::pasteImageFromClipboard},
        {"Save As...", {"s", "Ctrl+Shift+s"}, 0, &MainWindow::saveAsAction, nullptr},
        {"Save Over Original", {"Ctrl+s"}, 0, nullptr, nullptr},
        kSeparator,
        kSeparator,
        {"Close Photo", {"Ctrl+W"}, kLocked, nullptr, nullptr},
        {"New Tab", {"Ctrl+t"}, kLocked, &MainWindow::newTabAction, nullptr},
        kSeparator,
        {"Reveal Current File", {}, 0, nullptr, nullptr},
        {"Next Frame", {"Shift+Right"}, kLocked, nullptr, nullptr},
        {"Previous Frame", {"Shift+Left"}, kLocked, nullptr, nullptr},
        kSeparator,
        {"Capture Desktop Screenshot...", {}, kLocked, nullptr, nullptr},
        {"Create Slideshow...", {}, kLocked, nullptr, nullptr},
        {"Create Video Using Audio File...", {}, kLocked, nullptr, nullptr},
        {"Batch Process Folder...", {"Ctrl+B"}, kLocked, nullptr, nullptr},
    };
    const MenuItem multiExport[] = {
        {"Favorite Presets", {}, 0, nullptr, &MainWindow::exportWithFavoritePresets},
        {"Session Presets", {}, 0, nullptr, &MainWindow::exportWithSessionPresets},
        {"Presets In Folder...", {}, 0, nullptr, &MainWindow::exportWithPresetsInFolder},
    };
    const MenuItem bottom[] = {
        kSeparator,
        {"Add Session Preset", {"="}, kLocked, nullptr, nullptr},
        {"Clear Session Presets", {}, 0, nullptr, nullptr},
        kSeparator,
        {"Load Filter...", {"Ctrl+l"}, kLocked, nullptr, nullptr},
        {"Export Filter...", {"Ctrl+e"}, 0, &MainWindow::exportFilterAction, nullptr},
        {"Export Filter LUT...", {}, 0, nullptr, nullptr},
        {"Save Filter to Presets...", {"+"}, kLocked, &MainWindow::saveFilterToPresetsAction, nullptr},
        {"Reveal Presets Folder", {}, 0, nullptr, nullptr},
    };
    addItems(this, fileMenu, top);
    // Found by position: index 2 is "Load From Clipboard", the third row of the table above.
    // Separators count in actions() too, so a row put in before it shifts the index and the two
    // File menu slots would switch the wrong item.
    loadFromClipboardAction_ = fileMenu->actions().at(2);
    // Created between the two tables because items appear in the order they are added; the
    // submenu's place in the menu is set here.
    QMenu* submenu = fileMenu->addMenu(QStringLiteral("Multi-Export Using"));
    addItems(this, submenu, multiExport);
    addItems(this, fileMenu, bottom);
    connect(fileMenu, &QMenu::aboutToShow, this, &MainWindow::fileMenuAboutToShow);
    connect(fileMenu, &QMenu::aboutToHide, this, &MainWindow::fileMenuAboutToHide);
}

void MainWindow::buildEditMenu()
{
    // Undo, Redo, copy and Quick Search are not locked, so they work during a tool as well. The
    // two Remix rows are built hidden but still have a text and a shortcut, so they enter the
    // action maps like the others.
    const MenuItem items[] = {
        {"Undo", {"Ctrl+Z"}, 0, nullptr, nullptr},
        {"Redo", {"Ctrl+Shift+Z"}, 0, nullptr, nullptr},
        {"Copy To Clipboard", {"Ctrl+c"}, 0, nullptr, &MainWindow::copyImageToClipboard},
        kSeparator,
        {"Quick Search", {"K", "Ctrl+K"}, 0, nullptr, &MainWindow::showCommandPalette},
        kSeparator,
        {"Crop/Straighten", {"C"}, kLocked, nullptr, nullptr},
        {"Rotate Left", {"L"}, kLocked, nullptr, nullptr},
        {"Rotate Right", {"R"}, kLocked, nullptr, nullptr},
        {"Flip Horizontal", {"H"}, kLocked, nullptr, nullptr},
        {"Flip Vertical", {"V"}, kLocked, nullptr, nullptr},
        kSeparator,
        {"Spot Heal", {}, kLocked, nullptr, nullptr},
        {"AI Upscale 2X", {}, kLocked, nullptr, nullptr},
        {"AI Upscale 4X", {}, kLocked, nullptr, nullptr},
        {"AI Denoise", {}, kLocked, nullptr, nullptr},
        kSeparator,
        {"Bake Adjustments", {}, kLocked, nullptr, nullptr},
        kSeparator,
        {"Toggle Original", {"/"}, kLocked, &MainWindow::toggleOriginalAction, nullptr},
        {"Next Preset", {}, kLocked, nullptr, nullptr},
        {"Previous Preset", {}, kLocked, nullptr, nullptr},
        {"Remix Up", {"Ctrl+Up"}, kLocked | kHidden, nullptr, nullptr},
        {"Remix Down", {"Ctrl+Down"}, kLocked | kHidden, nullptr, nullptr},
        {"Random Preset", {"Ctrl+r"}, kLocked, &MainWindow::randomPresetAction, nullptr},
        kSeparator,
        {"Nest Selected Tiles", {"n", "Ctrl+n"}, kLocked, &MainWindow::nestTilesAction, nullptr},
        {"Unnest Selected Tile", {"Shift+n"}, kLocked, nullptr, nullptr},
        kSeparator,
        {"Edit Keyboard Shortcuts...", {}, 0, nullptr, nullptr},
    };
    addItems(this, editMenu, items);
}

void MainWindow::buildViewMenu()
{
    // The three view modes are checkable but in no action group, so choosing one does not uncheck
    // the others; setViewportMode sets all three. Zoom and the scopes are not locked and stay
    // available during a tool.
    const MenuItem items[] = {
        {"Presets Quicklook", {"P"}, kLocked, &MainWindow::presetsQuicklookAction, nullptr},
        {"Presets Quicklook (Append)", {"Shift+P"}, kLocked, nullptr, nullptr},
        {"Files Quicklook", {"F"}, kLocked, nullptr, nullptr},
        {"Files Quicklook (Current Adjustments)", {"Shift+F"}, kLocked, nullptr, nullptr},
        kSeparator,
        {"Zoom To 100%", {"6"}, 0, nullptr, nullptr},
        {"Zoom To 200%", {"7"}, 0, nullptr, nullptr},
        {"Zoom To 400%", {"8"}, 0, nullptr, nullptr},
        {"Zoom To Fit", {"9"}, 0, nullptr, nullptr},
        {"Zoom Toggle", {"0"}, 0, nullptr, nullptr},
        kSeparator,
        {"Show/Hide Tray", {"T"}, kLocked, &MainWindow::showHideTrayAction, nullptr},
        {"Show/Hide Tool Panel", {"Shift+T"}, kLocked, &MainWindow::showHideToolPanelAction, nullptr},
        {"Show/Hide Render Queue", {"Q"}, 0, nullptr, nullptr},
        {"Show/Hide Pixel Inspector", {"I"}, 0, nullptr, nullptr},
        kSeparator,
        {"Luminance Histogram", {"1"}, 0, nullptr, nullptr},
        {"RGB Histogram", {"2"}, 0, nullptr, nullptr},
        {"Luminance Waveform", {"3"}, 0, nullptr, nullptr},
        {"RGB Waveform", {"4"}, 0, nullptr, nullptr},
        {"Chrominance Chart", {"5"}, 0, nullptr, nullptr},
        kSeparator,
        {"Toggle Interface", {"Shift+Tab"}, kLocked, nullptr, nullptr},
        {"Cycle Interface", {"Alt+Tab"}, kLocked, nullptr, nullptr},
        kSeparator,
        {"Single View", {}, kCheckable | kLocked, &MainWindow::singleViewAction, nullptr},
        {"Split Screen Vertical", {}, kCheckable | kLocked, &MainWindow::splitVerticalAction, nullptr},
        {"Split Screen Horizontal", {}, kCheckable | kLocked, &MainWindow::splitHorizontalAction, nullptr},
        kSeparator,
        {"Autohide Controls", {}, kCheckable, &MainWindow::autohideControlsAction, nullptr},
        {"Show Hover Previews", {}, kCheckable, &MainWindow::hoverPreviewsAction, nullptr},
        kSeparator,
        {"Media Info", {"Ctrl+i"}, 0, nullptr, nullptr},
    };
    addItems(this, viewMenu, items);
}

void MainWindow::buildHelpMenu()
{
    // No row here has a shortcut, a member or a handler: each command depends on menuTriggered
    // knowing its text.
    const MenuItem items[] = {
        {"Help Website", {}, 0, nullptr, nullptr},
        kSeparator,
        {"Send Feedback", {}, 0, nullptr, nullptr},
        {"Sign Up For The Newsletter", {}, 0, nullptr, nullptr},
        {"Dunmarrow Blog", {}, 0, nullptr, nullptr},
        {"Follow Us On Social Media", {}, 0, nullptr, nullptr},
        kSeparator,
        {"About", {}, 0, nullptr, nullptr},
    };
    addItems(this, helpMenu, items);
}

// While the File menu is open its paste item says whether there is an image to paste.
void MainWindow::fileMenuAboutToShow()
{
    // The clipboard can return no data object at all, hence the null test before hasImage().
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    loadFromClipboardAction_->setEnabled(data && data->hasImage() && !toolActionsLocked_);
}

// Closed, the item is usable again, so Ctrl+V pastes an image that arrives later; an
// active editing tool keeps it disabled.
void MainWindow::fileMenuAboutToHide()
{
    // The item is also in toolLockedActions. Enabling it here without asking toolActionsLocked_
    // would undo that lock each time the menu closes during a tool.
    loadFromClipboardAction_->setEnabled(!toolActionsLocked_);
}

// A last-in first-out walk from the four menus down through every widget inside them:
// each text names its action, the later entry winning; separators have no text.
void MainWindow::fillActionMaps()
{
    GrowArray<QWidget*> work;
    // The last menu pushed is taken first, so Help is walked first and File last. If a File item
    // and an Edit item had the same text, the File one would stay in the map.
    for (QMenu* menu : {fileMenu, editMenu, viewMenu, helpMenu})
        work.push(menu);
    while (work.count > 0) {
        QWidget* widget = work[work.count - 1];
        work.removeAt(work.count - 1);
        for (QAction* action : widget->actions()) {
            const std::string text = action->text().toUtf8().toStdString();
            if (text.empty())
                continue;
            actionsByText[text] = action;
            // Takes the shortcut the action has at this moment, so the maps have to be filled
            // before any override is applied, or the override would pass for the default.
            defaultShortcuts[text] = action->shortcut();
        }
        // findChildren searches all levels, so a deeply nested widget is pushed once for each
        // ancestor. The repeat visits write the same entries again, and the walk ends because each
        // push goes further down the tree.
        for (QWidget* child : widget->findChildren<QWidget*>())
            work.push(child);
    }
}

// The two window-level actions reach the dispatch like menu items.
void MainWindow::actionTriggered()
{
    // Called directly rather than by a signal there is no sender, and nothing happens.
    if (auto* action = qobject_cast<QAction*>(sender()))
        menuTriggered(action);
}
