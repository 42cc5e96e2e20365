/*
 * Checks the process-wide values and small services that Globals.h gives the rest of the program:
 * the grain noise table and its random generator, the grain curves, hint strings, copy buffers,
 * preferences, UI scale, sleeping and background work. Most tests read a global as it stands once
 * the test binary has started. The tests that reseed the thread's generator or change the UI scale
 * finish by setting a known value, because every test in the process shares that state.
 */
#include "dunmarrow_std_core/data/Globals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <thread>

#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/Curve.h"

TEST(Globals, GrainNoiseTableFollowsTheSeededGenerator)
{
    ASSERT_EQ(grainNoiseTable.count, 37003);
    // The draws 94, 26602, 30017, 18297, 20363 modulo 1000, times the float 0.001.
    const int first[5] = {94, 602, 17, 297, 363};
    for (int i = 0; i < 5; ++i) {
        // Exact equality holds only if the table is filled by this same float multiplication. The
        // tolerance check on the next line would also accept a neighbouring float.
        EXPECT_EQ(grainNoiseTable[i], static_cast<float>(first[i]) * 0.001f) << i;
        EXPECT_NEAR(grainNoiseTable[i], first[i] / 1000.0, 1e-7);
    }
    for (int i = 0; i < grainNoiseTable.count; ++i) {
        const float v = grainNoiseTable[i];
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 999.0f * 0.001f);
        // Turns the entry back into its whole draw, 0 to 999, and multiplies again; an entry that
        // is not a whole number of thousandths would not come back bit for bit.
        const float thousandths = std::round(v * 1000.0f);
        ASSERT_EQ(static_cast<float>(static_cast<int>(thousandths)) * 0.001f, v) << i;
    }
}

TEST(Globals, SkippingDrawsLandsWhereDrawingThemDoes)
{
    // The C runtime's sequence from seed 1: 41, 18467, 6334, ...
    uint32_t state = 1u;
    EXPECT_EQ(rand15Next(state), 41);
    EXPECT_EQ(rand15Next(state), 18467);
    EXPECT_EQ(rand15Next(state), 6334);
    for (const uint32_t start : {1u, 7u, 0u, 0xfffffffeu, 2531011u}) {
        SCOPED_TRACE(start);
        uint32_t drawn = start;
        uint64_t count = 0;
        for (const uint64_t n : {0ull, 1ull, 2ull, 3ull, 5ull, 64ull, 1000ull, 123457ull, 4000001ull}) {
            // The count carries over between values of n, so going from 3 to 5 draws only twice
            // more.
            for (; count < n; ++count)
                rand15Next(drawn);
            EXPECT_EQ(rand15Skip(start, n), drawn) << n;
        }
        // The sequence's period is 2^32 states: a whole period, and one beyond it.
        EXPECT_EQ(rand15Skip(start, 1ull << 32), start);
        uint32_t one = start;
        rand15Next(one);
        EXPECT_EQ(rand15Skip(start, (1ull << 32) + 1), one);
    }
    // The thread's own sequence reads and moves on through the same states.
    seedThreadRand15(99u);
    EXPECT_EQ(threadRand15State(), 99u);
    uint32_t mine = 99u;
    EXPECT_EQ(threadRand15(), rand15Next(mine));
    EXPECT_EQ(threadRand15State(), mine);
    // Leaves this thread at seed 1 instead of the state reached above.
    seedThreadRand15(1u);
}

TEST(Globals, GrainCurvesHoldTheirPoints)
{
    ASSERT_EQ(grainCurve1().pointCount(), 7);
    ASSERT_EQ(grainCurve2().pointCount(), 7);
    EXPECT_FLOAT_EQ(grainCurve1().point(5).x, 0.95f);
    EXPECT_FLOAT_EQ(grainCurve2().point(5).x, 0.90f);
    EXPECT_FLOAT_EQ(grainCurve1().point(6).y, 0.0f);
}

TEST(Globals, ConstantsAndEmptyCaches)
{
    EXPECT_STREQ(hintAllowLineSelection.c_str(), "allowlineselection");
    EXPECT_STREQ(hintDrawPointsRadiusTool.c_str(), "drawpointsradiusTool");
    EXPECT_STREQ(hintDrawPointsWithLine.c_str(), "drawpointswithline");
    EXPECT_STREQ(hintResetColorPickerToWhite.c_str(), "resetcolorpickertowhite");
    EXPECT_STREQ(variationParameterName.c_str(), "Variation");
    EXPECT_STREQ(variationLabel.c_str(), "Remix");
    // Holds only while no earlier test in the process has filled the copy buffers.
    EXPECT_TRUE(curveCopyBuffer().empty());
    EXPECT_EQ(tileCopyBuffer.count, 0);
}

TEST(Globals, PreferencesAreLoadedBeforeMain)
{
    const std::string path = preferencesDocument.filePath.c_str();
    const std::string tail = "com.dunmarrow.lumiyo/LumiyoPrefs.xml";
    // Must stop the test here: with a shorter path the unsigned subtraction below would wrap and
    // substr would throw. The folder in front of the tail may be anything.
    ASSERT_GE(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
}

TEST(Globals, UiScaleStartsAtOne)
{
    EXPECT_EQ(uiScale(), 1.0f);
    setUiScale(2.0f);
    EXPECT_EQ(uiScale(), 2.0f);
    // The scale is global, so the first check would fail on a repeated run without this.
    setUiScale(1.0f);
}

TEST(Globals, SleepSeconds)
{
    using Clock = std::chrono::steady_clock;
    // Returning at once is all that is asked; the bound only has to tell that from a sleep
    // that went wrong (-1 taken as a huge wait), also on a loaded machine.
    for (float s : {0.0f, -1.0f, 0.0000004f}) {
        const auto t0 = Clock::now();
        sleepSeconds(s);
        EXPECT_LT(Clock::now() - t0, std::chrono::seconds(5)) << s;
    }
    const auto t0 = Clock::now();
    sleepSeconds(0.02f);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(20));
}

TEST(Globals, RunInBackgroundRunsOnAnotherThread)
{
    std::promise<std::thread::id> ran;
    std::future<std::thread::id> done = ran.get_future();
    runInBackground([&ran] { ran.set_value(std::this_thread::get_id()); });
    // The wait is bounded so that a task that is never started fails the test instead of hanging
    // it.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(done.get(), std::this_thread::get_id());
}
