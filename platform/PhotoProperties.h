#pragma once
// The photo property layer: a photo's EXIF tags read and written by the property names
// of the desktop photo system ("System.Photo.FNumber", "System.GPS.LatitudeNumerator").
// The EXIF block is found and walked here, its values held and written through Exiv2; no
// Exiv2 type or error leaves this layer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PropertyValue.h"

namespace platform {

// What a property name stands for in its tag.
enum class PropertyPart : int {
    None,         // no EXIF home: reads empty, is never written
    Value,        // the tag's own value (a single rational read as a double)
    Numerators,   // the numerators of a rational tag (one number, or a list)
    Denominators, // the denominators of a rational tag
    DerivedText,  // the tag's value described in words; read only
    Decimal,      // degrees, minutes and seconds as decimal degrees; read only
};

// Where a property name lives: its EXIF key (empty for None) and the part it stands for.
struct PropertyHome {
    const char* exifKey = "";
    PropertyPart part = PropertyPart::None;
};

// The home of a name; {"", None} for a name the table does not know.
PropertyHome propertyHome(const char* name);

// Reads the properties of one photo. Every value is checked against the tag's expected
// type and count; a tag that does not fit (a latitude of two rationals, a zero
// denominator, an over-long text) reads empty.
class PhotoPropertyReader {
public:
    ~PhotoPropertyReader();
    PhotoPropertyReader(const PhotoPropertyReader&) = delete;
    PhotoPropertyReader& operator=(const PhotoPropertyReader&) = delete;

    // The metadata of an image file on disk (a regular file only; the path is only ever
    // a local file), or null when its format carries none that can be read or the file
    // is damaged.
    static std::unique_ptr<PhotoPropertyReader> fromFile(const std::string& path);
    // The same for a whole image file held in memory: the EXIF block of a JPEG (its APP1
    // segment), a PNG (its eXIf chunk or raw profile text) or a TIFF (its own directories),
    // or what Exiv2 finds in a camera raw file of another structure. No other metadata is
    // read.
    static std::unique_ptr<PhotoPropertyReader> fromFileBytes(const uint8_t* data, size_t size);
    // A bare EXIF block (a TIFF header and its directories, an "Exif\0\0" prefix allowed),
    // as HEIF files and camera raw libraries hand it out; null when it does not parse.
    static std::unique_ptr<PhotoPropertyReader> fromExifBlock(const uint8_t* data, size_t size);

    // Fills value by name; false (and value empty) when the photo has no fitting tag.
    bool get(const char* name, PropertyValue& value) const;

    struct Data;

private:
    explicit PhotoPropertyReader(std::unique_ptr<Data> data);
    std::unique_ptr<Data> data_;
};

// Collects property values by name and writes them into an encoded image file. Each
// tag is written once: a rational takes its numerators and denominators when both were
// given (exact), else its double value; derived texts and names without a home are refused.
class PhotoPropertyWriter {
public:
    PhotoPropertyWriter();
    ~PhotoPropertyWriter();
    PhotoPropertyWriter(const PhotoPropertyWriter&) = delete;
    PhotoPropertyWriter& operator=(const PhotoPropertyWriter&) = delete;

    // False when the name has no writable home or the value does not fit its tag;
    // nothing is recorded then. A later value for an already recorded part is ignored.
    bool set(const char* name, const PropertyValue& value);
    // Whether anything was recorded.
    bool empty() const;

    // Merges the recorded tags into the metadata of the JPEG, PNG or TIFF file in
    // memory, keeping what the file already carries (its colour profile, its image
    // structure). False, with the bytes unchanged, when the file cannot take them.
    bool writeInto(std::vector<uint8_t>& fileBytes) const;

    struct Data;

private:
    std::unique_ptr<Data> data_;
};

} // namespace platform
