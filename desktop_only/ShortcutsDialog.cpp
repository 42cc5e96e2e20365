/*
 * Lets the user pick a command from a list, record a key sequence for it, and clear or reset
 * shortcuts. A row is tied to its action by its text alone: the command is cut back out of the row
 * and looked up in the actions map. Each change goes through setOnlyShortcut straight to the
 * shared actions, and refillList then rewrites the rows from them, so there is nothing to apply or
 * cancel at the end. The dialog holds plain pointers to those actions, so they must outlive it.
 * The widgets are placed by hand in layoutWidgets, which runs again on show and on resize.
 */
#include "desktop_only/ShortcutsDialog.h"

#include <QAction>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "desktop_only/MessageBoxes.h"
#include "desktop_only/ShortcutOverrides.h"

namespace {

const char* const kHint =
    "Select a command and press the shortcut you would like to assign, or use the buttons below to modify it.";

const char* const kEditorSheet =
    "QScrollBar {background:none; background-color: transparent;}"
    "QScrollBar:vertical {width: 15px;margin: 4 4 4 4;}"
    "QScrollBar:horizontal {height: 15px;margin: 4 4 4 4;}"
    "QScrollBar::handle:vertical {border:3px transparent; border-image: url(:/img/scroller_handle.png) 6 6 6 6;"
    "background-color: transparent;margin: 0px;}"
    "QScrollBar::handle:horizontal {border:3px transparent; border-image: url(:/img/scroller_handle.png) 6 6 6 6;"
    "background-color: transparent;margin: 0px;}"
    "QScrollBar::add-line {border: none;background: none;}"
    "QScrollBar::sub-line {border: none;background: none;}"
    "QListWidget {border:none;}"
    "QPushButton {color:#ffffff; border-radius:4px; background-color: #646464; padding-left:15px; "
    "padding-right:15px; height:28px;}"
    "QPushButton::pressed { background-color: #545454;}"
    "QKeySequenceEdit {border:none;}"
    "QLineEdit {border:none; qproperty-alignment: AlignCenter; background-color: transparent; color:#808080; }";

QKeySequence primaryShortcut(const QAction* action)
{
    return action ? action->shortcut() : QKeySequence();
}

// For display only: it follows the platform's key names, unlike the portable text that saved
// overrides use.
QString nativeText(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText);
}

DMString utf8(const QString& text)
{
    return DMString(text.toUtf8().toStdString());
}

// Confirmation boxes: the first of the two buttons confirms.
bool confirmed(QWidget* parent, const QString& question, const char* confirmText)
{
    return runCenteredMessageBox(parent, utf8(question), {DMString(confirmText), DMString("Cancel")}) != 1;
}

}  // namespace

ShortcutsDialog::ShortcutsDialog(QWidget* parent, const std::map<std::string, QAction*>& actionMap,
                                 const std::map<std::string, QKeySequence>& defaultMap,
                                 const std::vector<QAction*>& reserved)
    : QDialog(parent), actions(actionMap), defaults(defaultMap), reserved_(reserved)
{
    // Qt holds back the resize event of a hidden window until it is shown, so this does not reach
    // layoutWidgets while the child pointers are still null.
    resize(preferredWidth, preferredHeight);
    setMinimumWidth(preferredWidth);
    setWindowTitle(QStringLiteral("Shortcut Editor"));

    commandList = new QListWidget(this);
    connect(commandList, &QListWidget::itemSelectionChanged, this, &ShortcutsDialog::selectionChanged);

    const QString sheet = styleSheet() + QString::fromUtf8(kEditorSheet);
    commandList->verticalScrollBar()->setStyleSheet(sheet);
    commandList->setStyleSheet(sheet);

    shortcutEdit = new QKeySequenceEdit(this);
    shortcutEdit->resize(90, 20);
    shortcutEdit->setStyleSheet(sheet);
    // The entry emits this once recording is over, not after each key, so a sequence of several
    // presses arrives whole. Setting or clearing the entry in code does not emit it, so no
    // question pops up then.
    connect(shortcutEdit, &QKeySequenceEdit::editingFinished, this, &ShortcutsDialog::assignShortcut);

    setAllToDefaultButton = new QPushButton(QStringLiteral("Set All To Default"), this);
    setToDefaultButton = new QPushButton(QStringLiteral("Set To Default"), this);
    clearButton = new QPushButton(QStringLiteral("Clear"), this);
    connect(setAllToDefaultButton, &QPushButton::clicked, this, &ShortcutsDialog::setAllToDefault);
    connect(setToDefaultButton, &QPushButton::clicked, this, &ShortcutsDialog::setToDefault);
    connect(clearButton, &QPushButton::clicked, this, &ShortcutsDialog::clearShortcut);
    // Return in the key entry must reach the entry, not press a button.
    for (QPushButton* button : {setAllToDefaultButton, setToDefaultButton, clearButton})
        button->setAutoDefault(false);

    hintLabel = new QLabel(QString::fromUtf8(kHint), this);
    hintLabel->setWordWrap(true);
    hintLabel->setAlignment(Qt::AlignHCenter);
    hintLabel->setStyleSheet(QStringLiteral("color:#808080;"));

    setStyleSheet(sheet);
    // Must follow the style sheet, whose padding and height change the size the buttons ask for;
    // layoutWidgets computes with the resulting sizes.
    for (QPushButton* button : {setAllToDefaultButton, setToDefaultButton, clearButton})
        button->adjustSize();
    refillList();
    layoutWidgets();
}

QString ShortcutsDialog::rowText(const std::string& command, const QAction* action)
{
    QString text = QString::fromUtf8(command.c_str());
    const QKeySequence keys = primaryShortcut(action);
    if (!keys.isEmpty())
        text += QStringLiteral(" [") + nativeText(keys) + QStringLiteral("]");
    return text;
}

std::string ShortcutsDialog::commandOfRow(const QString& rowText)
{
    // Undoes rowText: "Save As [Ctrl+Shift+S]" gives "Save As", and a row without keys is returned
    // whole. The cut is at the first " [", so a command text must not contain that itself.
    const int cut = rowText.indexOf(QStringLiteral(" ["));
    return (cut < 0 ? rowText : rowText.left(cut)).toUtf8().toStdString();
}

void ShortcutsDialog::refillList()
{
    // Keeping the row number is enough: rows follow the order of the map, and whether a command
    // gets a row does not depend on its shortcut, so a changed shortcut moves no row.
    const int row = commandList->currentRow();
    // Clearing the list and selecting the row again would otherwise run selectionChanged, which
    // rewrites the key entry and takes the focus.
    const QSignalBlocker quiet(commandList);
    commandList->clear();
    for (const auto& [command, action] : actions)
        if (!command.empty() && action)
            commandList->addItem(rowText(command, action));
    // On the first fill there is no current row (-1), so nothing is selected.
    if (row >= 0 && row < commandList->count())
        commandList->setCurrentRow(row);
}

void ShortcutsDialog::layoutWidgets()
{
    const int w = width(), h = height(), c = w / 2;
    // The width is fixed before adjustSize because the height of the wrapped hint depends on it,
    // and the list height below depends on that height.
    hintLabel->setFixedWidth(w - 60);
    hintLabel->adjustSize();
    // The list gets what the rest leaves over. The 20 is the gap above the hint; the 45 is made up
    // of the gaps of 5, 10 and 10 further down and 20 below the last button. With h 600, entry 20,
    // buttons 28 and hint 34, the list is 425 high and the last button ends at 580.
    const int listHeight =
        h - (shortcutEdit->height() + 2 * setToDefaultButton->height() + hintLabel->height() + 20 + 45);
    commandList->setGeometry(5, 0, w - 10, listHeight);
    hintLabel->move(c - hintLabel->width() / 2, listHeight + 20);
    shortcutEdit->move(c - shortcutEdit->width() / 2, listHeight + 20 + hintLabel->height() + 5);
    const int rowY = shortcutEdit->y() + shortcutEdit->height() + 10;
    // Centres the two buttons as a pair with a gap of 10: at widths 70 and 120 the pair starts 100
    // left of the middle.
    const int clearX = c - (clearButton->width() + setToDefaultButton->width() + 10) / 2;
    clearButton->move(clearX, rowY);
    setToDefaultButton->move(clearX + clearButton->width() + 10, rowY);
    setAllToDefaultButton->move(c - setAllToDefaultButton->width() / 2, rowY + setToDefaultButton->height() + 10);
}

void ShortcutsDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutWidgets();
}

void ShortcutsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    layoutWidgets();
}

QAction* ShortcutsDialog::currentAction(std::string* command) const
{
    const QListWidgetItem* item = commandList->currentItem();
    if (!item)
        return nullptr;
    const std::string text = commandOfRow(item->text());
    // Filled in as soon as there is a current row, even when the lookup below finds no action.
    if (command)
        *command = text;
    const auto found = actions.find(text);
    return found == actions.end() ? nullptr : found->second;
}

QKeySequence ShortcutsDialog::defaultOf(const std::string& command) const
{
    const auto found = defaults.find(command);
    // A command without a default yields an empty sequence, so resetting it clears its shortcut.
    return found == defaults.end() ? QKeySequence() : found->second;
}

void ShortcutsDialog::selectionChanged()
{
    if (QAction* action = currentAction()) {
        // Shows the command's present keys, and the focus then lets the next key press be recorded
        // without a click into the entry.
        shortcutEdit->setKeySequence(action->shortcut());
        shortcutEdit->setFocus();
    }
}

void ShortcutsDialog::assignShortcut()
{
    const QList<QListWidgetItem*> selected = commandList->selectedItems();
    const QKeySequence keys = shortcutEdit->keySequence();
    // An empty entry does not clear the shortcut; that is left to the Clear button.
    if (selected.isEmpty() || keys.isEmpty())
        return;
    const std::string command = commandOfRow(selected.first()->text());
    const auto found = actions.find(command);
    if (found == actions.end() || !found->second)
        return;
    QAction* action = found->second;
    const QString commandText = QString::fromUtf8(command.c_str());

    // The window's own keys are no command's to take.
    for (QAction* kept : reserved_) {
        // Sequences must match as a whole, so "Ctrl+K, Ctrl+C" does not collide with "Ctrl+K". A
        // match ends the attempt before any question is asked or any action is changed.
        if (kept && kept != action && !kept->shortcut().isEmpty() && kept->shortcut() == keys) {
            runCenteredMessageBox(this,
                                  utf8(QStringLiteral("Shortcut ") + nativeText(keys) +
                                       QStringLiteral(" is kept for ") + kept->text() +
                                       QStringLiteral(" and cannot be reassigned.")),
                                  {});
            return;
        }
    }

    QAction* other = nullptr;
    std::string otherCommand;
    for (const auto& [text, candidate] : actions) {
        // The chosen action is left out, so giving a command the keys it already has is not
        // reported as a conflict. The search ends at the first holder in command-text order.
        if (candidate && candidate != action && !candidate->shortcut().isEmpty() && candidate->shortcut() == keys) {
            other = candidate;
            otherCommand = text;
            break;
        }
    }
    if (!other) {
        if (!confirmed(this,
                       QStringLiteral("Assign shortcut ") + nativeText(keys) + QStringLiteral(" to ") + commandText +
                           QStringLiteral("?"),
                       "Assign"))
            return;
    } else {
        if (!confirmed(this,
                       QStringLiteral("Shortcut ") + nativeText(keys) + QStringLiteral(" is already assigned to ") +
                           QString::fromUtf8(otherCommand.c_str()) + QStringLiteral(".\nReassign to ") +
                           commandText + QStringLiteral("?"),
                       "Reassign"))
            return;
        // The former holder has to lose the keys: when two enabled actions share a shortcut, Qt
        // treats the press as ambiguous and triggers neither. This happens after the user agreed,
        // so declining leaves both commands as they were.
        setOnlyShortcut(other, QKeySequence());
    }
    setOnlyShortcut(action, keys);
    refillList();
}

void ShortcutsDialog::clearShortcut()
{
    if (QAction* action = currentAction()) {
        // Takes effect at once, without a question; the empty sequence removes all of the action's
        // shortcuts, not just the primary one.
        setOnlyShortcut(action, QKeySequence());
        refillList();
    }
}

void ShortcutsDialog::setToDefault()
{
    std::string command;
    if (QAction* action = currentAction(&command)) {
        setOnlyShortcut(action, defaultOf(command));
        refillList();
    }
}

void ShortcutsDialog::setAllToDefault()
{
    // Unlike Clear and Set To Default this asks first, and declining changes nothing.
    if (!confirmed(this,
                   QStringLiteral("This will reset ALL shortcuts to their default settings. Would you like to "
                                  "continue?"),
                   "Reset All"))
        return;
    // Goes through the map rather than the rows, so an action under an empty command, which gets
    // no row, is reset as well.
    for (const auto& [command, action] : actions)
        if (action)
            setOnlyShortcut(action, defaultOf(command));
    refillList();
    shortcutEdit->clear();
}
