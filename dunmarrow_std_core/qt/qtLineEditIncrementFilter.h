// qtLineEditIncrementFilter: Up and Down step the number in a line edit by 1.
#pragma once

#include <QObject>

class QLineEdit;

class qtLineEditIncrementFilter : public QObject {
    Q_OBJECT
public:
    // Made with the watched line edit as its parent and installed on it.
    explicit qtLineEditIncrementFilter(QLineEdit* parent);

    // Up and Down over a number: the stepped text when the entry's validator takes it,
    // committed through textEdited and editingFinished; the key is consumed either way,
    // and no window shortcut sees it. Everything else passes through.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
