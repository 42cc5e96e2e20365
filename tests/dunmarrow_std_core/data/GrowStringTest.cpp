/*
 * Checks GrowString, a byte string whose byteCount includes the closing NUL. A string can be empty
 * in three ways: with a counted NUL, with no buffer at all (built from a null pointer), or with a
 * buffer but no counted bytes (blanks trimmed away). All three read as "", yet they differ in
 * their counts and in how they compare. Many tests check the capacity besides the text, because it
 * shows whether a result was copied exactly, given a spare byte or grown by doubling. Others pass
 * a string to its own operations or switch the process to a decimal-comma locale.
 */
#include "dunmarrow_std_core/data/GrowString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "tests/support/LocaleGuard.h"

using testsupport::CommaLocaleScope;

namespace {

// Returns all counted bytes, the closing NUL included, so a miscounted or missing NUL shows up
// where a C string comparison would hide it.
std::string bytesOf(const GrowString& s)
{
    return s.buffer ? std::string(s.buffer, size_t(s.byteCount)) : std::string();
}

// Checks the normal form: byteCount is the text length plus one, the last counted byte is the NUL,
// and all of it fits the capacity. "abc" must count 4 bytes. Strings without counted bytes fail
// here even though they read as "".
void expectNormal(const GrowString& s, const char* text)
{
    EXPECT_STREQ(s.c_str(), text);
    EXPECT_EQ(s.byteCount, int(std::string(text).size()) + 1);
    EXPECT_LE(s.byteCount, s.capacity);
    EXPECT_EQ(s.charAt(s.byteCount - 1), 0);
}

}  // namespace

// ---- sizes and growth ----

TEST(GrowStringTest, ConstructionSizes)
{
    const GrowString abc("abc");
    EXPECT_EQ(abc.byteCount, 4);
    // Building from a C string reserves one byte beyond the 4 counted ones; copying a GrowString
    // reserves none.
    EXPECT_EQ(abc.capacity, 5);
    const GrowString copy(abc);
    EXPECT_EQ(copy.byteCount, 4);
    EXPECT_EQ(copy.capacity, 4);
    EXPECT_NE(copy.buffer, abc.buffer);

    const GrowString emptyC("");
    EXPECT_EQ(emptyC.byteCount, 1);
    EXPECT_EQ(emptyC.capacity, 2);
    const GrowString def;
    EXPECT_EQ(def.byteCount, 1);
    EXPECT_EQ(def.capacity, 2);
    EXPECT_EQ(def.length(), 0);
}

// Read while the test binary's own globals are built, before main.
const char* const emptyTextBeforeMain = GrowString(static_cast<const char*>(nullptr)).c_str();

TEST(GrowStringTest, StringsWithoutCountedBytesReadTheSharedEmptyString)
{
    EXPECT_EQ(sharedEmptyString.byteCount, 1);
    EXPECT_EQ(sharedEmptyString.capacity, 2);
    ASSERT_NE(sharedEmptyString.buffer, nullptr);
    EXPECT_EQ(sharedEmptyString.buffer[0], '\0');

    const GrowString none(static_cast<const char*>(nullptr));
    // Compares addresses, not text: c_str() gives the shared string's buffer instead of null, so
    // callers can read the result without a check.
    EXPECT_EQ(none.c_str(), sharedEmptyString.buffer);
    GrowString blanks("  ");
    blanks.trimLeft(); // keeps a buffer but no counted bytes
    ASSERT_EQ(blanks.byteCount, 0);
    EXPECT_EQ(blanks.c_str(), sharedEmptyString.buffer);
    // The shared string is built before any other global.
    EXPECT_EQ(emptyTextBeforeMain, sharedEmptyString.buffer);
    // A string with counted bytes reads its own.
    const GrowString empty;
    // The default string counts its own NUL, so it reads its own buffer although the text is the
    // same.
    EXPECT_NE(empty.c_str(), sharedEmptyString.buffer);
}

TEST(GrowStringTest, NullPointerGivesUnallocatedString)
{
    const GrowString none(static_cast<const char*>(nullptr));
    EXPECT_EQ(none.buffer, nullptr);
    EXPECT_EQ(none.byteCount, 0);
    EXPECT_EQ(none.capacity, 0);
    ASSERT_NE(none.c_str(), nullptr);
    EXPECT_STREQ(none.c_str(), "");
    EXPECT_EQ(none.length(), 0);
    EXPECT_TRUE(none == GrowString());
    // Both operators are true for this pair: the texts match but the byte counts are 0 and 1. So a
    // != b cannot be replaced by !(a == b).
    EXPECT_TRUE(none != GrowString());

    const GrowString copy(none);
    EXPECT_EQ(copy.buffer, nullptr);
    GrowString assigned("x");
    assigned = none;
    EXPECT_EQ(assigned.buffer, nullptr);
    EXPECT_EQ(assigned.byteCount, 0);

    GrowString kept("keep");
    // A null C string is ignored and the old text stays, whereas assigning a GrowString without a
    // buffer, as above, empties the target.
    kept = static_cast<const char*>(nullptr);
    EXPECT_STREQ(kept.c_str(), "keep");
}

TEST(GrowStringTest, CharacterAppendDoublesStorage)
{
    GrowString s;
    // One byte always stays free: the storage doubles as soon as the new byteCount would equal the
    // capacity. The third letter makes 4 counted bytes, so 4 becomes 8; the seventh makes 8, so 8
    // becomes 16.
    const int expected[] = {4, 4, 8, 8, 8, 8, 16};
    const char* letters = "abcdefg";
    for (int i = 0; i < 7; ++i) {
        s += letters[i];
        EXPECT_EQ(s.capacity, expected[i]) << "after " << i + 1 << " characters";
        EXPECT_EQ(s.byteCount, i + 2);
    }
    expectNormal(s, "abcdefg");

    const int before = s.capacity;
    // Appending a NUL leaves text and byteCount as they were; only the capacity may grow.
    s += '\0';
    expectNormal(s, "abcdefg");
    EXPECT_GE(s.capacity, before);
}

TEST(GrowStringTest, ConcatenationGrowsThenAssignmentIsExact)
{
    const GrowString abc("abc");
    const GrowString sum = abc + "d";
    expectNormal(sum, "abcd");
    // The sum starts as an exact 4-byte copy of "abc", which doubles to take the fifth byte. The
    // += below ends at 5, just the counted bytes.
    EXPECT_EQ(sum.capacity, 8);

    GrowString s("abc");
    s += "d";
    expectNormal(s, "abcd");
    EXPECT_EQ(s.capacity, 5);

    GrowString v("v");
    v += -12;
    expectNormal(v, "v-12");
    // The smallest int has no positive counterpart, so its digits cannot come from negating it as
    // an int.
    expectNormal(GrowString("n") + std::numeric_limits<int>::min(), "n-2147483648");
    expectNormal(GrowString("a") + GrowString("bc"), "abc");
    // A missing buffer or a null pointer on either side counts as empty text, and the result is in
    // normal form again.
    expectNormal(GrowString(static_cast<const char*>(nullptr)) + "x", "x");
    expectNormal(GrowString("x") + static_cast<const char*>(nullptr), "x");
}

TEST(GrowStringTest, NumberConstruction)
{
    expectNormal(GrowString(0), "0");
    expectNormal(GrowString(-12), "-12");
    expectNormal(GrowString(std::numeric_limits<int>::max()), "2147483647");
    // Three characters, the NUL and one spare byte, as when building from a C string. For
    // "0.500000" below the same sum is 8 + 1 + 1 = 10.
    EXPECT_EQ(GrowString(-12).capacity, 5);
    expectNormal(GrowString(1.0f), "1.000000");
    expectNormal(GrowString(0.5f), "0.500000");
    expectNormal(GrowString(-0.25f), "-0.250000");
    expectNormal(GrowString(0.1f), "0.100000");
    EXPECT_EQ(GrowString(0.5f).capacity, 10);
    // The longest positive result: 39 digits, the point and six decimals are 46 characters before
    // the NUL, so the space used for formatting must hold at least that.
    expectNormal(GrowString(std::numeric_limits<float>::max()),
                 "340282346638528859811704183484516925440.000000");
}

TEST(GrowStringTest, FromDMStringAndCharArray)
{
    expectNormal(GrowString(DMString("path/x")), "path/x");
    // The source holds five bytes, but the text ends at its first NUL.
    expectNormal(GrowString(DMString(std::string("ab\0cd", 5))), "ab");

    GrowArray<char> chars;
    // A char array without storage still gives a normal empty string, not one without a buffer.
    expectNormal(GrowString(chars), "");
    EXPECT_EQ(GrowString(chars).capacity, 2);
    for (char c : std::string("xyz"))
        chars.push(c);
    const GrowString fromChars(chars);
    expectNormal(fromChars, "xyz");
    // The array carries no NUL of its own; the constructor adds it, plus one spare byte: 3 + 1 +
    // 1.
    EXPECT_EQ(fromChars.capacity, 5);

    GrowArray<char> withNul;
    for (char c : std::string("ab\0c", 4))
        withNul.push(c);
    expectNormal(GrowString(withNul), "ab");

    // A leading NUL means the text is empty; appending later must still show.
    GrowArray<char> leadingNul;
    for (char c : std::string("\0q", 2))
        leadingNul.push(c);
    const GrowString empty(leadingNul);
    expectNormal(empty, "");
    expectNormal(empty + "bc", "bc");
}

TEST(GrowStringTest, InsertKeepsOneSpareByte)
{
    GrowString s("ab");  // byteCount 3, capacity 4
    s.insert(1, 'x');
    EXPECT_EQ(bytesOf(s), std::string("axb\0", 4));
    // A fourth counted byte would fill the capacity of 4, so the storage doubles to keep one byte
    // free.
    EXPECT_EQ(s.capacity, 8);
    // Positions outside the string are ignored.
    s.insert(99, 'y');
    s.insert(-1, 'y');
    EXPECT_EQ(bytesOf(s), std::string("axb\0", 4));

    GrowString none(static_cast<const char*>(nullptr));
    none.insert(0, 'q');
    EXPECT_EQ(none.byteCount, 1);
    EXPECT_EQ(none.capacity, 2);
}

// ---- assignment and aliasing ----

TEST(GrowStringTest, SelfAssignmentAndSelfAppend)
{
    GrowString s("abc");
    const GrowString& alias = s;
    s = alias;
    expectNormal(s, "abc");
    s = std::move(s);
    expectNormal(s, "abc");
    // The source pointer lies in the string's own buffer, so the text has to be copied before that
    // buffer is released. A capacity of 5 is the usual size for "abc" from a C string.
    s = s.c_str();
    expectNormal(s, "abc");
    EXPECT_EQ(s.capacity, 5);
    // The text being appended is the target's own and may move when the storage grows. The length
    // must also be taken beforehand, so that 3 characters become 6 and then 12.
    s += s;
    expectNormal(s, "abcabc");
    s += s.c_str();
    expectNormal(s, "abcabcabcabc");
    s = s + s;
    expectNormal(s, "abcabcabcabcabcabcabcabc");
    s = s.substring(0, 2);
    expectNormal(s, "abc");
    // Text, search string and replacement are all the object that is being assigned to.
    s = s.replaceAll(s, s);
    expectNormal(s, "abc");
}

TEST(GrowStringTest, MoveAssignmentIsExactAndNormalised)
{
    GrowString target("old");
    target = GrowString("abc") + "de";
    expectNormal(target, "abcde");
    // The temporary grew to 8 bytes by doubling, so 6 shows that its storage is not simply taken
    // over with the spare room.
    EXPECT_EQ(target.capacity, 6);

    // Assigning a temporary without a buffer gives a normal empty string, while assigning a named
    // one in the null pointer test leaves the target without a buffer.
    target = GrowString(static_cast<const char*>(nullptr));
    expectNormal(target, "");
    EXPECT_EQ(target.capacity, 2);
}

// ---- comparison ----

TEST(GrowStringTest, Comparison)
{
    // Equal and not-equal are separate expectations, because both hold when a string with counted
    // bytes meets one without.
    struct Case {
        GrowString a, b;
        bool equal, notEqual;
    };
    GrowString trimmed("  ");
    // Leaves a buffer with no counted bytes, the third form of empty string in the table.
    trimmed.trimLeft();
    const Case cases[] = {
        {"abc", "abc", true, false},
        {"abc", "abd", false, true},
        {"abc", "ab", false, true},
        {"", "", true, false},
        {GrowString(static_cast<const char*>(nullptr)), "", true, true},
        {trimmed, "", true, true},
        {"ABC", "abc", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.c_str() << " / " << c.b.c_str();
        EXPECT_EQ(c.a != c.b, c.notEqual) << c.a.c_str() << " / " << c.b.c_str();
    }
}

TEST(GrowStringTest, CaseInsensitiveCompareAndOrder)
{
    EXPECT_TRUE(GrowString("Hello").equalsIgnoringCase("hELLO"));
    EXPECT_FALSE(GrowString("Hello").equalsIgnoringCase("hell"));
    EXPECT_TRUE(GrowString("").equalsIgnoringCase(""));
    EXPECT_TRUE(GrowString(static_cast<const char*>(nullptr)).equalsIgnoringCase(""));

    // The order is strict: texts that differ only in case sort after each other in neither
    // direction, as a sort needs.
    struct Case {
        const char *a, *b;
        bool after;
    };
    // The underscore rows fix which case is folded to. '_' is 95, between 'A' (65) and 'a' (97),
    // so "A" sorts after "_" only if letters are compared in lower case.
    const Case cases[] = {
        {"b", "a", true},   {"a", "b", false}, {"B", "a", true},  {"b", "A", true},
        {"abc", "ABC", false}, {"ABC", "abc", false}, {"a", "_", true}, {"A", "_", true},
        {"_", "a", false},  {"ab", "a", true}, {"a", "ab", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sortsAfterIgnoringCase(c.a, c.b), c.after) << c.a << " vs " << c.b;
}

// ---- access ----

TEST(GrowStringTest, CharAtAndToFloat)
{
    const GrowString s("xy");
    EXPECT_EQ(s.charAt(0), 'x');
    EXPECT_EQ(s.charAt(s.byteCount - 1), 0);
    // Index 3 is the first one past the counted bytes; it gives 0, as a negative index does.
    EXPECT_EQ(s.charAt(s.byteCount), 0);
    EXPECT_EQ(s.charAt(-1), 0);

    struct Case {
        const char* text;
        double value;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit, so
    // "1,5" gives 1. Text without a number gives 0.
    const Case cases[] = {
        {"0.5", 0.5}, {"-3", -3.0}, {"  2.5e1", 25.0}, {"1.25abc", 1.25},
        {"", 0.0},    {"abc", 0.0}, {".5", 0.5},       {"1,5", 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrowString(c.text).toFloat(), c.value) << c.text;
    EXPECT_EQ(GrowString(static_cast<const char*>(nullptr)).toFloat(), 0.0);
    // Parsed in double precision: narrowing is left to the caller.
    EXPECT_EQ(GrowString("0.1").toFloat(), 0.1);
}

// Files written under one locale must read and write the same under another.
TEST(GrowStringTest, NumbersIgnoreProcessLocale)
{
    const CommaLocaleScope scope;
    // Without the locale the checks below would pass without proving anything, so its absence is a
    // failure here.
    ASSERT_TRUE(scope.active()) << "de_DE.UTF-8 is not installed";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%f", 0.5);
    EXPECT_STREQ(probe, "0,500000");  // the locale really uses a decimal comma

    expectNormal(GrowString(0.5f), "0.500000");
    expectNormal(GrowString(-1234.5f), "-1234.500000");
    EXPECT_EQ(GrowString("0.5").toFloat(), 0.5);
    // The comma ends the number even in a locale that uses it as the decimal mark, leaving just
    // the 0.
    EXPECT_EQ(GrowString("0,5").toFloat(), 0.0);
    expectNormal(GrowString(1234567), "1234567");
    expectNormal(GrowString("x") + 1234567, "x1234567");
}

// ---- search and pieces ----

TEST(GrowStringTest, Find)
{
    struct Case {
        const char *text, *needle;
        int index;
    };
    // An empty search text is never found, unlike with std::string. In "aab" the match fails at
    // index 0 after one letter and has to start again at 1, not 2.
    const Case cases[] = {
        {"abc", "bc", 1}, {"abc", "", -1},  {"abc", "abcd", -1}, {"", "a", -1},
        {"abc", "abc", 0}, {"abcabc", "ca", 2}, {"abc", "x", -1},  {"aab", "ab", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrowString(c.text).find(c.needle), c.index) << c.text << " / " << c.needle;
    EXPECT_EQ(GrowString(static_cast<const char*>(nullptr)).find("a"), -1);
}

TEST(GrowStringTest, Substring)
{
    // Both ends are inclusive and may come in either order, so {2, 0} gives the same as {0, 2}.
    // The NUL at index 3 is a valid position, which makes {2, 3} just "c". An index outside 0 to 3
    // is not clamped: the whole result is empty.
    struct Case {
        int first, last;
        const char* result;
    };
    const Case cases[] = {
        {2, 0, "abc"}, {0, 9, ""}, {0, 2, "abc"}, {0, 3, "abc"}, {1, 1, "b"},
        {3, 3, ""},    {-1, 1, ""}, {1, -1, ""},  {4, 0, ""},    {2, 3, "c"},
    };
    const GrowString abc("abc");
    for (const Case& c : cases) {
        const GrowString s = abc.substring(c.first, c.last);
        expectNormal(s, c.result);
        // Only pieces really cut from the text are sized exactly; results for indexes out of range
        // are left out of this check.
        if (c.first >= 0 && c.last >= 0 && c.first < 4 && c.last < 4) {
            EXPECT_EQ(s.capacity, s.byteCount) << c.first << ".." << c.last;
        }
    }
    expectNormal(abc, "abc");
}

TEST(GrowStringTest, RightBeforeAfter)
{
    expectNormal(GrowString("abcdef").right(2), "ef");
    expectNormal(GrowString("abcdef").right(6), "abcdef");
    // Asking for more characters than there are gives the whole text; zero or a negative count
    // gives none.
    expectNormal(GrowString("abcdef").right(100), "abcdef");
    expectNormal(GrowString("").right(3), "");
    expectNormal(GrowString("abc").right(0), "");
    expectNormal(GrowString("abc").right(-2), "");

    struct Case {
        const char* text;
        char c;
        const char *before, *after;
    };
    // The split is at the first occurrence, and the separator lands in neither part. If it does
    // not occur, the whole text comes before and nothing after. A NUL counts as not occurring,
    // although each string ends in one.
    const Case cases[] = {
        {"abc", '/', "abc", ""},        {"a/", '/', "a", ""},
        {"a/b/c", '/', "a", "b/c"},     {"/x", '/', "", "x"},
        {"key=value", '=', "key", "value"}, {"abc", '\0', "abc", ""},
        {"", 'a', "", ""},
    };
    for (const Case& c : cases) {
        const GrowString s(c.text);
        const GrowString b = s.before(c.c);
        const GrowString a = s.after(c.c);
        expectNormal(b, c.before);
        expectNormal(a, c.after);
        // strchr finds the closing NUL when asked for it, so that case has to be excluded by hand.
        if (c.c != 0 && std::strchr(c.text, c.c)) {
            EXPECT_EQ(b.capacity, b.byteCount) << c.text;
            EXPECT_EQ(a.capacity, a.byteCount) << c.text;
        }
    }
}

// ---- editing ----

TEST(GrowStringTest, Remove)
{
    struct Case {
        const char* text;
        int pos, count;
        const char* result;
    };
    const int big = std::numeric_limits<int>::max();
    // The range is clipped to the text. Position -2 with count 3 covers -2, -1 and 0, so only the
    // 'a' goes. Position 1 with the largest int as count reaches the end, and adding the two as
    // ints would overflow on the way.
    const Case cases[] = {
        {"abc", 1, 1, "ac"}, {"abc", 0, 3, ""}, {"abc", 0, 0, "abc"}, {"abc", 1, -4, "abc"},
        {"abc", 2, 9, "ab"}, {"abc", -2, 3, "bc"}, {"abc", 1, big, "a"}, {"abc", big, big, "abc"},
    };
    for (const Case& c : cases) {
        GrowString s(c.text);
        s.remove(c.pos, c.count);
        expectNormal(s, c.result);
        // A positive count leaves exactly sized storage, even when the range lies wholly past the
        // end and nothing is removed.
        if (c.count > 0) {
            EXPECT_EQ(s.capacity, s.byteCount) << c.text << " " << c.pos << " " << c.count;
        }
    }
}

TEST(GrowStringTest, TrimLeft)
{
    GrowString s(" \t\nx y");
    s.trimLeft();
    EXPECT_EQ(bytesOf(s), std::string("x y\0", 4));
    // 7 is the byteCount from before the trim, six characters and the NUL, not the 4 bytes that
    // remain.
    EXPECT_EQ(s.capacity, 7);

    GrowString blanks("  ");
    blanks.trimLeft();
    // With nothing but blanks the closing NUL is dropped as well, so the append below has to put
    // one back.
    EXPECT_EQ(blanks.byteCount, 0);
    EXPECT_STREQ(blanks.c_str(), "");
    EXPECT_EQ(blanks.length(), 0);
    blanks += "z";
    expectNormal(blanks, "z");

    GrowString untouched("x ");
    const char* before = untouched.buffer;
    untouched.trimLeft();
    // With no leading blank the buffer stays the same one, so pointers into it remain valid.
    EXPECT_EQ(untouched.buffer, before);
    expectNormal(untouched, "x ");

    GrowString none(static_cast<const char*>(nullptr));
    none.trimLeft();
    EXPECT_EQ(none.byteCount, 0);
}

// ---- paths ----

TEST(GrowStringTest, PathPieces)
{
    // folderPath drops the last piece only if a slash comes before a dot in it; otherwise the
    // whole path is taken as a folder and ends in a slash, as with "dir/sub" and also "file.txt".
    // The extension is whatever follows the last dot, even a dot in a folder name: "a.b/c" gives
    // "b/c" and the stem "a". Folder and stem come back with forward slashes.
    struct Case {
        const char *path, *folder, *file, *ext, *stem;
    };
    const Case cases[] = {
        {"dir/file.txt", "dir/", "file.txt", "txt", "dir/file"},
        {"dir/sub", "dir/sub/", "sub", "", "dir/sub"},
        {"a.b/c", "a.b/c/", "c", "b/c", "a"},
        {"file.txt", "file.txt/", "file.txt", "txt", "file"},
        {"C:\\dir\\\\file.txt", "C:/dir//", "file.txt", "txt", "C:/dir//file"},
        {"C:\\a\\b", "C:/a/b/", "b", "", "C:/a/b"},
        {"dir/", "dir/", "", "", "dir/"},
        {"", "/", "", "", ""},
        {".profile", ".profile/", ".profile", "profile", ".profile"},
        {"name", "name/", "name", "", "name"},
        {"a.b.c", "a.b.c/", "a.b.c", "c", "a.b"},
        {"x.", "x./", "x.", "", "x"},
    };
    for (const Case& c : cases) {
        const GrowString p(c.path);
        expectNormal(p.folderPath(), c.folder);
        expectNormal(p.fileName(), c.file);
        expectNormal(p.extension(), c.ext);
        const GrowString stem = p.withoutExtension();
        expectNormal(stem, c.stem);
        const char* dot = std::strrchr(c.path, '.');
        // A dot at the very start does not cut the stem, so ".profile" stays whole and its
        // capacity is not checked.
        if (dot && dot != c.path) {
            EXPECT_EQ(stem.capacity, stem.byteCount) << c.path;  // cut like a substring
        }
        // The slashes are converted in the results only; the path itself keeps its backslashes.
        expectNormal(p, c.path);
    }
    const GrowString none(static_cast<const char*>(nullptr));
    // A string without a buffer gives an empty folder, while "" in the table gives "/".
    EXPECT_STREQ(none.folderPath().c_str(), "");
    EXPECT_STREQ(none.fileName().c_str(), "");
    EXPECT_STREQ(none.extension().c_str(), "");
}

TEST(GrowStringTest, ReplaceAll)
{
    struct Case {
        const char *text, *find, *with, *result;
    };
    // The search runs from left to right and does not look at text it has just put in: "aXa" with
    // "a" doubled ends as "aaXaa". In "aaa" the first two letters are used up, which leaves "ba".
    // An empty search text changes nothing.
    const Case cases[] = {
        {"a_b__c", "_", " ", "a b  c"},
        {"a\\b\\c", "\\", "/", "a/b/c"},
        {"aXa", "a", "aa", "aaXaa"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "x", "y", "abc"},
        {"abc", "b", "", "ac"},
        {"", "a", "b", ""},
        {"abc", "", "z", "abc"},
        {"a b", " ", "_", "a_b"},
    };
    for (const Case& c : cases) {
        const GrowString s(c.text);
        expectNormal(s.replaceAll(c.find, c.with), c.result);
        expectNormal(s, c.text);
    }
}

TEST(GrowStringTest, TakeToken)
{
    struct Case {
        const char *text, *token, *rest;
    };
    // Leading blanks are skipped, and the token runs to the next blank outside quotes; the quotes
    // stay in it, and an unclosed one runs to the end. Just one separator is removed after the
    // token, so "a  b" leaves " b". A carriage return does not end a token.
    const Case cases[] = {
        {"a  b", "a", " b"},
        {"name=\"two words\" x", "name=\"two words\"", "x"},
        {"   ", "", ""},
        {"", "", ""},
        {"abc", "abc", ""},
        {"abc ", "abc", ""},
        {"  lead", "lead", ""},
        {"a\r b", "a\r", "b"},
        {"\"q x\"y z", "\"q x\"y", "z"},
        {"\"open x", "\"open x", ""},
        {"\ta\nb", "a", "b"},
    };
    for (const Case& c : cases) {
        GrowString s(c.text);
        const GrowString token = s.takeToken();
        expectNormal(token, c.token);
        expectNormal(s, c.rest);
    }

    GrowString list("0 0 .5  1\n1 1");
    // The second blank after ".5" is skipped by the next call, so no empty token appears in
    // between. An empty token comes only when the text is used up, which lets a caller loop until
    // then.
    const char* expected[] = {"0", "0", ".5", "1", "1", "1", ""};
    for (const char* e : expected)
        expectNormal(list.takeToken(), e);

    GrowString none(static_cast<const char*>(nullptr));
    expectNormal(none.takeToken(), "");
    expectNormal(none, "");
}

// ---- huge sizes ----

TEST(GrowStringTest, StorageNeverOverflowsItsCounters)
{
    // Pretend the string is at the largest size its counters can describe.
    GrowString s("ab");
    char* real = s.buffer;
    const int32_t realCount = s.byteCount;
    const int32_t realCapacity = s.capacity;
    s.byteCount = std::numeric_limits<int32_t>::max();
    s.capacity = std::numeric_limits<int32_t>::max();
    // Doubling the largest 32-bit count would overflow, so both calls must throw before they
    // replace the buffer or write to it.
    EXPECT_THROW(s.grow(), std::length_error);
    EXPECT_THROW(s.insert(0, 'x'), std::length_error);
    EXPECT_EQ(s.buffer, real);
    // The true counters must be back before the string is read or destroyed.
    s.byteCount = realCount;
    s.capacity = realCapacity;
    expectNormal(s, "ab");
}
