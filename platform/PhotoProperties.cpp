// The photo property layer over Exiv2. One table says where each property name lives
// (EXIF key, the part of the tag it stands for, the tag's expected type and count);
// reading checks a tag against that before it hands out a value, writing builds the
// tag with that type. Every Exiv2 call sits inside a try block: Exiv2 reports damaged
// metadata by throwing, and nothing of it may reach the callers.

#include "platform/PhotoProperties.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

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

std::unique_ptr<PhotoPropertyReader::Data> readImage(Exiv2::BasicIo::AutoPtr io)
{
    initialiseExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get())
            return nullptr;
        image->readMetadata();
        auto data = std::make_unique<PhotoPropertyReader::Data>();
        data->exif = image->exifData();
        return data;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

std::unique_ptr<PhotoPropertyReader> PhotoPropertyReader::fromFile(const std::string& path)
{
    // A FileIo of our own: Exiv2's factory would read names with a URL scheme (http:, ftp:) from the network.
    std::unique_ptr<Data> data;
    try {
        data = readImage(Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(path)));
    } catch (...) {
    }
    if (!data)
        return nullptr;
    return std::unique_ptr<PhotoPropertyReader>(new PhotoPropertyReader(std::move(data)));
}

std::unique_ptr<PhotoPropertyReader> PhotoPropertyReader::fromFileBytes(const uint8_t* bytes, size_t size)
{
    if (!bytes || size == 0 || size > size_t(std::numeric_limits<long>::max()))
        return nullptr;
    std::unique_ptr<Data> data;
    try {
        data = readImage(Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(bytes, long(size))));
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
    if (!bytes || size < 8 || size > size_t(std::numeric_limits<long>::max()))
        return nullptr;
    initialiseExiv2();
    try {
        auto data = std::make_unique<Data>();
        Exiv2::ExifParser::decode(data->exif, bytes, uint32_t(size));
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
