// The photo property layer over Exiv2. One table says where each property name lives
// (EXIF key, the part of the tag it stands for, the tag's expected type and count);
// reading finds the file's EXIF block itself, takes only the table's tags from it and
// checks each against the table before it hands out a value, writing builds the tag with
// that type. Every Exiv2 call sits inside a try block: Exiv2 reports damaged
// metadata by throwing, and nothing of it may reach the callers.

#include "platform/PhotoProperties.h"

#include "platform/FileSystem.h"
#include "platform/ImagingFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include <zlib.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // Exiv2 0.27 hands out std::auto_ptr

namespace platform {

namespace {

// How a tag is stored and which value kind stands for it.
enum class TagType {
    Rational,      // unsigned rationals
    SRational,     // signed rationals
    Short16,       // an unsigned integer, handed out as UInt16
    Short32,       // an unsigned integer, handed out as UInt32
    Byte16,        // an unsigned byte, handed out as UInt16
    Ascii,         // text
    Comment,       // text behind an 8-byte character set code
    UndefinedText, // text in undefined bytes (the EXIF version "0230")
    Blob,          // undefined bytes
    ByteBlob,      // unsigned bytes
    DateTime,      // "YYYY:MM:DD HH:MM:SS"
    GpsDate,       // GPSDateStamp "YYYY:MM:DD" with GPSTimeStamp h, m, s rationals
};

struct NameEntry {
    const char* name;
    const char* key;
    PropertyPart part;
    TagType type;
    int count; // rationals in the tag (1 or 3)
};

using P = PropertyPart;
using T = TagType;

// The names whose tag is a rational come in threes: value, denominators, numerators
// (numerators first for latitude and longitude, as the name lists order them).
#define RATIONAL3(base, key, type, count)                                                   \
    {base, key, P::Value, type, count}, {base "Denominator", key, P::Denominators, type, count}, \
        {base "Numerator", key, P::Numerators, type, count}

const NameEntry kNames[] = {
    RATIONAL3("System.Photo.Aperture", "Exif.Photo.ApertureValue", T::Rational, 1),
    RATIONAL3("System.Photo.Brightness", "Exif.Photo.BrightnessValue", T::SRational, 1),
    {"System.Photo.CameraManufacturer", "Exif.Image.Make", P::Value, T::Ascii, 1},
    {"System.Photo.CameraModel", "Exif.Image.Model", P::Value, T::Ascii, 1},
    {"System.Photo.CameraSerialNumber", "Exif.Photo.BodySerialNumber", P::Value, T::Ascii, 1},
    {"System.Photo.Contrast", "Exif.Photo.Contrast", P::Value, T::Short32, 1},
    {"System.Photo.ContrastText", "Exif.Photo.Contrast", P::DerivedText, T::Short32, 1},
    {"System.Photo.DateTaken", "Exif.Photo.DateTimeOriginal", P::Value, T::DateTime, 1},
    RATIONAL3("System.Photo.DigitalZoom", "Exif.Photo.DigitalZoomRatio", T::Rational, 1),
    {"System.Photo.EXIFVersion", "Exif.Photo.ExifVersion", P::Value, T::UndefinedText, 1},
    RATIONAL3("System.Photo.ExposureBias", "Exif.Photo.ExposureBiasValue", T::SRational, 1),
    RATIONAL3("System.Photo.ExposureIndex", "Exif.Photo.ExposureIndex", T::Rational, 1),
    {"System.Photo.ExposureProgram", "Exif.Photo.ExposureProgram", P::Value, T::Short32, 1},
    {"System.Photo.ExposureProgramText", "Exif.Photo.ExposureProgram", P::DerivedText, T::Short32, 1},
    RATIONAL3("System.Photo.ExposureTime", "Exif.Photo.ExposureTime", T::Rational, 1),
    {"System.Photo.Flash", "Exif.Photo.Flash", P::Value, T::Short16, 1},
    RATIONAL3("System.Photo.FlashEnergy", "Exif.Photo.FlashEnergy", T::Rational, 1),
    {"System.Photo.FlashText", "Exif.Photo.Flash", P::DerivedText, T::Short16, 1},
    RATIONAL3("System.Photo.FNumber", "Exif.Photo.FNumber", T::Rational, 1),
    RATIONAL3("System.Photo.FocalLength", "Exif.Photo.FocalLength", T::Rational, 1),
    {"System.Photo.FocalLengthInFilm", "Exif.Photo.FocalLengthIn35mmFilm", P::Value, T::Short16, 1},
    RATIONAL3("System.Photo.FocalPlaneXResolution", "Exif.Photo.FocalPlaneXResolution", T::Rational, 1),
    RATIONAL3("System.Photo.FocalPlaneYResolution", "Exif.Photo.FocalPlaneYResolution", T::Rational, 1),
    // The EXIF gain control is a code, not a rational: it has no numerator or denominator.
    {"System.Photo.GainControl", "Exif.Photo.GainControl", P::Value, T::Short16, 1},
    {"System.Photo.GainControlText", "Exif.Photo.GainControl", P::DerivedText, T::Short16, 1},
    {"System.Photo.ISOSpeed", "Exif.Photo.ISOSpeedRatings", P::Value, T::Short16, 1},
    {"System.Photo.LensManufacturer", "Exif.Photo.LensMake", P::Value, T::Ascii, 1},
    {"System.Photo.LensModel", "Exif.Photo.LensModel", P::Value, T::Ascii, 1},
    {"System.Photo.LightSource", "Exif.Photo.LightSource", P::Value, T::Short32, 1},
    {"System.Photo.MakerNote", "Exif.Photo.MakerNote", P::Value, T::Blob, 1},
    RATIONAL3("System.Photo.MaxAperture", "Exif.Photo.MaxApertureValue", T::Rational, 1),
    {"System.Photo.MeteringMode", "Exif.Photo.MeteringMode", P::Value, T::Short16, 1},
    {"System.Photo.MeteringModeText", "Exif.Photo.MeteringMode", P::DerivedText, T::Short16, 1},
    {"System.Photo.Orientation", "Exif.Image.Orientation", P::Value, T::Short16, 1},
    {"System.Photo.OrientationText", "Exif.Image.Orientation", P::DerivedText, T::Short16, 1},
    {"System.Photo.PhotometricInterpretation", "Exif.Image.PhotometricInterpretation", P::Value, T::Short16, 1},
    {"System.Photo.PhotometricInterpretationText", "Exif.Image.PhotometricInterpretation", P::DerivedText,
     T::Short16, 1},
    // The program mode is the EXIF exposure program under a second name.
    {"System.Photo.ProgramMode", "Exif.Photo.ExposureProgram", P::Value, T::Short32, 1},
    {"System.Photo.ProgramModeText", "Exif.Photo.ExposureProgram", P::DerivedText, T::Short32, 1},
    {"System.Photo.RelatedSoundFile", "Exif.Photo.RelatedSoundFile", P::Value, T::Ascii, 1},
    {"System.Photo.Saturation", "Exif.Photo.Saturation", P::Value, T::Short32, 1},
    {"System.Photo.SaturationText", "Exif.Photo.Saturation", P::DerivedText, T::Short32, 1},
    {"System.Photo.Sharpness", "Exif.Photo.Sharpness", P::Value, T::Short32, 1},
    {"System.Photo.SharpnessText", "Exif.Photo.Sharpness", P::DerivedText, T::Short32, 1},
    RATIONAL3("System.Photo.ShutterSpeed", "Exif.Photo.ShutterSpeedValue", T::SRational, 1),
    RATIONAL3("System.Photo.SubjectDistance", "Exif.Photo.SubjectDistance", T::Rational, 1),
    {"System.Photo.WhiteBalance", "Exif.Photo.WhiteBalance", P::Value, T::Short32, 1},
    {"System.Photo.WhiteBalanceText", "Exif.Photo.WhiteBalance", P::DerivedText, T::Short32, 1},
    {"System.Image.ColorSpace", "Exif.Photo.ColorSpace", P::Value, T::Short16, 1},

    RATIONAL3("System.GPS.Altitude", "Exif.GPSInfo.GPSAltitude", T::Rational, 1),
    {"System.GPS.AltitudeRef", "Exif.GPSInfo.GPSAltitudeRef", P::Value, T::Byte16, 1},
    {"System.GPS.AreaInformation", "Exif.GPSInfo.GPSAreaInformation", P::Value, T::Comment, 1},
    {"System.GPS.Date", "Exif.GPSInfo.GPSDateStamp", P::Value, T::GpsDate, 1},
    RATIONAL3("System.GPS.DestBearing", "Exif.GPSInfo.GPSDestBearing", T::Rational, 1),
    {"System.GPS.DestBearingRef", "Exif.GPSInfo.GPSDestBearingRef", P::Value, T::Ascii, 1},
    RATIONAL3("System.GPS.DestDistance", "Exif.GPSInfo.GPSDestDistance", T::Rational, 1),
    {"System.GPS.DestDistanceRef", "Exif.GPSInfo.GPSDestDistanceRef", P::Value, T::Ascii, 1},
    RATIONAL3("System.GPS.DestLatitude", "Exif.GPSInfo.GPSDestLatitude", T::Rational, 3),
    {"System.GPS.DestLatitudeRef", "Exif.GPSInfo.GPSDestLatitudeRef", P::Value, T::Ascii, 1},
    RATIONAL3("System.GPS.DestLongitude", "Exif.GPSInfo.GPSDestLongitude", T::Rational, 3),
    {"System.GPS.DestLongitudeRef", "Exif.GPSInfo.GPSDestLongitudeRef", P::Value, T::Ascii, 1},
    {"System.GPS.Differential", "Exif.GPSInfo.GPSDifferential", P::Value, T::Short16, 1},
    RATIONAL3("System.GPS.DOP", "Exif.GPSInfo.GPSDOP", T::Rational, 1),
    RATIONAL3("System.GPS.ImgDirection", "Exif.GPSInfo.GPSImgDirection", T::Rational, 1),
    {"System.GPS.ImgDirectionRef", "Exif.GPSInfo.GPSImgDirectionRef", P::Value, T::Ascii, 1},
    {"System.GPS.Latitude", "Exif.GPSInfo.GPSLatitude", P::Value, T::Rational, 3},
    {"System.GPS.LatitudeDecimal", "Exif.GPSInfo.GPSLatitude", P::Decimal, T::Rational, 3},
    {"System.GPS.LatitudeNumerator", "Exif.GPSInfo.GPSLatitude", P::Numerators, T::Rational, 3},
    {"System.GPS.LatitudeDenominator", "Exif.GPSInfo.GPSLatitude", P::Denominators, T::Rational, 3},
    {"System.GPS.LatitudeRef", "Exif.GPSInfo.GPSLatitudeRef", P::Value, T::Ascii, 1},
    {"System.GPS.Longitude", "Exif.GPSInfo.GPSLongitude", P::Value, T::Rational, 3},
    {"System.GPS.LongitudeDecimal", "Exif.GPSInfo.GPSLongitude", P::Decimal, T::Rational, 3},
    {"System.GPS.LongitudeNumerator", "Exif.GPSInfo.GPSLongitude", P::Numerators, T::Rational, 3},
    {"System.GPS.LongitudeDenominator", "Exif.GPSInfo.GPSLongitude", P::Denominators, T::Rational, 3},
    {"System.GPS.LongitudeRef", "Exif.GPSInfo.GPSLongitudeRef", P::Value, T::Ascii, 1},
    {"System.GPS.MapDatum", "Exif.GPSInfo.GPSMapDatum", P::Value, T::Ascii, 1},
    {"System.GPS.MeasureMode", "Exif.GPSInfo.GPSMeasureMode", P::Value, T::Ascii, 1},
    {"System.GPS.ProcessingMethod", "Exif.GPSInfo.GPSProcessingMethod", P::Value, T::Comment, 1},
    {"System.GPS.Satellites", "Exif.GPSInfo.GPSSatellites", P::Value, T::Ascii, 1},
    RATIONAL3("System.GPS.Speed", "Exif.GPSInfo.GPSSpeed", T::Rational, 1),
    {"System.GPS.SpeedRef", "Exif.GPSInfo.GPSSpeedRef", P::Value, T::Ascii, 1},
    {"System.GPS.Status", "Exif.GPSInfo.GPSStatus", P::Value, T::Ascii, 1},
    RATIONAL3("System.GPS.Track", "Exif.GPSInfo.GPSTrack", T::Rational, 1),
    {"System.GPS.TrackRef", "Exif.GPSInfo.GPSTrackRef", P::Value, T::Ascii, 1},
    {"System.GPS.VersionID", "Exif.GPSInfo.GPSVersionID", P::Value, T::ByteBlob, 1},
};

#undef RATIONAL3

// Texts longer than this are not a camera's: an over-long tag reads empty.
constexpr size_t kMaxTextBytes = 64 * 1024;
constexpr size_t kMaxBlobBytes = 1024 * 1024;

const NameEntry* findName(const char* name)
{
    if (!name)
        return nullptr;
    static const std::map<std::string, const NameEntry*> index = [] {
        std::map<std::string, const NameEntry*> m;
        for (const NameEntry& e : kNames)
            m.emplace(e.name, &e);
        return m;
    }();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

// Exiv2's process-wide set-up: quiet logging (damaged files are ordinary input here),
// the XMP parser made ready once (its lazy start is not thread-safe), HEIF/CR3 reading on.
void initialiseExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
    });
}

bool isIntegerType(Exiv2::TypeId t)
{
    return t == Exiv2::unsignedByte || t == Exiv2::unsignedShort || t == Exiv2::unsignedLong;
}

// The tag's integer value when it is one unsigned integer no larger than limit.
bool readUnsigned(const Exiv2::Exifdatum& d, uint32_t limit, uint32_t& out)
{
    if (!isIntegerType(d.typeId()) || d.count() != 1)
        return false;
    const long v = d.toLong(0);
    if (v < 0 || uint64_t(v) > limit)
        return false;
    out = uint32_t(v);
    return true;
}

struct Rationals {
    std::vector<int64_t> numerators;
    std::vector<int64_t> denominators;
};

// The tag's rationals when it holds exactly the expected count of the expected
// signedness, none with a denominator of 0 (or below 0).
bool readRationals(const Exiv2::Exifdatum& d, TagType type, int count, Rationals& out)
{
    const Exiv2::TypeId want = type == TagType::SRational ? Exiv2::signedRational : Exiv2::unsignedRational;
    if (d.typeId() != want || d.count() != long(count))
        return false;
    out.numerators.clear();
    out.denominators.clear();
    for (int i = 0; i < count; ++i) {
        int64_t n, den;
        if (want == Exiv2::signedRational) {
            const Exiv2::Rational r = d.toRational(i);
            n = r.first;
            den = r.second;
        } else {
            // Exiv2 hands unsigned rationals out through a signed pair; take the bits back.
            const Exiv2::URationalValue* v = dynamic_cast<const Exiv2::URationalValue*>(&d.value());
            if (!v || size_t(i) >= v->value_.size())
                return false;
            n = v->value_[size_t(i)].first;
            den = v->value_[size_t(i)].second;
        }
        if (den <= 0)
            return false;
        out.numerators.push_back(n);
        out.denominators.push_back(den);
    }
    return true;
}

bool readText(const Exiv2::Exifdatum& d, std::string& out)
{
    if (d.typeId() != Exiv2::asciiString || size_t(d.size()) > kMaxTextBytes)
        return false;
    out = d.toString();
    // Trailing NULs pad fixed-size fields; the text ends at the first one.
    const size_t nul = out.find('\0');
    if (nul != std::string::npos)
        out.resize(nul);
    return true;
}

std::vector<uint8_t> datumBytes(const Exiv2::Exifdatum& d)
{
    std::vector<uint8_t> bytes(size_t(d.size()));
    if (!bytes.empty())
        d.copy(bytes.data(), Exiv2::littleEndian);
    return bytes;
}

bool parseDigits(const std::string& s, size_t at, size_t n, int& out)
{
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

bool parseExifDate(const std::string& s, PropertyDate& date)
{
    if (s.size() < 10 || s[4] != ':' || s[7] != ':')
        return false;
    return parseDigits(s, 0, 4, date.year) && parseDigits(s, 5, 2, date.month) &&
           parseDigits(s, 8, 2, date.day);
}

bool parseExifDateTime(const std::string& s, PropertyDate& date)
{
    if (s.size() != 19 || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return false;
    return parseExifDate(s, date) && parseDigits(s, 11, 2, date.hour) && parseDigits(s, 14, 2, date.minute) &&
           parseDigits(s, 17, 2, date.second) && isValidPropertyDate(date);
}

} // namespace

PropertyHome propertyHome(const char* name)
{
    PropertyHome home;
    if (const NameEntry* e = findName(name)) {
        home.exifKey = e->key;
        home.part = e->part;
    }
    return home;
}

// ---------------------------------------------------------------------------------------
// Reading

struct PhotoPropertyReader::Data {
    Exiv2::ExifData exif;

    const Exiv2::Exifdatum* find(const char* key) const
    {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        return it == exif.end() ? nullptr : &*it;
    }

    bool read(const NameEntry& e, PropertyValue& out) const;
    bool readValue(const NameEntry& e, const Exiv2::Exifdatum& d, PropertyValue& out) const;
};

bool PhotoPropertyReader::Data::readValue(const NameEntry& e, const Exiv2::Exifdatum& d,
                                          PropertyValue& out) const
{
    switch (e.type) {
    case TagType::Rational:
    case TagType::SRational: {
        Rationals r;
        if (!readRationals(d, e.type, e.count, r) || e.count != 1)
            return false;
        out = PropertyValue::fromDouble(double(r.numerators[0]) / double(r.denominators[0]));
        return true;
    }
    case TagType::Short16:
    case TagType::Byte16: {
        uint32_t v;
        if (!readUnsigned(d, e.type == TagType::Byte16 ? 255u : 65535u, v))
            return false;
        out = PropertyValue::fromUInt16(uint16_t(v));
        return true;
    }
    case TagType::Short32: {
        uint32_t v;
        if (!readUnsigned(d, std::numeric_limits<uint32_t>::max(), v))
            return false;
        out = PropertyValue::fromUInt32(v);
        return true;
    }
    case TagType::Ascii: {
        std::string text;
        if (!readText(d, text))
            return false;
        out = PropertyValue::fromText(text);
        return true;
    }
    case TagType::Comment: {
        if (d.typeId() != Exiv2::undefined || size_t(d.size()) > kMaxTextBytes)
            return false;
        std::string text;
        if (const Exiv2::CommentValue* c = dynamic_cast<const Exiv2::CommentValue*>(&d.value())) {
            text = c->comment();
        } else {
            const std::vector<uint8_t> bytes = datumBytes(d);
            if (bytes.size() >= 8)
                text.assign(bytes.begin() + 8, bytes.end());
        }
        const size_t nul = text.find('\0');
        if (nul != std::string::npos)
            text.resize(nul);
        out = PropertyValue::fromText(text);
        return true;
    }
    case TagType::UndefinedText: {
        if (d.typeId() != Exiv2::undefined || d.size() > 64)
            return false;
        const std::vector<uint8_t> bytes = datumBytes(d);
        std::string text(bytes.begin(), bytes.end());
        const size_t nul = text.find('\0');
        if (nul != std::string::npos)
            text.resize(nul);
        out = PropertyValue::fromText(text);
        return true;
    }
    case TagType::Blob:
    case TagType::ByteBlob: {
        const Exiv2::TypeId want = e.type == TagType::Blob ? Exiv2::undefined : Exiv2::unsignedByte;
        if (d.typeId() != want || d.size() <= 0 || size_t(d.size()) > kMaxBlobBytes)
            return false;
        out = PropertyValue::fromBytes(datumBytes(d));
        return true;
    }
    case TagType::DateTime: {
        std::string text;
        PropertyDate date;
        if (!readText(d, text) || !parseExifDateTime(text, date))
            return false;
        out = PropertyValue::fromDate(date);
        return true;
    }
    case TagType::GpsDate: {
        std::string text;
        PropertyDate date;
        if (!readText(d, text) || text.size() != 10 || !parseExifDate(text, date))
            return false;
        if (const Exiv2::Exifdatum* time = find("Exif.GPSInfo.GPSTimeStamp")) {
            Rationals r;
            if (!readRationals(*time, TagType::Rational, 3, r))
                return false;
            date.hour = int(std::min<int64_t>(r.numerators[0] / r.denominators[0], 99));
            date.minute = int(std::min<int64_t>(r.numerators[1] / r.denominators[1], 99));
            date.second = int(std::min<int64_t>(r.numerators[2] / r.denominators[2], 99));
        }
        if (!isValidPropertyDate(date))
            return false;
        out = PropertyValue::fromDate(date);
        return true;
    }
    }
    return false;
}

bool PhotoPropertyReader::Data::read(const NameEntry& e, PropertyValue& out) const
{
    const Exiv2::Exifdatum* d = find(e.key);
    if (!d)
        return false;
    switch (e.part) {
    case PropertyPart::None:
        return false;
    case PropertyPart::Value:
        return readValue(e, *d, out);
    case PropertyPart::Numerators:
    case PropertyPart::Denominators: {
        Rationals r;
        if (!readRationals(*d, e.type, e.count, r))
            return false;
        const std::vector<int64_t>& part = e.part == PropertyPart::Numerators ? r.numerators : r.denominators;
        if (e.count == 1) {
            if (e.type == TagType::SRational && e.part == PropertyPart::Numerators)
                out = PropertyValue::fromInt32(int32_t(part[0]));
            else
                out = PropertyValue::fromUInt32(uint32_t(part[0]));
        } else {
            out = PropertyValue::fromUInt32Vector(std::vector<uint32_t>(part.begin(), part.end()));
        }
        return true;
    }
    case PropertyPart::DerivedText: {
        PropertyValue code;
        if (!readValue(e, *d, code))
            return false;
        std::string text = d->print(&exif);
        if (text.size() > kMaxTextBytes)
            return false;
        out = PropertyValue::fromText(text);
        return true;
    }
    case PropertyPart::Decimal: {
        Rationals r;
        if (!readRationals(*d, e.type, 3, r))
            return false;
        double degrees = double(r.numerators[0]) / double(r.denominators[0]) +
                         double(r.numerators[1]) / double(r.denominators[1]) / 60.0 +
                         double(r.numerators[2]) / double(r.denominators[2]) / 3600.0;
        // South and west are the negative halves.
        const std::string refKey = std::string(e.key) + "Ref";
        if (const Exiv2::Exifdatum* ref = find(refKey.c_str())) {
            std::string text;
            if (readText(*ref, text) && (text == "S" || text == "W"))
                degrees = -degrees;
        }
        out = PropertyValue::fromDouble(degrees);
        return true;
    }
    }
    return false;
}

PhotoPropertyReader::PhotoPropertyReader(std::unique_ptr<Data> data) : data_(std::move(data)) {}
PhotoPropertyReader::~PhotoPropertyReader() = default;

namespace {

// ---- The EXIF block, found and walked by the layer itself ----
// Exiv2 is never handed a whole file: it would also parse the ICC profile, the XMP packet
// and the IPTC records, which nothing here reads and whose cost a hostile file can make
// quadratic (ICC segments that never complete) or many times its size (a large XMP
// packet). The container is searched for its EXIF block here, and the block's own
// directories (the image's, the Exif and the GPS one) are walked here too: only the tags
// the name table uses are handed to Exiv2, one value each, so the work stays within a
// pass over those three directories whatever the block holds (maker notes are kept as
// bytes, never parsed).

// The text of a PNG raw profile is inflated only this far: twice the bytes of an EXIF
// block far beyond any camera's, in hexadecimal digits.
constexpr size_t kMaxRawProfileText = size_t(16) << 20;

struct Block {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The TIFF block of the first APP1 "Exif" segment before the scan.
bool findJpegExif(const uint8_t* d, size_t n, Block& out)
{
    size_t at = 2;
    while (at + 2 <= n) {
        if (d[at] != 0xFF)
            return false;
        const uint8_t marker = d[at + 1];
        if (marker == 0xFF) { // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 || at + 4 > n)
            return false;
        const size_t length = size_t(d[at + 2]) << 8 | d[at + 3];
        if (length < 2 || length > n - at - 2)
            return false;
        if (marker == 0xE1 && length >= 2 + 6 && std::memcmp(d + at + 4, "Exif\0\0", 6) == 0) {
            out = {d + at + 10, length - 8};
            return true;
        }
        at += 2 + length;
    }
    return false;
}

// Inflates a zlib stream, at most `limit` bytes of it; false when it is damaged or longer.
bool inflateBounded(const uint8_t* in, size_t size, size_t limit, std::string& out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    out.clear();
    char buffer[16384];
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(std::min<size_t>(size, std::numeric_limits<uInt>::max()));
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        const size_t got = sizeof buffer - z.avail_out;
        if (out.size() + got > limit) {
            status = Z_MEM_ERROR;
            break;
        }
        out.append(buffer, got);
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The EXIF block of a raw profile text as ImageMagick and Exiv2 write it ("\nexif\n",
// the byte count, then hexadecimal digits): the bytes after its "Exif\0\0" header.
bool rawProfileExif(const std::string& text, std::vector<uint8_t>& out)
{
    size_t at = text.find('\n', 1);
    if (at == std::string::npos)
        return false;
    while (at < text.size() && (text[at] == '\n' || text[at] == ' ' || text[at] == '\0'))
        ++at;
    uint64_t length = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        length = std::min<uint64_t>(length * 10 + uint64_t(text[at] - '0'), text.size());
    if (length == 0 || length > (text.size() - at) / 2)
        return false;
    out.clear();
    out.reserve(size_t(length));
    int high = -1;
    for (; at < text.size() && out.size() < length; ++at) {
        const int v = hexDigit(text[at]);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(uint8_t(high << 4 | v));
            high = -1;
        }
    }
    if (out.size() != length)
        return false;
    static const uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    const auto found = std::search(out.begin(), out.end(), kHeader, kHeader + 6);
    if (found == out.end())
        return false;
    out.erase(out.begin(), found + 6);
    return true;
}

// The text of a tEXt, zTXt or iTXt chunk when its keyword names an EXIF raw profile.
bool rawProfileText(const uint8_t* type, const uint8_t* body, size_t size, std::string& text)
{
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(body, 0, std::min<size_t>(size, 80)));
    if (!nul)
        return false;
    const std::string keyword(reinterpret_cast<const char*>(body), size_t(nul - body));
    if (keyword != "Raw profile type exif" && keyword != "Raw profile type APP1")
        return false;
    const uint8_t* at = nul + 1;
    const uint8_t* end = body + size;
    bool compressed = false;
    if (std::memcmp(type, "zTXt", 4) == 0) {
        if (at >= end || *at != 0)
            return false;
        ++at;
        compressed = true;
    } else if (std::memcmp(type, "iTXt", 4) == 0) {
        if (end - at < 2)
            return false;
        compressed = at[0] != 0;
        at += 2;
        for (int field = 0; field < 2; ++field) { // language tag, translated keyword
            const uint8_t* z = static_cast<const uint8_t*>(std::memchr(at, 0, size_t(end - at)));
            if (!z)
                return false;
            at = z + 1;
        }
    }
    if (compressed)
        return inflateBounded(at, size_t(end - at), kMaxRawProfileText, text);
    if (size_t(end - at) > kMaxRawProfileText)
        return false;
    text.assign(reinterpret_cast<const char*>(at), size_t(end - at));
    return true;
}

// The EXIF block of a PNG: its eXIf chunk, or the first raw profile text that names one.
bool findPngExif(const uint8_t* d, size_t n, std::vector<uint8_t>& owned, Block& out)
{
    bool textTried = false;
    for (size_t at = 8; at + 12 <= n;) {
        const uint64_t length = bigEndian32(d + at);
        if (length > n - at - 12)
            return false;
        const uint8_t* type = d + at + 4;
        const uint8_t* body = d + at + 8;
        if (std::memcmp(type, "IEND", 4) == 0)
            return false;
        if (std::memcmp(type, "eXIf", 4) == 0) {
            out = {body, size_t(length)};
            return true;
        }
        const bool text = std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 ||
                          std::memcmp(type, "iTXt", 4) == 0;
        std::string profile;
        if (text && !textTried && rawProfileText(type, body, size_t(length), profile)) {
            // Only the first: a file of many large raw profiles costs one inflation.
            textTried = true;
            if (rawProfileExif(profile, owned)) {
                out = {owned.data(), owned.size()};
                return true;
            }
        }
        at += size_t(12 + length);
    }
    return false;
}

bool isTiffOrder(const uint8_t* d, size_t n, bool& little)
{
    if (n < 8 || d[0] != d[1] || (d[0] != 'I' && d[0] != 'M'))
        return false;
    little = d[0] == 'I';
    return true;
}

// The bytes of one value of a TIFF type; 0 for a type no tag of the table has.
uint64_t tiffTypeBytes(uint16_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7:
        return 1;
    case 3: case 8:
        return 2;
    case 4: case 9: case 11: case 13:
        return 4;
    case 5: case 10: case 12:
        return 8;
    default:
        return 0;
    }
}

// The tags the table reads, by directory and tag number.
struct WantedTag {
    int directory; // 0 image, 1 Exif, 2 GPS
    uint16_t tag;
    bool operator<(const WantedTag& o) const { return directory != o.directory ? directory < o.directory : tag < o.tag; }
};

const char* const kDirectoryGroups[3] = {"Image", "Photo", "GPSInfo"};

// A tag the table reads, and the largest value of it any reader takes: a larger one reads
// empty, so it is left out unread.
struct Wanted {
    Exiv2::ExifKey key;
    uint64_t limit;
};

const std::map<WantedTag, Wanted>& wantedTags()
{
    static const std::map<WantedTag, Wanted> wanted = [] {
        std::map<WantedTag, Wanted> m;
        const auto add = [&](const char* key, TagType type) {
            const Exiv2::ExifKey k(key);
            const bool blob = type == TagType::Blob || type == TagType::ByteBlob;
            for (int dir = 0; dir < 3; ++dir)
                if (k.groupName() == kDirectoryGroups[dir])
                    m.emplace(WantedTag{dir, k.tag()}, Wanted{k, blob ? kMaxBlobBytes : kMaxTextBytes});
        };
        for (const NameEntry& e : kNames)
            add(e.key, e.type);
        add("Exif.GPSInfo.GPSTimeStamp", TagType::Rational); // read beside the GPS date
        return m;
    }();
    return wanted;
}

struct TiffWalk {
    const uint8_t* d;
    size_t n;
    bool little;
    Exiv2::ExifData& exif;
    std::set<WantedTag> taken; // the tags already read

    uint16_t get16(size_t at) const
    {
        return little ? uint16_t(d[at] | d[at + 1] << 8) : uint16_t(d[at] << 8 | d[at + 1]);
    }
    uint32_t get32(size_t at) const
    {
        return little ? uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
                            uint32_t(d[at + 3]) << 24
                      : bigEndian32(d + at);
    }

    // Adds the wanted tags of the directory at offset; gives the offsets of the Exif and
    // GPS directories it points to (0 when none).
    void directory(uint32_t offset, int dir, uint32_t* exifAt, uint32_t* gpsAt)
    {
        if (offset < 8 || offset > n || n - offset < 2)
            return;
        const size_t count = std::min<size_t>(get16(offset), (n - offset - 2) / 12);
        const Exiv2::ByteOrder order = little ? Exiv2::littleEndian : Exiv2::bigEndian;
        const std::map<WantedTag, Wanted>& wanted = wantedTags();
        for (size_t i = 0; i < count; ++i) {
            const size_t entry = offset + 2 + i * 12;
            const uint16_t tag = get16(entry);
            const uint16_t type = get16(entry + 2);
            const uint64_t bytes = uint64_t(get32(entry + 4)) * tiffTypeBytes(type);
            if (bytes == 0 || bytes > kMaxBlobBytes)
                continue;
            size_t at = entry + 8;
            if (bytes > 4) {
                at = get32(entry + 8);
                if (at > n || bytes > n - at)
                    continue;
            }
            const bool pointer = dir == 0 && (type == 4 || type == 9 || type == 13);
            if (pointer && tag == 0x8769 && exifAt)
                *exifAt = get32(at);
            if (pointer && tag == 0x8825 && gpsAt)
                *gpsAt = get32(at);
            const auto found = wanted.find(WantedTag{dir, tag});
            // The first of a repeated tag is the one read: a directory of thousands of
            // entries all pointing at one large value is read once.
            if (found == wanted.end() || !taken.insert(WantedTag{dir, tag}).second)
                continue;
            if (bytes > found->second.limit)
                continue;
            Exiv2::TypeId typeId = Exiv2::TypeId(type);
            // Exiv2 reads the comment tags' undefined bytes as a comment, with its charset.
            if (typeId == Exiv2::undefined && found->second.key.defaultTypeId() == Exiv2::comment)
                typeId = Exiv2::comment;
            Exiv2::Value::AutoPtr value = Exiv2::Value::create(typeId);
            value->read(d + at, long(bytes), order);
            exif.add(found->second.key, value.get());
        }
    }
};

// Reads the table's tags of a TIFF-structured block (a TIFF header, then directories)
// whose header carries one of the given magic numbers; false when it has no such header.
bool readTiffBlock(const uint8_t* d, size_t n, std::initializer_list<uint16_t> magics, Exiv2::ExifData& exif)
{
    bool little = true;
    if (!d || !isTiffOrder(d, n, little))
        return false;
    TiffWalk walk{d, n, little, exif, {}};
    const uint16_t magic = walk.get16(2);
    if (std::find(magics.begin(), magics.end(), magic) == magics.end())
        return false;
    uint32_t exifAt = 0, gpsAt = 0;
    walk.directory(walk.get32(4), 0, &exifAt, &gpsAt);
    walk.directory(exifAt, 1, nullptr, nullptr);
    walk.directory(gpsAt, 2, nullptr, nullptr);
    return true;
}

// The TIFF magic number, and the ones Olympus raw files use in its place.
constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kOrfMagics[] = {0x4F52, 0x5352};

bool startsWith(const uint8_t* d, size_t n, const char* magic, size_t m)
{
    return n >= m && std::memcmp(d, magic, m) == 0;
}

// A camera raw format of another structure than TIFF, whose metadata Exiv2's reader for
// the format finds (Canon's CR3 and CRW, Fujifilm's RAF, Panasonic's RW2, Minolta's MRW).
// HEIF is of the same structure as CR3 but hands its EXIF item over through libheif.
bool isOtherRawFormat(Exiv2::BasicIo& io, const uint8_t* bytes, size_t size)
{
    const int type = Exiv2::ImageFactory::getType(io);
    if (type == Exiv2::ImageType::bmff)
        return size >= 12 && std::memcmp(bytes + 4, "ftypcrx ", 8) == 0;
    return type == Exiv2::ImageType::crw || type == Exiv2::ImageType::raf || type == Exiv2::ImageType::rw2 ||
           type == Exiv2::ImageType::mrw;
}

// The metadata of a camera raw file of another structure, through Exiv2's reader for it.
std::unique_ptr<PhotoPropertyReader::Data> readOtherRaw(const uint8_t* bytes, size_t size)
{
    if (size > size_t(std::numeric_limits<long>::max()))
        return nullptr;
    Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo(bytes, long(size)));
    if (!isOtherRawFormat(*io, bytes, size))
        return nullptr;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (!image.get())
        return nullptr;
    image->readMetadata();
    auto data = std::make_unique<PhotoPropertyReader::Data>();
    data->exif = image->exifData();
    return data;
}

std::unique_ptr<PhotoPropertyReader::Data> readFileBytes(const uint8_t* d, size_t n)
{
    auto data = std::make_unique<PhotoPropertyReader::Data>();
    Block block;
    std::vector<uint8_t> owned;
    if (startsWith(d, n, "\xFF\xD8\xFF", 3)) {
        if (findJpegExif(d, n, block))
            readTiffBlock(block.data, block.size, {kTiffMagic}, data->exif);
        return data;
    }
    if (startsWith(d, n, "\x89PNG\r\n\x1A\n", 8)) {
        if (findPngExif(d, n, owned, block))
            readTiffBlock(block.data, block.size, {kTiffMagic}, data->exif);
        return data;
    }
    if (readTiffBlock(d, n, {kTiffMagic, kOrfMagics[0], kOrfMagics[1]}, data->exif))
        return data;
    return readOtherRaw(d, n);
}

} // namespace

std::unique_ptr<PhotoPropertyReader> PhotoPropertyReader::fromFile(const std::string& path)
{
    // Through the one door for outside files: a regular file only (a FIFO would block, a
    // name with a URL scheme is only ever a local file).
    std::vector<unsigned char> bytes;
    if (!readRegularFile(path, size_t(kMaxImageFileBytes), bytes))
        return nullptr;
    return fromFileBytes(bytes.data(), bytes.size());
}

std::unique_ptr<PhotoPropertyReader> PhotoPropertyReader::fromFileBytes(const uint8_t* bytes, size_t size)
{
    if (!bytes || size == 0)
        return nullptr;
    initialiseExiv2();
    std::unique_ptr<Data> data;
    try {
        data = readFileBytes(bytes, size);
    } catch (...) {
    }
    if (!data)
        return nullptr;
    return std::unique_ptr<PhotoPropertyReader>(new PhotoPropertyReader(std::move(data)));
}

std::unique_ptr<PhotoPropertyReader> PhotoPropertyReader::fromExifBlock(const uint8_t* bytes, size_t size)
{
    if (bytes && size >= 6 && std::memcmp(bytes, "Exif\0\0", 6) == 0) {
        bytes += 6;
        size -= 6;
    }
    if (!bytes || size < 8)
        return nullptr;
    initialiseExiv2();
    try {
        auto data = std::make_unique<Data>();
        if (!readTiffBlock(bytes, size, {kTiffMagic}, data->exif))
            return nullptr;
        return std::unique_ptr<PhotoPropertyReader>(new PhotoPropertyReader(std::move(data)));
    } catch (...) {
        return nullptr;
    }
}

bool PhotoPropertyReader::get(const char* name, PropertyValue& value) const
{
    value.clear();
    const NameEntry* e = findName(name);
    if (!e)
        return false;
    try {
        if (data_->read(*e, value))
            return true;
    } catch (...) {
    }
    value.clear();
    return false;
}

// ---------------------------------------------------------------------------------------
// Writing

namespace {

// The closest fraction to v with numerator and denominator inside 32 bits (continued
// fractions); false for negative, infinite or too large values.
bool doubleToRational(double v, bool isSigned, int64_t& num, int64_t& den)
{
    const double limit = isSigned ? 2147483647.0 : 4294967295.0;
    if (!std::isfinite(v) || std::fabs(v) > limit || (!isSigned && v < 0))
        return false;
    const bool negative = v < 0;
    double x = std::fabs(v);
    int64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0; // convergents h/k
    for (int i = 0; i < 32; ++i) {
        const double a = std::floor(x);
        const int64_t h2 = int64_t(a) * h1 + h0;
        const int64_t k2 = int64_t(a) * k1 + k0;
        if (double(h2) > limit || double(k2) > limit)
            break;
        h0 = h1; h1 = h2; k0 = k1; k1 = k2;
        const double frac = x - a;
        if (frac < 1e-12 || std::fabs(double(h1) / double(k1) - std::fabs(v)) < 1e-12 * std::fabs(v))
            break;
        x = 1.0 / frac;
    }
    if (k1 == 0)
        return false;
    num = negative ? -h1 : h1;
    den = k1;
    return true;
}

struct PendingTag {
    const NameEntry* entry = nullptr; // the first name that recorded into this tag
    bool hasValue = false;
    PropertyValue value;
    std::vector<int64_t> numerators;
    std::vector<int64_t> denominators;
};

// The numbers of a numerator or denominator value as the tag takes them.
bool rationalPart(const NameEntry& e, const PropertyValue& v, std::vector<int64_t>& out)
{
    out.clear();
    if (e.type == TagType::SRational && v.kind() == PropertyValue::Int32 && e.count == 1) {
        out.push_back(v.int32Value());
    } else {
        std::vector<uint32_t> values;
        if (!v.toUInt32Vector(values) || values.size() != size_t(e.count))
            return false;
        for (uint32_t x : values) {
            if (e.type == TagType::SRational && x > 2147483647u)
                return false;
            out.push_back(x);
        }
    }
    if (e.part == PropertyPart::Denominators)
        for (int64_t d : out)
            if (d <= 0)
                return false;
    return true;
}

// Whether a value fits the tag of a Value part.
bool valueFits(const NameEntry& e, const PropertyValue& v)
{
    switch (e.type) {
    case TagType::Rational:
    case TagType::SRational: {
        int64_t n, d;
        return e.count == 1 && v.kind() == PropertyValue::Double &&
               doubleToRational(v.doubleValue(), e.type == TagType::SRational, n, d);
    }
    case TagType::Short16:
    case TagType::Short32:
    case TagType::Byte16: {
        std::vector<uint32_t> n;
        const uint32_t limit = e.type == TagType::Byte16 ? 255u : 65535u;
        return (v.kind() == PropertyValue::UInt16 || v.kind() == PropertyValue::UInt32) &&
               v.toUInt32Vector(n, 1) && n[0] <= limit;
    }
    case TagType::Ascii:
    case TagType::Comment:
    case TagType::UndefinedText:
        return v.kind() == PropertyValue::Text && v.text().size() <= kMaxTextBytes &&
               (e.type != TagType::UndefinedText || v.text().size() <= 64);
    case TagType::Blob:
    case TagType::ByteBlob:
        return v.kind() == PropertyValue::Bytes && !v.bytes().empty() && v.bytes().size() <= kMaxBlobBytes;
    case TagType::DateTime:
    case TagType::GpsDate:
        return v.kind() == PropertyValue::Date && isValidPropertyDate(v.date());
    }
    return false;
}

std::string twoDigits(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string exifDateText(const PropertyDate& d)
{
    char b[32];
    std::snprintf(b, sizeof b, "%04d:%02d:%02d", d.year, d.month, d.day);
    return b;
}

void setRationals(Exiv2::ExifData& exif, const char* key, bool isSigned, const std::vector<int64_t>& nums,
                  const std::vector<int64_t>& dens)
{
    if (isSigned) {
        Exiv2::RationalValue value;
        for (size_t i = 0; i < nums.size(); ++i)
            value.value_.push_back(Exiv2::Rational(int32_t(nums[i]), int32_t(dens[i])));
        exif[key].setValue(&value);
    } else {
        Exiv2::URationalValue value;
        for (size_t i = 0; i < nums.size(); ++i)
            value.value_.push_back(Exiv2::URational(uint32_t(nums[i]), uint32_t(dens[i])));
        exif[key].setValue(&value);
    }
}

void setBytes(Exiv2::ExifData& exif, const char* key, Exiv2::TypeId type, const uint8_t* bytes, size_t size)
{
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
    value->read(bytes, long(size), Exiv2::littleEndian);
    exif[key].setValue(value.get());
}

void setText(Exiv2::ExifData& exif, const char* key, const std::string& text)
{
    const Exiv2::AsciiValue value(text);
    exif[key].setValue(&value);
}

void writeTag(Exiv2::ExifData& exif, const PendingTag& tag)
{
    const NameEntry& e = *tag.entry;
    switch (e.type) {
    case TagType::Rational:
    case TagType::SRational: {
        const bool isSigned = e.type == TagType::SRational;
        if (tag.numerators.size() == size_t(e.count) && tag.denominators.size() == size_t(e.count)) {
            setRationals(exif, e.key, isSigned, tag.numerators, tag.denominators);
        } else if (tag.hasValue) {
            int64_t n, d;
            if (doubleToRational(tag.value.doubleValue(), isSigned, n, d))
                setRationals(exif, e.key, isSigned, {n}, {d});
        }
        return;
    }
    case TagType::Short16:
    case TagType::Short32: {
        std::vector<uint32_t> n;
        tag.value.toUInt32Vector(n, 1);
        Exiv2::UShortValue value;
        value.value_.push_back(uint16_t(n[0]));
        exif[e.key].setValue(&value);
        return;
    }
    case TagType::Byte16: {
        std::vector<uint32_t> n;
        tag.value.toUInt32Vector(n, 1);
        const uint8_t b = uint8_t(n[0]);
        setBytes(exif, e.key, Exiv2::unsignedByte, &b, 1);
        return;
    }
    case TagType::Ascii:
        setText(exif, e.key, tag.value.text());
        return;
    case TagType::Comment: {
        bool ascii = true;
        for (unsigned char c : tag.value.text())
            ascii = ascii && c < 128;
        Exiv2::CommentValue value;
        value.read(std::string(ascii ? "charset=Ascii " : "charset=Unicode ") + tag.value.text());
        exif[e.key].setValue(&value);
        return;
    }
    case TagType::UndefinedText:
        setBytes(exif, e.key, Exiv2::undefined, reinterpret_cast<const uint8_t*>(tag.value.text().data()),
                 tag.value.text().size());
        return;
    case TagType::Blob:
        setBytes(exif, e.key, Exiv2::undefined, tag.value.bytes().data(), tag.value.bytes().size());
        return;
    case TagType::ByteBlob:
        setBytes(exif, e.key, Exiv2::unsignedByte, tag.value.bytes().data(), tag.value.bytes().size());
        return;
    case TagType::DateTime: {
        const PropertyDate& d = tag.value.date();
        setText(exif, e.key, exifDateText(d) + " " + twoDigits(d.hour) + ":" + twoDigits(d.minute) + ":" +
                                 twoDigits(d.second));
        return;
    }
    case TagType::GpsDate: {
        const PropertyDate& d = tag.value.date();
        setText(exif, e.key, exifDateText(d));
        setRationals(exif, "Exif.GPSInfo.GPSTimeStamp", false, {d.hour, d.minute, d.second}, {1, 1, 1});
        return;
    }
    }
}

} // namespace

struct PhotoPropertyWriter::Data {
    std::vector<std::string> order; // EXIF keys in the order they were first recorded
    std::map<std::string, PendingTag> tags;
};

PhotoPropertyWriter::PhotoPropertyWriter() : data_(std::make_unique<Data>()) {}
PhotoPropertyWriter::~PhotoPropertyWriter() = default;

bool PhotoPropertyWriter::set(const char* name, const PropertyValue& value)
{
    const NameEntry* e = findName(name);
    if (!e || value.isEmpty())
        return false;
    if (e->part != PropertyPart::Value && e->part != PropertyPart::Numerators &&
        e->part != PropertyPart::Denominators)
        return false;
    const bool rational = e->type == TagType::Rational || e->type == TagType::SRational;
    if (e->part != PropertyPart::Value && !rational)
        return false;

    std::vector<int64_t> numbers;
    if (e->part == PropertyPart::Value) {
        if (!valueFits(*e, value))
            return false;
    } else if (!rationalPart(*e, value, numbers)) {
        return false;
    }

    auto found = data_->tags.find(e->key);
    if (found == data_->tags.end()) {
        found = data_->tags.emplace(e->key, PendingTag()).first;
        found->second.entry = e;
        data_->order.push_back(e->key);
    }
    PendingTag& tag = found->second;
    switch (e->part) {
    case PropertyPart::Value:
        if (tag.hasValue)
            return false;
        tag.hasValue = true;
        tag.value = value;
        return true;
    case PropertyPart::Numerators:
        if (!tag.numerators.empty())
            return false;
        tag.numerators = numbers;
        return true;
    case PropertyPart::Denominators:
        if (!tag.denominators.empty())
            return false;
        tag.denominators = numbers;
        return true;
    default:
        return false;
    }
}

bool PhotoPropertyWriter::empty() const
{
    return data_->tags.empty();
}

bool PhotoPropertyWriter::writeInto(std::vector<uint8_t>& fileBytes) const
{
    if (fileBytes.empty() || fileBytes.size() > size_t(std::numeric_limits<long>::max()))
        return false;
    initialiseExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(fileBytes.data(), long(fileBytes.size()));
        if (!image.get())
            return false;
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        for (const std::string& key : data_->order)
            writeTag(exif, data_->tags.at(key));
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return false;
        const long size = io.size();
        std::vector<uint8_t> out(size_t(size > 0 ? size : 0));
        const long got = out.empty() ? 0 : io.read(out.data(), size);
        io.close();
        if (got != size || out.empty())
            return false;
        fileBytes.swap(out);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace platform
