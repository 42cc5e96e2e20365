/*
 * Converts window settings between stored text and values. Reading takes tokens off the front of a
 * copy and turns them into ints through truncatedNumber; a window rectangle is then fitted to the
 * screen, one axis at a time.
 */
#include "desktop_only/WindowSettings.h"

#include <climits>
#include <cmath>

const char* const defaultWindowGeometryText = "100 100 1200 800";

namespace {

// Truncated toward zero; text such as "1e300" or "nan" stays inside an int.
int truncatedNumber(const GrowString& token)
{
    // The limits are tested before the cast because converting a double outside the int range is
    // undefined in C++. NaN needs its own test, as its comparisons with the limits are false. In
    // between, 12.9 gives 12 and -3.7 gives -3.
    const double v = token.toFloat();
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// The window's start within [0, screen - 400], then its extent within [400, screen - start].
void clampSpan(int screen, int& start, int& extent)
{
    // The start is settled first because the room for the extent depends on it. On a screen 1920
    // wide, start 1800 with extent 1200 becomes start 1520, which leaves room for 400, so the
    // extent becomes 400.
    if (start > screen - 400)
        start = screen - 400;
    else if (start < 0)
        start = 0;
    const int room = screen - start;
    if (extent > room)
        extent = room;
    else if (extent < 400)
        extent = 400;
}

}  // namespace

QRect restoredWindowGeometry(const GrowString& text, int screenWidth, int screenHeight)
{
    if (text.length() == 0)
        return QRect(0, 0, 900, 700);
    GrowString rest = text;
    int numbers[4];
    for (int& n : numbers)
        n = truncatedNumber(rest.takeToken());
    int x = numbers[0], y = numbers[1], w = numbers[2], h = numbers[3];
    clampSpan(screenWidth, x, w);
    clampSpan(screenHeight, y, h);
    return QRect(x, y, w, h);
}

GrowString windowGeometryText(const QRect& rect)
{
    return GrowString(rect.x()) + " " + GrowString(rect.y()) + " " + GrowString(rect.width()) + " "
        + GrowString(rect.height());
}

// The entries have the form splitCollapsedSectionEntry reads, here all with tab id 0.
GrowStringArray defaultCollapsedToolSections()
{
    return GrowStringArray{GrowString("0 Advanced Light"), GrowString("0 Advanced Color"),
                           GrowString("0 Photographic"),   GrowString("0 Borders"),
                           GrowString("0 Utility"),        GrowString("0 Masks")};
}

void splitCollapsedSectionEntry(const GrowString& entry, int& tabId, GrowString& title)
{
    // The whole entry is copied first because takeToken removes the id from the string it is
    // called on, leaving the rest as the title.
    title = entry;
    tabId = truncatedNumber(title.takeToken());
}

GrowString collapsedSectionEntry(int tabId, const GrowString& title)
{
    return GrowString(tabId) + " " + title;
}
