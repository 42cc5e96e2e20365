#include "platform/DisplayProfile.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Whatever the machine has (a display with or without a profile, or none), every
// thread sees the same cached answer.
TEST(DisplayProfileTest, SameAnswerFromEveryThread)
{
    const std::vector<uint8_t> first = platform::displayIccProfile();
    std::vector<std::vector<uint8_t>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = platform::displayIccProfile(); });
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<uint8_t>& bytes : seen)
        EXPECT_EQ(bytes, first);
}
