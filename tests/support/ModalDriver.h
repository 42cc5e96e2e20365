#pragma once
// Test helper for modal dialogs: acts on the dialog once its nested event loop shows it.

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

// Calls `act` with the active modal widget as soon as one shows and has been activated,
// so its focus widget is set (polling every 10 ms).
// Call it just before the call that runs the dialog. A dialog still open five seconds
// later is closed, so a broken test fails instead of hanging.
inline void whenModalShows(std::function<void(QWidget*)> act)
{
    // A child of the application, so a poll still running when the test ends goes with it.
    auto* poll = new QTimer(qApp);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, act, acted = false]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !acted && (modal->isActiveWindow() || clock.elapsed() > 1000)) {
            acted = true;
            act(modal);
            return;
        }
        if (acted && !modal) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        if (clock.elapsed() > 5000) {
            ADD_FAILURE() << "a modal dialog was left open";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isModal())
                    w->hide();
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

}  // namespace testsupport
