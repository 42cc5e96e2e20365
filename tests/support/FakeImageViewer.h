#pragma once
// A stand-in for the viewer the undo steps and the AI commands work through: a picture
// held by the test, a real lock, and counts of what the caller asked of it.

#include <cstdint>
#include <mutex>

#include <gtest/gtest.h>

#include "desktop_only/UndoImageViewer.h"

namespace testsupport {

class FakeViewer : public UndoImageViewer {
public:
    FloatImage* image = nullptr;
    uint64_t generation = 1;
    int refreshes = 0;
    bool lockedDuringRefresh = false;
    std::mutex media;
    bool locked = false;

    void lockMedia() override
    {
        media.lock();
        locked = true;
    }
    void unlockMedia() override
    {
        locked = false;
        media.unlock();
    }
    FloatImage* shownImage() override
    {
        EXPECT_TRUE(locked);
        return image;
    }
    uint64_t mediaGeneration() override
    {
        EXPECT_TRUE(locked);
        return generation;
    }
    void shownImageChanged() override
    {
        lockedDuringRefresh = lockedDuringRefresh || locked;
        ++refreshes;
    }
};

}  // namespace testsupport
