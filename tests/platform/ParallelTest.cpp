/*
 * Compares platform::parallelFor with plain loops: results, visits per index, errors and nesting.
 * Bodies may run on several threads at once, so they write to their own element or to atomics,
 * except where serial mode is forced. That mode outlives the call, so the test that turns it on
 * turns it off again.
 */
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

struct Range { int first, last; };

class ParallelForTest : public ::testing::TestWithParam<Range> {};

TEST_P(ParallelForTest, MatchesSerialLoop)
{
    const Range r = GetParam();
    // A reversed range counts as empty: {5, 3} gives n = 0, and the body must then not run, as it
    // would index empty vectors.
    const int n = r.last > r.first ? r.last - r.first : 0;
    std::vector<long long> serial(n), parallel(n);
    std::vector<std::atomic<int>> visits(n);
    for (int i = r.first; i < r.last; ++i)
        serial[i - r.first] = 1LL * i * i - 7 * i;
    platform::parallelFor(r.first, r.last, [&](int i) {
        parallel[i - r.first] = 1LL * i * i - 7 * i;
        visits[i - r.first].fetch_add(1);
    });
    EXPECT_EQ(serial, parallel);
    for (auto& v : visits)
        EXPECT_EQ(v.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Splits, ParallelForTest,
                         ::testing::Values(Range{0, 0}, Range{5, 3}, Range{0, 1}, Range{-4, 4},
                                           Range{0, 7}, Range{3, 1000}, Range{0, 100000}));

TEST(ParallelFor, ForcedSerialRunsInOrderOnCallingThread)
{
    // push_back on a shared vector is unsynchronised, so this body depends on the forced serial
    // mode.
    platform::setForceSerial(true);
    std::vector<int> order;
    platform::parallelFor(0, 50, [&](int i) { order.push_back(i); });
    platform::setForceSerial(false);
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}

TEST(ParallelFor, AnExceptionOfABodyReachesTheCaller)
{
    std::atomic<int> ran{0};
    EXPECT_THROW(platform::parallelFor(0, 1000, [&](int i) {
        ran.fetch_add(1);
        if (i == 500)
            throw std::runtime_error("body failed");
    }), std::runtime_error);
    EXPECT_GE(ran.load(), 1);
}

TEST(ParallelFor, NestedLoopsCoverEveryPair)
{
    std::vector<std::atomic<int>> visits(40 * 30);
    platform::parallelFor(0, 40, [&](int y) {
        platform::parallelFor(0, 30, [&](int x) { visits[size_t(y * 30 + x)].fetch_add(1); });
    });
    for (auto& v : visits)
        ASSERT_EQ(v.load(), 1);
}

TEST(ParallelFor, HardwareConcurrencyIsPositive)
{
    EXPECT_GE(platform::hardwareConcurrency(), 1);
}

} // namespace
