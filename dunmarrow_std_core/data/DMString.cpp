/*
 * Implements the string helpers: replacement, path splitting, token reading, number text and UTF-8
 * conversion. Most work on a copy and return it; useForwardSlashes and takeToken change the string
 * itself, and takeToken is meant to be called repeatedly until it returns an empty token. Number
 * text is built without the process locale, so a change of locale does not alter it.
 */
#include "dunmarrow_std_core/data/DMString.h"

#include <charconv>
#include <codecvt>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

DMString replaceAllIn(const std::string& text, const std::string& from, const std::string& to)
{
    std::vector<size_t> positions;
    if (from.empty()) {
        // Every position, the end included, matches an empty pattern.
        for (size_t i = 0; i <= text.size(); ++i)
            positions.push_back(i);
    } else {
        // Searching on from pos + 1 rather than past the match is what finds overlaps: "aa" in
        // "aaa" matches at 0 and 1. With "b" as replacement the text becomes "ab", then "b".
        for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + 1))
            positions.push_back(pos);
    }
    DMString result(text);
    // From the last match back, so earlier positions stay valid. Overlapping matches
    // are replaced one after another, each over what the later replacement left.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        if (*it > result.size())
            continue;
        result.replace(*it, from.size(), to);
    }
    return result;
}

}  // namespace

DMString DMString::replaceAll(const std::string& from, const std::string& to) const
{
    return replaceAllIn(*this, from, to);
}

DMString replaceAll(const DMString& text, const std::string& from, const std::string& to)
{
    return replaceAllIn(text, from, to);
}

void DMString::useForwardSlashes()
{
    for (char& c : *this)
        if (c == '\\')
            c = '/';
}

DMString DMString::folderPath() const
{
    DMString path(*this);
    path.useForwardSlashes();
    const size_t lastDot = path.rfind('.');
    const size_t lastSlash = path.rfind('/');
    // A dot after the last slash marks a file name, so "a\b.txt" gives "a/". In "a.d/b" the dot
    // comes before the slash, so the whole path counts as a folder and becomes "a.d/b/".
    if (lastDot != npos && lastSlash != npos && lastSlash < lastDot)
        return DMString(path.substr(0, lastSlash + 1));
    if (path.empty())
        return path;
    if (path.back() != '/')
        path.push_back('/');
    return path;
}

DMString DMString::fileName() const
{
    DMString path(*this);
    path.useForwardSlashes();
    const size_t lastSlash = path.rfind('/');
    if (lastSlash != npos && lastSlash + 1 < path.size())
        return DMString(path.substr(lastSlash + 1));
    // Returns the untouched original, so backslashes survive here, unlike in the folder helpers.
    return *this;
}

DMString DMString::extension() const
{
    const size_t lastDot = rfind('.');
    // A dot at the very end counts as no extension: "name." gives an empty string.
    if (lastDot == npos || lastDot + 1 >= size())
        return DMString();
    return DMString(substr(lastDot + 1));
}

DMString DMString::withoutExtension() const
{
    const size_t lastDot = rfind('.');
    if (lastDot == npos)
        return *this;
    return DMString(substr(0, lastDot));
}

DMString DMString::takeToken(bool stripQuotes)
{
    size_t start = 0;
    while (start < size() && isSeparator((*this)[start]))
        ++start;
    size_t quotes = 0;
    size_t end = size();
    for (size_t i = start; i < size(); ++i) {
        const char c = (*this)[i];
        // An odd quote count means the scan is inside quotes, where blanks do not end the token.
        // An unclosed quote therefore takes the rest of the string.
        if (c == '"')
            ++quotes;
        else if (isSeparator(c) && quotes % 2 == 0) {
            end = i;
            break;
        }
    }
    DMString token(substr(start, end - start));
    // Drops leading blanks and the token but leaves the separator behind it, which the next call
    // skips: "a b" becomes " b".
    erase(0, end);
    // The minimum of 3 leaves a bare pair of quotes as it is. An empty result thus means only that
    // no token was left, which loops over tokens rely on.
    if (stripQuotes && token.size() >= 3 && token.front() == '"' && token.back() == '"')
        token = DMString(token.substr(1, token.size() - 2));
    return token;
}

DMString DMString::formatNumber(double value, bool groupThousands, int precision)
{
    // Based on the classic locale rather than the global one: grouped or not, saved
    // and shown numbers keep "." as their decimal point in every process locale.
    std::ostringstream stream;
    // The locale takes ownership of the facet and deletes it. With grouping and precision 2,
    // 1234567.891 becomes "1,234,567.89".
    if (groupThousands)
        stream.imbue(std::locale(std::locale::classic(), new comma_numpunct));
    else
        stream.imbue(std::locale::classic());
    if (precision >= 0)
        stream.precision(precision);
    stream.setf(std::ios::fixed, std::ios::floatfield);
    stream << value;
    return DMString(stream.str());
}

DMString intToString(int value)
{
    return DMString(std::to_string(value));
}

DMString floatToString(float value)
{
    // std::to_string and printf follow LC_NUMERIC; to_chars gives the C-locale "%f" text.
    char text[400];
    const auto res = std::to_chars(text, text + sizeof text, double(value),
                                   std::chars_format::fixed, 6);
    // to_chars writes no terminating zero, so the length comes from the end pointer. The largest
    // float needs under 50 characters here.
    return DMString(text, size_t(res.ptr - text));
}

// Unlike folderPath, this never cuts off a file name: "a/b.txt" becomes "a/b.txt/".
DMString folderPathWithSlash(DMString path)
{
    if (path.empty())
        return path;
    path.useForwardSlashes();
    if (path.back() != '/')
        path.push_back('/');
    return path;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::u32string utf8ToUtf32(const DMString& text)
{
    // Built without an error string, the converter throws std::range_error on malformed input.
    std::wstring_convert<std::codecvt_utf8<char32_t, 0x10FFFF>, char32_t> converter;
    std::u32string points = converter.from_bytes(text);
    // A sequence cut off at the end is only reported as a short conversion.
    if (converter.converted() != text.size())
        throw std::range_error("utf8ToUtf32: incomplete UTF-8 sequence");
    return points;
}

DMString utf32ToUtf8(const std::u32string& text)
{
    std::wstring_convert<std::codecvt_utf8<char32_t, 0x10FFFF>, char32_t> converter;
    return DMString(converter.to_bytes(text));
}
#pragma GCC diagnostic pop
