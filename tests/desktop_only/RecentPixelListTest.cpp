// The list of clicked pixels: the newest three in front, re-read after every pass, and a
// record that can no longer be sampled gone for good.

#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_only/RecentPixelList.h"

namespace {

std::vector<std::pair<int, int>> positions(const GrowArray<RecentPixelRecord>& list)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < list.count; ++i)
        out.emplace_back(list[i].x, list[i].y);
    return out;
}

}  // namespace

TEST(RecentPixelList, FourClicksKeepTheLastThreeNewestFirst)
{
    GrowArray<RecentPixelRecord> list;
    for (int i = 1; i <= 4; ++i)
        pushRecentPixel(list, {i * 10, i, 7});
    EXPECT_EQ(positions(list), (std::vector<std::pair<int, int>>{{40, 4}, {30, 3}, {20, 2}}));
}

TEST(RecentPixelList, ResampledValuesFollowTheSampler)
{
    GrowArray<RecentPixelRecord> list;
    pushRecentPixel(list, {5, 6, 1});
    pushRecentPixel(list, {7, 8, 2});
    // The picture as the last pass left it: red follows x, alpha left at 255.
    float brightness = 100.0f;
    auto sampler = [&](const RecentPixelRecord& r) {
        PixelSample s;
        s.valid = true;
        s.x = r.x;
        s.y = r.y;
        s.red = brightness + r.x;
        s.green = 1.5f;
        s.blue = 0.0f;
        return s;
    };
    GrowArray<RecentPixelValue> values = resampleRecentPixels(list, sampler);
    ASSERT_EQ(values.count, 2);
    EXPECT_EQ(values[0].x, 7);
    EXPECT_EQ(values[0].y, 8);
    EXPECT_FLOAT_EQ(values[0].red, 107.0f);
    EXPECT_FLOAT_EQ(values[0].green, 1.5f);
    EXPECT_FLOAT_EQ(values[0].alpha, 255.0f);
    EXPECT_FLOAT_EQ(values[1].red, 105.0f);

    // An adjustment brightens the picture; the next pass's re-read shows it.
    brightness = 150.0f;
    values = resampleRecentPixels(list, sampler);
    EXPECT_FLOAT_EQ(values[0].red, 157.0f);
}

TEST(RecentPixelList, RecordsThatCannotBeSampledLeaveForGood)
{
    GrowArray<RecentPixelRecord> list;
    pushRecentPixel(list, {1, 1, 1});
    pushRecentPixel(list, {2, 2, 2});  // its document closes
    pushRecentPixel(list, {3, 3, 1});
    std::map<int, bool> open{{1, true}, {2, false}};
    auto sampler = [&](const RecentPixelRecord& r) {
        PixelSample s;
        s.valid = open[r.tabId];
        return s;
    };
    GrowArray<RecentPixelValue> values = resampleRecentPixels(list, sampler);
    EXPECT_EQ(values.count, 2);
    EXPECT_EQ(positions(list), (std::vector<std::pair<int, int>>{{3, 3}, {1, 1}}));

    // Reopening that document does not bring the record back.
    open[2] = true;
    values = resampleRecentPixels(list, sampler);
    EXPECT_EQ(values.count, 2);
    EXPECT_EQ(list.count, 2);
}
