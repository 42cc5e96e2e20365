/*
 * Exercises the XML filter files that store a stack of effects: round trips, exact written text,
 * damaged or huge input and the compound built from a file. The fixture gives each test a
 * temporary folder and a registry of prototypes; text or a mod list goes to a file there and comes
 * back through readFilterFile into a Read holder, which frees the mods. AllTypesMod stands in for
 * a real effect, with an entry for each value type plus a record of live instances and reported
 * changes. The last group runs oversized files in a child process, so that time and peak memory
 * can be measured for the read.
 */
#include "mods/FilterFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mods/ImageModCompound.h"
#include "mods/ModRegistry.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "tests/mods/ModTestFakes.h"
#include "tests/support/ChildRun.h"
#include "tests/support/SanitizerBuild.h"
#include "tests/support/TempFolder.h"

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Makes a std::string, so that the checks compare characters and print readable text on failure.
std::string str(const GrowString& s) { return s.c_str(); }

// A mod holding one entry of every value type, counting its live instances and
// recording which entries were reported changed.
class AllTypesMod : public ImageMod {
public:
    // Raised by the constructor and lowered by the destructor, so a difference between two
    // readings shows leaked or surviving instances. The registered prototype counts too.
    static int alive;
    // Entry indices in the order parameterChanged was called, repeats included.
    std::vector<int32_t> changed;

    // The order of the entries fixes the indices that tests expect in changed: Amount 0, Hue Curve
    // 1, Color 2, Text 3, Channel 4, Swatches 5, Picture 6, Points 7, Mask 8, Bounds 9, Plain
    // Curve 10. The exact-text tests depend on the same order.
    AllTypesMod() : ImageMod("Fake All Types", "")
    {
        ++alive;
        ModParameter f("Amount", true);
        f.setFloat(0.25f, 0.0f, 1.0f, true, true);
        addParameter(f);

        ModParameter c("Hue Curve", true);
        c.ensureCurve();
        // Levels the identity's ends to (0 + 1) / 2 = 0.5, which is the curve text the write tests
        // expect. The file has no cyclic attribute, so the flag has to come from this entry.
        c.asCurve()->curve.setCyclic(true);
        c.controlStyle = 10;
        addParameter(c);

        ModParameter k("Color", true);
        k.setColor(ColorRGBA(1.0f, 2.0f, 3.0f, 255.0f));
        addParameter(k);

        ModParameter b("Text", true);
        b.value = new ImageModVariableDataButton(7, GrowString(""));
        b.controlStyle = 12;
        addParameter(b);

        ModParameter ch("Channel", true);
        GrowArray<GrowStringArray> groups;
        // Two groups name the same three choices in the same order. A file may use either wording,
        // for example "RG" for index 2, while the writer uses the first group's.
        groups.push(GrowStringArray{"Red", "Green", "Red+Green"});
        groups.push(GrowStringArray{"R", "G", "RG"});
        ch.value = new ImageModVariableDataChoice(groups, 0, -1, true);
        addParameter(ch);

        ModParameter m("Swatches", true);
        m.value = new ImageModVariableDataMultiChoice(GrowStringArray{"A", "B", "C", "D"}, 0);
        addParameter(m);

        ModParameter file("Picture", true);
        file.value = new ImageModVariableDataFile(GrowString(""), GrowStringArray{"jpg", "png"});
        addParameter(file);

        ModParameter px("Points", true);
        px.value = new ImageModVariableDataPixel(0.5f, 0.5f, true, true);
        addParameter(px);

        ModParameter tag("Mask", true);
        tag.value = new ImageModVariableDataTag(GrowString("painted"));
        addParameter(tag);

        ModParameter bounds("Bounds", true);
        bounds.setBoundary(0.05f, 0.05f, 0.05f, 0.05f);
        addParameter(bounds);

        ModParameter plain("Plain Curve", true);
        plain.ensureCurve();
        addParameter(plain);
    }
    ~AllTypesMod() override { --alive; }
    ImageMod* createInstance() const override
    {
        auto* m = new AllTypesMod();
        // Hands the version on, so an instance starts with that of the object it came from.
        m->setVersion(version);
        return m;
    }
    void parameterChanged(int32_t index) override { changed.push_back(index); }

    // Looks an entry up by name and throws if there is none, so a misspelt name fails its test
    // with that name instead of returning a bad reference.
    ModParameter& entry(const char* n)
    {
        for (int32_t i = 0; i < parameters.count; ++i)
            if (parameters.items[i]->name == GrowString(n))
                return *parameters.items[i];
        throw std::runtime_error(n);
    }
};
int AllTypesMod::alive = 0;

// A mod whose instances start with attributes of their own.
class AttributedMod : public ImageMod {
public:
    // The two preset attributes let a test tell a replaced value from an appended one.
    AttributedMod() : ImageMod("Fake Attributed", "")
    {
        attributeKeys.push("look");
        attributeValues.push("plain");
        attributeKeys.push("size");
        attributeValues.push("1");
    }
    ImageMod* createInstance() const override { return new AttributedMod(); }
};

// GoogleTest builds a new fixture for each test, so files and prototypes are not shared between
// tests.
class FilterFileTest : public ::testing::Test {
protected:
    TempFolder tmp;
    ModRegistry registry;

    void SetUp() override
    {
        // These are the effect names the reader can resolve in these tests; a mod element with
        // another name needs a submod definition or counts as unknown.
        registry.addPrototype(new ImageModExposure());
        registry.addPrototype(new ImageModContrast());
        registry.addPrototype(new ImageModSaturation());
        registry.addPrototype(new ImageModToneCurve());
        registry.addPrototype(new ImageModBlur());
        registry.addPrototype(new AllTypesMod());
        registry.addPrototype(new modfakes::TaggedMod("Fake Tagged"));
        registry.addPrototype(new modfakes::SetMod());
        registry.addPrototype(new AttributedMod());
    }

    GrowString path(const char* name) const { return GrowString((tmp / name).c_str()); }

    // Reads a file from text; the mods are owned by the returned holder.
    struct Read {
        GrowArray<ImageMod*> mods;
        // Starts at a value that none of the tests expect, so a reader that leaves the status
        // unset is noticed.
        int32_t status = -1;
        Read() = default;
        // Two holders of the same pointers would each delete them, so copying is ruled out.
        Read(const Read&) = delete;
        // Empties the source after taking its list; otherwise the moved-from holder would delete
        // the mods as well.
        Read(Read&& o) noexcept : mods(o.mods), status(o.status) { o.mods.clear(); }
        ~Read()
        {
            for (int32_t i = 0; i < mods.count; ++i)
                delete mods.items[i];
        }
        ImageMod* operator[](int i) const { return mods.items[i]; }
    };

    // Each call overwrites the same in.lyf, so the file on disk is that of the latest call.
    Read readText(const std::string& xml)
    {
        writeFile(tmp / "in.lyf", xml);
        return readPath(path("in.lyf"));
    }
    Read readPath(const GrowString& p)
    {
        Read r;
        r.mods = readFilterFile(p, registry.prototypes(), &r.status);
        return r;
    }
    Read roundTrip(const GrowArray<ImageMod*>& mods)
    {
        // Not fatal, since ASSERT macros need a function returning void; if the write fails, the
        // status and count checks of the caller fail too.
        EXPECT_TRUE(writeFilterFile(mods, path("rt.lyf")));
        return readPath(path("rt.lyf"));
    }
};

// Reads entry 0, which holds the amount in the effects and compounds this is used on.
float amountOf(ImageMod* mod) { return floatParameterValue(*mod->parameterAt(0)); }

} // namespace

TEST_F(FilterFileTest, StackWithNestedCompoundRoundTrips)
{
    ImageModExposure exposure(0.5f);
    auto* tile = new ImageModCompound("Tile");
    tile->children.push(new ImageModContrast(1.4f));
    tile->children.push(new ImageModSaturation(0.3f));
    tile->parameterAt(0)->asFloat()->value = 0.8f;
    tile->enabled = false;
    ImageModBlur blur(12.0f);
    // The list does not own its elements: two of them are locals of this test, and tile is deleted
    // by hand once the comparisons are done.
    GrowArray<ImageMod*> stack;
    stack.push(&exposure);
    stack.push(tile);
    stack.push(&blur);

    Read r = roundTrip(stack);
    EXPECT_EQ(r.status, FilterFileRead);
    ASSERT_EQ(r.mods.count, 3);
    EXPECT_EQ(str(r[0]->name), "Exposure");
    EXPECT_FLOAT_EQ(amountOf(r[0]), 0.5f);
    EXPECT_TRUE(r[0]->equals(exposure));
    // The kind is checked with a fatal assertion first, because the static_cast below would be
    // undefined on another class.
    ASSERT_EQ(r[1]->kind(), KindCompound);
    auto* readTile = static_cast<ImageModCompound*>(r[1]);
    EXPECT_EQ(str(readTile->name), "Tile");
    EXPECT_EQ(str(readTile->label()), "Tile");
    EXPECT_FALSE(readTile->enabled);
    EXPECT_FLOAT_EQ(amountOf(readTile), 0.8f);
    ASSERT_EQ(readTile->children.count, 2);
    EXPECT_EQ(str(readTile->children[0]->name), "Contrast");
    EXPECT_FLOAT_EQ(amountOf(readTile->children[0]), 1.4f);
    EXPECT_EQ(str(readTile->children[1]->name), "Saturation");
    EXPECT_TRUE(readTile->equals(*tile));
    EXPECT_EQ(str(r[2]->name), "Blur");
    EXPECT_TRUE(r[2]->equals(blur));
    delete tile;

    // The document holds "submod" before the compound's own "mod" element.
    XmlElement doc;
    ASSERT_TRUE(loadXmlFile(doc, path("rt.lyf")));
    const XmlElement& filter = doc.children[0];
    EXPECT_EQ(str(*filter.attribute("version")), "4");
    // Three mods make four elements: Exposure, the definition of Tile, the mod element that uses
    // it, and Blur.
    ASSERT_EQ(filter.children.count, 4);
    EXPECT_EQ(str(filter.children[1].name), "submod");
    EXPECT_EQ(str(*filter.children[1].attribute("name")), "Tile");
    EXPECT_EQ(str(filter.children[2].name), "mod");
    EXPECT_EQ(str(*filter.children[2].attribute("name")), "Tile");
    EXPECT_EQ(str(*filter.children[2].attribute("enabled")), "0");
}

TEST_F(FilterFileTest, DefinitionsAreDeletedAfterTheRead)
{
    // The prototype in the registry is already alive, so the test compares with this figure
    // instead of zero.
    const int before = AllTypesMod::alive;
    {
        // One definition used twice: each use clones the content of G.
        Read r = readText("<filter version=\"4\"><submod name=\"G\"><mod name=\"Fake All Types\"/></submod>"
                          "<mod name=\"G\"/><mod name=\"G\"/></filter>");
        ASSERT_EQ(r.mods.count, 2);
        EXPECT_EQ(AllTypesMod::alive, before + 2); // the clones only, not the definition
    }
    // The holder deletes the two compounds alone, so a return to the starting count also shows
    // that a compound deletes its children.
    EXPECT_EQ(AllTypesMod::alive, before);
}

TEST_F(FilterFileTest, EveryParameterTypeRoundTrips)
{
    AllTypesMod mod;
    mod.version = 3;
    mod.entry("Amount").asFloat()->value = 0.75f;
    Curve hue(1);
    // Curve(1) has three points; this moves the middle one off the diagonal so that a default
    // curve cannot pass for it.
    hue.setPoint(1, CurvePoint(0.25f, 0.75f));
    hue.hueOffset = 90.0f;
    mod.entry("Hue Curve").asCurve()->curve = hue;
    // The assignment above copied hue with its flag unset, so the entry has to be made cyclic
    // again.
    mod.entry("Hue Curve").asCurve()->curve.setCyclic(true);
    mod.entry("Color").setColor(ColorRGBA(10.5f, 20.0f, 30.0f, 128.0f));
    // Mixes both line endings with characters that XML has to escape, including a closing tag.
    mod.entry("Text").asButton()->storedText = "line one\r\nline two\nline </three> & \"four\"";
    mod.entry("Channel").asChoice()->selectedIndex = 2;
    mod.entry("Swatches").setMultiChoiceSelection(GrowArray<int32_t>());
    // Pushed in descending order to show that the file keeps the order of selection instead of
    // sorting it.
    mod.entry("Swatches").asMultiChoice()->selection.push(3);
    mod.entry("Swatches").asMultiChoice()->selection.push(1);
    mod.entry("Picture").asFile()->path = "/home/u/My <Pictures> & \"more\"/a.png";
    // Drops the default point first, so that the six below are the whole list. Point i is (i / 8,
    // 1 - i / 8), the last being (0.75, 0.25).
    mod.entry("Points").asPixel()->points.clear();
    for (int i = 1; i <= 6; ++i) {
        ImageModVariableDataPixel::Point p;
        p.x = float(i) / 8.0f;
        p.y = 1.0f - float(i) / 8.0f;
        mod.entry("Points").asPixel()->points.push(p);
    }
    mod.entry("Bounds").setBoundary(0.1f, 0.2f, 0.3f, 0.4f);
    mod.attributeKeys.push("look");
    mod.attributeValues.push("warm <and> cosy");
    GrowArray<ImageMod*> list;
    list.push(&mod);

    Read r = roundTrip(list);
    EXPECT_EQ(r.status, FilterFileRead);
    ASSERT_EQ(r.mods.count, 1);
    auto* back = static_cast<AllTypesMod*>(r[0]);
    EXPECT_EQ(back->version, 3);
    // This holds although the stored text lost its carriage returns on the way, as the check of
    // Text below shows.
    EXPECT_TRUE(back->equals(mod));
    EXPECT_FLOAT_EQ(back->entry("Amount").asFloat()->value, 0.75f);
    const Curve& c = back->entry("Hue Curve").asCurve()->curve;
    ASSERT_EQ(c.pointCount(), 3);
    EXPECT_FLOAT_EQ(c.point(1).x, 0.25f);
    EXPECT_FLOAT_EQ(c.point(1).y, 0.75f);
    EXPECT_FLOAT_EQ(c.hueOffset, 90.0f);
    EXPECT_TRUE(c.cyclic);
    EXPECT_EQ(back->entry("Color").asColor()->color, ColorRGBA(10.5f, 20.0f, 30.0f, 128.0f));
    EXPECT_EQ(back->entry("Text").asButton()->buttonId, 7);
    EXPECT_EQ(str(back->entry("Text").asButton()->storedText), "line one\nline two\nline </three> & \"four\"");
    EXPECT_EQ(back->entry("Channel").asChoice()->selectedIndex, 2);
    const auto& sel = back->entry("Swatches").asMultiChoice()->selection;
    ASSERT_EQ(sel.count, 2);
    EXPECT_EQ(sel[0], 3);
    EXPECT_EQ(sel[1], 1);
    EXPECT_EQ(str(back->entry("Picture").asFile()->path), "/home/u/My <Pictures> & \"more\"/a.png");
    // The file stores the path alone; the extensions come from the instance the reader created.
    EXPECT_EQ(back->entry("Picture").asFile()->extensions.count, 2);
    ASSERT_EQ(back->entry("Points").asPixel()->points.count, 6);
    EXPECT_FLOAT_EQ(back->entry("Points").asPixel()->points[5].y, 0.25f);
    const auto* b = back->entry("Bounds").asBoundary();
    EXPECT_FLOAT_EQ(b->edge1, 0.1f);
    EXPECT_FLOAT_EQ(b->edge4, 0.4f);
    EXPECT_EQ(str(back->entry("Mask").asTag()->tagText), "painted"); // never stored: the default stays
    ASSERT_EQ(back->attributeKeys.count, 1);
    EXPECT_EQ(str(back->attributeValues[0]), "warm <and> cosy");
    // Every entry but the button reports its change.
    EXPECT_EQ(back->changed, (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(FilterFileTest, WrittenTexts)
{
    AllTypesMod mod;
    mod.entry("Amount").asFloat()->value = 0.5f;
    mod.entry("Color").setColor(ColorRGBA(1.0f, 2.0f, 3.0f, 255.0f));
    mod.entry("Channel").asChoice()->selectedIndex = 1;
    // An empty selection is written as an empty element, not left out, so reading it can clear a
    // selection.
    mod.entry("Swatches").setMultiChoiceSelection(GrowArray<int32_t>());
    GrowArray<ImageMod*> list;
    list.push(&mod);
    ASSERT_TRUE(writeFilterFile(list, path("w.lyf")));
    const std::string bytes = readFile(tmp / "w.lyf");
    // Numbers have six decimals. Curve texts end in a space while colour, point and boundary texts
    // do not, and this comparison is byte for byte.
    const char* expected =
        "<filter version=\"4\">\n"
        "  <mod name=\"Fake All Types\" version=\"1\" enabled=\"1\">\n"
        "    <var name=\"Amount\" type=\"float\">0.500000</var>\n"
        // A hue curve's ends share their mean height.
        "    <var name=\"Hue Curve\" type=\"curve\" hueOffset=\"180.000000\">0.000000 0.500000 1.000000 0.500000 </var>\n"
        "    <var name=\"Color\" type=\"color\">1.000000 2.000000 3.000000 255.000000</var>\n"
        "    <var name=\"Text\" type=\"button\">\n"
        "      <id>7</id>\n"
        "    </var>\n"
        "    <var name=\"Channel\" type=\"choice\">Green</var>\n"
        "    <var name=\"Swatches\" type=\"multichoice\"></var>\n"
        "    <var name=\"Picture\" type=\"file\"></var>\n"
        "    <var name=\"Points\" type=\"pixelxy\">0.500000 0.500000</var>\n"
        "    <var name=\"Mask\" type=\"unknown\"></var>\n"
        "    <var name=\"Bounds\" type=\"boundary\">0.050000 0.050000 0.050000 0.050000</var>\n"
        "    <var name=\"Plain Curve\" type=\"curve\">0.000000 0.000000 1.000000 1.000000 </var>\n"
        "  </mod>\n"
        "</filter>\n";
    EXPECT_EQ(bytes, expected);

    // The same bytes whatever the user's locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        // Shows that the decimal comma is really in force; otherwise the comparison below would
        // prove nothing.
        EXPECT_STREQ(probe, "0,5");
        ASSERT_TRUE(writeFilterFile(list, path("de.lyf")));
        // The read also runs under the comma locale, where a locale-dependent parser would stop at
        // the point and take 0.5 for 0.
        Read r = readPath(path("de.lyf"));
        // Goes back to the saved locale before the results are compared, so a failing check there
        // does not leave the comma in force for later tests.
        std::setlocale(LC_ALL, saved.c_str());
        EXPECT_EQ(readFile(tmp / "de.lyf"), expected);
        ASSERT_EQ(r.mods.count, 1);
        EXPECT_FLOAT_EQ(amountOf(r[0]), 0.5f);
    } else {
        ADD_FAILURE() << "de_DE.UTF-8 is not installed";
    }
}

TEST_F(FilterFileTest, FloatIsStoredUnclampedAndTheFileTypeWins)
{
    Read r = readText("<filter version=\"4\"><mod name=\"Blur\">"
                      "<var name=\"Amount\" type=\"float\">150</var></mod>"
                      "<mod name=\"Fake All Types\"><var name=\"Channel\" type=\"float\">0.3</var>"
                      "<var name=\"Amount\" type=\"choice\">Green</var>"
                      "<var name=\"Nobody\" type=\"float\">1</var></mod></filter>");
    EXPECT_EQ(r.status, FilterFileRead);
    ASSERT_EQ(r.mods.count, 2);
    // Blur accepts 150 as written: the reader does not apply the entry's range.
    EXPECT_FLOAT_EQ(amountOf(r[0]), 150.0f);
    auto* all = static_cast<AllTypesMod*>(r[1]);
    // The file said float for an entry that was a choice, and the entry now holds a float. The
    // next check shows the reverse for Amount.
    ASSERT_NE(all->entry("Channel").asFloat(), nullptr);
    EXPECT_FLOAT_EQ(all->entry("Channel").asFloat()->value, 0.3f);
    ASSERT_NE(all->entry("Amount").asChoice(), nullptr); // "Default" only: no match, index 0
    EXPECT_EQ(all->entry("Amount").asChoice()->selectedIndex, 0);
    // Follows the order in the file, Channel before Amount. "Nobody" matches no entry and reports
    // nothing.
    EXPECT_EQ(all->changed, (std::vector<int32_t>{4, 0}));
}

struct StatusCase {
    // Doubles as the suffix of the test's name, so it has to be unique and free of spaces and
    // punctuation.
    const char* name;
    const char* xml; // null: the file does not exist
    // 0 for a complete read, 1 for a file with a newer version number, 2 for an unknown effect or
    // a document that is not a filter.
    int32_t status;
    int32_t mods;
};

class FilterStatusTest : public FilterFileTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FilterStatusTest, StatusAndMods)
{
    const StatusCase c = GetParam();
    // A null text selects a name that was not created in this test's folder.
    Read r = c.xml ? readText(c.xml) : readPath(path("missing.lyf"));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.mods.count, c.mods);
}

// The whole part of the version counts: 4.9 still reads as 4, while 5 and 1e300 are newer. A
// missing or non-numeric version passes as current. An unknown effect outranks a newer version, so
// such files answer 2, and the mods that could be resolved are returned in both cases. A file cut
// off inside a tag still gives the mod it had begun.
INSTANTIATE_TEST_SUITE_P(Cases, FilterStatusTest, ::testing::Values(
    StatusCase{"Current", "<filter version=\"4\"><mod name=\"Exposure\"/></filter>", 0, 1},
    StatusCase{"Older", "<filter version=\"3\"><mod name=\"Exposure\"/></filter>", 0, 1},
    StatusCase{"Newer", "<filter version=\"5\"><mod name=\"Exposure\"/><mod name=\"Blur\"/></filter>", 1, 2},
    StatusCase{"NewerFraction", "<filter version=\"4.9\"><mod name=\"Exposure\"/></filter>", 0, 1},
    StatusCase{"NoVersion", "<filter><mod name=\"Exposure\"/></filter>", 0, 1},
    StatusCase{"TextVersion", "<filter version=\"four\"><mod name=\"Exposure\"/></filter>", 0, 1},
    StatusCase{"NanVersion", "<filter version=\"nan\"><mod name=\"Exposure\"/></filter>", 0, 1},
    StatusCase{"HugeVersion", "<filter version=\"1e300\"><mod name=\"Exposure\"/></filter>", 1, 1},
    StatusCase{"UnknownEffect", "<filter version=\"4\"><mod name=\"Exposure\"/><mod name=\"Warp Drive\"/>"
                                "<mod name=\"Blur\"/></filter>", 2, 2},
    StatusCase{"UnknownAndNewer", "<filter version=\"5\"><mod name=\"Nope\"/><mod name=\"Blur\"/></filter>", 2, 1},
    StatusCase{"NewerAfterUnknownStays2", "<filter version=\"9\"><submod name=\"S\"><mod name=\"Nope\"/></submod>"
                                          "<mod name=\"S\"/></filter>", 2, 1},
    StatusCase{"NotAFilter", "<preset><mod name=\"Exposure\"/></preset>", 2, 0},
    StatusCase{"FilterNotFirst", "<x/><filter version=\"4\"><mod name=\"Exposure\"/></filter>", 2, 0},
    StatusCase{"Empty", "", 2, 0},
    StatusCase{"PlainText", "just some words", 2, 0},
    StatusCase{"Missing", nullptr, 2, 0},
    StatusCase{"CommentedAndDeclared", "<?xml version=\"1.0\"?><!-- saved --><filter version=\"4\">"
                                       "<mod name=\"Exposure\"/></filter>", 0, 1},
    StatusCase{"Truncated", "<filter version=\"4\"><mod name=\"Exposure\"><var name=\"Amount\" ty", 0, 1}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST_F(FilterFileTest, EnabledAndVersionAttributes)
{
    Read r = readText("<filter version=\"4\">"
                      "<mod name=\"Fake Tagged\" enabled=\"0\" version=\"3\"/>"
                      "<mod name=\"Fake Tagged\" enabled=\"0.0\" version=\"7.9\"/>"
                      "<mod name=\"Fake Tagged\"/>"
                      "<mod name=\"Fake Tagged\" enabled=\"1\" version=\"1e20\" alias=\"ignored\"/>"
                      "<mod name=\"Fake Tagged\" enabled=\"nan\" version=\"-1e20\"/></filter>");
    ASSERT_EQ(r.mods.count, 5);
    EXPECT_FALSE(r[0]->enabled);
    // Numbers in attributes lose their fraction and are limited to the int32 range: 7.9 gives 7,
    // 1e20 gives INT32_MAX and -1e20 gives INT32_MIN. Without the attribute the instance keeps its
    // version 1.
    EXPECT_EQ(r[0]->version, 3);
    // "0.0" counts as off, so the attribute is read as a number and not compared with the text
    // "0".
    EXPECT_FALSE(r[1]->enabled);
    EXPECT_EQ(r[1]->version, 7);
    EXPECT_TRUE(r[2]->enabled);
    EXPECT_EQ(r[2]->version, 1);
    EXPECT_EQ(r[3]->version, INT32_MAX);
    EXPECT_EQ(r[4]->version, INT32_MIN);
    EXPECT_GE(static_cast<modfakes::TaggedMod*>(r[0])->versionCalls, 1);
}

TEST_F(FilterFileTest, ValueTextsReadAsThePartsOfEachType)
{
    Read r = readText(
        "<filter version=\"4\">"
        "<mod name=\"Fake All Types\">"
        "<var name=\"Color\" type=\"color\">9 8 7</var>"
        "<var name=\"Points\" type=\"pixelxy\">0.1 0.2 0.3 0.4 0.5</var>"
        "<var name=\"Bounds\" type=\"boundary\">0.5 0.25</var>"
        "<var name=\"Channel\" type=\"choice\">RG</var>"
        "<var name=\"Swatches\" type=\"multichoice\"><selection>C</selection><selection>Z</selection>"
        "<selection>C</selection><selection>A</selection></var>"
        "<var name=\"Text\" type=\"button\"><storedtext>a\r\nb</storedtext></var>"
        "</mod>"
        "<mod name=\"Fake All Types\">"
        "<var name=\"Color\" type=\"color\">9 8</var>"
        "<var name=\"Points\" type=\"pixelxy\">0.1</var>"
        "<var name=\"Channel\" type=\"choice\">Blue</var>"
        "<var name=\"Amount\" type=\"mystery\">3</var>"
        "<var name=\"Plain Curve\" type=\"curve\">0 0.5 </var>"
        "</mod></filter>");
    ASSERT_EQ(r.mods.count, 2);
    auto* a = static_cast<AllTypesMod*>(r[0]);
    // Three numbers are enough for a colour and alpha becomes 255. With two, as in the second mod,
    // the old colour stays.
    EXPECT_EQ(a->entry("Color").asColor()->color, ColorRGBA(9.0f, 8.0f, 7.0f, 255.0f));
    // Five numbers make two points and the odd fifth is dropped.
    ASSERT_EQ(a->entry("Points").asPixel()->points.count, 2);
    EXPECT_FLOAT_EQ(a->entry("Points").asPixel()->points[1].y, 0.4f);
    EXPECT_FLOAT_EQ(a->entry("Bounds").asBoundary()->edge2, 0.25f);
    // A boundary with two numbers sets the missing edges to 0, not to the 0.05 they had.
    EXPECT_FLOAT_EQ(a->entry("Bounds").asBoundary()->edge3, 0.0f);
    // "RG" belongs to the second group and still selects index 2.
    EXPECT_EQ(a->entry("Channel").asChoice()->selectedIndex, 2);
    const auto& sel = a->entry("Swatches").asMultiChoice()->selection;
    // Four selections leave two: Z is not an option and the second C is a repeat, so the result is
    // C (2) and A (0).
    ASSERT_EQ(sel.count, 2);
    EXPECT_EQ(sel[0], 2);
    EXPECT_EQ(sel[1], 0);
    EXPECT_EQ(a->entry("Text").asButton()->buttonId, 0); // no "id" child
    EXPECT_EQ(str(a->entry("Text").asButton()->storedText), "a\nb");

    auto* b = static_cast<AllTypesMod*>(r[1]);
    EXPECT_EQ(b->entry("Color").asColor()->color, ColorRGBA(1.0f, 2.0f, 3.0f, 255.0f));
    // One number makes no complete point, so the default point remains.
    EXPECT_EQ(b->entry("Points").asPixel()->points.count, 1);
    // "Blue" matches no option in either group, which gives index 0.
    EXPECT_EQ(b->entry("Channel").asChoice()->selectedIndex, 0);
    EXPECT_FLOAT_EQ(b->entry("Amount").asFloat()->value, 0.25f);
    // The text holds one point, and the curve completes it with (1, 1).
    EXPECT_EQ(b->entry("Plain Curve").asCurve()->curve.pointCount(), 2);
    // Unknown types still report the entry as changed.
    EXPECT_EQ(b->changed, (std::vector<int32_t>{2, 7, 4, 0, 10}));

    // The group-1 text is written back as group 0's.
    GrowArray<ImageMod*> list;
    // The list borrows a, which r still owns and frees.
    list.push(a);
    ASSERT_TRUE(writeFilterFile(list, path("g.lyf")));
    EXPECT_NE(readFile(tmp / "g.lyf").find(">Red+Green</var>"), std::string::npos);
}

TEST_F(FilterFileTest, CurveTextAndHueCurveKeepsItsCyclicFlag)
{
    Read r = readText("<filter version=\"4\"><mod name=\"Fake All Types\">"
                      "<var name=\"Hue Curve\" type=\"curve\" hueOffset=\"45\">0 0.2 0.5 0.9 1 0.2 </var>"
                      "<var name=\"Plain Curve\" type=\"curve\">0 0 \"1 1\" 1 0.5</var>"
                      "</mod></filter>");
    ASSERT_EQ(r.mods.count, 1);
    auto* a = static_cast<AllTypesMod*>(r[0]);
    const Curve& hue = a->entry("Hue Curve").asCurve()->curve;
    ASSERT_EQ(hue.pointCount(), 3);
    // The text carries no flag for this; it is the entry's own that survives the new points.
    EXPECT_TRUE(hue.cyclic);
    EXPECT_FLOAT_EQ(hue.hueOffset, 45.0f);
    EXPECT_FLOAT_EQ(hue.point(1).y, 0.9f);
    // A quoted token counts as one (non-numeric, so 0); the odd last token is dropped.
    const Curve& plain = a->entry("Plain Curve").asCurve()->curve;
    ASSERT_EQ(plain.pointCount(), 2);
    EXPECT_FALSE(plain.cyclic);
    // The tokens are 0, 0, the quoted one read as 0, then 1 and 0.5. They pair up as (0, 0) and
    // (0, 1), and 0.5 is left over.
    EXPECT_FLOAT_EQ(plain.point(1).x, 0.0f);
    EXPECT_FLOAT_EQ(plain.point(1).y, 1.0f);
}

TEST_F(FilterFileTest, LaterDefinitionOfTheSameNameWins)
{
    Read r = readText("<filter version=\"4\">"
                      "<submod name=\"Look\"><mod name=\"Exposure\"/></submod><mod name=\"Look\"/>"
                      "<submod name=\"Look\"><mod name=\"Blur\"/><mod name=\"Contrast\"/></submod><mod name=\"Look\"/>"
                      "<mod name=\"Look\"/></filter>");
    ASSERT_EQ(r.mods.count, 3);
    // A use takes the definition in force at its place in the file, so the later Look does not
    // reach back to this one.
    EXPECT_EQ(static_cast<ImageModCompound*>(r[0])->children.count, 1);
    EXPECT_EQ(static_cast<ImageModCompound*>(r[1])->children.count, 2);
    // A non-adjacent mod element of an unregistered name still finds the latest definition.
    EXPECT_EQ(static_cast<ImageModCompound*>(r[2])->children.count, 2);
}

TEST_F(FilterFileTest, CompoundNamedLikeAnEffectDoesNotCaptureThatEffect)
{
    // The compound bears the name of a registered effect, so the file holds mod elements called
    // "Exposure" with two meanings.
    auto* tile = new ImageModCompound("Exposure");
    tile->children.push(new ImageModContrast(1.2f));
    ImageModExposure real(0.6f);
    ImageModExposure later(1.7f);
    GrowArray<ImageMod*> stack;
    stack.push(tile);
    stack.push(&real);
    auto* inner = new ImageModCompound("Group");
    inner->children.push(new ImageModExposure(0.9f));
    stack.push(inner);
    stack.push(&later);

    Read r = roundTrip(stack);
    EXPECT_EQ(r.status, FilterFileRead);
    ASSERT_EQ(r.mods.count, 4);
    // The element right after the definition is the compound itself. The next "Exposure" does not
    // follow a definition directly and gives the registered effect, as do the one inside Group and
    // the one after it.
    ASSERT_EQ(r[0]->kind(), KindCompound);
    EXPECT_EQ(static_cast<ImageModCompound*>(r[0])->children.count, 1);
    EXPECT_EQ(str(static_cast<ImageModCompound*>(r[0])->children[0]->name), "Contrast");
    ASSERT_EQ(r[1]->kind(), KindEffect);
    EXPECT_NE(dynamic_cast<ImageModExposure*>(r[1]), nullptr);
    EXPECT_FLOAT_EQ(amountOf(r[1]), 0.6f);
    ASSERT_EQ(r[2]->kind(), KindCompound);
    EXPECT_NE(dynamic_cast<ImageModExposure*>(static_cast<ImageModCompound*>(r[2])->children[0]), nullptr);
    EXPECT_NE(dynamic_cast<ImageModExposure*>(r[3]), nullptr);
    EXPECT_FLOAT_EQ(amountOf(r[3]), 1.7f);
    delete tile;
    delete inner;
}

TEST_F(FilterFileTest, HostileNumbersNeverReachAConversion)
{
    Read r = readText("<filter version=\"4\"><mod name=\"Fake All Types\">"
                      "<var name=\"Amount\" type=\"float\">nan</var>"
                      "<var name=\"Color\" type=\"color\">1 2 inf</var>"
                      "<var name=\"Bounds\" type=\"boundary\">1e300 -1e300 2 3</var>"
                      "<var name=\"Plain Curve\" type=\"curve\">0 0 0.5 nan 1 1</var>"
                      "<var name=\"Points\" type=\"pixelxy\">1e39 0.5</var>"
                      "<var name=\"Text\" type=\"button\"><id>1e30</id></var>"
                      "</mod></filter>");
    ASSERT_EQ(r.mods.count, 1);
    auto* a = static_cast<AllTypesMod*>(r[0]);
    // NaN is not stored, so the default 0.25 stays; an infinity in a colour likewise leaves the
    // whole colour alone.
    EXPECT_FLOAT_EQ(a->entry("Amount").asFloat()->value, 0.25f);
    EXPECT_EQ(a->entry("Color").asColor()->color, ColorRGBA(1.0f, 2.0f, 3.0f, 255.0f));
    // A finite number too large for a float is limited to the largest one, sign kept, instead of
    // being turned into an infinity.
    EXPECT_EQ(a->entry("Bounds").asBoundary()->edge1, FLT_MAX);
    EXPECT_EQ(a->entry("Bounds").asBoundary()->edge2, -FLT_MAX);
    // A single NaN rejects the whole curve text: the text has three points, and the entry keeps
    // its default two.
    EXPECT_EQ(a->entry("Plain Curve").asCurve()->curve.pointCount(), 2);
    EXPECT_EQ(a->entry("Points").asPixel()->points[0].x, FLT_MAX);
    // Converting 1e30 straight to an int would be undefined behaviour, so the id is limited as
    // well.
    EXPECT_EQ(a->entry("Text").asButton()->buttonId, INT32_MAX);
}

TEST_F(FilterFileTest, LongCurvesAndPointListsRead)
{
    std::string curve, pixels;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        // x rises evenly from 0 to 1 over the 20000 points, and each pair adds one point at height
        // 0.5.
        curve += std::to_string(i / double(n - 1)) + " 0.5 ";
        pixels += "0.25 0.75 ";
    }
    Read r = readText("<filter version=\"4\"><mod name=\"Fake All Types\">"
                      "<var name=\"Plain Curve\" type=\"curve\">" + curve + "</var>"
                      "<var name=\"Points\" type=\"pixelxy\">" + pixels + "</var>"
                      "</mod></filter>");
    ASSERT_EQ(r.mods.count, 1);
    auto* a = static_cast<AllTypesMod*>(r[0]);
    EXPECT_EQ(a->entry("Plain Curve").asCurve()->curve.pointCount(), n);
    EXPECT_EQ(a->entry("Points").asPixel()->points.count, n);
}

namespace {
// Counts a compound and what it contains. A list with one compound around one effect gives mods =
// 2 and depth = 1; a list without compounds has depth 0.
struct TreeSize {
    int64_t mods = 0;
    int depth = 0;
};

TreeSize treeSize(const GrowArray<ImageMod*>& list)
{
    TreeSize t;
    for (int32_t i = 0; i < list.count; ++i) {
        ++t.mods;
        if (list.items[i]->kind() == KindCompound) {
            // Recursion goes as deep as the tree, which is acceptable here because the reader
            // limits the nesting.
            const TreeSize inner = treeSize(static_cast<ImageModCompound*>(list.items[i])->children);
            t.mods += inner.mods;
            t.depth = std::max(t.depth, inner.depth + 1);
        }
    }
    return t;
}
} // namespace

TEST_F(FilterFileTest, SelfMultiplyingDefinitionsAreCutOff)
{
    // Each definition holds two copies of the previous one: 2^40 mods if unchecked.
    std::string xml = "<filter version=\"4\"><submod name=\"D\"><mod name=\"Exposure\"/></submod>";
    // Each round redefines D from two uses of the D before it, so a file of a few kilobytes
    // doubles its content 40 times.
    for (int i = 0; i < 40; ++i)
        xml += "<submod name=\"D\"><mod name=\"D\"/><mod name=\"D\"/></submod>";
    xml += "<mod name=\"D\"/></filter>";
    Read r = readText(xml);
    EXPECT_EQ(r.status, FilterFileInvalid);
    // The result is partial, not empty by promise: the test limits how much was built and leaves
    // the exact number open.
    EXPECT_LE(treeSize(r.mods).mods, 20000);

    // A chain of definitions nesting one level deeper each time.
    std::string chain = "<filter version=\"4\"><submod name=\"C\"><mod name=\"Exposure\"/></submod>";
    // This chain holds few mods at each level, so it is the depth limit that has to stop it and
    // not the mod count. Unlimited nesting could exhaust the call stack in recursive code.
    for (int i = 0; i < 5000; ++i)
        chain += "<submod name=\"C\"><mod name=\"C\"/></submod>";
    chain += "<mod name=\"C\"/></filter>";
    Read deep = readText(chain);
    EXPECT_EQ(deep.status, FilterFileInvalid);
    EXPECT_LE(treeSize(deep.mods).depth, 64);
}

TEST_F(FilterFileTest, WritingNothingOrNowhereFails)
{
    GrowArray<ImageMod*> empty;
    // An empty list is refused before a file is made, as the next check confirms.
    EXPECT_FALSE(writeFilterFile(empty, path("e.lyf")));
    EXPECT_FALSE(std::filesystem::exists(tmp / "e.lyf"));
    ImageModExposure e;
    GrowArray<ImageMod*> one;
    one.push(&e);
    // The parent folder does not exist, and the writer does not create it.
    EXPECT_FALSE(writeFilterFile(one, path("missing/x.lyf")));
    // A failed write leaves the previous file whole.
    writeFile(tmp / "keep.lyf", "previous");
    // A directory under the target's name makes a write to that path fail.
    std::filesystem::create_directory(tmp / "dir.lyf");
    EXPECT_FALSE(writeFilterFile(one, path("dir.lyf")));
    EXPECT_EQ(readFile(tmp / "keep.lyf"), "previous");
    // The writer also takes a list of pointers to const mods.
    GrowArray<const ImageMod*> constList;
    constList.push(&e);
    EXPECT_TRUE(writeFilterFile(constList, path("keep.lyf")));
    EXPECT_NE(readFile(tmp / "keep.lyf"), "previous");
}

TEST_F(FilterFileTest, FileFilterCompound)
{
    ImageModExposure e(0.4f);
    GrowArray<ImageMod*> one;
    one.push(&e);
    ASSERT_TRUE(writeFilterFile(one, path("My_Warm_Look.lyf")));
    ASSERT_TRUE(writeFilterFile(one, path("Loud_Caps.LYF")));
    // The same valid content under another extension, to show that the name decides whether the
    // file is read.
    writeFile(tmp / "Not_A_Filter.txt", readFile(tmp / "My_Warm_Look.lyf"));

    // 99 marks a status the constructor has not touched; it is set again before each case.
    int32_t status = 99;
    ImageModCompound warm(path("My_Warm_Look.lyf"), registry.prototypes(), &status);
    EXPECT_EQ(status, 0);
    // The name comes from the file name: the folder and extension go, and underscores become
    // spaces.
    EXPECT_EQ(str(warm.name), "My Warm Look");
    EXPECT_EQ(str(warm.label()), "My Warm Look");
    EXPECT_EQ(str(warm.filterPath), str(path("My_Warm_Look.lyf")));
    ASSERT_EQ(warm.children.count, 1);
    EXPECT_FLOAT_EQ(amountOf(warm.children[0]), 0.4f);
    EXPECT_FLOAT_EQ(amountOf(&warm), 1.0f);

    status = 99;
    ImageModCompound caps(path("Loud_Caps.LYF"), registry.prototypes(), &status);
    EXPECT_EQ(status, 0);
    // The extension is matched without regard to case.
    EXPECT_EQ(caps.children.count, 1);
    EXPECT_EQ(str(caps.name), "Loud Caps");

    status = 99;
    ImageModCompound text(path("Not_A_Filter.txt"), registry.prototypes(), &status);
    // With a foreign extension no read takes place, so the status keeps its old value and the
    // compound has a name but no children.
    EXPECT_EQ(status, 99);
    EXPECT_EQ(text.children.count, 0);
    EXPECT_EQ(str(text.name), "Not A Filter");

    status = 99;
    ImageModCompound unknown(path("Ghost.lyf"), registry.prototypes(), &status);
    // With the right extension a missing file is tried and reported, unlike the .txt case.
    EXPECT_EQ(status, 2);
}

TEST_F(FilterFileTest, AttrElementsReplaceKnownKeysAndAppendNewOnes)
{
    // "size" appears twice and the last value wins, in the key's original position. "note" is new
    // and goes to the end, with its entities decoded.
    Read r = readText("<filter version=\"4\"><mod name=\"Fake Attributed\">"
                      "<attr name=\"size\">3</attr><attr name=\"note\">a &lt;b&gt;</attr>"
                      "<attr name=\"size\">4</attr></mod></filter>");
    ASSERT_EQ(r.mods.count, 1);
    const ImageMod& m = *r[0];
    ASSERT_EQ(m.attributeKeys.count, 3);
    EXPECT_EQ(str(m.attributeKeys[0]), "look");
    EXPECT_EQ(str(m.attributeValues[0]), "plain");
    EXPECT_EQ(str(m.attributeKeys[1]), "size");
    EXPECT_EQ(str(m.attributeValues[1]), "4");
    EXPECT_EQ(str(m.attributeKeys[2]), "note");
    EXPECT_EQ(str(m.attributeValues[2]), "a <b>");
}

TEST_F(FilterFileTest, NullStatusIsAllowed)
{
    // Newer and containing an unknown effect, so there are two reasons to report a status and no
    // place to put it.
    writeFile(tmp / "n.lyf", "<filter version=\"9\"><mod name=\"Nope\"/><mod name=\"Exposure\"/></filter>");
    GrowArray<ImageMod*> mods = readFilterFile(path("n.lyf"), registry.prototypes(), nullptr);
    ASSERT_EQ(mods.count, 1);
    delete mods.items[0];
}

TEST_F(FilterFileTest, WrittenTextsOfNestedGroupsSelectionsAndAttributes)
{
    AllTypesMod mod;
    mod.version = 2;
    mod.enabled = false;
    mod.entry("Swatches").setMultiChoiceSelection(GrowArray<int32_t>());
    mod.entry("Swatches").asMultiChoice()->selection.push(2);
    mod.entry("Swatches").asMultiChoice()->selection.push(0);
    mod.entry("Text").asButton()->storedText = "a\r\nb\nc";
    mod.entry("Picture").asFile()->path = "/p/a&b.png";
    mod.entry("Points").asPixel()->points.clear();
    // One object filled twice: push stores a copy, so the first point is unaffected by the second
    // set of values.
    ImageModVariableDataPixel::Point p;
    p.x = 0.25f;
    p.y = 0.5f;
    mod.entry("Points").asPixel()->points.push(p);
    p.x = 1.0f;
    p.y = 0.125f;
    mod.entry("Points").asPixel()->points.push(p);
    mod.attributeKeys.push("look");
    mod.attributeValues.push("warm");

    auto* outer = new ImageModCompound("Outer");
    // An explicit target here and the default in Inner, 10 and 200 in the file, show that each
    // level writes its own child.
    outer->children.push(new modfakes::SetMod(10.0f));
    auto* inner = new ImageModCompound("Inner");
    inner->children.push(new modfakes::SetMod());
    outer->children.push(inner);
    outer->parameterAt(0)->asFloat()->value = 0.8f;
    outer->attributeKeys.push("k");
    outer->attributeValues.push("v");
    modfakes::TaggedMod bare("Fake Tagged");

    GrowArray<ImageMod*> stack;
    stack.push(&mod);
    stack.push(outer);
    stack.push(&bare);
    ASSERT_TRUE(writeFilterFile(stack, path("n.lyf")));
    // A compound's definition comes directly before its mod element, and a nested compound is
    // written the same way inside its parent's submod. The definition holds the children; amount
    // and attributes go to the mod element. Attributes follow the entries, and a mod without
    // entries closes on the same line.
    const char* expected =
        "<filter version=\"4\">\n"
        "  <mod name=\"Fake All Types\" version=\"2\" enabled=\"0\">\n"
        "    <var name=\"Amount\" type=\"float\">0.250000</var>\n"
        "    <var name=\"Hue Curve\" type=\"curve\" hueOffset=\"180.000000\">0.000000 0.500000 1.000000 0.500000 </var>\n"
        "    <var name=\"Color\" type=\"color\">1.000000 2.000000 3.000000 255.000000</var>\n"
        "    <var name=\"Text\" type=\"button\">\n"
        "      <id>7</id>\n"
        "      <storedtext>a\nb\nc</storedtext>\n"
        "    </var>\n"
        "    <var name=\"Channel\" type=\"choice\">Red</var>\n"
        "    <var name=\"Swatches\" type=\"multichoice\">\n"
        "      <selection>C</selection>\n"
        "      <selection>A</selection>\n"
        "    </var>\n"
        "    <var name=\"Picture\" type=\"file\">/p/a&amp;b.png</var>\n"
        "    <var name=\"Points\" type=\"pixelxy\">0.250000 0.500000 1.000000 0.125000</var>\n"
        "    <var name=\"Mask\" type=\"unknown\"></var>\n"
        "    <var name=\"Bounds\" type=\"boundary\">0.050000 0.050000 0.050000 0.050000</var>\n"
        "    <var name=\"Plain Curve\" type=\"curve\">0.000000 0.000000 1.000000 1.000000 </var>\n"
        "    <attr name=\"look\">warm</attr>\n"
        "  </mod>\n"
        "  <submod name=\"Outer\">\n"
        "    <mod name=\"Fake Set\" version=\"1\" enabled=\"1\">\n"
        "      <var name=\"Target\" type=\"float\">10.000000</var>\n"
        "    </mod>\n"
        "    <submod name=\"Inner\">\n"
        "      <mod name=\"Fake Set\" version=\"1\" enabled=\"1\">\n"
        "        <var name=\"Target\" type=\"float\">200.000000</var>\n"
        "      </mod>\n"
        "    </submod>\n"
        "    <mod name=\"Inner\" version=\"1\" enabled=\"1\">\n"
        "      <var name=\"Amount\" type=\"float\">1.000000</var>\n"
        "    </mod>\n"
        "  </submod>\n"
        "  <mod name=\"Outer\" version=\"1\" enabled=\"1\">\n"
        "    <var name=\"Amount\" type=\"float\">0.800000</var>\n"
        "    <attr name=\"k\">v</attr>\n"
        "  </mod>\n"
        "  <mod name=\"Fake Tagged\" version=\"1\" enabled=\"1\"></mod>\n"
        "</filter>\n";
    EXPECT_EQ(readFile(tmp / "n.lyf"), expected);

    Read r = readPath(path("n.lyf"));
    EXPECT_EQ(r.status, FilterFileRead);
    ASSERT_EQ(r.mods.count, 3);
    // Compares the parameters, version and state that went through the file with the original,
    // which is still alive here.
    EXPECT_TRUE(r[0]->equals(mod));
    EXPECT_EQ(str(static_cast<AllTypesMod*>(r[0])->entry("Text").asButton()->storedText), "a\nb\nc");
    EXPECT_EQ(str(static_cast<AllTypesMod*>(r[0])->entry("Picture").asFile()->path), "/p/a&b.png");
    ASSERT_EQ(r[1]->kind(), KindCompound);
    EXPECT_TRUE(r[1]->equals(*outer));
    const auto* readOuter = static_cast<ImageModCompound*>(r[1]);
    ASSERT_EQ(readOuter->children.count, 2);
    ASSERT_EQ(readOuter->children[1]->kind(), KindCompound);
    EXPECT_EQ(str(readOuter->children[1]->name), "Inner");
    EXPECT_EQ(static_cast<ImageModCompound*>(readOuter->children[1])->children.count, 1);
    ASSERT_EQ(readOuter->attributeKeys.count, 1);
    EXPECT_EQ(str(readOuter->attributeValues[0]), "v");
    EXPECT_TRUE(r[2]->equals(bare));
    // The single delete also frees inner and the two set mods, because a compound deletes its
    // children.
    delete outer;
}

TEST_F(FilterFileTest, CurvesAndPointListsBeyondAMillionPointsLeaveTheEntry)
{
    std::string numbers;
    // Reserves four characters for each "0 1 " pair, so the text grows without reallocating.
    numbers.reserve(4 * ((size_t(1) << 20) + 1));
    // One pair more than 2^20 = 1048576, the smallest length that is refused.
    for (size_t i = 0; i < (size_t(1) << 20) + 1; ++i)
        numbers += "0 1 ";
    Read r = readText("<filter version=\"4\"><mod name=\"Fake All Types\">"
                      "<var name=\"Plain Curve\" type=\"curve\">" + numbers + "</var>"
                      "<var name=\"Points\" type=\"pixelxy\">" + numbers + "</var>"
                      "</mod></filter>");
    // A refused list does not count against the file: the status is still a full read, and the two
    // entries keep their defaults.
    EXPECT_EQ(r.status, FilterFileRead);
    ASSERT_EQ(r.mods.count, 1);
    auto* a = static_cast<AllTypesMod*>(r[0]);
    EXPECT_EQ(a->entry("Plain Curve").asCurve()->curve.pointCount(), 2);
    EXPECT_FLOAT_EQ(a->entry("Plain Curve").asCurve()->curve.point(1).y, 1.0f);
    ASSERT_EQ(a->entry("Points").asPixel()->points.count, 1);
    EXPECT_FLOAT_EQ(a->entry("Points").asPixel()->points[0].x, 0.5f);
}

TEST_F(FilterFileTest, AFileOfMoreThanTenThousandModsIsCutOff)
{
    std::string xml = "<filter version=\"4\">";
    // One mod beyond the limit. The reader keeps the first 10000 and answers invalid, so a caller
    // can receive mods together with that status.
    for (int i = 0; i < 10001; ++i)
        xml += "<mod name=\"Fake Tagged\"/>";
    xml += "</filter>";
    Read r = readText(xml);
    EXPECT_EQ(r.status, FilterFileInvalid);
    EXPECT_EQ(r.mods.count, 10000);
}

TEST_F(FilterFileTest, TypedNamesWithMarkupCannotForgeElements)
{
    // The name contains a quote, a closing submod tag and a mod element. Written without escaping
    // it would end the definition early and add an Exposure.
    const char* forged = "Look \"</submod><mod name=\"Exposure\"/> & <x>";
    auto* tile = new ImageModCompound(forged);
    tile->children.push(new ImageModContrast(1.1f));
    tile->attributeKeys.push("note");
    tile->attributeValues.push("</attr><attr name=\"note\">forged");
    GrowArray<ImageMod*> stack;
    stack.push(tile);
    Read r = roundTrip(stack);
    EXPECT_EQ(r.status, FilterFileRead);
    ASSERT_EQ(r.mods.count, 1);
    ASSERT_EQ(r[0]->kind(), KindCompound);
    // The name has to come back character for character; the count of one mod above shows that
    // nothing in it was parsed as an element.
    EXPECT_EQ(str(r[0]->name), forged);
    EXPECT_EQ(str(r[0]->label()), forged);
    ASSERT_EQ(static_cast<ImageModCompound*>(r[0])->children.count, 1);
    ASSERT_EQ(r[0]->attributeKeys.count, 1);
    EXPECT_EQ(str(r[0]->attributeValues[0]), "</attr><attr name=\"note\">forged");
    delete tile;
}

// ---- files at the extremes ----

namespace {

// One generated file and the answer expected for it. The content is a function instead of a
// string, so that a file of 100 MB is not held in memory by the test table.
struct ExtremeFile {
    const char* name;
    std::function<void(std::FILE*)> write; // writes the file's bytes
    int32_t status;                         // what the read answers
    int32_t mods;                           // and how many mods it gives
};

// Writes piece exactly times times, in blocks of 4096 copies to save calls. For 10000 copies that
// is two blocks and 1808 single pieces.
void repeat(std::FILE* f, const std::string& piece, int64_t times)
{
    std::string block;
    for (int i = 0; i < 4096; ++i)
        block += piece;
    for (; times >= 4096; times -= 4096)
        std::fwrite(block.data(), 1, block.size(), f);
    for (; times > 0; --times)
        std::fwrite(piece.data(), 1, piece.size(), f);
}

const int64_t kHundredMb = int64_t(100) << 20;

class FilterFileExtremeTest : public FilterFileTest, public ::testing::WithParamInterface<ExtremeFile> {};

} // namespace

// A filter file of any shape is read or refused in a few seconds of the processor and
// within 1 GB, measured on a child process: a tree of tiny elements costs some two hundred
// bytes an element, so 100 MB of them took 5 GB and 19 s to read as a filter of no mods.
TEST_P(FilterFileExtremeTest, IsReadOrRefusedWithinThreeSecondsAndAGigabyte)
{
    // Sanitizers slow the code and enlarge its memory, so the limits below would not describe the
    // reader.
    if (testsupport::kSanitizerBuild)
        GTEST_SKIP() << "time and resident size are not measured under the sanitizers";
    const ExtremeFile& c = GetParam();
    const std::string file = tmp / "extreme.lyf";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        c.write(f);
        // Buffered bytes may first reach the disk here, so a full disk shows up as a failed close
        // instead of a puzzling read result.
        ASSERT_EQ(std::fclose(f), 0);
    }
    const GrowString p(file.c_str());
    // The child only reads; the file was written by the parent beforehand, so generating it does
    // not count towards the measured time.
    const testsupport::ChildRun run = testsupport::inChild([&] {
        int32_t status = -1;
        GrowArray<ImageMod*> mods = readFilterFile(p, registry.prototypes(), &status);
        const bool expected = status == c.status && mods.count == c.mods;
        if (!expected)
            std::fprintf(stderr, "status %d, %d mods\n", status, mods.count);
        // Status and mod count cannot be returned through an exit code, so the child compares them
        // itself and prints the actual values to stderr when they differ.
        return expected ? 0 : 1;
    });
    // Checked apart from the code, because a child that was killed or crashed has no meaningful
    // exit code.
    EXPECT_TRUE(run.exited) << c.name;
    EXPECT_EQ(run.code, 0) << c.name;
    EXPECT_LT(run.seconds, 3.0) << c.name;
    EXPECT_LT(run.peakMb, 1024.0) << c.name;
    std::printf("%s: %.2f s, %.0f MB peak\n", c.name, run.seconds, run.peakMb);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterFileExtremeTest,
    ::testing::Values(
        ExtremeFile{"HundredMegabytesOfEmptyElements", [](std::FILE* f) {
            std::fputs("<filter version=\"4\">", f);
            // Seven bytes an element gives 104857600 / 7, nearly 15 million elements.
            repeat(f, "<a></a>", kHundredMb / 7);
            std::fputs("</filter>", f);
        }, FilterFileInvalid, 0},
        ExtremeFile{"ThirteenHundredThousandMods", [](std::FILE* f) {
            std::fputs("<filter version=\"4\">", f);
            // Refused with no mods at all, whereas the file of 10001 mods above keeps its first
            // 10000. A tree this large is turned down before mods are built.
            repeat(f, "<mod name=\"Fake Tagged\"><var name=\"Amount\" type=\"float\">0.5</var></mod>", 1300000);
            std::fputs("</filter>", f);
        }, FilterFileInvalid, 0},
        ExtremeFile{"FiftyMillionAttributes", [](std::FILE* f) {
            std::fputs("<filter version=\"4\"><mod name=\"Fake Tagged\"", f);
            // Two bytes for each attribute without a value, so the whole load sits in one tag and
            // a limit on elements alone would not stop it.
            repeat(f, " a", kHundredMb / 2);
            std::fputs("/></filter>", f);
        }, FilterFileInvalid, 0},
        ExtremeFile{"AFileLargerThanAnyFilter", [](std::FILE* f) {
            std::fputs("<filter version=\"4\"><mod name=\"Fake Tagged\"/>", f);
            // The spaces alone reach the size limit, and the tags around them take the file over
            // it.
            repeat(f, " ", maxXmlFileSize);
            std::fputs("</filter>", f);
        }, FilterFileInvalid, 0},
        // Long texts are what large real files hold: a curve text of 100 MB reads (beyond a
        // million points it leaves the entry as it was).
        ExtremeFile{"AHundredMegabyteText", [](std::FILE* f) {
            std::fputs("<filter version=\"4\"><mod name=\"Fake All Types\"><var name=\"Plain Curve\" type=\"curve\">", f);
            // About 26 million pairs in a single element. The text is large but the tree is tiny,
            // so the file counts as read.
            repeat(f, "0 1 ", kHundredMb / 4);
            std::fputs("</var></mod></filter>", f);
        }, FilterFileRead, 1},
        ExtremeFile{"TenThousandModsOfTenEntries", [](std::FILE* f) {
            std::fputs("<filter version=\"4\">", f);
            // Repeats one entry ten times in each mod, so the file has ten times as many values to
            // read as mods.
            std::string mod = "<mod name=\"Fake All Types\" version=\"1\" enabled=\"1\">";
            for (int i = 0; i < 10; ++i)
                mod += "<var name=\"Amount\" type=\"float\">0.500000</var>";
            mod += "<attr name=\"key\">value</attr></mod>\n";
            // Exactly at the limit of 10000 mods, so this has to read completely and still keep
            // within the time and memory bounds.
            repeat(f, mod, 10000);
            std::fputs("</filter>", f);
        }, FilterFileRead, 10000}),
    [](const ::testing::TestParamInfo<ExtremeFile>& info) { return std::string(info.param.name); });
