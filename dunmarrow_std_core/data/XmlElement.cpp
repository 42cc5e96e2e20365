#include "dunmarrow_std_core/data/XmlElement.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dunmarrow_std_core/data/Files.h"
#include "platform/FileSystem.h"

namespace {

void swapStrings(GrowString& a, GrowString& b)
{
    std::swap(a.buffer, b.buffer);
    std::swap(a.byteCount, b.byteCount);
    std::swap(a.capacity, b.capacity);
}

template <typename T>
void swapArrays(GrowArray<T>& a, GrowArray<T>& b)
{
    std::swap(a.items, b.items);
    std::swap(a.count, b.count);
    std::swap(a.capacity, b.capacity);
}

bool isSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

GrowString fromBytes(const std::string& bytes) { return GrowString(DMString(bytes)); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The next token of a tag from position `at`, split as GrowString::takeToken splits:
// blanks (space, TAB, LF) end a token only outside double quotes. `at` moves past the
// one blank that ended it.
std::string nextToken(const std::string& s, size_t& at)
{
    while (at < s.size() && isBlank(s[at]))
        ++at;
    const size_t start = at;
    int quotes = 0;
    while (at < s.size() && !(isBlank(s[at]) && quotes % 2 == 0)) {
        if (s[at] == '"')
            ++quotes;
        ++at;
    }
    std::string token = s.substr(start, at - start);
    if (at < s.size())
        ++at;
    return token;
}

void writeIndent(std::FILE* file, int depth)
{
    for (int i = 0; i < depth; ++i)
        std::fputs("  ", file);
}

// An element's text as the file holds it: escaped, and with a leading blank (which the
// reader skips as layout) written as a character reference, so that " (edit)" or a text
// of blanks alone reads back as it was.
GrowString textForFile(const GrowString& text)
{
    const GrowString escaped = xmlEscape(text);
    const char* s = escaped.c_str();
    const char* reference = nullptr;
    switch (s[0]) {
    case ' ': reference = "&#32;"; break;
    case '\t': reference = "&#9;"; break;
    case '\n': reference = "&#10;"; break;
    case '\r': reference = "&#13;"; break;
    default: return escaped;
    }
    return fromBytes(std::string(reference) + (s + 1));
}

} // namespace

XmlElement::XmlElement() : text(static_cast<const char*>(nullptr)), name(static_cast<const char*>(nullptr)) {}

XmlElement::XmlElement(const GrowString& elementName, const GrowString& elementText)
    : text(elementText), name(elementName)
{
}

XmlElement::XmlElement(const XmlElement& other)
    : text(other.text), name(other.name), attributeNames(other.attributeNames),
      attributeValues(other.attributeValues)
{
    copyChildren(other);
}

XmlElement& XmlElement::operator=(const XmlElement& other)
{
    if (this == &other)
        return *this;
    // Copy first: the other element may live inside this one's subtree.
    XmlElement copy(other);
    swapWith(copy);
    return *this;
}

XmlElement::~XmlElement() = default;

void XmlElement::swapWith(XmlElement& other)
{
    swapArrays(children, other.children);
    swapStrings(text, other.text);
    swapStrings(name, other.name);
    swapArrays(attributeNames, other.attributeNames);
    swapArrays(attributeValues, other.attributeValues);
}

void XmlElement::copyChildren(const XmlElement& other)
{
    if (&other == this)
        return;
    GrowArray<XmlElement> fresh;
    if (other.children.count > 0 && other.children.items) {
        fresh.items = new XmlElement[other.children.count];
        fresh.count = other.children.count;
        fresh.capacity = other.children.count;
        for (int32_t i = 0; i < other.children.count; ++i)
            fresh.items[i] = other.children.items[i];
    }
    freeChildren();
    swapArrays(children, fresh);
}

void XmlElement::growChildren()
{
    // The slots are moved, not deep-copied: a pointer into the old block is stale
    // either way, and copying every subtree on each growth would be quadratic.
    if (!children.items || children.capacity <= 0) {
        delete[] children.items;
        children.items = new XmlElement[2];
        children.count = 0;
        children.capacity = 2;
        return;
    }
    const int32_t newCapacity = children.capacity * 2;
    XmlElement* fresh = new XmlElement[newCapacity];
    for (int32_t i = 0; i < children.capacity; ++i)
        fresh[i].swapWith(children.items[i]);
    delete[] children.items;
    children.items = fresh;
    children.capacity = newCapacity;
}

void XmlElement::setAttribute(const GrowString& attributeName, const GrowString& value)
{
    const GrowString keyCopy(attributeName);
    const GrowString valueCopy(value);
    for (int32_t i = 0; i < attributeNames.count; ++i) {
        if (attributeNames.items[i] == keyCopy) {
            attributeNames.removeAt(i);
            attributeValues.removeAt(i);
            break;
        }
    }
    attributeNames.push(keyCopy);
    attributeValues.push(valueCopy);
}

const GrowString* XmlElement::attribute(const GrowString& attributeName) const
{
    for (int32_t i = 0; i < attributeNames.count && i < attributeValues.count; ++i)
        if (attributeNames.items[i] == attributeName)
            return &attributeValues.items[i];
    return nullptr;
}

XmlElement* XmlElement::addChild(const GrowString& childName, const GrowString& childText)
{
    XmlElement fresh(childName, childText);
    appendChild(std::move(fresh));
    return &children.items[children.count - 1];
}

void XmlElement::appendChild(XmlElement&& element)
{
    XmlElement taken;
    taken.swapWith(element); // element may live in the block about to grow
    if (children.count > children.capacity - 1)
        growChildren();
    children.items[children.count].swapWith(taken);
    ++children.count;
}

XmlElement* XmlElement::findChild(const GrowString& childName)
{
    for (int32_t i = 0; i < children.count; ++i)
        if (children.items[i].name == childName)
            return &children.items[i];
    return nullptr;
}

const XmlElement* XmlElement::findChild(const GrowString& childName) const
{
    return const_cast<XmlElement*>(this)->findChild(childName);
}

void XmlElement::freeChildren() { children.clear(); }

void XmlElement::write(std::FILE* file, int depth) const
{
    writeIndent(file, depth);
    std::fputs("<", file);
    std::fputs(name.c_str(), file);
    for (int32_t i = 0; i < attributeNames.count; ++i) {
        std::fputs(" ", file);
        std::fputs(attributeNames.items[i].c_str(), file);
        std::fputs("=\"", file);
        if (i < attributeValues.count)
            std::fputs(xmlEscape(attributeValues.items[i]).c_str(), file);
        std::fputs("\"", file);
    }
    if (children.count <= 0) {
        std::fputs(">", file);
        std::fputs(textForFile(text).c_str(), file);
        std::fputs("</", file);
        std::fputs(name.c_str(), file);
        std::fputs(">\n", file);
        return;
    }
    std::fputs(">\n", file);
    for (int32_t i = 0; i < children.count; ++i)
        children.items[i].write(file, depth + 1);
    if (text.length() > 0) {
        writeIndent(file, depth);
        std::fputs(textForFile(text).c_str(), file);
        std::fputs("\n", file);
    }
    writeIndent(file, depth);
    std::fputs("</", file);
    std::fputs(name.c_str(), file);
    std::fputs(">\n", file);
}

bool XmlElement::saveToFile(const GrowString& path) const
{
    if (path.length() == 0)
        return false;
    platform::ReplacingFile out(path.c_str());
    if (!out.file())
        return false;
    for (int32_t i = 0; i < children.count; ++i)
        children.items[i].write(out.file(), 0);
    return out.commit();
}

GrowString xmlEscape(const GrowString& text)
{
    const char* s = text.c_str();
    if (!std::strpbrk(s, "&<>\""))
        return text;
    std::string out;
    for (; *s; ++s) {
        switch (*s) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *s; break;
        }
    }
    return fromBytes(out);
}

GrowString xmlUnescape(const GrowString& text)
{
    const char* s = text.c_str();
    if (!std::strchr(s, '&'))
        return text;
    static const struct { const char* entity; char c; } entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
        // The blanks the writer puts first in a text.
        {"&#32;", ' '}, {"&#9;", '\t'}, {"&#10;", '\n'}, {"&#13;", '\r'},
    };
    std::string out;
    while (*s) {
        if (*s == '&') {
            bool replaced = false;
            for (const auto& e : entities) {
                const size_t n = std::strlen(e.entity);
                if (std::strncmp(s, e.entity, n) == 0) {
                    out += e.c;
                    s += n;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        out += *s++;
    }
    return fromBytes(out);
}

namespace {

// What the tree takes while it is built, estimated from above: an element's slot (and the
// spare slot a doubled block holds), an allocation per name and per value, the attribute
// arrays' slots, and the reader's own records of a tag's attributes while it reads them.
constexpr int64_t kElementCost = 2 * int64_t(sizeof(XmlElement)) + 48;
constexpr int64_t kAttributeCost = 4 * int64_t(sizeof(GrowString)) + 2 * 48 + 224;
constexpr int64_t kTextCost = 48;

// The memory a tree may still take; a negative budget never runs out.
struct TreeBudget {
    int64_t left;
    bool take(int64_t bytes)
    {
        if (left < 0)
            return true;
        if (bytes > left)
            return false;
        left -= bytes;
        return true;
    }
    void giveBack(int64_t bytes)
    {
        if (left >= 0)
            left += bytes;
    }
};

// Reads the text into the children (and the text) of `parsed`; false for hostile nesting
// and for a tree beyond the budget. hasDocumentText tells whether text stood outside every
// element; malformed whether the text broke the syntax anywhere (what was read stays read
// all the same).
bool parseXmlText(XmlElement& parsed, const char* data, size_t size, bool& hasDocumentText, bool& malformed,
                  TreeBudget& budget)
{
    static const char opener[4] = {'<', '!', '-', '-'};
    std::vector<XmlElement*> open; // the open elements; the current one is the last
    auto current = [&]() -> XmlElement* { return open.empty() ? &parsed : open.back(); };
    size_t pos = 0;
    const size_t n = data ? size : 0;
    std::string tag;
    std::string body;
    hasDocumentText = false;
    malformed = false;

    while (pos < n) {
        while (pos < n && isSpace(data[pos]))
            ++pos;
        if (pos < n) {
            size_t matched = 0;
            while (matched < 4 && pos + matched < n && data[pos + matched] == opener[matched])
                ++matched;
            if (matched == 4) {
                pos += 4;
                // Ends at "-->"; after a mismatch the search goes on with the next
                // unread character.
                bool closed = false;
                for (;;) {
                    if (pos >= n)
                        break;
                    if (data[pos++] != '-')
                        continue;
                    if (pos >= n)
                        break;
                    if (data[pos++] != '-')
                        continue;
                    if (pos >= n)
                        break;
                    if (data[pos++] == '>') {
                        closed = true;
                        break;
                    }
                }
                if (!closed)
                    malformed = true;
                continue;
            }
        }
        if (pos >= n)
            break;
        const char c = data[pos++];
        if (c == '<') {
            tag.clear();
            while (pos < n && data[pos] != '>') {
                if (data[pos] != '<')
                    tag += data[pos];
                else
                    malformed = true;
                ++pos;
            }
            if (pos < n)
                ++pos; // the '>'
            else
                malformed = true;
            bool selfClosing = false;
            if (!tag.empty() && tag.back() == '/') {
                selfClosing = true;
                tag.pop_back();
            }
            const size_t nul = tag.find('\0');
            if (nul != std::string::npos) {
                tag.resize(nul);
                malformed = true;
            }
            size_t at = 0;
            const std::string tagName = nextToken(tag, at);
            if (tagName.empty())
                malformed = true;
            if (tagName.empty() || tagName[0] == '?')
                continue;
            if (tagName[0] == '/') {
                if (open.empty() || std::strcmp(open.back()->name.c_str(), tagName.c_str() + 1) != 0)
                    malformed = true;
                if (!open.empty())
                    open.pop_back();
                continue;
            }
            if (!budget.take(kElementCost + int64_t(tagName.size())))
                return false;
            XmlElement* parent = current();
            // The text stays unallocated (it reads as "") until the element has one.
            XmlElement fresh;
            GrowString elementName(tagName.c_str());
            swapStrings(fresh.name, elementName);
            parent->appendChild(std::move(fresh));
            XmlElement* element = &parent->children.items[parent->children.count - 1];
            // Setting the attributes one by one, a repeated name moving to the end,
            // leaves each name once, in the order of its last occurrence, with its
            // last value; built that way directly, a tag of many (repeated)
            // attributes reads in linear time.
            std::vector<std::pair<std::string, std::string>> pairs;
            std::unordered_map<std::string, size_t> lastOccurrence;
            while (at < tag.size()) {
                const std::string token = nextToken(tag, at);
                if (token.empty())
                    continue;
                if (!budget.take(kAttributeCost + 2 * int64_t(token.size())))
                    return false;
                const size_t eq = token.find('=');
                if (eq == std::string::npos || token.size() - eq - 1 < 2 || token[eq + 1] != '"' ||
                    token.back() != '"')
                    malformed = true;
                std::string key = eq == std::string::npos ? token : token.substr(0, eq);
                std::string value;
                if (eq != std::string::npos && token.size() - eq - 1 >= 2)
                    value = token.substr(eq + 2, token.size() - eq - 3);
                lastOccurrence[key] = pairs.size();
                pairs.emplace_back(std::move(key), std::move(value));
            }
            for (size_t i = 0; i < pairs.size(); ++i) {
                if (lastOccurrence[pairs[i].first] != i)
                    continue;
                element->attributeNames.push(GrowString(pairs[i].first.c_str()));
                GrowString value(pairs[i].second.c_str());
                if (pairs[i].second.find('&') != std::string::npos)
                    value = xmlUnescape(value);
                element->attributeValues.push(value);
            }
            if (!selfClosing) {
                if (static_cast<int>(open.size()) >= XmlElement::maxDepth)
                    return false; // hostile nesting: nothing of the file is kept
                open.push_back(element);
            }
        } else {
            body.clear();
            size_t p = pos - 1;
            while (p < n && data[p] != '<') {
                if (data[p] != '>' || (p + 1 < n && data[p + 1] == '<'))
                    body += data[p];
                if (data[p] == '>')
                    malformed = true;
                ++p;
            }
            pos = p;
            if (open.empty()) {
                hasDocumentText = true;
                malformed = true;
            }
            // One copy of a text into the tree (a file's text may be most of the file).
            XmlElement* target = current();
            const int64_t before = target->text.buffer ? int64_t(target->text.capacity) + kTextCost : 0;
            budget.giveBack(before);
            if (!budget.take(int64_t(body.size()) + kTextCost))
                return false;
            GrowString text(body.c_str());
            if (body.find('&') != std::string::npos)
                text = xmlUnescape(text);
            swapStrings(target->text, text);
        }
    }
    if (!open.empty())
        malformed = true;
    return true;
}

} // namespace

bool loadXmlText(XmlElement& document, const char* data, size_t size, XmlLoadReport* report, int64_t maxTreeBytes)
{
    // A file of many elements can ask for more memory than there is: the load then fails
    // and the document stays as it was, so everything that allocates runs before the
    // document is touched.
    try {
        XmlElement parsed;
        bool hasDocumentText = false;
        bool malformed = false;
        TreeBudget budget{maxTreeBytes};
        if (!parseXmlText(parsed, data, size, hasDocumentText, malformed, budget))
            return false;
        GrowString documentText = hasDocumentText ? parsed.text : document.text;
        GrowArray<XmlElement>& mine = document.children;
        GrowArray<XmlElement>& read = parsed.children;
        if (read.count > 0 && mine.count == 0) {
            // The usual case, a fresh document: the parsed block is taken over whole.
            swapArrays(mine, read);
        } else if (read.count > 0) {
            const int64_t total = int64_t(mine.count) + read.count;
            if (total > std::numeric_limits<int32_t>::max())
                return false;
            GrowArray<XmlElement> joined;
            joined.items = new XmlElement[size_t(total)];
            joined.capacity = int32_t(total);
            for (int32_t i = 0; i < mine.count; ++i)
                joined.items[joined.count++].swapWith(mine.items[i]);
            for (int32_t i = 0; i < read.count; ++i)
                joined.items[joined.count++].swapWith(read.items[i]);
            swapArrays(mine, joined);
        }
        swapStrings(document.text, documentText);
        if (report)
            report->malformed = malformed;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool loadXmlFile(XmlElement& document, const GrowString& path, int64_t maxBytes, XmlLoadReport* report,
                 int64_t maxTreeBytes)
{
    if (path.length() == 0)
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false; // a pipe or device would block or never end
    std::ifstream in;
    openInputStream(in, path, std::ios_base::binary);
    if (!in.is_open())
        return false;
    in.seekg(0, std::ios_base::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > std::min(maxBytes, maxXmlFileSize))
        return false;
    in.seekg(0, std::ios_base::beg);
    std::string bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (size > 0) {
        in.read(&bytes[0], size);
        bytes.resize(static_cast<size_t>(in.gcount()));
    }
    const int64_t treeBytes = maxTreeBytes < 0 ? maxXmlTreeBytes : std::min(maxTreeBytes, maxXmlTreeBytes);
    return loadXmlText(document, bytes.data(), bytes.size(), report, treeBytes);
}
