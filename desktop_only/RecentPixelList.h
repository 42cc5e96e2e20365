// RecentPixelList: the main window's list of clicked pixels (newest first, at most three),
// each tied to its document and re-read from that document's viewer after every pass.
#pragma once

#include <functional>

#include "desktop_only/DMPixelInfoWidget.h"
#include "desktop_only/PixelSample.h"
#include "dunmarrow_std_core/data/GrowArray.h"

struct RecentPixelRecord {
    int x = 0;  // output pixels
    int y = 0;
    int tabId = 0;  // the document's tab id
};

constexpr int kRecentPixelLimit = 3;

// Puts a click at the front and keeps the newest three.
void pushRecentPixel(GrowArray<RecentPixelRecord>& list, const RecentPixelRecord& record);

// Samples each record, in list order, with `sample`, which answers an invalid sample when
// the record's document is gone or hidden, its photo closed, or its position outside the
// visible region. Those records leave the list for good; the others give the values.
GrowArray<RecentPixelValue> resampleRecentPixels(GrowArray<RecentPixelRecord>& list,
                                                 const std::function<PixelSample(const RecentPixelRecord&)>& sample);
