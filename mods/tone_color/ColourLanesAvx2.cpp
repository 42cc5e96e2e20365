#include "mods/tone_color/ColourLanesAvx2.h"

#include <atomic>

namespace lanes8 {

namespace {

std::atomic<int> forcedBaselines{0};

} // namespace

bool avx2Chosen()
{
    // Checked at the first call rather than by an ifunc, whose resolver would run before the
    // sanitizers' runtime is ready.
    static const bool has = __builtin_cpu_supports("avx2");
    return has && forcedBaselines.load(std::memory_order_relaxed) == 0;
}

BaselineForced::BaselineForced() { forcedBaselines.fetch_add(1, std::memory_order_relaxed); }

BaselineForced::~BaselineForced() { forcedBaselines.fetch_sub(1, std::memory_order_relaxed); }

} // namespace lanes8
