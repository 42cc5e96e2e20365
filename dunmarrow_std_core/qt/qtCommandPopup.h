// qtCommandPopup: the search-as-you-type command palette: a frameless dark pop-up with
// a search field over the ranked command texts; Return or a click hands the chosen
// command and its index to a callback and closes the pop-up, which deletes itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "dunmarrow_std_core/data/DMString.h"

class QGraphicsOpacityEffect;
class QLineEdit;
class QListWidget;

class qtCommandPopup : public QDialog {
    Q_OBJECT
public:
    using Callback = std::function<void(DMString command, int index)>;

    qtCommandPopup(const std::vector<DMString>& commands, Callback callback, QWidget* parent);

    // Lists the commands that start with the text, then those containing it (both
    // ignoring case), then those within maxDistance edits of it, nearest first.
    void rankCommands(const QString& text);
    // Levenshtein distance over bytes, case-sensitive.
    static int editDistance(const std::string& a, const std::string& b);

    float emptyOpacity = 0.35f;
    int maxDistance = 10;

    QLineEdit* searchField() const { return searchField_; }
    QListWidget* commandList() const { return commandList_; }
    QGraphicsOpacityEffect* opacityEffect() const { return opacityEffect_; }

public slots:
    void handleTextChanged(QString text);
    void confirmSelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* searchField_;
    QListWidget* commandList_;
    std::vector<DMString> commands_;
    Callback callback_;
    QGraphicsOpacityEffect* opacityEffect_;
};
