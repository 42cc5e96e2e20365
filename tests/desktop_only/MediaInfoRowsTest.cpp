// What "Media Info" lists for a photo's metadata, absurd values included, and the map
// search its location opens.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include "desktop_only/MediaInfoRows.h"
#include "media/MediaInfo.h"

namespace {

// Checks the rows that mediaInfoRows builds from a photo's metadata and the map search made from
// its location. The helper here flattens each row to one string, a button as its label in brackets
// and other rows as label and value, so whole lists can be compared at once. Path and pixel size
// are fixed, which leaves metadata and bit depth as the inputs that vary. The later tests follow a
// location from the check of its numbers, through the encoding of the query, to the URL handed to
// the desktop.
std::vector<std::string> shown(const MediaInfo& info, int bitDepth = 8)
{
    std::vector<std::string> out;
    for (const MediaInfoRow& row : mediaInfoRows("/photos/a.jpg", 4000, 3000, bitDepth, info))
        out.push_back(row.isButton ? "[" + row.label + "]" : row.label + " " + row.value);
    return out;
}

// The rows left when no metadata is usable, in display order at 8 bits. Tests append to a copy of
// this list to say what a value adds.
const std::vector<std::string> kPlainRows = {"File Path: /photos/a.jpg", "Full Size: 4000x3000", "Bit Depth: 8"};

}  // namespace

TEST(MediaInfoRows, APhotoWithoutMetadataShowsPathSizeAndDepthOnly)
{
    EXPECT_EQ(shown(MediaInfo()), kPlainRows);
    // A bit depth of 0 counts as unknown and drops its row.
    EXPECT_EQ(shown(MediaInfo(), 0), (std::vector<std::string>{kPlainRows[0], kPlainRows[1]}));
}

TEST(MediaInfoRows, EveryFactInItsOrder)
{
    MediaInfo info;
    info.dateTaken = "2026/12/24 18:30:05";
    info.exposureNumerator = 1;
    info.exposureDenominator = 250;
    info.fNumber = 2.8f;
    info.camera = "Maker Model X";
    info.location = "48.858222 N 2.2945 E";
    // The location is the last row and a button, so its coordinates do not appear in the list.
    EXPECT_EQ(shown(info, 16), (std::vector<std::string>{
                                   "File Path: /photos/a.jpg", "Full Size: 4000x3000", "Bit Depth: 16",
                                   "Date Taken: 2026/12/24 18:30:05", "Shutter Speed: 1/250", "Aperture: f/2.8",
                                   "Camera Model: Maker Model X", "[Show Location]"}));
}

TEST(MediaInfoRows, ExposureAndApertureRowsShowOnlySensibleValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case names just the rows expected beyond the plain ones. Not a number, infinity, a
    // negative and 3e9 each hide the aperture and leave the shutter speed alone. The fraction is
    // shown as stored, so 10/1 is not reduced to 10, and 8.0 prints as f/8.
    const struct {
        uint32_t numerator, denominator;
        float fNumber;
        std::vector<std::string> extra;
    } table[] = {
        {1, 250, 8.0f, {"Shutter Speed: 1/250", "Aperture: f/8"}},
        {10, 1, 4.0f, {"Shutter Speed: 10/1", "Aperture: f/4"}},
        {0, 250, 0.0f, {}},        // a zero numerator hides the row; no f-number
        {1, 0, 1.4f, {"Aperture: f/1.4"}},  // a zero denominator is no exposure time
        {1, 60, nan, {"Shutter Speed: 1/60"}},
        {1, 60, inf, {"Shutter Speed: 1/60"}},
        {1, 60, -2.0f, {"Shutter Speed: 1/60"}},
        {1, 60, 3e9f, {"Shutter Speed: 1/60"}},
    };
    for (const auto& row : table) {
        MediaInfo info;
        info.exposureNumerator = row.numerator;
        info.exposureDenominator = row.denominator;
        info.fNumber = row.fNumber;
        std::vector<std::string> want = kPlainRows;
        want.insert(want.end(), row.extra.begin(), row.extra.end());
        EXPECT_EQ(shown(info), want) << row.numerator << "/" << row.denominator << " f" << row.fNumber;
    }
}

TEST(MediaInfoRows, LongTextsAreClippedOnACharacterBoundary)
{
    MediaInfo info;
    // The é takes two bytes, at offsets 199 and 200, so a cut after 200 bytes would split it. The
    // whole character is dropped instead, which leaves the 199 letters and the dots.
    info.camera = std::string(199, 'a') + "\xC3\xA9" + std::string(5000, 'b');
    const std::vector<MediaInfoRow> rows = mediaInfoRows("p", 1, 1, 8, info);
    ASSERT_EQ(rows.back().label, "Camera Model:");
    EXPECT_EQ(rows.back().value, std::string(199, 'a') + "...");
}

TEST(MediaInfoRows, ALocationWithNumbersThatAreNotFiniteOrTooLongOffersNoMap)
{
    // Words such as nan and inf can parse as floating-point numbers, so a parse that succeeds is
    // not enough; the value has to be finite too.
    for (const char* location : {"nan N 2.2 E", "48.1 N inf E", "-inf S 1 W"}) {
        EXPECT_EQ(searchableLocation(location), "") << location;
        MediaInfo info;
        info.location = location;
        EXPECT_EQ(shown(info), kPlainRows) << location;
    }
    // 300 digits still make a finite double, about 1.1e299, so it is the length that rules this
    // one out.
    EXPECT_EQ(searchableLocation(std::string(300, '1')), "");
    EXPECT_EQ(searchableLocation("48.858222 N 2.2945 E"), "48.858222 N 2.2945 E");
}

TEST(MediaInfoRows, TheSearchTextIsEncodedWithSpacesAsPlus)
{
    // A space becomes a plus, so a real plus has to become %2B to stay distinct. An unescaped &
    // would start a second parameter and an unescaped # would cut the query off as a fragment.
    // Text outside ASCII is encoded byte by byte, so é gives two escapes.
    const struct {
        const char* location;
        const char* address;
    } table[] = {
        {"a b", "geo:0,0?q=a+b"},
        {"48.858222 N 2.2945 E", "geo:0,0?q=48.858222+N+2.2945+E"},
        {"1 N&layer=x#top", "geo:0,0?q=1+N%26layer%3Dx%23top"},
        {"5/6?+%", "geo:0,0?q=5%2F6%3F%2B%25"},
        {"-1.5_~", "geo:0,0?q=-1.5_~"},
        {"\xC3\xA9", "geo:0,0?q=%C3%A9"},
    };
    for (const auto& row : table) {
        const QString address = mapSearchAddress(row.location);
        EXPECT_EQ(address.toStdString(), row.address) << row.location;
        // What is opened has the one query and no fragment.
        const QUrl url = QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode);
        // Strict parsing rejects a badly encoded address where the tolerant mode would repair it
        // and hide the mistake.
        EXPECT_TRUE(url.isValid()) << row.location;
        EXPECT_FALSE(url.hasFragment()) << row.location;
        EXPECT_EQ(url.scheme(), QStringLiteral("geo"));
    }
}

namespace {

// Stands in for the desktop's map program. QDesktopServices calls its handler by slot name, so
// this has to be a QObject with a slot called open, and its generated code is included at the end.
class MapCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    bool onGuiThread = true;

public slots:
    void open(const QUrl& url)
    {
        opened << url;
        // Once a call has come from another thread the flag stays false, whatever later calls do.
        // The thread compared with is the one the catcher was created on.
        onGuiThread = onGuiThread && QThread::currentThread() == thread();
    }
};

}  // namespace

TEST(MediaInfoRows, ShowLocationOpensTheEncodedSearch)
{
    MapCatcher catcher;
    // Takes over the geo scheme, so the test starts no outside program.
    QDesktopServices::setUrlHandler(QStringLiteral("geo"), &catcher, "open");
    MediaInfo info;
    info.location = "1 N&x 2 E";
    showLocationInMap(info);
    // The second location is not finite and must open nothing, which is why one URL is expected
    // after two calls.
    info.location = "nan N 1 E";
    showLocationInMap(info);
    // Removed before the assertions, since a failing ASSERT returns at once and would leave a
    // destroyed catcher registered.
    QDesktopServices::unsetUrlHandler(QStringLiteral("geo"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toEncoded().toStdString(), "geo:0,0?q=1+N%26x+2+E");
    EXPECT_TRUE(catcher.onGuiThread);
}

#include "MediaInfoRowsTest.moc"
