// MultiData: one field of a small form (qtMultiDataWidget) that the caller fills before
// the form is built and reads back after the user has edited it.
#pragma once

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"

// The seven kinds of value a field can hold.
namespace multidata {

struct StringArray {
    std::vector<DMString> choices;
    int64_t selectedIndex = 0;
};

struct IntWithLimits {
    int32_t value = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
};

struct DoubleWithLimits {
    double value = 0;
    double minimum = 0;
    double maximum = 0;
};

struct Button {
    std::function<void()> callback;  // may be empty
};

struct String {
    DMString text;  // read-only
};

struct SectionHeader {
    DMString name;
    bool open = false;
};

struct Flag {
    bool value = false;  // the form offers no editor for it
};

}  // namespace multidata

class MultiData {
public:
    using StringArray = multidata::StringArray;
    using IntWithLimits = multidata::IntWithLimits;
    using DoubleWithLimits = multidata::DoubleWithLimits;
    using Button = multidata::Button;
    using String = multidata::String;
    using SectionHeader = multidata::SectionHeader;
    using Flag = multidata::Flag;

    // The tags are the alternatives' indices.
    enum Kind {
        kStringArray = 0,
        kIntWithLimits = 1,
        kDoubleWithLimits = 2,
        kButton = 3,
        kString = 4,
        kSectionHeader = 5,
        kFlag = 6,
    };
    using Value = std::variant<StringArray, IntWithLimits, DoubleWithLimits, Button, String, SectionHeader, Flag>;

    // An empty string choice with index 0, in no section.
    explicit MultiData(DMString label = DMString(), bool hidden = false);

    MultiData& setStringArray(std::vector<DMString> choices, int64_t selectedIndex);
    MultiData& setIntWithLimits(int32_t value, int32_t minimum, int32_t maximum);
    MultiData& setDoubleWithLimits(double value, double minimum, double maximum);
    MultiData& setString(DMString text);
    MultiData& setButton(std::function<void()> callback);

    Kind kind() const { return Kind(value.index()); }

    DMString label;                  // the caption; a button's text; a header's title
    std::vector<DMString> sections;  // the row hides while any of these is folded
    bool hidden = false;             // no row at all, and never changed by the form
    Value value;
};
