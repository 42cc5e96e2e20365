/*
 * Turns a photo's path, size and metadata into label and value rows, and its location text into a
 * map address that the desktop opens. mediaInfoRows collects the rows through add, cutting the
 * metadata's texts with clipped and checking the aperture first. The location button is listed
 * only when searchableLocation accepts the text, and showLocationInMap asks it again before
 * opening, so both follow one rule.
 */
#include "desktop_only/MediaInfoRows.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include <QDesktopServices>
#include <QUrl>

#include "desktop_only/DialogWindow.h"
#include "media/MediaInfo.h"

namespace {

// The photo's metadata is outside input: long texts are cut on a character boundary.
DMString clipped(const DMString& text)
{
    if (text.size() <= kMaxShownText)
        return text;
    // In UTF-8 the bytes after a character's first have 10 as their top bits. text[cut] is the
    // first byte dropped, so stepping back until it starts a character keeps none in halves: one
    // that fills bytes 199 to 201 moves the cut from 200 to 199.
    size_t cut = kMaxShownText;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "...";
}

// A lens is not below f/0.5 nor above f/1000; anything else came from a broken file.
bool plausibleFNumber(float f)
{
    return std::isfinite(f) && f >= 0.5f && f <= 1000.0f;
}

void add(std::vector<MediaInfoRow>& rows, const char* label, const DMString& value, bool isButton = false)
{
    MediaInfoRow row;
    row.label = label;
    row.value = value;
    row.isButton = isButton;
    rows.push_back(row);
}

}  // namespace

std::vector<MediaInfoRow> mediaInfoRows(const DMString& path, int width, int height, int bitDepth,
                                        const MediaInfo& info)
{
    std::vector<MediaInfoRow> rows;
    add(rows, "File Path:", path);
    add(rows, "Full Size:", intToString(width) + "x" + intToString(height));
    if (bitDepth > 0)
        add(rows, "Bit Depth:", intToString(bitDepth));
    if (!info.dateTaken.empty())
        add(rows, "Date Taken:", clipped(info.dateTaken));
    // The fraction is shown as stored, not reduced: 10 and 1000 give "10/1000".
    if (info.exposureNumerator != 0 && info.exposureDenominator != 0)
        add(rows, "Shutter Speed:",
            std::to_string(info.exposureNumerator) + "/" + std::to_string(info.exposureDenominator));
    if (info.fNumber != 0 && plausibleFNumber(info.fNumber))
        add(rows, "Aperture:", "f/" + numberText(double(info.fNumber)));
    if (!info.camera.empty())
        add(rows, "Camera Model:", clipped(info.camera));
    if (!searchableLocation(info.location).empty())
        add(rows, "Show Location", DMString(), true);
    return rows;
}

DMString searchableLocation(const DMString& location)
{
    // A long location is refused, not clipped, since a shortened one could name another place.
    if (location.empty() || location.size() > kMaxShownText)
        return DMString();
    std::istringstream words(location);
    for (std::string word; words >> word;) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        // strtod reads "nan" and "inf" as numbers and turns "1e999" into infinity; one such word
        // refuses the whole text. Where it reads no number, end stays at the word's start and the
        // word passes.
        if (end != word.c_str() && !std::isfinite(value))
            return DMString();
    }
    return location;
}

QString mapSearchAddress(const DMString& location)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string query;
    for (const char c : location) {
        // Unsigned, because a negative char would index hex out of its bounds below. The two
        // halves of the byte pick the digits: a comma, 0x2C, becomes "%2C".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            query += c;
        } else if (byte == ' ') {
            query += '+';
        } else {
            query += '%';
            query += hex[byte >> 4];
            query += hex[byte & 15];
        }
    }
    return QStringLiteral("geo:0,0?q=") + QString::fromLatin1(query.c_str());
}

void showLocationInMap(const MediaInfo& info)
{
    const DMString location = searchableLocation(info.location);
    if (location.empty())
        return;
    // The text is percent-encoded already, so it is parsed as encoded and its "%" signs are not
    // encoded again.
    const QUrl address = QUrl::fromEncoded(mapSearchAddress(location).toLatin1(), QUrl::StrictMode);
    if (!QDesktopServices::openUrl(address))
        runDialogWindowCentered(nullptr, QStringLiteral("Can't Show Location"),
                                QStringLiteral("No program on this computer opens map locations."),
                                QStringLiteral("OK"), QString());
}
