#pragma once
// XmlElement: a node of the program's own XML tree (name, text, attributes, children)
// with the file reader loadXmlFile and the writer XmlElement::saveToFile.

#include <cstdint>
#include <cstdio>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class XmlElement {
public:
    // Children are held by value: a pointer to a child is valid only until its
    // parent's children array next grows.
    GrowArray<XmlElement> children;
    GrowString text;
    GrowString name;
    GrowStringArray attributeNames;
    GrowStringArray attributeValues; // parallel to attributeNames

    // A slot of a children block: no children, no attributes, and a text and a name that
    // read as "" without a buffer of their own, so the spare slots of a doubled block cost
    // no allocation (a file of millions of elements would otherwise pay for each twice).
    XmlElement();
    XmlElement(const GrowString& name, const GrowString& text);
    XmlElement(const XmlElement& other);
    XmlElement& operator=(const XmlElement& other); // deep copy
    ~XmlElement();

    // Replaces the children by deep copies of the other's (exactly sized storage).
    void copyChildren(const XmlElement& other);
    // Doubles the children storage (first 2 slots).
    void growChildren();
    // Removes an attribute of that name, then appends name and value at the end.
    void setAttribute(const GrowString& name, const GrowString& value);
    // The value of the first attribute of that name, or null.
    const GrowString* attribute(const GrowString& name) const;
    // Appends a new last child and returns it (valid until the children grow again).
    XmlElement* addChild(const GrowString& name, const GrowString& text);
    // Appends the element as the last child; the handed-over element is emptied.
    void appendChild(XmlElement&& element);
    // The first child of that name, or null.
    XmlElement* findChild(const GrowString& name);
    const XmlElement* findChild(const GrowString& name) const;
    // Destroys every child and releases their storage.
    void freeChildren();

    // Writes the children of this (document) element, one line per leaf. The file is
    // written beside the target and renamed over it; false when the file cannot be
    // created or any write fails (the previous file is then untouched).
    bool saveToFile(const GrowString& path) const;
    // Writes this element and its subtree at the given depth.
    void write(std::FILE* file, int depth) const;

    // Exchanges the whole contents (subtree, text, name, attributes) with the other
    // element without copying or allocating.
    void swapWith(XmlElement& other);

    // Files nesting deeper than this do not load.
    static constexpr int maxDepth = 256;
};

// The largest file a load reads: settings and filter files hold kilobytes, and the longest
// text the readers take (a curve of a million points) some twenty megabytes.
constexpr int64_t maxXmlFileSize = int64_t(128) << 20;
// The most memory the tree of one file may take (as estimated while it is built): an
// element costs some two hundred bytes whatever its size in the file, so a file of tiny
// elements would otherwise take fifty times its size.
constexpr int64_t maxXmlTreeBytes = int64_t(384) << 20;

// What a load met besides the elements it read.
struct XmlLoadReport {
    // The text broke the syntax somewhere and was read as well as it could be: an element
    // left open at the end, a closing tag with nothing open or naming another element, a
    // tag or comment the file ends inside, a "<" inside a tag, a ">" or text outside
    // every element, an attribute without a quoted value.
    bool malformed = false;
};

// Reads the file's top-level elements and appends them to the document. An empty or
// unreadable path leaves the document unchanged (false is returned then); so does a file
// larger than maxBytes (or maxXmlFileSize), one nesting deeper than XmlElement::maxDepth,
// one whose tree would take more than maxTreeBytes (or maxXmlTreeBytes), refused as soon
// as its tree reaches that, and one whose tree needs more memory than can be had. The
// report, when given, says what else was met.
bool loadXmlFile(XmlElement& document, const GrowString& path, int64_t maxBytes = maxXmlFileSize,
                 XmlLoadReport* report = nullptr, int64_t maxTreeBytes = maxXmlTreeBytes);
// The same, reading the text from memory; the tree is limited only by maxTreeBytes
// (none by default) and the memory there is.
bool loadXmlText(XmlElement& document, const char* data, size_t size, XmlLoadReport* report = nullptr,
                 int64_t maxTreeBytes = -1);

// XML text escaping: & < > " become entities; unescaping turns the five standard
// entities and the character references of the four blanks (&#32; &#9; &#10; &#13;, which
// the writer gives a text's first character when it is one) back and leaves any other
// "&" as it stands.
GrowString xmlEscape(const GrowString& text);
GrowString xmlUnescape(const GrowString& text);
