/*
 * Pins down a string type that builds on std::string with helpers for paths, replacement, tokens,
 * number text and UTF-32. Several tests run a table of inputs and expected results, with a fresh
 * string for each row, so that helpers returning a new string can be shown to leave their source
 * alone, while takeToken and useForwardSlashes change it in place. Number and UTF-32 conversions
 * are repeated under a comma-decimal process locale, which a scope object holds for as long as it
 * lives.
 */
#include "dunmarrow_std_core/data/DMString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "tests/support/LocaleGuard.h"

using testsupport::CommaLocaleScope;

TEST(DMStringTest, IsAStandardString)
{
    DMString s("abc");
    const std::string& base = s;
    EXPECT_EQ(base, "abc");
    s = std::string("xyz");
    EXPECT_EQ(s, "xyz");
    s += "!";
    EXPECT_EQ(s.size(), 4u);
    const DMString joined = s + DMString("?");
    EXPECT_EQ(joined, "xyz!?");
    // Needs a std::hash specialisation for DMString itself, because the one for std::string is not
    // picked up for a derived type.
    std::unordered_set<DMString> set{DMString("k")};
    EXPECT_EQ(set.count(DMString("k")), 1u);
    static_assert(sizeof(DMString) == sizeof(std::string), "no extra fields");
}

TEST(DMStringTest, PathPieces)
{
    struct Case {
        const char *path, *folder, *file, *ext, *stem;
    };
    // folderPath turns backslashes into slashes and adds a closing slash unless the path is empty
    // or has one; the other three keep the separators as given. A path that ends in a separator is
    // its own fileName. Extension and stem split at the last dot wherever it stands, so "C:/a.b/c"
    // gives "b/c" and "C:/a".
    const Case cases[] = {
        {"C:\\a\\b.txt", "C:/a/", "b.txt", "txt", "C:\\a\\b"},
        {"C:/a/b", "C:/a/b/", "b", "", "C:/a/b"},
        {"C:/a.b/c", "C:/a.b/c/", "c", "b/c", "C:/a"},
        {"x.txt", "x.txt/", "x.txt", "txt", "x"},
        {"", "", "", "", ""},
        {"C:/a/", "C:/a/", "C:/a/", "", "C:/a/"},
        {"b.txt", "b.txt/", "b.txt", "txt", "b"},
        {"x.JPG", "x.JPG/", "x.JPG", "JPG", "x"},
        {"name.", "name./", "name.", "", "name"},
        {"name", "name/", "name", "", "name"},
        {"a.b.c", "a.b.c/", "a.b.c", "c", "a.b"},
        {"C:\\dir\\", "C:/dir/", "C:\\dir\\", "", "C:\\dir\\"},
        {"/", "/", "/", "", "/"},
    };
    for (const Case& c : cases) {
        const DMString p(c.path);
        EXPECT_EQ(p.folderPath(), c.folder) << c.path;
        EXPECT_EQ(p.fileName(), c.file) << c.path;
        EXPECT_EQ(p.extension(), c.ext) << c.path;
        EXPECT_EQ(p.withoutExtension(), c.stem) << c.path;
        EXPECT_EQ(p, c.path);
    }
}

TEST(DMStringTest, FolderPathWithSlash)
{
    // An empty path stays empty; a slash added here would turn it into the root folder.
    EXPECT_EQ(folderPathWithSlash(DMString()), "");
    EXPECT_EQ(folderPathWithSlash(DMString("C:\\x")), "C:/x/");
    EXPECT_EQ(folderPathWithSlash(DMString("a/b/")), "a/b/");
    EXPECT_EQ(folderPathWithSlash(DMString("a\\")), "a/");
}

TEST(DMStringTest, ReplaceAll)
{
    struct Case {
        const char *text, *from, *to, *result;
    };
    // An empty pattern matches before each character and at the end, so "ab" becomes "-a-b-".
    // Inserted text is not searched again: "_" to "__" would otherwise never finish.
    const Case cases[] = {
        {"aaa", "aa", "b", "b"},
        {"ab", "", "-", "-a-b-"},
        {"", "", "x", "x"},
        {"a\\b\\c", "\\", "/", "a/b/c"},
        {"abc", "x", "y", "abc"},
        {"a_b", "_", "__", "a__b"},
        {"abab", "ab", "", ""},
    };
    for (const Case& c : cases) {
        const DMString s(c.text);
        EXPECT_EQ(s.replaceAll(c.from, c.to), c.result) << c.text << " " << c.from;
        EXPECT_EQ(replaceAll(s, c.from, c.to), c.result) << c.text << " " << c.from;
        EXPECT_EQ(s, c.text);
    }
    DMString self("xyx");
    // The replacement is the string being searched, so the result must be built while the source
    // is intact: each x becomes xyx around the kept y, giving xyx + y + xyx.
    self = self.replaceAll(self.substr(0, 1), self);
    EXPECT_EQ(self, "xyxyxyx");
}

TEST(DMStringTest, UseForwardSlashes)
{
    // Backslashes are swapped one for one, so the doubled one gives two slashes and is not
    // collapsed.
    DMString s("C:\\a\\\\b/c");
    s.useForwardSlashes();
    EXPECT_EQ(s, "C:/a//b/c");
}

TEST(DMStringTest, TakeToken)
{
    struct Case {
        const char* text;
        bool strip;
        const char *token, *rest;
    };
    // Space, tab and newline end a token, a carriage return does not, and the separator stays at
    // the front of the rest. Quotes protect blanks even in mid-token, and an unclosed quote runs
    // to the end. Stripping applies only to a token wholly in quotes with something between them,
    // so "" keeps its quotes.
    const Case cases[] = {
        {"  one two", false, "one", " two"},
        {"\"a b\" c", false, "\"a b\"", " c"},
        {"\"a b\" c", true, "a b", " c"},
        {"\"\" c", true, "\"\"", " c"},
        {"\"x\"", true, "x", ""},
        {"ab\"c d\"e f", false, "ab\"c d\"e", " f"},
        {"ab\"c d\"e f", true, "ab\"c d\"e", " f"},
        {"", false, "", ""},
        {"   ", false, "", ""},
        {"a\rb c", false, "a\rb", " c"},
        {"\ta\nb", false, "a", "\nb"},
        {"\"open x", false, "\"open x", ""},
    };
    for (const Case& c : cases) {
        DMString s(c.text);
        EXPECT_EQ(s.takeToken(c.strip), c.token) << c.text;
        EXPECT_EQ(s, c.rest) << c.text;
    }

    DMString list(" 1  2\n3 ");
    EXPECT_EQ(list.takeToken(), "1");
    EXPECT_EQ(list.takeToken(), "2");
    EXPECT_EQ(list.takeToken(), "3");
    // An empty token marks the end of the list; this call still consumes the trailing blank.
    EXPECT_EQ(list.takeToken(), "");
    EXPECT_EQ(list, "");
}

TEST(DMStringTest, FormatNumber)
{
    struct Case {
        double value;
        bool group;
        int precision;
        const char* text;
    };
    // A precision of -1 gives six decimals, as plain %f does. Grouping counts digits left of the
    // point and ignores the sign, so -1234.5 becomes -1,234.5 and 999 gets no comma.
    const Case cases[] = {
        {1000, true, 2, "1,000.00"},
        {1000, true, 0, "1,000"},
        {0.5, false, -1, "0.500000"},
        {1234567.891, true, 1, "1,234,567.9"},
        {-1234.5, true, 1, "-1,234.5"},
        {999, true, 0, "999"},
        {12.345, false, 1, "12.3"},
        {1234567, false, 0, "1234567"},
        {0, true, 3, "0.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DMString::formatNumber(c.value, c.group, c.precision), c.text) << c.value;
}

TEST(DMStringTest, NumberText)
{
    EXPECT_EQ(intToString(-5), "-5");
    EXPECT_EQ(intToString(2147483647), "2147483647");
    EXPECT_EQ(floatToString(1.5f), "1.500000");
    EXPECT_EQ(floatToString(-0.125f), "-0.125000");
    // The nearest float to 0.1 is slightly larger, about 0.1000000015, which six decimals hide.
    EXPECT_EQ(floatToString(0.1f), "0.100000");
}

// Numbers must read and print the same under a comma-decimal locale.
TEST(DMStringTest, NumbersIgnoreProcessLocale)
{
    const CommaLocaleScope scope;
    ASSERT_TRUE(scope.active()) << "de_DE.UTF-8 is not installed";
    // Proves that the C library really prints a comma here; without that, the checks below would
    // pass without testing anything.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%f", 0.5);
    EXPECT_STREQ(probe, "0,500000");

    EXPECT_EQ(floatToString(0.5f), "0.500000");
    EXPECT_EQ(DMString::formatNumber(0.5, false, -1), "0.500000");
    EXPECT_EQ(DMString::formatNumber(1000, true, 2), "1,000.00");
    EXPECT_EQ(DMString::formatNumber(1234.25, false, 2), "1234.25");
    EXPECT_EQ(intToString(1234567), "1234567");
}

// The converter keeps no state between calls and reads no locale: the same answers
// under a comma-decimal process locale, and after a failed conversion.
TEST(DMStringTest, Utf32ConversionsIgnoreLocaleAndEarlierErrors)
{
    const DMString text("a\xC3\xA9\xE2\x82\xAC");
    const std::u32string points{U'a', 0xE9, 0x20AC};
    {
        const CommaLocaleScope scope;
        ASSERT_TRUE(scope.active()) << "de_DE.UTF-8 is not installed";
        EXPECT_EQ(utf8ToUtf32(text), points);
        // The input breaks off inside a three-byte character. The good text is converted again
        // straight afterwards, so a leftover partial character would show.
        EXPECT_THROW(utf8ToUtf32(DMString("a\xE2\x82")), std::range_error);
        EXPECT_EQ(utf8ToUtf32(text), points);
        EXPECT_EQ(utf32ToUtf8(points), text);
    }
    // A valid character before the error does not help: the call throws instead of returning the
    // part already converted.
    EXPECT_THROW(utf8ToUtf32(DMString("\xE2\x82\xAC\xE2")), std::range_error);
    EXPECT_EQ(utf8ToUtf32(text), points);
}

TEST(DMStringTest, Utf32Conversions)
{
    const DMString text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");  // a é € 😀
    const std::u32string points = utf8ToUtf32(text);
    EXPECT_EQ(points, (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
    EXPECT_EQ(utf32ToUtf8(points), text);
    EXPECT_EQ(utf8ToUtf32(DMString()), std::u32string());
    // U+10FFFF is the highest code point, so this is the upper edge of what converts; 0x110000
    // below is one past it.
    EXPECT_EQ(utf32ToUtf8(std::u32string{0x10FFFF}), "\xF4\x8F\xBF\xBF");

    EXPECT_THROW(utf8ToUtf32(DMString("\xC3")), std::range_error);
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one.
    EXPECT_THROW(utf8ToUtf32(DMString("a\xFF" "b")), std::range_error);
    EXPECT_THROW(utf8ToUtf32(DMString("\xF4\x90\x80\x80")), std::range_error);  // past U+10FFFF
    EXPECT_THROW(utf32ToUtf8(std::u32string{0x110000}), std::range_error);
}
