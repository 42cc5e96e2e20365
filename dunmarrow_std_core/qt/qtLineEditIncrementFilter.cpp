/*
 * Turns Up and Down over a number into a step of one, checked by the entry's validator and
 * announced like typing.
 */
#include "dunmarrow_std_core/qt/qtLineEditIncrementFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

qtLineEditIncrementFilter::qtLineEditIncrementFilter(QLineEdit* parent) : QObject(parent) {}

bool qtLineEditIncrementFilter::eventFilter(QObject* watched, QEvent* event)
{
    auto* entry = qobject_cast<QLineEdit*>(watched);
    const bool keyEvent = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    auto* key = keyEvent ? static_cast<QKeyEvent*>(event) : nullptr;
    if (key && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        // Qt offers a key as ShortcutOverride first; accepting it makes the key arrive as a
        // KeyPress, where the step is done.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (entry) {
            bool isNumber = false;
            const double value = entry->text().toDouble(&isNumber);
            if (isNumber) {
                // Six significant digits: 2.5 steps to 3.5, but 999999 becomes 1e+06, which an
                // integer validator refuses, leaving the entry unchanged.
                QString stepped = QString::number(value + (key->key() == Qt::Key_Up ? 1.0 : -1.0), 'g', 6);
                int cursor = 0;
                const QValidator* validator = entry->validator();
                if (!validator || validator->validate(stepped, cursor) == QValidator::Acceptable) {
                    entry->setText(stepped);
                    // setText emits neither signal itself.
                    emit entry->textEdited(entry->text());
                    emit entry->editingFinished();
                }
                event->accept();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
