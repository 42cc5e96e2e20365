#include "platform/Parallel.h"

#include <atomic>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace platform {

namespace {
std::atomic<bool> gForceSerial{false};
}

int hardwareConcurrency()
{
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

void setForceSerial(bool serial) { gForceSerial.store(serial); }

void parallelForRaw(int first, int last, void (*call)(void*, int), void* ctx)
{
    if (last <= first)
        return;
    if (last - first == 1 || gForceSerial.load(std::memory_order_relaxed) || hardwareConcurrency() == 1) {
        for (int i = first; i < last; ++i)
            call(ctx, i);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int>(first, last), [&](const tbb::blocked_range<int>& r) {
        for (int i = r.begin(); i != r.end(); ++i)
            call(ctx, i);
    });
}

} // namespace platform
