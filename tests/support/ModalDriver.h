#pragma once
// Test helper for modal dialogs: acts on the dialog once its nested event loop shows it.

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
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

// Acts on a run of modal dialogs, one step each, in the order they show: a step runs
// on the first modal that is not the one the previous step acted on. A step still
// waiting five seconds after the previous one fails the test and closes the modals.
inline void whenModalsShow(std::vector<std::function<void(QWidget*)>> steps)
{
    struct Run {
        std::vector<std::function<void(QWidget*)>> steps;
        size_t next = 0;
        QPointer<QWidget> last;
        QElapsedTimer sinceStep;
    };
    auto run = std::make_shared<Run>();
    run->steps = std::move(steps);
    run->sinceStep.start();
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, run]() {
        if (run->next >= run->steps.size()) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        // These steps press buttons and fill fields, so focus does not matter: a step acts
        // as soon as its dialog shows (a progress box may be up only for a moment).
        if (modal && modal->isVisible() && (run->last.isNull() || modal != run->last.data())) {
            run->last = modal;
            run->sinceStep.start();
            run->steps[run->next++](modal);
            return;
        }
        if (run->sinceStep.elapsed() > 5000) {
            ADD_FAILURE() << "step " << run->next + 1 << " of " << run->steps.size() << " found no new dialog";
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
