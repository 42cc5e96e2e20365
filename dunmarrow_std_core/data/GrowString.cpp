/*
 * Stores text in one owned heap buffer and counts the bytes in use, normally including a closing
 * NUL. Construction allocates the buffer; appends go through grow(), which doubles it, and
 * terminate() then cuts the text at its first NUL or adds a missing one. Searches and path
 * functions leave the string as it is and return new strings, while several edits build their
 * result in a temporary and swap it in, so the temporary frees the old buffer. A string may also
 * be unallocated, with a null buffer and zero counts; c_str() then falls back on
 * sharedEmptyString.
 */
#include "dunmarrow_std_core/data/GrowString.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdexcept>
#include <utility>

#include "dunmarrow_std_core/data/GrowArray.h"

namespace {

// Held as 64 bits so that sums such as byteCount + n can be compared with the limit before they
// are narrowed to the int32_t fields.
constexpr int64_t kMaxBytes = std::numeric_limits<int32_t>::max();

// A carriage return is not a blank here, so trimLeft() and takeToken() keep it as text.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Folds A to Z alone, whatever the locale: 'Q' (81) becomes 'q' (113), and bytes from 128 up pass
// through unchanged.
unsigned char foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

int compareIgnoringCase(const char* a, const char* b)
{
    // Stops at the first differing byte or at the common end. "ab" against "ABC" matches twice,
    // then gives 0 - 99 = -99, so the shorter text sorts first. Working on unsigned bytes puts
    // those above 127 after ASCII.
    for (;; ++a, ++b) {
        const unsigned char ca = foldAscii(static_cast<unsigned char>(*a));
        const unsigned char cb = foldAscii(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0)
            return int(ca) - int(cb);
    }
}

// Numbers in preference and filter files must read the same under every process locale.
locale_t cNumericLocale()
{
    // Created on first use and kept for the life of the process, so toFloat() need not build a
    // locale per call.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Runs during static initialisation, so Qt can find the type by name at run time, as queued signal
// arguments require.
[[maybe_unused]] const int registeredMetaType = qRegisterMetaType<GrowString>("GrowString");

}  // namespace

// ---- storage ----

void GrowString::release()
{
    // Resetting the fields along with the delete leaves a valid unallocated string, so a later
    // release() or destructor does not free the buffer twice.
    delete[] buffer;
    buffer = nullptr;
    byteCount = 0;
    capacity = 0;
}

void GrowString::swapWith(GrowString& other)
{
    std::swap(buffer, other.buffer);
    std::swap(byteCount, other.byteCount);
    std::swap(capacity, other.capacity);
}

void GrowString::copyFrom(const GrowString& other)
{
    // The target must be unallocated, because its old buffer is not freed here. A source without
    // counted bytes leaves it unallocated, even if that source owns a buffer.
    if (!other.buffer || other.byteCount <= 0)
        return;
    buffer = new char[other.byteCount];
    std::memcpy(buffer, other.buffer, size_t(other.byteCount));
    byteCount = other.byteCount;
    capacity = other.byteCount;
}

void GrowString::grow()
{
    // The first allocation also resets byteCount, so an append after it starts at index 0.
    if (!buffer || capacity <= 0) {
        delete[] buffer;
        buffer = new char[2]();
        byteCount = 0;
        capacity = 2;
        return;
    }
    if (capacity >= kMaxBytes)
        throw std::length_error("GrowString too large");
    // Doubling in 64 bits avoids overflow: 1073741824 becomes 2147483648, which is clamped to
    // 2147483647. At that size the next call throws.
    const int32_t newCapacity = int32_t(std::min<int64_t>(int64_t(capacity) * 2, kMaxBytes));
    char* fresh = new char[newCapacity]();
    std::memcpy(fresh, buffer, size_t(capacity));
    delete[] buffer;
    buffer = fresh;
    capacity = newCapacity;
}

void GrowString::ensureCapacity(int64_t needed)
{
    if (needed > kMaxBytes)
        throw std::length_error("GrowString too large");
    // Repeated doubling keeps the usual sizes: from 2 bytes, a need of 9 goes through 4 and 8 to
    // 16.
    while (capacity < needed)
        grow();
}

void GrowString::appendByte(char c)
{
    // Also true for an unallocated string (0 > -1), so grow() supplies the buffer before the
    // write.
    if (byteCount > capacity - 1)
        grow();
    buffer[byteCount++] = c;
}

// Same storage as appending byte by byte: the capacity doubles until the bytes fit.
void GrowString::appendBytes(const char* bytes, int64_t n)
{
    if (n <= 0)
        return;
    // May free the current buffer, so bytes must not point into this string when growth is needed.
    // operator+ meets this by appending to a fresh copy.
    ensureCapacity(int64_t(byteCount) + n);
    std::memmove(buffer + byteCount, bytes, size_t(n));
    byteCount += int32_t(n);
}

int GrowString::firstNul() const
{
    if (!buffer || byteCount <= 0)
        return -1;
    const void* p = std::memchr(buffer, 0, size_t(byteCount));
    return p ? int(static_cast<const char*>(p) - buffer) : -1;
}

void GrowString::terminate()
{
    // An unallocated string gets its buffer here through appendByte(), and ends up as the empty
    // string with byteCount 1.
    if (byteCount <= 0) {
        byteCount = 0;
        appendByte(0);
        return;
    }
    // With "ab", NUL, "cd", NUL the count is 6 and the first NUL is at 2: the count drops to 2 and
    // the new NUL makes it 3. Without any NUL the result is -1, which cannot equal byteCount - 1
    // here, so one is appended.
    const int nul = firstNul();
    if (nul == byteCount - 1)
        return;
    // A leading NUL cuts too: text before it is "", so the string becomes the empty string.
    if (nul >= 0)
        byteCount = nul;
    appendByte(0);
}

// Built like a string from a character array: n + 2 bytes, then normalised.
GrowString GrowString::fromBytes(const char* bytes, int64_t n)
{
    if (n < 0)
        n = 0;
    if (n + 2 > kMaxBytes)
        throw std::length_error("GrowString too large");
    // Starts unallocated, so assigning the buffer below leaks nothing.
    GrowString s(static_cast<const char*>(nullptr));
    s.buffer = new char[size_t(n + 2)]();
    s.capacity = int32_t(n + 2);
    if (n > 0)
        std::memcpy(s.buffer, bytes, size_t(n));
    // Counts just the copied bytes; terminate() then adds the NUL within the two spare bytes,
    // without growing. If the bytes already hold a NUL, the text ends there.
    s.byteCount = int32_t(n);
    s.terminate();
    return s;
}

GrowString GrowString::exactCopy(const GrowString& s)
{
    // The copy constructor allocates exactly byteCount bytes, which drops spare capacity: "abcd"
    // built by appends takes 8 bytes, its copy 5. Returning the built string directly could skip
    // that copy.
    return GrowString(s);
}

// ---- construction and assignment ----

// Built before every other global of the program and destroyed after them, so the strings
// of static objects read it too.
const GrowString sharedEmptyString __attribute__((init_priority(101))) ("");

GrowString::GrowString()
{
    // The parentheses zero the buffer, so the one counted byte is already the NUL.
    buffer = new char[2]();
    byteCount = 1;
    capacity = 2;
}

GrowString::GrowString(const char* text)
{
    if (!text)
        return;
    const size_t n = std::strlen(text);
    if (n > size_t(kMaxBytes - 2))
        throw std::length_error("GrowString too large");
    // One byte for the NUL and one spare: "abc" gets capacity 5 and byteCount 4.
    capacity = int32_t(n + 2);
    buffer = new char[size_t(capacity)]();
    std::memcpy(buffer, text, n);
    byteCount = int32_t(n + 1);
}

GrowString::GrowString(int value)
{
    // The longest int text, "-2147483648", needs 12 bytes with its NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    GrowString built(static_cast<const char*>(text));
    swapWith(built);
}

GrowString::GrowString(float value)
{
    // printf's "%f" follows LC_NUMERIC; to_chars is the same text in the C locale.
    char text[400];
    // The largest float has 39 digits before the point, so the text always fits and the result
    // code needs no check. to_chars writes no NUL, hence the byte held back for it. 0.5 becomes
    // "0.500000".
    const auto res = std::to_chars(text, text + sizeof text - 1, double(value),
                                   std::chars_format::fixed, 6);
    *res.ptr = 0;
    GrowString built(static_cast<const char*>(text));
    swapWith(built);
}

GrowString::GrowString(const DMString& text) : GrowString(text.c_str()) {}

GrowString::GrowString(const GrowArray<char>& chars)
{
    // A negative count or null items reads as no characters, and terminate() then yields the empty
    // string.
    const int32_t n = chars.count > 0 && chars.items ? chars.count : 0;
    if (int64_t(n) + 2 > kMaxBytes)
        throw std::length_error("GrowString too large");
    capacity = n + 2;
    buffer = new char[size_t(capacity)]();
    if (n > 0)
        std::memcpy(buffer, chars.items, size_t(n));
    byteCount = n;
    // The array may or may not end in a NUL; either way the string ends with one.
    terminate();
}

GrowString::GrowString(const GrowString& other)
{
    copyFrom(other);
}

GrowString::~GrowString()
{
    release();
}

GrowString& GrowString::operator=(const GrowString& other)
{
    if (this != &other) {
        // The copy is made before anything is given up, so a failed allocation leaves this string
        // unchanged.
        GrowString copy(other);
        swapWith(copy);
    }
    return *this;
}

GrowString& GrowString::operator=(GrowString&& other)
{
    if (this != &other) {
        if (other.buffer && other.byteCount > 0 && other.capacity == other.byteCount) {
            // Already exactly sized: taking the buffer gives the same result as copying it.
            release();
            // After release() this string is unallocated, and that is the state the source
            // receives.
            swapWith(other);
        } else {
            // Spare capacity is not carried over: a source with 4 counted bytes in a buffer of 5
            // is copied into 4, and the source keeps its content.
            GrowString copy(other);
            swapWith(copy);
        }
    }
    // Copy assignment does not do this. Here an unallocated source leaves the target as an
    // allocated empty string, and a source lacking its NUL gains one.
    terminate();
    return *this;
}

GrowString& GrowString::operator=(const char* text)
{
    if (!text)
        return *this;
    GrowString built(text);  // text may point into this string's own buffer
    swapWith(built);
    return *this;
}

// ---- concatenation ----

GrowString GrowString::operator+(const GrowString& right) const
{
    GrowString result(*this);
    // The left NUL must go first, or terminate() would cut the result there and lose the right
    // part. "ab" + "cd" counts 3, then 2, then 4, and 5 with the new NUL.
    if (result.byteCount > 0 && result.buffer[result.byteCount - 1] == 0)
        --result.byteCount;
    result.appendBytes(right.buffer, right.length());
    result.terminate();
    return result;
}

GrowString GrowString::operator+(const char* right) const
{
    GrowString result(*this);
    if (result.byteCount > 0 && result.buffer[result.byteCount - 1] == 0)
        --result.byteCount;
    // A null right side adds nothing; the result is the left text, normalised.
    if (right) {
        const size_t n = std::strlen(right);
        if (n > size_t(kMaxBytes))
            throw std::length_error("GrowString too large");
        result.appendBytes(right, int64_t(n));
    }
    result.terminate();
    return result;
}

GrowString GrowString::operator+(int right) const
{
    char text[16];
    std::snprintf(text, sizeof text, "%i", right);
    return *this + static_cast<const char*>(text);
}

GrowString& GrowString::operator+=(const GrowString& right)
{
    // The sum is complete before this string changes, so appending a string to itself works. Move
    // assignment then normally copies the sum to its exact size, so repeated appends reallocate
    // each time.
    return *this = *this + right;
}

GrowString& GrowString::operator+=(const char* right)
{
    return *this = *this + right;
}

GrowString& GrowString::operator+=(int right)
{
    return *this = *this + right;
}

GrowString& GrowString::operator+=(char c)
{
    const int nul = firstNul();
    // Placing the character at the NUL pushes the NUL along: "ab" plus 'c' inserts at index 2. A
    // NUL argument is appended instead, and terminate() removes the surplus, leaving the text as
    // it was. This path keeps doubled capacity, unlike the other += forms.
    if (c != 0 && nul >= 0)
        insert(nul, c);
    else
        appendByte(c);
    terminate();
    return *this;
}

// ---- comparison ----

bool GrowString::operator==(const GrowString& other) const
{
    // The count is tested before the buffer is read, since an unallocated string has none.
    // Unallocated and empty strings compare equal here.
    const bool emptyA = byteCount <= 0 || buffer[0] == 0;
    const bool emptyB = other.byteCount <= 0 || other.buffer[0] == 0;
    if (emptyA && emptyB)
        return true;
    return byteCount == other.byteCount &&
           std::memcmp(buffer, other.buffer, size_t(byteCount)) == 0;
}

bool GrowString::operator!=(const GrowString& other) const
{
    if (byteCount != other.byteCount)
        return true;
    // With both counts zero the buffers may be null, so memcmp is not reached.
    return byteCount > 0 && std::memcmp(buffer, other.buffer, size_t(byteCount)) != 0;
}

bool GrowString::equalsIgnoringCase(const char* text) const
{
    // A null text reads as "", and so matches an empty or unallocated string.
    return compareIgnoringCase(text ? text : "", c_str()) == 0;
}

bool GrowString::equalsIgnoringCase(const GrowString& other) const
{
    return equalsIgnoringCase(other.c_str());
}

bool sortsAfterIgnoringCase(const GrowString& a, const GrowString& b)
{
    return compareIgnoringCase(b.c_str(), a.c_str()) < 0;
}

// ---- access ----

const char* GrowString::c_str() const
{
    // Strings without counted bytes read as "" (may hold no NUL at all). The literal only
    // serves while the shared string itself is not built yet or already destroyed.
    if (byteCount > 0 && buffer)
        return buffer;
    return sharedEmptyString.buffer ? sharedEmptyString.buffer : "";
}

char GrowString::charAt(int index) const
{
    return (index >= 0 && index < byteCount) ? buffer[index] : 0;
}

int GrowString::length() const
{
    if (byteCount <= 0)
        return 0;
    // Found by scanning on every call, because insert() and grow() do not guarantee a closing NUL.
    // Without a NUL, all counted bytes are text.
    const int nul = firstNul();
    return nul >= 0 ? nul : byteCount;
}

double GrowString::toFloat() const
{
    if (byteCount <= 0)
        return 0.0;
    // A string with no NUL among its counted bytes is not a C string: read a terminated copy.
    if (firstNul() < 0) {
        // Recursion goes one level deep, because terminate() guarantees the NUL tested above.
        GrowString copy(*this);
        copy.terminate();
        return copy.toFloat();
    }
    // strtod reads the leading number and ignores the rest, so "12px" gives 12.
    return strtod_l(buffer, nullptr, cNumericLocale());
}

// ---- search and pieces ----

int GrowString::find(const GrowString& other) const
{
    const int n = other.length();
    const int t = length();
    if (n == 0 || t == 0 || n > t)
        return -1;
    // Stays within the text before the NUL: for a text of 5 and a pattern of 2, the last start
    // tried is 3.
    for (int i = 0; i + n <= t; ++i)
        if (std::memcmp(buffer + i, other.buffer, size_t(n)) == 0)
            return i;
    return -1;
}

GrowString GrowString::substring(int first, int last) const
{
    // Bounds are checked against byteCount, so the index of the NUL is accepted and later skipped.
    // For "hello", (2, 5) gives "llo" but (2, 6) gives "".
    if (first < 0 || last < 0 || first >= byteCount || last >= byteCount)
        return GrowString();
    if (first > last)
        std::swap(first, last);
    GrowString built;
    // Uncounts the default string's NUL so that appends start at index 0 of its buffer.
    built.byteCount = 0;
    for (int i = first; i <= last; ++i)
        if (buffer[i] != 0)
            built.appendByte(buffer[i]);
    built.terminate();
    return exactCopy(built);
}

GrowString GrowString::right(int count) const
{
    const int t = length();
    if (t == 0 || count <= 0)
        return GrowString();
    // For "hello" and 3 this asks for indexes 2 to 4, "llo"; a larger count gives the whole text.
    return substring(t - std::min(t, count), t - 1);
}

GrowString GrowString::before(char c) const
{
    // The first match decides, so "a=b=c" gives "a" before '='. Without a match the whole string
    // comes back, whereas after() returns "".
    const void* p = byteCount > 0 ? std::memchr(buffer, c, size_t(byteCount)) : nullptr;
    if (!p)
        return GrowString(*this);
    GrowString built = fromBytes(buffer, static_cast<const char*>(p) - buffer);
    return exactCopy(built);
}

GrowString GrowString::after(char c) const
{
    const void* p = byteCount > 0 ? std::memchr(buffer, c, size_t(byteCount)) : nullptr;
    if (!p)
        return GrowString();
    const int start = int(static_cast<const char*>(p) - buffer) + 1;
    int end = start;
    // Stops at the NUL, so the piece holds just text: "a=b=c" gives "b=c" after '='.
    while (end < byteCount && buffer[end] != 0)
        ++end;
    GrowString built = fromBytes(buffer + start, end - start);
    return exactCopy(built);
}

// ---- editing ----

void GrowString::insert(int pos, char c)
{
    // pos may equal byteCount, which places the character after the last counted byte, behind any
    // NUL.
    if (pos < 0 || pos > byteCount)
        return;
    if (int64_t(byteCount) + 1 >= kMaxBytes)
        throw std::length_error("GrowString too large");
    while (capacity <= pos)
        grow();
    // Leaves at least one spare byte after the insertion, so a following terminate() can add a NUL
    // without growing.
    while (byteCount >= capacity - 1)
        grow();
    // Source and target overlap, which memcpy does not allow. The tail moved includes the NUL.
    std::memmove(buffer + pos + 1, buffer + pos, size_t(byteCount - pos));
    buffer[pos] = c;
    ++byteCount;
}

void GrowString::remove(int pos, int count)
{
    if (count <= 0)
        return;
    const int64_t from = pos;
    // Summed in 64 bits, so a huge count simply reaches past the end. A negative pos uses up part
    // of the count: (-1, 3) removes indexes 0 and 1.
    const int64_t to = int64_t(pos) + int64_t(count);
    GrowString built;
    built.byteCount = 0;
    // NULs are left out and one is added afterwards, so a range covering the terminator still
    // gives a proper string. "hello" with (1, 2) becomes "hlo".
    for (int i = 0; i < byteCount; ++i)
        if ((i < from || i >= to) && buffer[i] != 0)
            built.appendByte(buffer[i]);
    built.terminate();
    GrowString exact(built);
    swapWith(exact);
}

void GrowString::trimLeft()
{
    if (byteCount <= 0)
        return;
    int k = 0;
    // NULs are skipped too, so a string of blanks ends with byteCount 0 and a buffer still
    // allocated; c_str() then reads "".
    while (k < byteCount && (isBlank(buffer[k]) || buffer[k] == 0))
        ++k;
    if (k == 0)
        return;
    char* fresh = new char[size_t(byteCount)]();
    std::memcpy(fresh, buffer + k, size_t(byteCount - k));
    const int32_t oldCount = byteCount;
    delete[] buffer;
    buffer = fresh;
    // Capacity becomes the old byte count: "  ab" counts 5, skips 2, and keeps 3 bytes in a buffer
    // of 5.
    capacity = oldCount;
    byteCount = oldCount - k;
}

// ---- paths ----

GrowString GrowString::folderPath() const
{
    if (!buffer || byteCount <= 0)
        return GrowString();
    const GrowString path = replaceAll("\\", "/");
    const char* text = path.c_str();
    const char* lastSlash = std::strrchr(text, '/');
    const char* lastDot = std::strrchr(text, '.');
    // A dot after the last slash marks a file name: "C:\data\a.txt" gives "C:/data/". Otherwise
    // the last piece counts as a folder, so "a/b" gives "a/b/".
    if (lastSlash && lastDot && lastSlash < lastDot)
        return fromBytes(text, lastSlash - text + 1);
    const int t = path.length();
    if (t > 0 && text[t - 1] == '/')
        return path;
    return path + "/";
}

GrowString GrowString::fileName() const
{
    if (!buffer || byteCount <= 0)
        return GrowString();
    const GrowString path = replaceAll("\\", "/");
    const char* text = path.c_str();
    const char* lastSlash = std::strrchr(text, '/');
    if (!lastSlash)
        return path;
    // A path ending in a slash gives "", as nothing follows it.
    return GrowString(lastSlash + 1);
}

GrowString GrowString::extension() const
{
    const GrowString path = replaceAll("\\", "/");
    const char* lastDot = std::strrchr(path.c_str(), '.');
    if (!lastDot)
        return GrowString();
    // Returned without its dot: "x.tar.gz" gives "gz".
    return GrowString(lastDot + 1);
}

GrowString GrowString::withoutExtension() const
{
    const GrowString path = replaceAll("\\", "/");
    const char* text = path.c_str();
    const char* lastDot = std::strrchr(text, '.');
    // A dot at index 0 would ask substring() for last = -1, which gives "", so ".rc" is returned
    // whole.
    if (!lastDot || lastDot == text)
        return path;
    // A piece like every substring: its buffer is exactly its byte count.
    const int dot = int(lastDot - text);
    return path.substring(0, dot - 1);
}

// ---- replacing and tokens ----

GrowString GrowString::replaceAll(GrowString find, GrowString replacement) const
{
    const int n = find.length();
    // An empty search text would match everywhere without advancing i, and the loop would not end.
    if (n == 0 || !buffer || byteCount <= 0)
        return GrowString(*this);
    const int r = replacement.length();
    // Single left-to-right pass: matches never overlap and a replacement is never rescanned.
    GrowString built;
    built.byteCount = 0;
    // Reserved up front, so a replacement no longer than the search text causes no further growth.
    built.ensureCapacity(std::min<int64_t>(int64_t(byteCount) + 2, kMaxBytes));
    int i = 0;
    while (i < byteCount) {
        // The search text holds no NUL, so a match cannot take in the terminator. "aaa" with "aa"
        // replaced by "b" matches at 0, resumes at 2, and gives "ba".
        if (i + n <= byteCount && std::memcmp(buffer + i, find.buffer, size_t(n)) == 0) {
            built.appendBytes(replacement.buffer, r);
            i += n;
        } else {
            built.appendByte(buffer[i]);
            ++i;
        }
    }
    built.terminate();
    return built;
}

GrowString GrowString::takeToken()
{
    int start = 0;
    while (start < byteCount && isBlank(buffer[start]))
        ++start;
    // At most the closing NUL remains, so there is no token and this string becomes empty. Also
    // true for an unallocated string (0 >= -1).
    if (start >= byteCount - 1) {
        GrowString empty;
        swapWith(empty);
        return GrowString();
    }
    int quotes = 0;
    int end = byteCount;  // no ending blank: the token runs to the last counted byte
    for (int j = start; j < byteCount; ++j) {
        if (buffer[j] == '"')
            ++quotes;
        else if (isBlank(buffer[j]) && quotes % 2 == 0) {
            end = j;
            break;
        }
    }
    GrowString token = fromBytes(buffer + start, end - start);
    // Drops the single blank that ended the token; further blanks stay until the next call skips
    // them.
    GrowString rest = end + 1 < byteCount ? fromBytes(buffer + end + 1, byteCount - end - 1)
                                          : GrowString();
    swapWith(rest);
    return token;
}
