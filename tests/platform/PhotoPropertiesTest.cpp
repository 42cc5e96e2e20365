/*
 * Exercises the reading and writing of photo metadata through named properties, on fixture files
 * and on images built in memory. Readers come from a path, from file bytes or from a bare EXIF
 * block; a null reader means the input was refused as a whole, while an absent or unusable tag is
 * an empty value from a valid reader. Writer tests go in a circle: set values, write them into the
 * bytes of a plain image, then read those bytes back and compare. Readers about to be used are
 * checked with ASSERT, since the next lines dereference them.
 */
#include "platform/PhotoProperties.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/MediaInfo.h"
#include "tests/support/HostileMetadata.h"
#include "tests/support/PhotoFixtures.h"

using platform::PhotoPropertyReader;
using platform::PhotoPropertyWriter;
using platform::PropertyDate;
using platform::PropertyValue;
using testsupport::photoFixture;

namespace {

// Drops the success flag of the reader's get, so a failed read shows up as an empty value. Tests
// can then compare present and absent tags in the same way.
PropertyValue get(const PhotoPropertyReader& reader, const char* name)
{
    PropertyValue v;
    reader.get(name, v);
    return v;
}

// The full set of values stored in the tagged fixtures. It is shared by the tests that reach the
// same tags by another route, such as a symlink, a PNG chunk or a bare block, so a change to those
// fixtures has to be matched here.
void expectCameraTags(const PhotoPropertyReader& r)
{
    EXPECT_EQ(get(r, "System.Photo.FNumber"), PropertyValue::fromDouble(2.8));
    EXPECT_EQ(get(r, "System.Photo.FNumberNumerator"), PropertyValue::fromUInt32(28));
    EXPECT_EQ(get(r, "System.Photo.FNumberDenominator"), PropertyValue::fromUInt32(10));
    EXPECT_EQ(get(r, "System.Photo.ExposureTime"), PropertyValue::fromDouble(1.0 / 250.0));
    EXPECT_EQ(get(r, "System.Photo.ExposureTimeNumerator"), PropertyValue::fromUInt32(1));
    EXPECT_EQ(get(r, "System.Photo.ExposureTimeDenominator"), PropertyValue::fromUInt32(250));
    EXPECT_EQ(get(r, "System.Photo.CameraManufacturer"), PropertyValue::fromText("Maker"));
    EXPECT_EQ(get(r, "System.Photo.CameraModel"), PropertyValue::fromText("Cam 1"));
    EXPECT_EQ(get(r, "System.Photo.DateTaken"), PropertyValue::fromDate({2021, 3, 7, 9, 5, 2}));
    // Degrees, minutes and seconds as three fractions, with numerators and denominators read as
    // separate vectors: 48/1, 51/1 and 296/10, so the seconds are 29.6.
    EXPECT_EQ(get(r, "System.GPS.LatitudeNumerator"), PropertyValue::fromUInt32Vector({48, 51, 296}));
    EXPECT_EQ(get(r, "System.GPS.LatitudeDenominator"), PropertyValue::fromUInt32Vector({1, 1, 10}));
    EXPECT_EQ(get(r, "System.GPS.LatitudeRef"), PropertyValue::fromText("N"));
    EXPECT_EQ(get(r, "System.GPS.LongitudeNumerator"), PropertyValue::fromUInt32Vector({2, 17, 402}));
    EXPECT_EQ(get(r, "System.GPS.LongitudeDenominator"), PropertyValue::fromUInt32Vector({1, 1, 10}));
    EXPECT_EQ(get(r, "System.GPS.LongitudeRef"), PropertyValue::fromText("E"));
    // 48 + 51/60 + 29.6/3600 = 48.8582222..., which the six-digit literal only approximates, hence
    // the wider tolerance. The longitude, 2 + 17/60 + 40.2/3600, is exactly 2.2945 and can be held
    // to 1e-9.
    EXPECT_NEAR(get(r, "System.GPS.LatitudeDecimal").doubleValue(), 48.858222, 1e-6);
    EXPECT_NEAR(get(r, "System.GPS.LongitudeDecimal").doubleValue(), 2.2945, 1e-9);
    EXPECT_EQ(get(r, "System.Photo.Orientation"), PropertyValue::fromUInt16(6));
    EXPECT_EQ(get(r, "System.Photo.MakerNote"), PropertyValue::fromBytes({77, 75, 78, 79, 84, 69}));
}

} // namespace

TEST(PhotoPropertyReader, ReadsTheCameraTagsOfAJpegAndATiff)
{
    for (const char* name : {"tagged.jpg", "tagged.tif"}) {
        SCOPED_TRACE(name);
        auto reader = PhotoPropertyReader::fromFile(photoFixture(name));
        ASSERT_NE(reader, nullptr);
        expectCameraTags(*reader);
    }
}

TEST(PhotoPropertyReader, ReadsFromFileBytesAndFromABareExifBlock)
{
    const std::vector<uint8_t> file = testsupport::readBytes(photoFixture("tagged.jpg"));
    auto fromBytes = PhotoPropertyReader::fromFileBytes(file.data(), file.size());
    ASSERT_NE(fromBytes, nullptr);
    expectCameraTags(*fromBytes);

    // The JPEG's APP1 segment: marker, 2-byte length, then "Exif\0\0" and the TIFF block.
    size_t at = 2;
    // Walks the segments from just after the two-byte start marker. A segment's length counts its
    // own two bytes but not the marker, so the step is 2 plus the length: a length of 16 moves on
    // by 18. The bound keeps the reads up to at + 3 inside the file.
    while (at + 4 < file.size() && !(file[at] == 0xFF && file[at + 1] == 0xE1))
        at += 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
    ASSERT_LT(at + 4, file.size());
    const size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
    const uint8_t* block = file.data() + at + 4;
    ASSERT_EQ(std::memcmp(block, "Exif\0\0", 6), 0);
    // The block starts after the two length bytes, which the length includes, so length - 2 bytes
    // remain. Skipping the six prefix bytes as well leaves length - 8 for the bare form below.
    auto withPrefix = PhotoPropertyReader::fromExifBlock(block, length - 2);
    ASSERT_NE(withPrefix, nullptr);
    expectCameraTags(*withPrefix);
    auto bare = PhotoPropertyReader::fromExifBlock(block + 6, length - 8);
    ASSERT_NE(bare, nullptr);
    expectCameraTags(*bare);
}

TEST(PhotoPropertyReader, NamesWithoutAHomeAndUnknownNamesReadEmpty)
{
    auto reader = PhotoPropertyReader::fromFile(photoFixture("tagged.jpg"));
    ASSERT_NE(reader, nullptr);
    for (const char* name : {"System.Photo.Event", "System.Photo.PeopleNames", "System.Photo.MakerNoteOffset",
                             "System.Photo.GainControlNumerator", "System.Nothing", ""}) {
        // Starts out non-empty, so the check after the call proves that a failed get clears the
        // value and does not just leave it alone.
        PropertyValue v = PropertyValue::fromUInt32(1);
        EXPECT_FALSE(reader->get(name, v)) << name;
        EXPECT_TRUE(v.isEmpty()) << name;
    }
    // A tag of three rationals has no single double; its parts carry it.
    EXPECT_TRUE(get(*reader, "System.GPS.Latitude").isEmpty());
    // Present in the table but not in the file.
    EXPECT_TRUE(get(*reader, "System.Photo.LensModel").isEmpty());
}

TEST(PhotoPropertyReader, TagsOfTheWrongTypeOrCountReadEmpty)
{
    auto reader = PhotoPropertyReader::fromFile(photoFixture("bad.jpg"));
    ASSERT_NE(reader, nullptr);
    // Both the raw parts and the values computed from them must be empty. A decimal latitude or an
    // F-number made from a malformed tag would look like real data.
    for (const char* name :
         {"System.GPS.LatitudeNumerator", "System.GPS.LatitudeDenominator", "System.GPS.LatitudeDecimal",
          "System.Photo.FNumber", "System.Photo.FNumberNumerator", "System.Photo.FNumberDenominator",
          "System.Photo.ExposureTime", "System.Photo.ExposureTimeNumerator"})
        EXPECT_TRUE(get(*reader, name).isEmpty()) << name;
    // The rest of the file still reads.
    EXPECT_EQ(get(*reader, "System.Photo.CameraManufacturer"), PropertyValue::fromText("Maker"));
    // The reference is a tag of its own, so it reads even though the latitude it belongs to does
    // not.
    EXPECT_EQ(get(*reader, "System.GPS.LatitudeRef"), PropertyValue::fromText("N"));
}

TEST(PhotoPropertyReader, AnOverLongTextReadsEmpty)
{
    auto reader = PhotoPropertyReader::fromFile(photoFixture("longtext.tif"));
    ASSERT_NE(reader, nullptr);
    // The text is dropped as a whole, not cut to the limit, and the other text tag of the same
    // file is unaffected.
    EXPECT_TRUE(get(*reader, "System.Photo.CameraModel").isEmpty());
    EXPECT_EQ(get(*reader, "System.Photo.CameraManufacturer"), PropertyValue::fromText("Maker"));
}

TEST(PhotoPropertyReader, AMakerNoteThatDoesNotParseLeavesTheOtherTagsReadable)
{
    auto reader = PhotoPropertyReader::fromFile(photoFixture("makernote.jpg"));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(get(*reader, "System.Photo.CameraManufacturer"), PropertyValue::fromText("Canon"));
    EXPECT_EQ(get(*reader, "System.Photo.FNumber"), PropertyValue::fromDouble(2.8));
}

TEST(PhotoPropertyReader, DamagedOrMissingInputGivesNoReader)
{
    EXPECT_EQ(PhotoPropertyReader::fromFile("/nonexistent/photo.jpg"), nullptr);
    const std::vector<uint8_t> garbage(300, 0x5A);
    EXPECT_EQ(PhotoPropertyReader::fromFileBytes(garbage.data(), garbage.size()), nullptr);
    EXPECT_EQ(PhotoPropertyReader::fromFileBytes(nullptr, 0), nullptr);
    // Four bytes hold neither the six-byte prefix nor the eight-byte TIFF header, so there is
    // nothing to parse.
    EXPECT_EQ(PhotoPropertyReader::fromExifBlock(garbage.data(), 4), nullptr);
    // A JPEG cut inside its EXIF segment.
    std::vector<uint8_t> cut = testsupport::readBytes(photoFixture("tagged.jpg"));
    cut.resize(60);
    // Either outcome is accepted for a truncated file: no reader at all, or one that has no
    // latitude. What must not happen is a value read from beyond the cut.
    auto reader = PhotoPropertyReader::fromFileBytes(cut.data(), cut.size());
    if (reader)
        EXPECT_TRUE(get(*reader, "System.GPS.LatitudeNumerator").isEmpty());
}

namespace {

// The TIFF block of tagged.jpg's APP1 segment, without its "Exif\0\0" prefix.
std::vector<uint8_t> taggedExifBlock()
{
    const std::vector<uint8_t> file = testsupport::readBytes(photoFixture("tagged.jpg"));
    const size_t at = hostileimages::findMarker(file, 0xE1);
    if (at + 4 > file.size())
        return {};
    // The marker offset is followed by two marker bytes, two length bytes and the six-byte prefix,
    // so the TIFF block starts at + 10. The segment ends at + 2 + length, because the length
    // counts from its own first byte: a length of 100 gives a block of 92 bytes.
    const size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
    return std::vector<uint8_t>(file.begin() + long(at + 10), file.begin() + long(at + 2 + length));
}

// A PNG text chunk of the given type naming an EXIF raw profile, its text as ImageMagick
// writes it: a newline, the profile's name, its byte count, then hexadecimal lines.
std::vector<uint8_t> rawProfileChunk(const char* type, const char* keyword, const std::vector<uint8_t>& block)
{
    // The byte count covers the six-byte Exif prefix as well as the block, since both are written
    // out in hexadecimal below. A count of the block alone would disagree with the digits that
    // follow.
    std::string text = "\nexif\n" + std::string(8, ' ') + std::to_string(block.size() + 6);
    static const char digits[] = "0123456789abcdef";
    std::vector<uint8_t> bytes = {'E', 'x', 'i', 'f', 0, 0};
    bytes.insert(bytes.end(), block.begin(), block.end());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Breaks the line before every 36th byte, which gives 72 digits a line. The break at i = 0
        // also ends the line holding the byte count.
        if (i % 36 == 0)
            text += '\n';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    text += '\n';
    // The extra byte is the keyword's terminating zero, which PNG uses as the separator between
    // the keyword and what follows it.
    std::vector<uint8_t> data(keyword, keyword + std::strlen(keyword) + 1);
    const std::vector<uint8_t> raw(text.begin(), text.end());
    const std::string t = type;
    if (t == "tEXt") {
        data.insert(data.end(), raw.begin(), raw.end());
    } else if (t == "zTXt") {
        // zTXt has one compression method byte after the separator, and 0 is deflate. The packed
        // text comes straight after it.
        data.push_back(0);
        const std::vector<uint8_t> packed = hostilemetadata::deflated(raw);
        data.insert(data.end(), packed.begin(), packed.end());
    } else { // iTXt, compressed, no language or translated keyword
        // In order: compression flag on, method 0 for deflate, then the two zero bytes that end an
        // empty language tag and an empty translated keyword.
        data.insert(data.end(), {1, 0, 0, 0});
        const std::vector<uint8_t> packed = hostilemetadata::deflated(raw);
        data.insert(data.end(), packed.begin(), packed.end());
    }
    return hostilemetadata::pngChunk(type, data);
}

} // namespace

// A PNG carries its EXIF block in an eXIf chunk or as a raw profile in a text chunk,
// compressed or not; each form reads the same tags.
TEST(PhotoPropertyReader, ReadsTheExifOfAPngInEachForm)
{
    const std::vector<uint8_t> block = taggedExifBlock();
    ASSERT_FALSE(block.empty());
    // The forms differ in chunk type, compression and profile name, but they wrap the same block,
    // so one set of expected tags serves for all of them.
    const struct {
        const char* name;
        std::vector<uint8_t> chunk;
    } forms[] = {
        {"eXIf", hostilemetadata::pngChunk("eXIf", block)},
        {"tEXt exif", rawProfileChunk("tEXt", "Raw profile type exif", block)},
        {"zTXt exif", rawProfileChunk("zTXt", "Raw profile type exif", block)},
        {"zTXt APP1", rawProfileChunk("zTXt", "Raw profile type APP1", block)},
        {"iTXt exif", rawProfileChunk("iTXt", "Raw profile type exif", block)},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        // After an unrelated text chunk, as ImageMagick orders them.
        const std::vector<uint8_t> file = hostilemetadata::pngWith(
            {hostilemetadata::pngChunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}), form.chunk});
        auto reader = PhotoPropertyReader::fromFileBytes(file.data(), file.size());
        ASSERT_NE(reader, nullptr);
        expectCameraTags(*reader);
    }
    // A PNG without EXIF reads, empty.
    const std::vector<uint8_t> plain = hostilemetadata::pngWith({});
    auto reader = PhotoPropertyReader::fromFileBytes(plain.data(), plain.size());
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(get(*reader, "System.Photo.CameraManufacturer").isEmpty());
}

// The EXIF segment still reads behind hostile metadata of other kinds, and a directory of
// thousands of entries for one tag, all pointing at a large value, reads that tag once.
TEST(PhotoPropertyReader, ExifReadsBesideHostileMetadata)
{
    const std::vector<uint8_t> block = taggedExifBlock();
    ASSERT_FALSE(block.empty());
    std::vector<uint8_t> jpeg = hostilemetadata::jpegWithIncompleteIcc(50, 1000);
    // The length field covers itself, the six-byte prefix and the block, hence size + 8, stored
    // high byte first. The narrowing casts keep one byte each, so the sum has to stay within
    // 65535.
    std::vector<uint8_t> app1 = {0xFF, 0xE1, uint8_t((block.size() + 8) >> 8), uint8_t(block.size() + 8),
                                 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), block.begin(), block.end());
    // The position is counted from the end: the size of the small JPEG less its two-byte start
    // marker. The EXIF segment therefore lands behind the ICC segments put in front and ahead of
    // the picture's own remaining data.
    jpeg.insert(jpeg.end() - long(hostilemetadata::smallJpeg().size() - 2), app1.begin(), app1.end());
    auto reader = PhotoPropertyReader::fromFileBytes(jpeg.data(), jpeg.size());
    ASSERT_NE(reader, nullptr);
    expectCameraTags(*reader);

    // Little-endian: IFD0 with the Exif pointer, then an Exif IFD of 20000 maker notes,
    // each 1 MB at the same offset.
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto put16 = [&](uint32_t v) { hostileimages::put16(tiff, v); };
    const auto put32 = [&](uint32_t v) { hostileimages::put32(tiff, v); };
    const uint32_t entries = 20000;
    // Each offset is the sum of what precedes it. The header takes 8 bytes, and a directory takes
    // a 2-byte count, 12 bytes per entry and a 4-byte link to the next one. That puts the Exif
    // directory at 26 and the shared note at 26 + 2 + 240000 + 4 = 240032.
    const uint32_t exifAt = 8 + 2 + 12 + 4;
    const uint32_t noteAt = exifAt + 2 + entries * 12 + 4;
    put16(1);
    // An entry is tag, type, count and then value or offset, 2 + 2 + 4 + 4 bytes. The order of
    // these calls is the layout of the block, so they cannot be rearranged without changing the
    // offsets above.
    put16(0x8769), put16(4), put32(1), put32(exifAt);
    put32(0);
    put16(entries);
    for (uint32_t i = 0; i < entries; ++i)
        put16(0x927C), put16(7), put32(1 << 20), put32(noteAt);
    put32(0);
    // The buffer is exactly noteAt bytes long here, so the appended 1 MB is the data the entries
    // point to. The whole block stays under 1.3 MB, yet copying the note for every entry would
    // take about 20 GB.
    tiff.resize(tiff.size() + (1 << 20), 'N');
    reader = PhotoPropertyReader::fromExifBlock(tiff.data(), tiff.size());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(get(*reader, "System.Photo.MakerNote").bytes().size(), size_t(1) << 20);
}

TEST(PhotoPropertyReader, ReadsRegularFilesOnly)
{
    testsupport::TempFolder folder;
    const std::string fifo = folder / "pipe.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No writer ever opens the FIFO: a blocking open would hang here.
    EXPECT_EQ(PhotoPropertyReader::fromFile(fifo), nullptr);
    EXPECT_EQ(PhotoPropertyReader::fromFile(folder.path()), nullptr);
    // A device that never reaches its end: reading it to the last byte would not finish, so it has
    // to be refused by its type and not by its contents.
    EXPECT_EQ(PhotoPropertyReader::fromFile("/dev/zero"), nullptr);
    // What counts is the file a link leads to, not the link itself, so a symlink to a regular
    // photo still has to read.
    const std::string link = folder / "link.jpg";
    ASSERT_EQ(::symlink(photoFixture("tagged.jpg").c_str(), link.c_str()), 0);
    auto reader = PhotoPropertyReader::fromFile(link);
    ASSERT_NE(reader, nullptr);
    expectCameraTags(*reader);
}

// A tag of every kind the table reads, in a JPEG, a PNG and TIFFs of both byte orders,
// each file also carrying XMP and IPTC (which are not read): the values exiv2 wrote.
TEST(PhotoPropertyReader, ReadsATagOfEveryKindInEachContainer)
{
    // The expected values also fix the type each name reads as. Brightness, for instance, has a
    // signed numerator and an unsigned denominator, so -3 over 2 needs two different kinds of
    // value.
    const struct {
        const char* name;
        PropertyValue value;
    } rows[] = {
        {"System.Photo.CameraManufacturer", PropertyValue::fromText("Nikon")},
        {"System.Photo.LensModel", PropertyValue::fromText("50mm f/1.8")},
        {"System.Photo.BrightnessNumerator", PropertyValue::fromInt32(-3)},
        {"System.Photo.BrightnessDenominator", PropertyValue::fromUInt32(2)},
        {"System.Photo.ShutterSpeed", PropertyValue::fromDouble(5.9)},
        {"System.Photo.Contrast", PropertyValue::fromUInt32(1)},
        {"System.Photo.ContrastText", PropertyValue::fromText("Soft")},
        {"System.Photo.FlashText", PropertyValue::fromText("Yes, auto")},
        {"System.Photo.MeteringModeText", PropertyValue::fromText("Multi-segment")},
        {"System.Photo.LightSource", PropertyValue::fromUInt32(4)},
        {"System.Photo.ISOSpeed", PropertyValue::fromUInt16(400)},
        {"System.Photo.EXIFVersion", PropertyValue::fromText("0230")},
        {"System.Photo.DateTaken", PropertyValue::fromDate({2020, 1, 2, 3, 4, 5})},
        {"System.Photo.MakerNote", PropertyValue::fromBytes({1, 2, 3, 4, 5})},
        {"System.Image.ColorSpace", PropertyValue::fromUInt16(2)},
        {"System.GPS.AltitudeRef", PropertyValue::fromUInt16(1)},
        {"System.GPS.AreaInformation", PropertyValue::fromText("Paris")},
        {"System.GPS.ProcessingMethod", PropertyValue::fromText("GPS")},
        {"System.GPS.Date", PropertyValue::fromDate({2020, 1, 2, 3, 4, 5})},
        {"System.GPS.LatitudeNumerator", PropertyValue::fromUInt32Vector({10, 20, 30})},
        {"System.GPS.LatitudeRef", PropertyValue::fromText("S")},
        {"System.GPS.VersionID", PropertyValue::fromBytes({2, 2, 0, 0})},
        {"System.GPS.MapDatum", PropertyValue::fromText("WGS-84")},
    };
    for (const char* file : {"rich.jpg", "rich.png", "rich.tif", "rich_msb.tif"}) {
        SCOPED_TRACE(file);
        auto reader = PhotoPropertyReader::fromFile(photoFixture(file));
        ASSERT_NE(reader, nullptr);
        for (const auto& row : rows)
            EXPECT_EQ(get(*reader, row.name), row.value) << row.name;
        // The stored parts are unsigned, and the sign comes from the reference: 10 degrees, 20
        // minutes, 30 seconds with S gives about -10.341667.
        EXPECT_NEAR(get(*reader, "System.GPS.LatitudeDecimal").doubleValue(), -(10 + 20 / 60.0 + 30 / 3600.0), 1e-12);
    }
}

TEST(PhotoPropertyReader, APathThatLooksLikeAnAddressIsNeverFetched)
{
    // A listening socket on the loopback: a reader that took the name for an address
    // would connect to it.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero from the initialiser, so the system picks a free one. getsockname
    // must run before the URL is built, because only then does addr hold the real port.
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Once the socket listens, the system completes connections by itself and queues them. A
    // connection made during fromFile would therefore still be found by the later accept.
    ASSERT_EQ(::listen(server, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // The test's own listening socket on the loopback interface, named as a URL.
    const std::string url = std::string("http") + ":" + "//127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) +
                            "/photo.jpg";

    EXPECT_EQ(PhotoPropertyReader::fromFile(url), nullptr);

    ::fcntl(server, F_SETFL, O_NONBLOCK);
    const int client = ::accept(server, nullptr, nullptr);
    EXPECT_LT(client, 0) << "the reader connected to " << url;
    if (client >= 0)
        ::close(client);
    ::close(server);
}

// ---------------------------------------------------------------------------------------

namespace {

// What saving does with a loaded photo: every name of the full list but the maker note.
void copyFullList(const PhotoPropertyReader& from, PhotoPropertyWriter& to)
{
    // Tags the source lacks arrive as empty values, which set refuses, so they are not written.
    // The result of set is ignored for that reason.
    for (const char* name : fullPropertyNameList()) {
        if (std::strcmp(name, "System.Photo.MakerNote") == 0 || std::strcmp(name, "System.Photo.MakerNoteOffset") == 0)
            continue;
        to.set(name, get(from, name));
    }
}

} // namespace

TEST(PhotoPropertyWriter, PropertiesCopiedIntoANewJpegAndTiffReadBackEqual)
{
    auto source = PhotoPropertyReader::fromFile(photoFixture("tagged.jpg"));
    ASSERT_NE(source, nullptr);
    for (const char* target : {"plain.jpg", "plain.tif"}) {
        SCOPED_TRACE(target);
        PhotoPropertyWriter writer;
        copyFullList(*source, writer);
        std::vector<uint8_t> bytes = testsupport::readBytes(photoFixture(target));
        // The plain targets have to grow, which shows that the metadata really went into the bytes
        // and that writeInto did not merely report success.
        const size_t before = bytes.size();
        ASSERT_TRUE(writer.writeInto(bytes));
        EXPECT_GT(bytes.size(), before);

        auto back = PhotoPropertyReader::fromFileBytes(bytes.data(), bytes.size());
        ASSERT_NE(back, nullptr);
        // The 38 characters compared are the whole of that name, so longer names that begin with
        // it are skipped too. For the rest, a tag missing from the source reads empty on both
        // sides, so the loop also catches tags that the writer invented.
        for (const char* name : fullPropertyNameList()) {
            // A TIFF's photometric interpretation describes its own pixels.
            if (std::strcmp(name, "System.Photo.MakerNote") == 0 ||
                std::strncmp(name, "System.Photo.PhotometricInterpretation", 38) == 0)
                continue;
            EXPECT_EQ(get(*back, name), get(*source, name)) << name;
        }
        EXPECT_TRUE(get(*back, "System.Photo.MakerNote").isEmpty());
        // The target's own orientation (a TIFF from ImageMagick says 1), never the source's.
        EXPECT_NE(get(*back, "System.Photo.Orientation"), PropertyValue::fromUInt16(6));
    }
}

TEST(PhotoPropertyWriter, WritingKeepsThePictureReadable)
{
    auto source = PhotoPropertyReader::fromFile(photoFixture("tagged.tif"));
    ASSERT_NE(source, nullptr);
    PhotoPropertyWriter writer;
    copyFullList(*source, writer);
    std::vector<uint8_t> bytes = testsupport::readBytes(photoFixture("plain.tif"));
    ASSERT_TRUE(writer.writeInto(bytes));
    testsupport::TempFolder folder;
    testsupport::writeBytes(folder / "out.tif", bytes);
    // Needs ImageMagick's identify on the path. An independent decoder opens the result, so the
    // check does not rest on the reader under test, and its output goes to a file because
    // std::system returns only a status.
    const std::string command = "identify -format '%w %h' '" + folder / "out.tif" + "' > '" + folder / "size.txt" + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(testsupport::readFile(folder / "size.txt"), "8 6");
}

TEST(PhotoPropertyWriter, ARationalTakesItsExactPartsOverItsDouble)
{
    PhotoPropertyWriter writer;
    // The double comes first and the denominator before the numerator, so the outcome must not
    // depend on the order in which the parts are set.
    EXPECT_TRUE(writer.set("System.Photo.FNumber", PropertyValue::fromDouble(2.8)));
    EXPECT_TRUE(writer.set("System.Photo.FNumberDenominator", PropertyValue::fromUInt32(10)));
    EXPECT_TRUE(writer.set("System.Photo.FNumberNumerator", PropertyValue::fromUInt32(28)));
    // Only a double: the closest fraction.
    EXPECT_TRUE(writer.set("System.Photo.ExposureTime", PropertyValue::fromDouble(0.004)));
    EXPECT_TRUE(writer.set("System.Photo.ExposureBias", PropertyValue::fromDouble(-0.7)));
    std::vector<uint8_t> bytes = testsupport::readBytes(photoFixture("plain.jpg"));
    ASSERT_TRUE(writer.writeInto(bytes));
    auto back = PhotoPropertyReader::fromFileBytes(bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    // The double 2.8 alone would reduce to 14/5. Reading back 28 and 10 shows that the exact parts
    // were written.
    EXPECT_EQ(get(*back, "System.Photo.FNumberNumerator"), PropertyValue::fromUInt32(28));
    EXPECT_EQ(get(*back, "System.Photo.FNumberDenominator"), PropertyValue::fromUInt32(10));
    // 0.004 becomes 1/250 and -0.7 becomes -7/10. The numerator carries the sign, and the
    // denominator still reads as unsigned.
    EXPECT_EQ(get(*back, "System.Photo.ExposureTimeNumerator"), PropertyValue::fromUInt32(1));
    EXPECT_EQ(get(*back, "System.Photo.ExposureTimeDenominator"), PropertyValue::fromUInt32(250));
    EXPECT_EQ(get(*back, "System.Photo.ExposureBiasNumerator"), PropertyValue::fromInt32(-7));
    EXPECT_EQ(get(*back, "System.Photo.ExposureBiasDenominator"), PropertyValue::fromUInt32(10));
}

TEST(PhotoPropertyWriter, RefusesDerivedNamesNamesWithoutAHomeAndValuesThatDoNotFit)
{
    PhotoPropertyWriter writer;
    // Besides the names that cannot be written, the rows cover values of the wrong kind or range:
    // a negative F-number, 70000 where 16 bits end at 65535, two parts where a latitude has three,
    // a zero denominator, 30 February, and empty values.
    const struct {
        const char* name;
        PropertyValue value;
    } refused[] = {
        {"System.Photo.FlashText", PropertyValue::fromText("Fired")},
        {"System.GPS.LatitudeDecimal", PropertyValue::fromDouble(48.5)},
        {"System.Photo.Event", PropertyValue::fromText("Party")},
        {"System.Unknown", PropertyValue::fromText("x")},
        {"System.Photo.FNumber", PropertyValue::fromText("2.8")},
        {"System.Photo.FNumber", PropertyValue::fromDouble(-1.0)},
        {"System.Photo.CameraModel", PropertyValue::fromUInt32(3)},
        {"System.Photo.Orientation", PropertyValue::fromUInt32(70000)},
        {"System.GPS.Latitude", PropertyValue::fromDouble(48.0)},
        {"System.GPS.LatitudeNumerator", PropertyValue::fromUInt32Vector({48, 51})},
        {"System.GPS.LatitudeDenominator", PropertyValue::fromUInt32Vector({1, 0, 10})},
        {"System.Photo.DateTaken", PropertyValue::fromDate({2021, 2, 30, 0, 0, 0})},
        {"System.Photo.MakerNote", PropertyValue::fromBytes({})},
        {"System.Photo.CameraModel", PropertyValue()},
    };
    for (const auto& row : refused)
        EXPECT_FALSE(writer.set(row.name, row.value)) << row.name;
    // A refusal must leave no trace. If one of the rejected values had been kept, a later write
    // would put it into the file.
    EXPECT_TRUE(writer.empty());
}

TEST(PhotoPropertyWriter, EachTagIsWrittenOnceByItsFirstName)
{
    PhotoPropertyWriter writer;
    // Two names share one tag here, and the first one set keeps it. The second is refused instead
    // of overwriting, so the program mode reads back as 2 and not 5.
    EXPECT_TRUE(writer.set("System.Photo.ExposureProgram", PropertyValue::fromUInt32(2)));
    // The program mode is the same tag.
    EXPECT_FALSE(writer.set("System.Photo.ProgramMode", PropertyValue::fromUInt32(5)));
    EXPECT_TRUE(writer.set("System.GPS.Date", PropertyValue::fromDate({2021, 3, 7, 8, 4, 1})));
    std::vector<uint8_t> bytes = testsupport::readBytes(photoFixture("plain.jpg"));
    ASSERT_TRUE(writer.writeInto(bytes));
    auto back = PhotoPropertyReader::fromFileBytes(bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(get(*back, "System.Photo.ProgramMode"), PropertyValue::fromUInt32(2));
    EXPECT_EQ(get(*back, "System.GPS.Date"), PropertyValue::fromDate({2021, 3, 7, 8, 4, 1}));
    // This text was never set, so the reader has to derive it from the stored code.
    EXPECT_FALSE(get(*back, "System.Photo.ExposureProgramText").isEmpty());
}

TEST(PhotoPropertyWriter, BytesThatAreNoImageStayAsTheyWere)
{
    PhotoPropertyWriter writer;
    // The writer has to hold a tag, so that the failure below is due to the bytes and not to
    // having nothing to write.
    ASSERT_TRUE(writer.set("System.Photo.CameraModel", PropertyValue::fromText("Cam")));
    std::vector<uint8_t> bytes(100, 0x33);
    // Taken before the call, because writeInto works on the vector in place. A failed write must
    // leave the caller's bytes as they were.
    const std::vector<uint8_t> before = bytes;
    EXPECT_FALSE(writer.writeInto(bytes));
    EXPECT_EQ(bytes, before);
    std::vector<uint8_t> none;
    EXPECT_FALSE(writer.writeInto(none));
}
