/*
 * Clicks enter the list at the front and leave it either past the limit or when a resampling pass
 * gets an invalid sample for them.
 */
#include "desktop_only/RecentPixelList.h"

void pushRecentPixel(GrowArray<RecentPixelRecord>& list, const RecentPixelRecord& record)
{
    list.insert(0, record);
    if (list.count > kRecentPixelLimit)
        list.count = kRecentPixelLimit;
}

GrowArray<RecentPixelValue> resampleRecentPixels(GrowArray<RecentPixelRecord>& list,
                                                 const std::function<PixelSample(const RecentPixelRecord&)>& sample)
{
    GrowArray<RecentPixelValue> values;
    for (int i = 0; i < list.count;) {
        const PixelSample s = sample ? sample(list[i]) : PixelSample();
        if (!s.valid) {
            // The following record moves into slot i, so i must not advance here or that record
            // would go unsampled.
            list.removeAt(i);
            continue;
        }
        values.push({list[i].x, list[i].y, s.red, s.green, s.blue, s.alpha});
        ++i;
    }
    return values;
}
