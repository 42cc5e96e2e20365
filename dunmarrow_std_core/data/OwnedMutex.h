#pragma once
// A mutex that knows which thread holds it, for calls that may be made both with and
// without the lock already held (the viewer's queries run inside its own locked sections).

#include <atomic>
#include <mutex>
#include <thread>

class OwnedMutex {
public:
    void lock()
    {
        mutex_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void unlock()
    {
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }
    // Only the holder ever stores its own id, so the answer is exact for the caller.
    bool heldByThisThread() const
    {
        return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};

// Holds the lock for a scope unless the calling thread already holds it.
class LockUnlessHeld {
public:
    explicit LockUnlessHeld(OwnedMutex& mutex) : mutex_(mutex), took_(!mutex.heldByThisThread())
    {
        if (took_)
            mutex_.lock();
    }
    ~LockUnlessHeld()
    {
        if (took_)
            mutex_.unlock();
    }
    LockUnlessHeld(const LockUnlessHeld&) = delete;
    LockUnlessHeld& operator=(const LockUnlessHeld&) = delete;

private:
    OwnedMutex& mutex_;
    bool took_;
};
