// MediaInfoRows: what the "Media Info" dialog lists about a photo (path, size, bit depth
// and the camera facts of its metadata), and the map search its "Show Location" opens.
#pragma once

#include <vector>

#include <QString>

#include "dunmarrow_std_core/data/DMString.h"

struct MediaInfo;

struct MediaInfoRow {
    DMString label;   // "File Path:", ...; the button's caption for "Show Location"
    DMString value;   // empty for the button
    bool isButton = false;
};

// The rows in their order, each only when it has something to show. Metadata the file
// may carry in any shape is checked: a zero denominator, a number that is not finite or
// not plausible shows no row; a text longer than kMaxShownText is clipped with "...".
std::vector<MediaInfoRow> mediaInfoRows(const DMString& path, int width, int height, int bitDepth,
                                        const MediaInfo& info);

// The GPS text when it can be searched for: not empty, not over kMaxShownText, and no
// number in it that is not finite; empty otherwise.
DMString searchableLocation(const DMString& location);

// The map search for a location text: the desktop's location scheme "geo:" with the
// text as its query, every byte but letters, digits and "-._~" percent-encoded and
// spaces as "+", so no character of the text can change what is opened.
QString mapSearchAddress(const DMString& location);

// Opens the location's map search in the user's map program or browser, on the GUI
// thread; tells the user when nothing could open it.
void showLocationInMap(const MediaInfo& info);

constexpr size_t kMaxShownText = 200;
