// GrowString: the program's own growable byte string; its byte count includes the trailing NUL.
#pragma once

#include <cstdint>

#include <QMetaType>

#include "dunmarrow_std_core/data/DMString.h"

template <typename T>
class GrowArray;

class GrowString {
public:
    // Layout and growth are part of the type's contract: storage starts at 2 bytes and
    // doubles, copies are exactly sized, and an empty string counts its NUL (byteCount 1).
    char* buffer = nullptr;     // owned; null when nothing was ever allocated
    int32_t byteCount = 0;      // counted bytes, including the trailing NUL
    int32_t capacity = 0;       // bytes allocated in buffer

    GrowString();                              // the empty string (byteCount 1, capacity 2)
    GrowString(const char* text);              // null gives an unallocated string
    explicit GrowString(int value);            // "%i"
    explicit GrowString(float value);          // "%f", always with "." as decimal point
    GrowString(const DMString& text);          // stops at an embedded NUL
    explicit GrowString(const GrowArray<char>& chars);
    GrowString(const GrowString& other);       // exactly sized copy
    ~GrowString();

    GrowString& operator=(const GrowString& other);
    GrowString& operator=(GrowString&& other);
    GrowString& operator=(const char* text);   // null changes nothing

    GrowString operator+(const GrowString& right) const;
    GrowString operator+(const char* right) const;
    GrowString operator+(int right) const;
    // A float would silently become its integer text; build GrowString(float) instead.
    GrowString operator+(float) const = delete;
    GrowString operator+(double) const = delete;
    GrowString& operator+=(const GrowString& right);
    GrowString& operator+=(const char* right);
    GrowString& operator+=(int right);
    GrowString& operator+=(char c);

    bool operator==(const GrowString& other) const;
    // Not the negation of ==: an unallocated string and the empty string differ here.
    bool operator!=(const GrowString& other) const;
    bool equalsIgnoringCase(const char* text) const;
    bool equalsIgnoringCase(const GrowString& other) const;

    const char* c_str() const;                 // never null
    char charAt(int index) const;              // 0 outside the counted bytes
    int length() const;                        // text length, without the NUL
    double toFloat() const;                    // strtod in the C locale; 0 when no number

    int find(const GrowString& other) const;   // -1 when absent or either text is empty
    GrowString substring(int first, int last) const;  // inclusive; reversed pairs swapped
    GrowString right(int count) const;         // last count characters; "" when count <= 0
    GrowString before(char c) const;
    GrowString after(char c) const;

    void insert(int pos, char c);              // does not normalise
    void remove(int pos, int count);
    void trimLeft();

    // Path pieces; "\" is read as "/" and results use "/".
    GrowString folderPath() const;
    GrowString fileName() const;
    GrowString extension() const;
    GrowString withoutExtension() const;      // without a dot past index 0: the "/" form, unchanged

    GrowString replaceAll(GrowString find, GrowString replacement) const;
    // Removes the first blank-separated token (double quotes group blanks) and returns it.
    GrowString takeToken();

    // Doubles the storage (an unallocated string gets 2 bytes).
    void grow();
    // Leaves exactly one NUL, as the last counted byte.
    void terminate();

private:
    void appendByte(char c);
    void appendBytes(const char* bytes, int64_t n);
    void ensureCapacity(int64_t needed);
    void release();
    void copyFrom(const GrowString& other);
    void swapWith(GrowString& other);
    int firstNul() const;
    static GrowString fromBytes(const char* bytes, int64_t n);
    static GrowString exactCopy(const GrowString& s);
};

// The empty string (2-byte buffer, byteCount 1) whose characters c_str gives for strings
// without counted bytes.
extern const GrowString sharedEmptyString;

// True when a sorts after b, comparing with ASCII letters folded to lower case.
bool sortsAfterIgnoringCase(const GrowString& a, const GrowString& b);

Q_DECLARE_METATYPE(GrowString)
