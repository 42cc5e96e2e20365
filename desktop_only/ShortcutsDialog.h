// ShortcutsDialog: the modal "Shortcut Editor": every menu command with its shortcut,
// an entry for a new key sequence, and buttons that clear a shortcut or return one or
// all of them to their defaults. It changes the shared actions at once.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QDialog>
#include <QKeySequence>

class QAction;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QPushButton;

class ShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    // actions and defaults are copied (the actions themselves are shared). reserved are
    // actions that own a key the editor cannot change (the window's Left and Right):
    // their keys are checked for conflicts but never taken from them.
    ShortcutsDialog(QWidget* parent, const std::map<std::string, QAction*>& actions,
                    const std::map<std::string, QKeySequence>& defaults,
                    const std::vector<QAction*>& reserved = {});

    // Rebuilds the rows from the actions, keeping the current row.
    void refillList();
    void layoutWidgets();
    // The entry's sequence for the selected command, after a question.
    void assignShortcut();
    void clearShortcut();
    void setToDefault();
    void setAllToDefault();

    // "<text> [<keys>]", or the text alone when the action has no shortcut.
    static QString rowText(const std::string& command, const QAction* action);
    // The command a row shows.
    static std::string commandOfRow(const QString& rowText);

    int preferredWidth = 420;
    int preferredHeight = 600;
    QListWidget* commandList = nullptr;
    QKeySequenceEdit* shortcutEdit = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* setToDefaultButton = nullptr;
    QPushButton* setAllToDefaultButton = nullptr;
    QLabel* hintLabel = nullptr;
    std::map<std::string, QAction*> actions;
    std::map<std::string, QKeySequence> defaults;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void selectionChanged();
    // The current row's action, or null.
    QAction* currentAction(std::string* command = nullptr) const;
    QKeySequence defaultOf(const std::string& command) const;

    std::vector<QAction*> reserved_;
};
