#pragma once
// Test helpers for the AI commands' dialogs: the message a command shows, read and closed,
// and the progress box's Cancel pressed by a timer.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <memory>

#include "desktop_only/DialogWindow.h"

namespace testsupport {

// Closes the next message dialog the command runs and keeps its title and text.
struct DialogWatch {
    QString title;
    QString text;
    QTimer* poll = nullptr;

    DialogWatch()
    {
        poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<DialogWindow*>(w);
                if (dialog && dialog->isVisible()) {
                    title = dialog->windowTitle();
                    text = dialog->ui.dialogText->text();
                    dialog->accept();
                }
            }
        });
        poll->start(20);
    }
    ~DialogWatch() { delete poll; }
};

// Presses the progress box's Cancel at the first turn of the event loop that finds it up,
// however soon the work behind it would be done; gives up after some 10 s without one.
inline void cancelProgressSoon()
{
    auto* poll = new QTimer(qApp);
    auto turns = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, turns] {
        if (++*turns > 1000) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && !box->buttons().isEmpty()) {
                poll->stop();
                poll->deleteLater();
                box->buttons().first()->click();
                return;
            }
        }
    });
    poll->start(10);
}

}  // namespace testsupport
