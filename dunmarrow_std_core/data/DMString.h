// DMString: the standard byte string of UTF-8 text, with path, token and number helpers.
#pragma once

#include <functional>
#include <locale>
#include <string>

class DMString : public std::string {
public:
    using std::string::string;
    using std::string::operator=;

    DMString() = default;
    DMString(const std::string& s) : std::string(s) {}
    DMString(std::string&& s) : std::string(std::move(s)) {}

    // Punctuation facet for grouped numbers: "," between every three digits.
    struct comma_numpunct : std::numpunct<char> {
    protected:
        char do_thousands_sep() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
    };

    // Copy with every (possibly overlapping) match of `from` replaced by `to`.
    DMString replaceAll(const std::string& from, const std::string& to) const;
    // Turns every "\" into "/" in place.
    void useForwardSlashes();

    // Folder part of a path with its trailing "/" (a path without a file name is taken as a folder).
    DMString folderPath() const;
    // Text after the last separator; the whole path when there is none or it ends in one.
    DMString fileName() const;
    // Text after the last "."; empty without one.
    DMString extension() const;
    // Text before the last "."; the whole string without one.
    DMString withoutExtension() const;

    // Removes the first blank-separated token (double quotes group blanks) and returns it.
    DMString takeToken(bool stripQuotes = false);

    // Fixed-point text of `value`; a negative precision keeps the default of 6 decimals.
    // Always uses "." as the decimal point, whatever the process locale.
    static DMString formatNumber(double value, bool groupThousands, int precision);
};

namespace std {
template <>
struct hash<DMString> : hash<std::string> {};
}  // namespace std

DMString intToString(int value);
// "%f" text of the value, with "." as the decimal point in every locale.
DMString floatToString(float value);
DMString replaceAll(const DMString& text, const std::string& from, const std::string& to);
// Empty stays empty; otherwise forward slashes with a trailing "/".
DMString folderPathWithSlash(DMString path);

// Throw std::range_error on malformed UTF-8 (a sequence cut off at the end included) or
// code points beyond U+10FFFF. There is no replacement text: callers converting text
// that came from outside (a filter file, a user's entry) catch the error.
std::u32string utf8ToUtf32(const DMString& text);
DMString utf32ToUtf8(const std::u32string& text);
