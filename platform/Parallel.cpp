#include "platform/Parallel.h"

#include <atomic>
#include <thread>

#ifdef LUMIYO_TSAN
#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>
#else
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#endif

namespace platform {

namespace {
std::atomic<bool> gForceSerial{false};

#ifdef LUMIYO_TSAN
// ThreadSanitizer cannot see the synchronisation inside the system's uninstrumented oneTBB
// and reports every parallel loop as a race. Plain threads, whose start and join it does
// see, give the same contract: each index runs once, in no set order, the caller taking
// part, and the first exception of a body reaches the caller.
void runOnThreads(int first, int last, void (*call)(void*, int), void* ctx)
{
    const int64_t count = int64_t(last) - first;
    const int64_t threads = std::min<int64_t>(hardwareConcurrency(), count);
    std::atomic<int64_t> next{first};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        try {
            for (int64_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < last;)
                call(ctx, int(i));
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            next.store(last, std::memory_order_relaxed); // the other threads stop early
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads - 1));
    for (int64_t k = 1; k < threads; ++k) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads: the ones there take every index
        }
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
#endif
} // namespace

int hardwareConcurrency()
{
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

void setForceSerial(bool serial) { gForceSerial.store(serial); }

bool serialForced() { return gForceSerial.load(std::memory_order_relaxed); }

void parallelForRaw(int first, int last, void (*call)(void*, int), void* ctx)
{
    if (last <= first)
        return;
    if (last - first == 1 || gForceSerial.load(std::memory_order_relaxed) || hardwareConcurrency() == 1) {
        for (int i = first; i < last; ++i)
            call(ctx, i);
        return;
    }
#ifdef LUMIYO_TSAN
    runOnThreads(first, last, call, ctx);
#else
    tbb::parallel_for(tbb::blocked_range<int>(first, last), [&](const tbb::blocked_range<int>& r) {
        for (int i = r.begin(); i != r.end(); ++i)
            call(ctx, i);
    });
#endif
}

} // namespace platform
