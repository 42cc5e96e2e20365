/*
 * Builds tagged values, converts them to text, dates or number lists, and compares them. Each
 * factory starts from an empty value and sets the kind together with the one member that kind
 * uses, leaving the others at their defaults. The conversions and the comparison look at that kind
 * first, so a kind they do not handle ends in false instead of a coerced value. The calendar check
 * stands apart: neither fromDate nor toDate calls it, so a caller who needs a real date has to run
 * it.
 */
#include "platform/PropertyValue.h"

#include <cstdio>

namespace platform {

PropertyValue PropertyValue::fromDouble(double v)
{
    PropertyValue p;
    p.kind_ = Double;
    p.number_ = v;
    return p;
}

PropertyValue PropertyValue::fromUInt16(uint16_t v)
{
    PropertyValue p;
    p.kind_ = UInt16;
    p.integer_ = v;
    return p;
}

PropertyValue PropertyValue::fromUInt32(uint32_t v)
{
    PropertyValue p;
    p.kind_ = UInt32;
    p.integer_ = v;
    return p;
}

PropertyValue PropertyValue::fromInt32(int32_t v)
{
    PropertyValue p;
    p.kind_ = Int32;
    p.integer_ = v;
    return p;
}

PropertyValue PropertyValue::fromUInt32Vector(const std::vector<uint32_t>& v)
{
    PropertyValue p;
    // An empty or over-long list comes back as an Empty value, not a shortened one: 11 numbers
    // give Empty, 10 are kept.
    if (v.empty() || v.size() > kMaxVectorCount)
        return p;
    p.kind_ = UInt32Vector;
    p.vector_ = v;
    return p;
}

PropertyValue PropertyValue::fromText(const std::string& v)
{
    PropertyValue p;
    p.kind_ = Text;
    p.text_ = v;
    return p;
}

PropertyValue PropertyValue::fromDate(const PropertyDate& v)
{
    PropertyValue p;
    p.kind_ = Date;
    p.date_ = v;
    return p;
}

PropertyValue PropertyValue::fromBytes(const std::vector<uint8_t>& v)
{
    PropertyValue p;
    p.kind_ = Bytes;
    p.bytes_ = v;
    return p;
}

void PropertyValue::clear()
{
    *this = PropertyValue();
}

bool PropertyValue::toText(std::string& out) const
{
    char buffer[64];
    switch (kind_) {
    case Empty:
        out.clear();
        return true;
    case Double:
        // Fifteen significant digits hide binary rounding: 0.1 prints as 0.1, where seventeen
        // would show 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.15g", number_);
        out = buffer;
        return true;
    case UInt16:
    case UInt32:
    case Int32:
        out = std::to_string(integer_);
        return true;
    case UInt32Vector:
        out.clear();
        for (size_t i = 0; i < vector_.size(); ++i) {
            if (i > 0)
                out += "; ";
            out += std::to_string(vector_[i]);
        }
        return true;
    case Text:
        out = text_;
        return true;
    case Date:
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", date_.year, date_.month,
                      date_.day, date_.hour, date_.minute, date_.second);
        out = buffer;
        return true;
    case Bytes:
        break;
    }
    return false;
}

bool PropertyValue::toDate(PropertyDate& out) const
{
    if (kind_ != Date)
        return false;
    out = date_;
    return true;
}

bool PropertyValue::toUInt32Vector(std::vector<uint32_t>& out, size_t maxCount) const
{
    // Int32 is left out because it can be negative; a UInt16 of 7 becomes the list {7}.
    if (kind_ == UInt16 || kind_ == UInt32) {
        if (maxCount < 1)
            return false;
        out.assign(1, uint32_t(integer_));
        return true;
    }
    if (kind_ != UInt32Vector || vector_.size() > maxCount)
        return false;
    out = vector_;
    return true;
}

bool PropertyValue::operator==(const PropertyValue& o) const
{
    // Kinds must match before contents count, so a UInt16 of 5 differs from a UInt32 of 5.
    if (kind_ != o.kind_)
        return false;
    switch (kind_) {
    case Empty:
        return true;
    case Double:
        return number_ == o.number_;
    case UInt16:
    case UInt32:
    case Int32:
        return integer_ == o.integer_;
    case UInt32Vector:
        return vector_ == o.vector_;
    case Text:
        return text_ == o.text_;
    case Date:
        return date_.year == o.date_.year && date_.month == o.date_.month && date_.day == o.date_.day &&
               date_.hour == o.date_.hour && date_.minute == o.date_.minute &&
               date_.second == o.date_.second;
    case Bytes:
        return bytes_ == o.bytes_;
    }
    return false;
}

bool isValidPropertyDate(const PropertyDate& d)
{
    // The month has to be in range before it indexes kDays below.
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 2000 has a 29 February, 1900 does not.
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    const int days = d.month == 2 && !leap ? 28 : kDays[d.month - 1];
    return d.day <= days && d.hour >= 0 && d.hour < 24 && d.minute >= 0 && d.minute < 60 &&
           d.second >= 0 && d.second < 60;
}

} // namespace platform
