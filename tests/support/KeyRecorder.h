#pragma once
// Test helper: a parent widget that counts the key presses that travel up to it.

#include <QKeyEvent>
#include <QWidget>

namespace testsupport {

class KeyRecorder : public QWidget {
public:
    int keyPresses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keyPresses;
        event->accept();
    }
};

}  // namespace testsupport
