/*
 * Covers the XML tree, its reader and its writer, on which stored documents depend. Texts go
 * through loadXmlText or loadXmlFile into a document whose root element holds the top-level
 * elements as children, and saveToFile writes such a tree back. The reader tests pin down how
 * lenient parsing is, what a report calls malformed, and that a refused load leaves the document
 * as it was. The saving tests look at the folder as well as the file, since a save may neither
 * leave temporary files nor damage the previous contents. Tests that limit resources or change the
 * user do so in child processes, because those changes would otherwise affect the tests after
 * them.
 */
#include "dunmarrow_std_core/data/XmlElement.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/SanitizerBuild.h"
#include "tests/support/TempFolder.h"

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// For texts that are expected to load. A failed load is recorded, but the document is still
// returned, so callers check the number of children before they index into it.
XmlElement parse(const std::string& text)
{
    XmlElement doc;
    EXPECT_TRUE(loadXmlText(doc, text.data(), text.size()));
    return doc;
}

std::string str(const GrowString& s) { return s.c_str(); }

std::string attr(const XmlElement& e, const char* name)
{
    // attribute returns null for a name that is not there. Turning that into a marker text keeps a
    // missing attribute apart from one with an empty value.
    const GrowString* v = e.attribute(GrowString(name));
    return v ? str(*v) : std::string("<missing>");
}

// Ten million empty elements: a 40 MB file.
std::string tenMillionEmptyElements()
{
    std::string text;
    // Ten million times the four bytes of "<a/>". Reserving them at once avoids regrowth, during
    // which the old and the new buffer exist together; that matters when the address space is
    // limited.
    text.reserve(40000000);
    for (int i = 0; i < 10000000; ++i)
        text += "<a/>";
    return text;
}

// The address space the process holds now.
size_t addressSpaceInUse()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
        // The first number in statm is the total size of the process in pages, which the return
        // below turns into bytes. If it cannot be read the result is 0.
        if (std::fscanf(f, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return size_t(pages) * size_t(::sysconf(_SC_PAGESIZE));
}

// Lowers the hard limit together with the soft one, and an unprivileged process cannot raise it
// again, so this is called only inside the child processes of EXPECT_EXIT.
void limitAddressSpace(size_t bytes)
{
    struct rlimit lim;
    lim.rlim_cur = bytes;
    lim.rlim_max = bytes;
    ::setrlimit(RLIMIT_AS, &lim);
}

// The sanitizers reserve terabytes of shadow address space, which no limit admits.
constexpr bool kAddressSpaceCanBeLimited = !testsupport::kSanitizerBuild;

// Counts entries of every kind, so a temporary file left by a save shows up whatever its name is.
size_t entryCount(const std::string& folder)
{
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

} // namespace

TEST(XmlElement, LeafIsWrittenOnOneLine)
{
    TempFolder tmp;
    XmlElement doc;
    XmlElement* a = doc.addChild("a", "t");
    a->setAttribute("x", "1");
    ASSERT_TRUE(doc.saveToFile(GrowString((tmp / "f.xml").c_str())));
    EXPECT_EQ(readFile(tmp / "f.xml"), "<a x=\"1\">t</a>\n");
}

TEST(XmlElement, ParentWritesChildIndentedAndTextAfterChildren)
{
    TempFolder tmp;
    XmlElement doc;
    XmlElement* p = doc.addChild("p", "");
    p->addChild("c", "v");
    XmlElement* q = doc.addChild("q", "after");
    q->addChild("e", "");
    ASSERT_TRUE(doc.saveToFile(GrowString((tmp / "f.xml").c_str())));
    // The text of a parent comes after its children on a line of its own, without indentation. An
    // empty parent text adds no line, as p shows, and an empty leaf is still written with both
    // tags.
    EXPECT_EQ(readFile(tmp / "f.xml"), "<p>\n  <c>v</c>\n</p>\n<q>\n  <e></e>\nafter\n</q>\n");
}

TEST(XmlElement, WrittenFileReadsBack)
{
    TempFolder tmp;
    XmlElement doc;
    XmlElement* a = doc.addChild("a", "t");
    a->setAttribute("x", "1");
    a->addChild("b", "inner")->setAttribute("y", "two words");
    ASSERT_TRUE(doc.saveToFile(GrowString((tmp / "f.xml").c_str())));

    XmlElement back;
    // Loads into a second document, so nothing checked below can come from the tree that was
    // saved.
    ASSERT_TRUE(loadXmlFile(back, GrowString((tmp / "f.xml").c_str())));
    ASSERT_EQ(back.children.count, 1);
    const XmlElement& ra = back.children[0];
    EXPECT_EQ(str(ra.name), "a");
    EXPECT_EQ(attr(ra, "x"), "1");
    ASSERT_EQ(ra.children.count, 1);
    EXPECT_EQ(str(ra.children[0].text), "inner");
    EXPECT_EQ(attr(ra.children[0], "y"), "two words");
}

TEST(XmlElement, SelfClosingTagDoesNotBecomeCurrent)
{
    XmlElement doc = parse("<a><b y=\"2\"/><c>z</c></a>");
    ASSERT_EQ(doc.children.count, 1);
    const XmlElement& a = doc.children[0];
    // If the self-closing b became the current element, c would end up inside it and a would have
    // one child instead of two.
    ASSERT_EQ(a.children.count, 2);
    EXPECT_EQ(str(a.children[0].name), "b");
    EXPECT_EQ(attr(a.children[0], "y"), "2");
    EXPECT_EQ(a.children[0].children.count, 0);
    EXPECT_EQ(str(a.children[1].name), "c");
    EXPECT_EQ(str(a.children[1].text), "z");
}

TEST(XmlElement, CommentsAndDeclarationAreSkipped)
{
    // The comment holds single dashes, a double dash and tags, so skipping must go on until the
    // closing "-->" and must not create an element for <tags>.
    XmlElement doc = parse("<?xml version=\"1.0\"?>\n<!-- a - comment -- with <tags> -->\n<a>t</a>");
    ASSERT_EQ(doc.children.count, 1);
    EXPECT_EQ(str(doc.children[0].name), "a");
    EXPECT_EQ(doc.children[0].attributeNames.count, 0);
    EXPECT_EQ(str(doc.children[0].text), "t");
}

TEST(XmlElement, TextKeepsTrailingButNotLeadingWhitespace)
{
    XmlElement doc = parse("<a>  x  </a>");
    ASSERT_EQ(doc.children.count, 1);
    // Dropping the leading blanks keeps the indentation of a file out of the texts. A text that
    // really starts with a blank therefore has to be saved with a character reference.
    EXPECT_EQ(str(doc.children[0].text), "x  ");
}

TEST(XmlElement, UnquotedAttributeValueLosesItsEnds)
{
    XmlElement doc = parse("<a k=v m=\"long\" flag></a>");
    ASSERT_EQ(doc.children.count, 1);
    // The first and last characters of a value are taken for its quotes, so nothing remains of the
    // single letter v. The attribute itself still exists, as does flag, which has no value at all.
    EXPECT_EQ(attr(doc.children[0], "k"), "");
    EXPECT_EQ(attr(doc.children[0], "m"), "long");
    EXPECT_EQ(attr(doc.children[0], "flag"), "");
}

TEST(XmlElement, RepeatedAttributeKeepsTheLastValueAtTheEnd)
{
    XmlElement doc = parse("<a x=\"1\" y=\"2\" x=\"3\" q=\"a b\tc\"></a>");
    ASSERT_EQ(doc.children.count, 1);
    const XmlElement& a = doc.children[0];
    // The second x replaces the first and takes its place in the order at that point, which leaves
    // y, x, q. The tab and the space inside the quotes do not end the value of q.
    ASSERT_EQ(a.attributeNames.count, 3);
    EXPECT_EQ(str(a.attributeNames[0]), "y");
    EXPECT_EQ(str(a.attributeNames[1]), "x");
    EXPECT_EQ(str(a.attributeValues[1]), "3");
    EXPECT_EQ(attr(a, "q"), "a b\tc");
}

TEST(XmlElement, TagWithManyAttributesReads)
{
    std::string text = "<a";
    // With this many names, comparing each one with all those before it would take about five
    // billion comparisons, so the reader needs a quicker way to find repeats.
    for (int i = 0; i < 100000; ++i)
        text += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    text += ">";
    // Many small tags after the big one, each read on its own.
    for (int i = 0; i < 20000; ++i)
        text += "<b k=\"1\" k=\"2\"/>";
    text += "</a>";
    XmlElement doc = parse(text);
    ASSERT_EQ(doc.children.count, 1);
    ASSERT_EQ(doc.children[0].attributeNames.count, 100000);
    EXPECT_EQ(attr(doc.children[0], "k99999"), "99999");
    ASSERT_EQ(doc.children[0].children.count, 20000);
    EXPECT_EQ(doc.children[0].children[19999].attributeNames.count, 1);
    // Repeats must also be recognized in the small tags after the big one: the two k in each leave
    // one attribute with the later value.
    EXPECT_EQ(attr(doc.children[0].children[19999], "k"), "2");
}

TEST(XmlElement, ManyRepeatsOfOneAttributeKeepItLastWithItsLastValue)
{
    std::string text = "<a";
    for (int i = 0; i < 20000; ++i)
        text += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    // The name k0 starts at the front, moves to the end at its first repeat, and then only changes
    // its value.
    for (int i = 0; i < 20000; ++i)
        text += " k0=\"r" + std::to_string(i) + "\"";
    text += "></a>";
    XmlElement doc = parse(text);
    ASSERT_EQ(doc.children.count, 1);
    const XmlElement& a = doc.children[0];
    // The 20,000 repeats add no attributes. Names and values are parallel arrays, so both counts
    // have to agree.
    ASSERT_EQ(a.attributeNames.count, 20000);
    ASSERT_EQ(a.attributeValues.count, 20000);
    EXPECT_EQ(str(a.attributeNames[0]), "k1");
    EXPECT_EQ(str(a.attributeNames[19999]), "k0");
    EXPECT_EQ(str(a.attributeValues[19999]), "r19999");
    EXPECT_EQ(attr(a, "k19999"), "19999");
}

TEST(XmlElement, ClosingTagClosesWhateverNameFollows)
{
    // Here </z> closes b although the names differ, so c becomes the second child of a. The first
    // </a> closes a, the next two find nothing open and are ignored, and d lands at the top level.
    XmlElement doc = parse("<a><b></z><c></c></a></a></a><d></d>");
    ASSERT_EQ(doc.children.count, 2);
    EXPECT_EQ(doc.children[0].children.count, 2);
    EXPECT_EQ(str(doc.children[1].name), "d");
}

TEST(XmlElement, EmptyOrMissingPathLeavesDocumentUnchanged)
{
    TempFolder tmp;
    XmlElement doc;
    doc.addChild("keep", "1");
    EXPECT_FALSE(loadXmlFile(doc, GrowString("")));
    EXPECT_FALSE(loadXmlFile(doc, GrowString((tmp / "missing.xml").c_str())));
    EXPECT_FALSE(loadXmlFile(doc, GrowString(tmp.path().c_str()))); // a folder
    // None of the three refused loads may add to the document or clear it.
    ASSERT_EQ(doc.children.count, 1);
    EXPECT_EQ(str(doc.children[0].name), "keep");
}

TEST(XmlElement, LoadAppendsToTheDocument)
{
    XmlElement doc;
    doc.addChild("first", "");
    const std::string text = "<second></second>";
    ASSERT_TRUE(loadXmlText(doc, text.data(), text.size()));
    ASSERT_EQ(doc.children.count, 2);
    EXPECT_EQ(str(doc.children[1].name), "second");
}

TEST(XmlElement, SetAttributeMovesAnExistingNameToTheEnd)
{
    XmlElement e("e", "");
    e.setAttribute("a", "1");
    e.setAttribute("b", "2");
    e.setAttribute("a", "3");
    ASSERT_EQ(e.attributeNames.count, 2);
    // An existing name is removed and added again at the end, the same order the reader produces
    // for a repeated attribute.
    EXPECT_EQ(str(e.attributeNames[0]), "b");
    EXPECT_EQ(str(e.attributeNames[1]), "a");
    EXPECT_EQ(str(e.attributeValues[1]), "3");
}

TEST(XmlElement, CopiesAreDeepAndSurviveGrowth)
{
    XmlElement doc;
    for (int i = 0; i < 100; ++i) {
        // The returned pointer is used before the next child is added, since adding to the same
        // parent may make its array grow.
        XmlElement* c = doc.addChild(GrowString(i), GrowString(i * 2));
        c->addChild("leaf", GrowString(i * 3))->setAttribute("k", GrowString(i));
    }
    XmlElement copy = doc;
    // Changes the source after the copy was made. The loop below still expects 15, from 5 * 3, in
    // that child, which fails if the two trees share any elements.
    doc.children[5].children[0].text = "changed";
    ASSERT_EQ(copy.children.count, 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(str(copy.children[i].name), std::to_string(i));
        ASSERT_EQ(copy.children[i].children.count, 1);
        EXPECT_EQ(str(copy.children[i].children[0].text), std::to_string(i * 3));
        EXPECT_EQ(attr(copy.children[i].children[0], "k"), std::to_string(i));
    }
    XmlElement other;
    other.copyChildren(copy);
    EXPECT_EQ(other.children.count, 100);
    // copyChildren allocates exactly as many places as there are children, with no spare room for
    // growth.
    EXPECT_EQ(other.children.capacity, 100);
    other.freeChildren();
    EXPECT_EQ(other.children.count, 0);
    // freeChildren gives the storage back and does not merely set the count to zero.
    EXPECT_EQ(other.children.capacity, 0);
}

TEST(XmlElement, AppendChildTakesTheContents)
{
    XmlElement doc;
    XmlElement child("c", "text");
    child.addChild("g", "");
    doc.appendChild(std::move(child));
    // The contents were moved and not copied, so the source is left without its child g.
    EXPECT_EQ(child.children.count, 0);
    ASSERT_EQ(doc.children.count, 1);
    EXPECT_EQ(str(doc.children[0].name), "c");
    EXPECT_EQ(doc.children[0].children.count, 1);
    EXPECT_NE(doc.findChild("c"), nullptr);
    EXPECT_EQ(doc.findChild("x"), nullptr);
}

// ---- escaping ----

struct EscapeCase {
    const char* raw;
    const char* escaped;
};

class XmlEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// Checks the exact escaped form as well as the way back, since a round trip alone would also pass
// with no escaping at all.
TEST_P(XmlEscapeTest, EscapesAndRoundTrips)
{
    const EscapeCase c = GetParam();
    EXPECT_EQ(str(xmlEscape(c.raw)), c.escaped);
    EXPECT_EQ(str(xmlUnescape(xmlEscape(c.raw))), c.raw);
}

// A text that already looks escaped is escaped again, &amp; to &amp;amp;, or reading it back would
// shorten it. The apostrophe stays as it is, because attribute values are written between double
// quotes.
INSTANTIATE_TEST_SUITE_P(Cases, XmlEscapeTest,
    ::testing::Values(EscapeCase{"plain", "plain"}, EscapeCase{"a&b", "a&amp;b"},
                      EscapeCase{"</x><y type=\"int\">0</y>", "&lt;/x&gt;&lt;y type=&quot;int&quot;&gt;0&lt;/y&gt;"},
                      EscapeCase{"&amp;", "&amp;amp;"}, EscapeCase{"'", "'"}));

TEST(XmlElement, UnescapeKnowsFiveEntitiesAndLeavesOtherAmpersands)
{
    EXPECT_EQ(str(xmlUnescape("&amp;&lt;&gt;&quot;&apos;")), "&<>\"'");
    // Unknown names, a numeric reference, a bare ampersand and an entity without its semicolon all
    // pass through unchanged.
    EXPECT_EQ(str(xmlUnescape("R&D &foo; &#38; & &amp")), "R&D &foo; &#38; & &amp");
}

TEST(XmlElement, MarkupInTextAndAttributesRoundTripsThroughAFile)
{
    TempFolder tmp;
    const char* nasty = "</x><y type=\"int\">0</y> & \"q\" > <";
    XmlElement doc;
    XmlElement* e = doc.addChild("Key", nasty);
    e->setAttribute("type", "string");
    e->setAttribute("path", "C:/a\"b>c/<d>&e.jpg");
    ASSERT_TRUE(doc.saveToFile(GrowString((tmp / "f.xml").c_str())));
    const std::string bytes = readFile(tmp / "f.xml");
    // The angle bracket before y must reach the file only in escaped form, both in the text and in
    // the attributes.
    EXPECT_EQ(bytes.find("<y"), std::string::npos);

    XmlElement back;
    ASSERT_TRUE(loadXmlFile(back, GrowString((tmp / "f.xml").c_str())));
    ASSERT_EQ(back.children.count, 1);
    EXPECT_EQ(str(back.children[0].text), nasty);
    EXPECT_EQ(attr(back.children[0], "type"), "string");
    EXPECT_EQ(attr(back.children[0], "path"), "C:/a\"b>c/<d>&e.jpg");
    EXPECT_EQ(back.children[0].children.count, 0);
}

TEST(XmlElement, FilesWrittenWithoutEscapingReadTheSame)
{
    // Older files hold bare "&" and stray ">" in texts; they read as before.
    XmlElement doc = parse("<a p=\"R&D\">Salt & Pepper</a>");
    ASSERT_EQ(doc.children.count, 1);
    EXPECT_EQ(str(doc.children[0].text), "Salt & Pepper");
    EXPECT_EQ(attr(doc.children[0], "p"), "R&D");
}

// ---- hostile input ----

TEST(XmlElement, DeepNestingFailsToLoadAndLeavesDocumentUnchanged)
{
    TempFolder tmp;
    std::string deep;
    // None of these tags is closed, so the nesting grows by one level with each of them.
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    writeFile(tmp / "deep.xml", deep);
    XmlElement doc;
    doc.addChild("keep", "");
    EXPECT_FALSE(loadXmlFile(doc, GrowString((tmp / "deep.xml").c_str())));
    // The refusal comes only after many levels have been read, and none of them may have reached
    // the document.
    ASSERT_EQ(doc.children.count, 1);
    EXPECT_EQ(str(doc.children[0].name), "keep");
}

TEST(XmlElement, NestingUpToTheLimitLoads)
{
    std::string text;
    // Opens exactly as many levels as are allowed. The document element is not counted, which is
    // why the walk below starts at 0 and has to arrive at maxDepth. That the tags stay open does
    // not make the load fail.
    for (int i = 0; i < XmlElement::maxDepth; ++i)
        text += "<a>";
    text += "x";
    XmlElement doc;
    ASSERT_TRUE(loadXmlText(doc, text.data(), text.size()));
    const XmlElement* e = &doc;
    int depth = 0;
    while (e->children.count > 0) {
        e = &e->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, XmlElement::maxDepth);
    EXPECT_EQ(str(e->text), "x");
}

// ---- memory ----

TEST(XmlElement, TenMillionElementsLoadUnderAFourGigabyteAddressSpace)
{
    if (!kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    // Built before the child process starts, so its 40 MB count toward the limit set there. Four
    // gigabytes divided by ten million elements leaves at most about 429 bytes for each.
    const std::string text = tenMillionEmptyElements();
    EXPECT_EXIT(
        {
            limitAddressSpace(size_t(4) << 30);
            XmlElement doc;
            const bool loaded = loadXmlText(doc, text.data(), text.size());
            std::exit(loaded && doc.children.count == 10000000 && str(doc.children[9999999].name) == "a" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(XmlElement, RunningOutOfMemoryFailsTheLoadAndLeavesTheDocument)
{
    if (!kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    TempFolder tmp;
    const std::string path = tmp / "many.xml";
    // The child may use 256 MB more than it holds at its start, about 27 bytes for each element.
    // It tries the file first and then the same text from memory, and it exits with 0 only if both
    // loads fail and the document, its child and its own text are unchanged.
    writeFile(path, tenMillionEmptyElements());
    EXPECT_EXIT(
        {
            // Far less room than the tree of ten million elements takes.
            limitAddressSpace(addressSpaceInUse() + (size_t(256) << 20));
            XmlElement doc;
            doc.addChild("keep", "1");
            doc.text = "document";
            const bool fromFile = loadXmlFile(doc, GrowString(path.c_str()));
            const std::string text = tenMillionEmptyElements();
            const bool fromText = loadXmlText(doc, text.data(), text.size());
            const bool unchanged = doc.children.count == 1 && str(doc.children[0].name) == "keep" &&
                                   str(doc.children[0].text) == "1" && str(doc.text) == "document";
            std::exit(!fromFile && !fromText && unchanged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Each element costs the tree some two hundred bytes however short it is in the file: a load
// given a budget stops as soon as the tree reaches it, and the document stays as it was.
TEST(XmlElement, ATreeBeyondItsBudgetIsRefusedAndLeavesTheDocument)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "<a/>";
    XmlElement doc;
    doc.addChild("keep", "1");
    // A budget of 1 MB for 100,000 elements is about 10 bytes each, far below what the tree needs.
    // The 64 MB given further down come to about 671 bytes each, which is enough.
    EXPECT_FALSE(loadXmlText(doc, text.data(), text.size(), nullptr, int64_t(1) << 20));
    ASSERT_EQ(doc.children.count, 1);
    EXPECT_EQ(str(doc.children[0].name), "keep");
    EXPECT_TRUE(loadXmlText(doc, text.data(), text.size(), nullptr, int64_t(64) << 20));
    // The extra one is the child "keep", which was there before the load.
    EXPECT_EQ(doc.children.count, 100001);

    // Attributes and texts count as well: one tag of 100,000 attributes, one text of 2 MB.
    std::string attributes = "<a";
    for (int i = 0; i < 100000; ++i)
        attributes += " k" + std::to_string(i) + "=\"\"";
    attributes += "/>";
    XmlElement other;
    // This tree has a single element, so a budget that counted only elements would let it through.
    EXPECT_FALSE(loadXmlText(other, attributes.data(), attributes.size(), nullptr, int64_t(1) << 20));
    const std::string longText = "<a>" + std::string(size_t(2) << 20, 'x') + "</a>";
    EXPECT_FALSE(loadXmlText(other, longText.data(), longText.size(), nullptr, int64_t(1) << 20));
    EXPECT_TRUE(loadXmlText(other, longText.data(), longText.size(), nullptr, int64_t(4) << 20));
    // A count of 1 also shows that the two refused loads before it left nothing behind.
    EXPECT_EQ(other.children.count, 1);

    // A file beyond the budget of files.
    TempFolder tmp;
    const std::string path = tmp / "many.xml";
    writeFile(path, text);
    XmlElement fromFile;
    // The text is 400,000 bytes long, and the same path loads below without a special budget, so
    // it is the size of the tree that is refused here.
    EXPECT_FALSE(loadXmlFile(fromFile, GrowString(path.c_str()), maxXmlFileSize, nullptr, int64_t(1) << 20));
    EXPECT_EQ(fromFile.children.count, 0);
    EXPECT_TRUE(loadXmlFile(fromFile, GrowString(path.c_str())));
    EXPECT_EQ(fromFile.children.count, 100000);
}

TEST(XmlElement, LoadingIntoADocumentWithChildrenAppendsInOrder)
{
    XmlElement doc;
    doc.addChild("first", "1");
    // The length is passed separately and has to match the literal: 12 characters here and 11 in
    // the next call.
    ASSERT_TRUE(loadXmlText(doc, "<b>2</b><c/>", 12));
    ASSERT_TRUE(loadXmlText(doc, "top<d>4</d>", 11));
    ASSERT_EQ(doc.children.count, 4);
    EXPECT_EQ(str(doc.children[0].name), "first");
    EXPECT_EQ(str(doc.children[1].text), "2");
    EXPECT_EQ(str(doc.children[2].name), "c");
    EXPECT_EQ(str(doc.children[3].text), "4");
    // Text outside the elements goes to the document itself.
    EXPECT_EQ(str(doc.text), "top");
    // A file without elements keeps the document's own children.
    ASSERT_TRUE(loadXmlText(doc, "", 0));
    EXPECT_EQ(doc.children.count, 4);
}

TEST(XmlElement, TruncatedInputKeepsWhatWasRead)
{
    // The texts break off inside an attribute, an element, a comment, a tag opening and an entity.
    // Each must end the read in good order and still count as loaded.
    for (const char* text : {"<a x=\"1", "<a><b>text", "<!-- never closed", "<", "<!-", "&", ">>><"}) {
        XmlElement doc;
        EXPECT_TRUE(loadXmlText(doc, text, std::strlen(text))) << text;
    }
    XmlElement doc = parse("<a><b>text");
    ASSERT_EQ(doc.children.count, 1);
    ASSERT_EQ(doc.children[0].children.count, 1);
    EXPECT_EQ(str(doc.children[0].children[0].text), "text");
}

struct SyntaxCase {
    // Serves as the suffix of the test name, so it must be unique and made of letters and digits.
    const char* what;
    const char* text;
    bool malformed;
};

class XmlSyntaxReportTest : public ::testing::TestWithParam<SyntaxCase> {};

// A damaged file reads as well as it can, and the load says it was damaged, so a caller
// about to write over it can keep the original.
TEST_P(XmlSyntaxReportTest, SaysWhetherTheTextBrokeTheSyntax)
{
    const SyntaxCase& c = GetParam();
    XmlElement doc;
    XmlLoadReport report;
    // Starts the report with the opposite of the expected answer, so the test fails if the load
    // does not write the field, whichever way the row goes.
    report.malformed = !c.malformed;
    // The load succeeds for malformed rows too; damage shows only in the report and does not turn
    // into a failure.
    ASSERT_TRUE(loadXmlText(doc, c.text, std::strlen(c.text), &report));
    EXPECT_EQ(report.malformed, c.malformed);
}

// The malformed rows are texts the reader tolerates but a save would not write. XML itself allows
// a bare ">" in text, yet it is reported here, since the writer puts &gt; in its place. Text after
// the last element is reported, while a line end there is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlSyntaxReportTest,
    ::testing::Values(
        SyntaxCase{"Leaf", "<a x=\"1\">t</a>\n", false},
        SyntaxCase{"DeclarationCommentSelfClosing", "<?xml version=\"1.0\"?>\r\n<!-- c -->\n<a><b y=\"2\"/></a>", false},
        SyntaxCase{"ParentTextAfterChildren", "<a>\n  <b>t</b>\n  rest\n</a>\n", false},
        SyntaxCase{"Empty", "", false},
        SyntaxCase{"Escaped", "<a v=\"&lt;&quot;\">1 &gt; 0 &amp;</a>", false},
        SyntaxCase{"LeftOpen", "<a><b>t</b>", true},
        SyntaxCase{"NothingOpen", "<a></a></a>", true},
        SyntaxCase{"ClosesAnother", "<a><b></a></b>", true},
        SyntaxCase{"TagUnfinished", "<a></a><b x=\"1\"", true},
        SyntaxCase{"CommentUnfinished", "<a></a><!-- never closed", true},
        SyntaxCase{"LessThanInTag", "<a<b></a>", true},
        SyntaxCase{"GreaterThanInText", "<a>1 > 0</a>", true},
        SyntaxCase{"TextOutsideElements", "<a></a>stray", true},
        SyntaxCase{"UnquotedValue", "<a k=v></a>", true},
        SyntaxCase{"NoValue", "<a k></a>", true},
        SyntaxCase{"EmptyTag", "<a><></a>", true}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) { return std::string(info.param.what); });

TEST(XmlElement, AFileLoadReportsItsSyntaxToo)
{
    TempFolder tmp;
    const std::string path = tmp / "open.xml";
    writeFile(path, "<a type=\"int\">1</a>\n<b type=\"int\">2\n<c type=\"int\">3</c>\n");
    XmlElement doc;
    XmlLoadReport report;
    ASSERT_TRUE(loadXmlFile(doc, GrowString(path.c_str()), maxXmlFileSize, &report));
    EXPECT_TRUE(report.malformed);
    ASSERT_EQ(doc.children.count, 2); // c nests inside the b left open
    // The closing tag of c ends c itself, so b is still open at the end of the file and c is its
    // only child.
    EXPECT_EQ(doc.children[1].children.count, 1);
}

// ---- saving ----

TEST(XmlElement, SaveReplacesTheFileAndLeavesNoTemporaryFile)
{
    TempFolder tmp;
    const std::string path = tmp / "f.xml";
    writeFile(path, "old contents\n");
    XmlElement doc;
    doc.addChild("a", "new");
    ASSERT_TRUE(doc.saveToFile(GrowString(path.c_str())));
    EXPECT_EQ(readFile(path), "<a>new</a>\n");
    // Only f.xml itself may remain, so a temporary file used during the save must be gone.
    EXPECT_EQ(entryCount(tmp.path()), 1u);
}

TEST(XmlElement, SaveIntoMissingFolderFails)
{
    TempFolder tmp;
    XmlElement doc;
    doc.addChild("a", "");
    EXPECT_FALSE(doc.saveToFile(GrowString((tmp / "no/such/f.xml").c_str())));
    EXPECT_FALSE(doc.saveToFile(GrowString("")));
    // A failed save must not create the missing folders on its way.
    EXPECT_FALSE(std::filesystem::exists(tmp / "no"));
}

TEST(XmlElement, FailedSaveKeepsThePreviousFile)
{
    TempFolder tmp;
    // A file nobody may write is not replaced, also by the superuser.
    const std::string path = tmp / "read-only.xml";
    writeFile(path, "previous\n");
    ::chmod(path.c_str(), 0444);
    XmlElement doc;
    doc.addChild("a", "new");
    // Permission bits do not hold back the superuser, and a rename depends on the folder and not
    // on the file, so the save has to look at the mode of the file itself to refuse this.
    EXPECT_FALSE(doc.saveToFile(GrowString(path.c_str())));
    EXPECT_EQ(readFile(path), "previous\n");

    // A name near the file system's limit is saved: the temporary name beside it is
    // shortened instead.
    const std::string longName = tmp / std::string(250, 'n');
    writeFile(longName, "previous\n");
    EXPECT_TRUE(doc.saveToFile(GrowString(longName.c_str())));
    EXPECT_EQ(readFile(longName), "<a>new</a>\n");

    // The target is a folder: refused, and the folder stays.
    std::filesystem::create_directory(tmp / "dir.xml");
    // The save must report failure here and must not remove the folder to make room, even though
    // it is empty.
    EXPECT_FALSE(doc.saveToFile(GrowString((tmp / "dir.xml").c_str())));
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "dir.xml"));
}

bool isLink(const std::string& path)
{
    // Looks at the link itself and does not follow it. The overload with an error code returns
    // false on failure instead of throwing, so a missing path simply counts as no link.
    std::error_code ec;
    return std::filesystem::is_symlink(path, ec);
}

TEST(XmlElement, SaveThroughALinkReplacesTheFileItReachesAndKeepsTheLink)
{
    TempFolder tmp;
    std::filesystem::create_directory(tmp / "elsewhere");
    const std::string target = tmp / "elsewhere/prefs.xml";
    writeFile(target, "old\n");
    std::filesystem::create_symlink(target, tmp / "absolute.xml");
    // A relative target is resolved from the folder of the link and not from the working
    // directory, so the save must do the same when it follows it.
    std::filesystem::create_symlink("elsewhere/prefs.xml", tmp / "relative.xml");
    std::filesystem::create_symlink("absolute.xml", tmp / "chain.xml");
    int n = 0;
    for (const char* link : {"absolute.xml", "relative.xml", "chain.xml"}) {
        XmlElement doc;
        // The number changes with every round, so each link is shown to have reached the target
        // with its own save and not to have found the result of the one before.
        doc.addChild("a", GrowString(++n));
        ASSERT_TRUE(doc.saveToFile(GrowString((tmp / link).c_str()))) << link;
        EXPECT_TRUE(isLink(tmp / link)) << link;
        EXPECT_EQ(readFile(target), "<a>" + std::to_string(n) + "</a>\n") << link;
    }
    // No temporary file is left in either folder.
    EXPECT_EQ(entryCount(tmp.path()), 4u);
    EXPECT_EQ(entryCount(tmp / "elsewhere"), 1u);

    // A link to a file not made yet creates that file.
    std::filesystem::create_symlink("elsewhere/new.xml", tmp / "dangling.xml");
    XmlElement doc;
    doc.addChild("b", "");
    ASSERT_TRUE(doc.saveToFile(GrowString((tmp / "dangling.xml").c_str())));
    EXPECT_TRUE(isLink(tmp / "dangling.xml"));
    EXPECT_EQ(readFile(tmp / "elsewhere/new.xml"), "<b></b>\n");

    // Links that never end fail the save and stay as they are.
    std::filesystem::create_symlink("loop2.xml", tmp / "loop1.xml");
    std::filesystem::create_symlink("loop1.xml", tmp / "loop2.xml");
    EXPECT_FALSE(doc.saveToFile(GrowString((tmp / "loop1.xml").c_str())));
    EXPECT_TRUE(isLink(tmp / "loop1.xml"));
    EXPECT_TRUE(isLink(tmp / "loop2.xml"));
}

TEST(XmlElement, SaveOverAReadOnlyFileFailsAndLeavesIt)
{
    TempFolder tmp;
    const std::string path = tmp / "locked.xml";
    writeFile(path, "previous\n");
    ::chmod(path.c_str(), 0444);
    XmlElement doc;
    doc.addChild("a", "new");
    EXPECT_FALSE(doc.saveToFile(GrowString(path.c_str())));
    EXPECT_EQ(readFile(path), "previous\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type. The refused save must not have
    // loosened the mode.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(entryCount(tmp.path()), 1u);

    // Another user's file in a folder anyone may write: the folder would allow the
    // rename, the file's own permission does not.
    const std::string theirs = tmp / "theirs.xml";
    writeFile(theirs, "theirs\n");
    ::chmod(theirs.c_str(), 0644);
    ::chmod(tmp.path().c_str(), 0777);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0)
                std::exit(3);
            XmlElement mine;
            mine.addChild("a", "mine");
            if (!mine.saveToFile(GrowString((tmp / "mine.xml").c_str())))
                std::exit(2); // the folder itself must take new files
            std::exit(mine.saveToFile(GrowString(theirs.c_str())) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(theirs), "theirs\n");
}

TEST(XmlElement, SaveOverAnotherUsersFileKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may save a file for another owner";
    TempFolder tmp;
    const std::string path = tmp / "theirs.xml";
    writeFile(path, "old\n");
    // Hands the file to another user and group, so that a replacement left with the owner of this
    // process would be noticed.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ::chmod(path.c_str(), 0640);
    XmlElement doc;
    doc.addChild("a", "new");
    ASSERT_TRUE(doc.saveToFile(GrowString(path.c_str())));
    EXPECT_EQ(readFile(path), "<a>new</a>\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // A file moved into place belongs to the process that created it, so the save has to carry
    // over the owner, the group and the mode of the old one.
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(XmlElement, WriteErrorIsReportedAndThePreviousFileKept)
{
    TempFolder tmp;
    const std::string path = tmp / "f.xml";
    // The child may write files of at most 1000 bytes but saves a text of 100,000. SIGXFSZ is
    // ignored there because by default it would end the process; ignored, it lets the write return
    // an error that saveToFile can report.
    writeFile(path, "previous\n");
    // In a child process, a file-size limit makes the writes fail part way.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim;
            lim.rlim_cur = 1000;
            lim.rlim_max = 1000;
            setrlimit(RLIMIT_FSIZE, &lim);
            XmlElement doc;
            doc.addChild("big", GrowString(DMString(std::string(100000, 'x'))));
            const bool saved = doc.saveToFile(GrowString(path.c_str()));
            std::exit(saved ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(path), "previous\n");
    // The partly written temporary file must have been removed after the failure.
    EXPECT_EQ(entryCount(tmp.path()), 1u);
}
