#pragma once
// Times our operation and its yardstick in the same iteration, one after the other (the
// order alternating, so neither always runs on a warm cache), and reports our time with
// both means and their ratio as counters: "ours_ms", "yardstick_ms", "ratio".

#include <benchmark/benchmark.h>

#include <chrono>

namespace benchside {

// ours() and yardstick() each return false on failure, which ends the run with an error.
template <typename Ours, typename Yardstick>
void sideBySide(benchmark::State& state, Ours ours, Yardstick yardstick)
{
    using Clock = std::chrono::steady_clock;
    double oursTotal = 0, yardstickTotal = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double oursSeconds = 0, yardstickSeconds = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool mine = (turn == 0) == oursFirst;
            const Clock::time_point started = Clock::now();
            const bool ok = mine ? ours() : yardstick();
            const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            if (!ok) {
                state.SkipWithError(mine ? "our operation failed" : "the yardstick failed");
                return;
            }
            (mine ? oursSeconds : yardstickSeconds) = seconds;
        }
        oursFirst = !oursFirst;
        oursTotal += oursSeconds;
        yardstickTotal += yardstickSeconds;
        state.SetIterationTime(oursSeconds);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursTotal / n * 1e3;
    state.counters["yardstick_ms"] = yardstickTotal / n * 1e3;
    state.counters["ratio"] = yardstickTotal > 0 ? oursTotal / yardstickTotal : 0.0;
}

} // namespace benchside
