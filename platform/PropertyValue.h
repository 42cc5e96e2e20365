#pragma once
// One photo property value as the property layer hands it out: empty, a number, up to
// ten unsigned 32-bit numbers, a text, a date or bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A date and time of day in the photo's own local time, fields as written on a calendar.
struct PropertyDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
};

class PropertyValue {
public:
    enum Kind : int {
        Empty,
        Double,
        UInt16,
        UInt32,
        Int32,        // the numerators of signed rationals
        UInt32Vector, // 1..kMaxVectorCount values
        Text,         // UTF-8
        Date,
        Bytes,
    };
    static constexpr size_t kMaxVectorCount = 10;

    PropertyValue() = default;

    static PropertyValue fromDouble(double v);
    static PropertyValue fromUInt16(uint16_t v);
    static PropertyValue fromUInt32(uint32_t v);
    static PropertyValue fromInt32(int32_t v);
    // Empty when the list is empty or longer than kMaxVectorCount.
    static PropertyValue fromUInt32Vector(const std::vector<uint32_t>& v);
    static PropertyValue fromText(const std::string& v);
    static PropertyValue fromDate(const PropertyDate& v);
    static PropertyValue fromBytes(const std::vector<uint8_t>& v);

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Empty; }
    void clear();

    // The member of each kind; 0 or empty when the value is of another kind.
    double doubleValue() const { return kind_ == Double ? number_ : 0.0; }
    uint16_t uint16Value() const { return kind_ == UInt16 ? uint16_t(integer_) : 0; }
    uint32_t uint32Value() const { return kind_ == UInt32 ? uint32_t(integer_) : 0; }
    int32_t int32Value() const { return kind_ == Int32 ? int32_t(integer_) : 0; }
    const std::string& text() const { return text_; }
    const std::vector<uint32_t>& vector() const { return vector_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    const PropertyDate& date() const { return date_; }

    // The value as text: empty gives "", numbers their decimal text, a vector its numbers
    // joined by "; ", a date "YYYY/MM/DD HH:MM:SS". False for bytes.
    bool toText(std::string& out) const;
    // True for a date only.
    bool toDate(PropertyDate& out) const;
    // The value as unsigned numbers: one for a single unsigned number, the list of a
    // vector. False for every other kind and when the list holds more than maxCount.
    bool toUInt32Vector(std::vector<uint32_t>& out, size_t maxCount = kMaxVectorCount) const;

    bool operator==(const PropertyValue& other) const;
    bool operator!=(const PropertyValue& other) const { return !(*this == other); }

private:
    Kind kind_ = Empty;
    double number_ = 0.0;
    int64_t integer_ = 0;
    std::string text_;
    std::vector<uint32_t> vector_;
    std::vector<uint8_t> bytes_;
    PropertyDate date_;
};

// True when the fields name a real calendar date and time of day (years 1..9999).
bool isValidPropertyDate(const PropertyDate& date);

} // namespace platform
