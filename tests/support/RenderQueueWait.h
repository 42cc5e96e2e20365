#pragma once
// Test helper: waits, serving the event loop, until a render queue's run has ended.

#include <mutex>

#include <QTest>

#include "desktop_only/ProcessingQueue.h"

namespace testsupport {

// False when the run still goes after about five seconds.
inline bool waitForIdleQueue(ProcessingQueue& queue)
{
    for (int i = 0; i < 5000; ++i) {
        {
            std::lock_guard<std::mutex> status(queue.statusLock);
            if (!queue.running)
                return true;
        }
        QTest::qWait(1);
    }
    return false;
}

}  // namespace testsupport
