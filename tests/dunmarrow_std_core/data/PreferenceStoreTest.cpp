/*
 * Checks PreferenceStore by the bytes it leaves on disk and by the XML tree it holds in memory. A
 * store loads its file when it is constructed and saves again when it is destroyed, so the inner
 * braces in these tests decide when the file may be inspected. The usual path is to create the
 * data folder in a temporary home, set values through one store, then compare the file or read it
 * back through a second store. The later tests start from files that do not load, load only in
 * part, are reached through links or are not regular files, and check which copies remain beside
 * them.
 */
#include "dunmarrow_std_core/data/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "dunmarrow_std_core/data/Files.h"
#include "tests/support/TempFolder.h"

using testsupport::readFile;
using testsupport::TempHome;
using testsupport::writeFile;

namespace {

std::string str(const GrowString& s) { return s.c_str(); }

class PreferenceStoreTest : public ::testing::Test {
protected:
    // GoogleTest constructs a new fixture object for each test, so no test sees the home object of
    // another, and the paths below are computed from the current one.
    TempHome home;
    std::string dataFolder() const { return home.home() + "/Documents/com.dunmarrow.lumiyo/"; }
    std::string prefsPath() const { return dataFolder() + "LumiyoPrefs.xml"; }
    // A failed assertion here returns from this helper only; it is recorded, and the calling test
    // goes on. A test that wants the data folder to be absent simply leaves this call out.
    void makeDataFolder() { ASSERT_TRUE(createFolder(userDataFolder())); }
};

// Restores the process locale after a test switches it.
struct ScopedLocale {
    // This is a copy because the pointer setlocale returns may be overwritten by the next call,
    // which the constructor makes at once.
    std::string saved;
    explicit ScopedLocale(const char* name) : saved(std::setlocale(LC_ALL, nullptr))
    {
        // When the named locale is not installed, setlocale returns null and leaves the current
        // locale in place, so a test has to check ok before relying on the switch.
        ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    // Being in the destructor, the restore also happens when an ASSERT macro returns from the test
    // early.
    ~ScopedLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    // The initializer runs before the constructor body, so the result assigned there is the one
    // that stays.
    bool ok = false;
};

} // namespace

TEST_F(PreferenceStoreTest, FileLivesInTheDocumentsDataFolder)
{
    EXPECT_EQ(str(PreferenceStore::defaultFilePath()), prefsPath());
    PreferenceStore store;
    // A store built without arguments takes the same path that defaultFilePath reports.
    EXPECT_EQ(str(store.filePath), prefsPath());
}

TEST_F(PreferenceStoreTest, MissingKeyReadWithSaveNowWritesItsDefault)
{
    makeDataFolder();
    PreferenceStore store;
    EXPECT_EQ(store.getInt("LastImageSaveQuality", 85, true), 85);
    // The store is still alive here, so these bytes come from the getInt call with its last
    // argument true, and not from the save in the destructor.
    EXPECT_EQ(readFile(prefsPath()), "<LastImageSaveQuality type=\"int\">85</LastImageSaveQuality>\n");
}

TEST_F(PreferenceStoreTest, ExactLinesOfEveryType)
{
    makeDataFolder();
    {
        PreferenceStore store;
        store.setString("WindowGeometry", "100 100 1200 800", false);
        store.setBool("IsFullscreen", false, false);
        store.setBool("UseHoverPreviews", true, false);
        store.setFloat("DefaultFiltersVersion", 4.4f, false);
        store.setStringArray("StarredFilterList", GrowStringArray{"Warm", "Cool"}, false);
        store.setStringArray("CollapsedToolSections", GrowStringArray(), false);
        EXPECT_TRUE(store.save());
    }
    // Entries appear in the order they were set. Booleans become 0 or 1, and floats get six
    // decimals, so 4.4f, which is really about 4.4000001, is written as 4.400000. An array with
    // items puts each one on its own indented line, while an empty array opens and closes on a
    // single line.
    EXPECT_EQ(readFile(prefsPath()),
              "<WindowGeometry type=\"string\">100 100 1200 800</WindowGeometry>\n"
              "<IsFullscreen type=\"bool\">0</IsFullscreen>\n"
              "<UseHoverPreviews type=\"bool\">1</UseHoverPreviews>\n"
              "<DefaultFiltersVersion type=\"float\">4.400000</DefaultFiltersVersion>\n"
              "<StarredFilterList type=\"string array\">\n"
              "  <Item>Warm</Item>\n"
              "  <Item>Cool</Item>\n"
              "</StarredFilterList>\n"
              "<CollapsedToolSections type=\"string array\"></CollapsedToolSections>\n");
}

TEST_F(PreferenceStoreTest, ValuesSurviveAReload)
{
    makeDataFolder();
    {
        PreferenceStore store;
        store.setInt("BlankImageWidth", -42, false);
        store.setFloat("DefaultFiltersVersion", 4.4f, false);
        store.setString("LastFont", "Bitstream Vera Sans Bold", false);
        // The last item is empty on purpose: it has to come back as a third item and not be
        // dropped.
        store.setStringArray("FavoriteFontsList", GrowStringArray{"a", "b b", ""}, false);
        store.setBool("IsFullscreen", true, false);
    } // the destructor saves
    PreferenceStore store;
    // The defaults passed from here on differ from the stored values, 3000 against -42 for
    // instance, so a value that failed to load could not pass unnoticed.
    EXPECT_EQ(store.getInt("BlankImageWidth", 3000, false), -42);
    EXPECT_FLOAT_EQ(store.getFloat("DefaultFiltersVersion", 0.0f, false), 4.4f);
    EXPECT_EQ(str(store.getString("LastFont", "", false)), "Bitstream Vera Sans Bold");
    const GrowStringArray fonts = store.getStringArray("FavoriteFontsList", GrowStringArray(), false);
    ASSERT_EQ(fonts.count, 3);
    EXPECT_EQ(str(fonts[1]), "b b");
    EXPECT_EQ(str(fonts[2]), "");
    EXPECT_TRUE(store.getBool("IsFullscreen", false, false));
}

// One row stores a text under a type and reads it with one getter. The default and the expected
// result are doubles so that the same row type serves all three getters; a bool is expressed as 0
// or 1.
struct TypedReadCase {
    const char* type;
    const char* text;
    const char* getter; // "bool", "int", "float"
    double defaultValue;
    double expected;
};

class PreferenceTypedReadTest : public PreferenceStoreTest, public ::testing::WithParamInterface<TypedReadCase> {};

// Runs one row of the table below and then checks that reading left the stored text and type
// alone, also when the getter asked for another type.
TEST_P(PreferenceTypedReadTest, ReadsByTypeAndNeverChangesTheEntry)
{
    const TypedReadCase c = GetParam();
    PreferenceStore store(GrowString(""));
    store.setValue("Key", c.text, c.type, false);
    double got = 0;
    if (std::string(c.getter) == "bool")
        got = store.getBool("Key", c.defaultValue != 0, false) ? 1 : 0;
    else if (std::string(c.getter) == "int")
        got = store.getInt("Key", static_cast<int>(c.defaultValue), false);
    else
        got = store.getFloat("Key", static_cast<float>(c.defaultValue), false);
    // An exact comparison is enough, because a double holds every int and every float without
    // rounding, including INT_MAX and FLT_MAX.
    EXPECT_EQ(got, c.expected);
    // A read with the wrong type must not add a second entry or replace the first one with the
    // default.
    ASSERT_EQ(store.root.children.count, 1);
    EXPECT_EQ(str(store.root.children[0].text), c.text);
    EXPECT_EQ(str(*store.root.children[0].attribute("type")), c.type);
}

// The default is used only when the stored type does not match the getter: "85" stored as a string
// and read as an int gives 7. With the right type the text decides, even when it is no number, so
// "abc" gives 0 and not the default 5. Numbers beyond the range stop at its ends. A bool is true
// for a number other than zero, so 0.5 gives 1, while "no" gives 0 although the default is true.
INSTANTIATE_TEST_SUITE_P(Cases, PreferenceTypedReadTest,
    ::testing::Values(
        TypedReadCase{"string", "85", "int", 7, 7},          // wrong type gives the default
        TypedReadCase{"float", "1", "bool", 0, 0},
        TypedReadCase{"int", "2.5", "float", 9.5, 9.5},
        TypedReadCase{"bool", "1", "int", 3, 3},
        TypedReadCase{"int", "12.9", "int", 0, 12},          // truncated toward zero
        TypedReadCase{"int", "-3.7", "int", 0, -3},
        TypedReadCase{"int", "abc", "int", 5, 0},
        TypedReadCase{"int", "1e300", "int", 0, INT_MAX},    // no out-of-range conversion
        TypedReadCase{"int", "-1e300", "int", 0, INT_MIN},
        TypedReadCase{"int", "nan", "int", 4, 0},
        TypedReadCase{"float", "1e300", "float", 0, FLT_MAX},
        TypedReadCase{"float", "0.25", "float", 0, 0.25},
        TypedReadCase{"bool", "0.5", "bool", 0, 1},
        TypedReadCase{"bool", "no", "bool", 1, 0},
        TypedReadCase{"bool", "0", "bool", 1, 0}));

TEST_F(PreferenceStoreTest, EntryWithoutTypeGivesTheDefault)
{
    PreferenceStore store(GrowString(""));
    // Adding the child directly to the tree bypasses the setters, which is how an entry without a
    // type attribute comes about.
    store.root.addChild("Key", "12");
    EXPECT_EQ(store.getInt("Key", 7, false), 7);
    // The failed read must not give the entry a type either.
    EXPECT_EQ(store.root.children[0].attributeNames.count, 0);
}

TEST_F(PreferenceStoreTest, StringArrayReadsOnlyItemChildren)
{
    PreferenceStore store(GrowString(""));
    // setValue returns the element it stored, so the test can add children that setStringArray
    // would not write, such as Other.
    XmlElement* e = store.setValue("List", "", "string array", false);
    e->addChild("Item", "one");
    e->addChild("Other", "skip");
    e->addChild("Item", "two");
    const GrowStringArray got = store.getStringArray("List", GrowStringArray{"d"}, false);
    // Two items show that Other was passed over and that the one-item default was not used.
    ASSERT_EQ(got.count, 2);
    EXPECT_EQ(str(got[0]), "one");
    EXPECT_EQ(str(got[1]), "two");
}

TEST_F(PreferenceStoreTest, EmptyStringArrayHasNoChildren)
{
    PreferenceStore store(GrowString(""));
    store.setStringArray("List", GrowStringArray{"x", "y"}, false);
    // The second call has to remove the items x and y of the first one, not just leave them under
    // the key.
    store.setStringArray("List", GrowStringArray(), false);
    ASSERT_EQ(store.root.children.count, 1);
    EXPECT_EQ(store.root.children[0].children.count, 0);
    // The key exists, so its empty list is returned; the default with the single item "d" is for a
    // key that is missing.
    EXPECT_EQ(store.getStringArray("List", GrowStringArray{"d"}, false).count, 0);
}

TEST_F(PreferenceStoreTest, SettingAKeyTwiceKeepsItsFirstPosition)
{
    PreferenceStore store(GrowString(""));
    store.setInt("A", 1, false);
    store.setInt("B", 2, false);
    // Setting an existing key rewrites its element in place, even with another type. A stays at
    // index 0 in front of B, and its type attribute changes from int to string without a second
    // attribute appearing.
    store.setString("A", "x", false);
    ASSERT_EQ(store.root.children.count, 2);
    EXPECT_EQ(str(store.root.children[0].name), "A");
    EXPECT_EQ(str(store.root.children[0].text), "x");
    EXPECT_EQ(str(*store.root.children[0].attribute("type")), "string");
    EXPECT_EQ(store.root.children[0].attributeNames.count, 1);
}

TEST_F(PreferenceStoreTest, MissingFolderLoadsNothingAndSavesNothing)
{
    // The data folder was not created for this test, and the store does not create it either.
    PreferenceStore store;
    EXPECT_EQ(store.root.children.count, 0);
    // The last argument asks for a save, which cannot succeed here. The default is still returned
    // and stays in the tree, where the later save finds it.
    EXPECT_EQ(str(store.getString("WindowGeometry", "100 100 1200 800", true)), "100 100 1200 800");
    EXPECT_FALSE(store.save());
    EXPECT_FALSE(std::filesystem::exists(home.home() + "/Documents"));
    // Once the folder exists the next save writes the tree kept in memory.
    makeDataFolder();
    EXPECT_TRUE(store.save());
    EXPECT_EQ(readFile(prefsPath()), "<WindowGeometry type=\"string\">100 100 1200 800</WindowGeometry>\n");
}

TEST_F(PreferenceStoreTest, MarkupInAValueRoundTripsAsPlainText)
{
    makeDataFolder();
    // Written without escaping, this value would close an element early and add one named y to the
    // file.
    const char* value = "</x><y type=\"int\">0</y>";
    {
        PreferenceStore store;
        store.setString("LastSavePathStr", value, true);
    }
    PreferenceStore store;
    ASSERT_EQ(store.root.children.count, 1);
    EXPECT_EQ(store.root.findChild("y"), nullptr);
    EXPECT_EQ(str(store.getString("LastSavePathStr", "", false)), value);
    // The default 5 comes back because no entry y exists; had the markup been taken literally, the
    // result would be 0.
    EXPECT_EQ(store.getInt("y", 5, false), 5);
}

TEST_F(PreferenceStoreTest, SameBytesUnderACommaDecimalLocale)
{
    makeDataFolder();
    auto writeAll = [&]() {
        // With the old file removed the store starts with an empty tree, so the two calls of
        // writeAll do not influence each other.
        std::filesystem::remove(prefsPath());
        PreferenceStore store;
        store.setFloat("DefaultFiltersVersion", 4.4f, false);
        store.setFloat("PreferencesVersion", 3.0f, false);
        store.setInt("LastImageSaveQuality", 85, false);
        store.setFloat("Negative", -1234.5f, false);
        EXPECT_TRUE(store.save());
        return readFile(prefsPath());
    };
    // This first run happens before the locale is switched and provides the bytes for the
    // comparison.
    const std::string inC = writeAll();
    EXPECT_NE(inC.find(">4.400000<"), std::string::npos);

    ScopedLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok) << "de_DE.UTF-8 is not installed";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%f", 0.5);
    ASSERT_STREQ(probe, "0,500000"); // the locale really uses a decimal comma
    // A float formatted according to the locale would appear here as 4,400000 and break the
    // equality.
    EXPECT_EQ(writeAll(), inC);
    // Reading is checked under the same locale. A parser that followed it would stop at the
    // decimal point and return 4 instead of 4.4.
    PreferenceStore store;
    EXPECT_FLOAT_EQ(store.getFloat("DefaultFiltersVersion", 0.0f, false), 4.4f);
    EXPECT_FLOAT_EQ(store.getFloat("Negative", 0.0f, false), -1234.5f);
}

TEST_F(PreferenceStoreTest, ReadsAFileWrittenByHand)
{
    makeDataFolder();
    writeFile(prefsPath(),
              "<?xml version=\"1.0\"?>\r\n<WindowGeometry type=\"string\">1 2 3 4</WindowGeometry>\r\n"
              "<shortcutOverrides type=\"string array\">\r\n  <Item>Save As...|-!-|Ctrl+Shift+S</Item>\r\n"
              "</shortcutOverrides>\r\n");
    // The declaration, the CR LF line ends and the indentation must not show up as entries or in
    // the values.
    PreferenceStore store;
    EXPECT_EQ(str(store.getString("WindowGeometry", "", false)), "1 2 3 4");
    const GrowStringArray overrides = store.getStringArray("shortcutOverrides", GrowStringArray(), false);
    ASSERT_EQ(overrides.count, 1);
    EXPECT_EQ(str(overrides[0]), "Save As...|-!-|Ctrl+Shift+S");
}

// ---- a preferences file that is there but does not load ----

namespace {
// Returns a set, so the comparison does not depend on the order in which the directory is listed,
// and a leftover file of any name makes it fail.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}
} // namespace

struct UnloadableCase {
    // Becomes the suffix of the test name, so it has to be unique and made of letters and digits.
    const char* name;
    // A std::string and not a character pointer, because some rows contain zero bytes.
    std::string bytes;
};

class PreferenceUnloadableFileTest : public PreferenceStoreTest,
                                     public ::testing::WithParamInterface<UnloadableCase> {};

TEST_P(PreferenceUnloadableFileTest, IsKeptBesideInsteadOfOverwritten)
{
    makeDataFolder();
    const std::string original = GetParam().bytes;
    writeFile(prefsPath(), original);
    {
        PreferenceStore store;
        EXPECT_EQ(store.root.children.count, 0);
        // With the last argument false nothing is written yet, but the default joins the tree,
        // which is why the save at the end of the scope contains it.
        EXPECT_EQ(store.getInt("LastImageSaveQuality", 85, false), 85);
        EXPECT_EQ(readFile(prefsPath()), original); // nothing written before a save
    } // the exit-time save
    EXPECT_EQ(readFile(prefsPath() + ".bak"), original);
    EXPECT_EQ(readFile(prefsPath()), "<LastImageSaveQuality type=\"int\">85</LastImageSaveQuality>\n");

    // The next run reads its own file and keeps no further copy; a second bad file
    // does not replace the first copy.
    { PreferenceStore store; }
    // The file left by the first store loads normally, so the run just finished had no reason to
    // make a copy.
    EXPECT_EQ(namesIn(dataFolder()), (std::set<std::string>{"LumiyoPrefs.xml", "LumiyoPrefs.xml.bak"}));
    writeFile(prefsPath(), original);
    {
        PreferenceStore store;
        // The first save moves the bad file aside. The second one finds the file this store has
        // just written and must not copy that as well.
        EXPECT_TRUE(store.save());
        EXPECT_TRUE(store.save());
    }
    EXPECT_EQ(readFile(prefsPath() + ".bak"), original);
    // The name ending in .bak was taken, so the next copy gets .bak2 and the older copy is left as
    // it was.
    EXPECT_EQ(readFile(prefsPath() + ".bak2"), original);
    // The three names are the preferences file and its two copies; a third copy would make four.
    EXPECT_EQ(namesIn(dataFolder()).size(), 3u);
}

// The explicit lengths 10 and 17 keep the zero bytes in their rows; a conversion from a plain
// literal would stop at the first one.
INSTANTIATE_TEST_SUITE_P(Cases, PreferenceUnloadableFileTest, ::testing::Values(
    UnloadableCase{"TooDeep", std::string("<a type=\"string\">") + [] {
        std::string s;
        // Together with the enclosing <a>, 301 elements are open at once at the end of the text.
        for (int i = 0; i < 300; ++i)
            s += "<b>";
        return s;
    }()},
    UnloadableCase{"Utf16", std::string("<\0W\0i\0n\0>\0", 10)},
    UnloadableCase{"Garbage", std::string("\0\0\0\0 not settings", 17)},
    // Well-formed, but far beyond what settings take: a store loaded before main must not
    // build a tree of a million entries.
    // Within the size of files, but a tree of a million elements.
    UnloadableCase{"TinyElements", [] {
        std::string s;
        // Four bytes are added only while they still fit, so the result does not exceed
        // maxFileSize and has to be refused for its tree, not for its length.
        while (int64_t(s.size()) + 4 <= PreferenceStore::maxFileSize)
            s += "<a/>";
        return s;
    }()},
    UnloadableCase{"Bloated", [] {
        std::string s;
        // This loop runs until the text is longer than maxFileSize, so the last line added takes
        // it just past the limit.
        while (int64_t(s.size()) <= PreferenceStore::maxFileSize)
            s += "<LastFont type=\"string\">Vera</LastFont>\n";
        return s;
    }()}),
    [](const ::testing::TestParamInfo<UnloadableCase>& info) { return std::string(info.param.name); });

// ---- a preferences file that loads, but damaged ----

struct DamagedCase {
    const char* name;
    std::string bytes;
};

namespace {
// Fourteen settings of one type each, as a save writes them.
std::string fourteenSettings()
{
    std::string s;
    // The values run from 100 to 113, so Setting13 holds 113, which a test further down reads
    // back.
    for (int i = 0; i < 14; ++i)
        s += "<Setting" + std::to_string(i) + " type=\"int\">" + std::to_string(100 + i) + "</Setting" +
             std::to_string(i) + ">\n";
    return s;
}
} // namespace

class PreferenceDamagedFileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

// The entries a damaged file still yields are read, and the file itself is kept beside the
// first save, so the user can recover what the damage hid.
TEST_P(PreferenceDamagedFileTest, IsKeptBesideBeforeTheFirstSave)
{
    makeDataFolder();
    const std::string original = GetParam().bytes;
    writeFile(prefsPath(), original);
    {
        PreferenceStore store;
        // This separates these rows from the unloadable ones: a damaged file must give at least
        // one entry.
        ASSERT_GT(store.root.children.count, 0); // it does yield entries
        store.setInt("LastImageSaveQuality", 70, false);
        EXPECT_EQ(readFile(prefsPath()), original);
    } // the exit-time save
    EXPECT_EQ(readFile(prefsPath() + ".bak"), original);
    const std::string saved = readFile(prefsPath());
    // Searches instead of comparing the whole file, because the entries recovered from the damaged
    // file are saved along with the new one.
    EXPECT_NE(saved.find("<LastImageSaveQuality type=\"int\">70</LastImageSaveQuality>\n"), std::string::npos);

    // What the store wrote is sound: the next run keeps no further copy.
    {
        PreferenceStore store;
        EXPECT_EQ(store.getInt("LastImageSaveQuality", 85, false), 70);
        EXPECT_TRUE(store.save());
    }
    EXPECT_EQ(namesIn(dataFolder()), (std::set<std::string>{"LumiyoPrefs.xml", "LumiyoPrefs.xml.bak"}));
}

// Both rows load in part. The first is noise that happens to contain tags, the second a regular
// file with a single tag cut out.
INSTANTIATE_TEST_SUITE_P(Cases, PreferenceDamagedFileTest, ::testing::Values(
    DamagedCase{"RandomBytes", [] {
        std::string s;
        uint32_t x = 20261227u;
        for (int i = 0; i < 5000; ++i) {
            // The generator starts from a fixed value, and unsigned arithmetic wraps in a defined
            // way, so every run produces the same bytes.
            x = x * 1664525u + 1013904223u;
            // Takes the top byte because the low bits of such a generator repeat after short
            // periods.
            s += char(x >> 24);
        }
        return s;
    }()},
    DamagedCase{"OneMissingClosingTag", [] {
        std::string s = fourteenSettings();
        const std::string closing = "</Setting0>";
        // Without its closing tag Setting0 stays open, so the other thirteen settings nest inside
        // it and the root receives one child instead of fourteen.
        s.erase(s.find(closing), closing.size());
        return s;
    }()}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, ASoundFileNeedsNoCopy)
{
    makeDataFolder();
    writeFile(prefsPath(), fourteenSettings());
    {
        PreferenceStore store;
        EXPECT_EQ(store.getInt("Setting13", 0, false), 113);
        store.setInt("Setting13", 7, false);
    }
    // The file was rewritten with a changed value, yet no copy appears, since the load had found
    // nothing wrong with it.
    EXPECT_EQ(namesIn(dataFolder()), (std::set<std::string>{"LumiyoPrefs.xml"}));
}

TEST_F(PreferenceStoreTest, ALinkedFileIsSavedThroughTheLink)
{
    makeDataFolder();
    const std::string elsewhere = home.home() + "/synced";
    std::filesystem::create_directory(elsewhere);
    writeFile(elsewhere + "/prefs.xml", "<LastFont type=\"string\">Vera</LastFont>\n");
    // From here on the path in the data folder is only a link; the contents live in the other
    // folder.
    std::filesystem::create_symlink(elsewhere + "/prefs.xml", prefsPath());
    {
        PreferenceStore store;
        EXPECT_EQ(str(store.getString("LastFont", "", false)), "Vera");
        store.setInt("LastStartupBG", 1, false);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(prefsPath()));
    // The new entry arrived in the linked file after the existing one, so the save wrote to the
    // target and did not put a regular file in place of the link.
    EXPECT_EQ(readFile(elsewhere + "/prefs.xml"),
              "<LastFont type=\"string\">Vera</LastFont>\n<LastStartupBG type=\"int\">1</LastStartupBG>\n");

    // An unreadable linked file is kept beside the file the link reaches.
    const std::string garbage("\0\0 not settings", 16);
    writeFile(elsewhere + "/prefs.xml", garbage);
    { PreferenceStore store; }
    EXPECT_TRUE(std::filesystem::is_symlink(prefsPath()));
    EXPECT_EQ(readFile(elsewhere + "/prefs.xml.bak"), garbage);
    // Nothing was loaded from the garbage and nothing was set, so the tree is empty and the save
    // produces an empty file.
    EXPECT_EQ(readFile(elsewhere + "/prefs.xml"), "");
    EXPECT_EQ(namesIn(dataFolder()), std::set<std::string>{"LumiyoPrefs.xml"});
}

TEST_F(PreferenceStoreTest, AnEmptyOrBlankFileNeedsNoCopy)
{
    makeDataFolder();
    // Neither text contains anything that could be lost, so overwriting it needs no copy.
    for (const char* bytes : {"", " \r\n\t"}) {
        writeFile(prefsPath(), bytes);
        {
            PreferenceStore store;
            store.setBool("IsFullscreen", true, false);
        }
        EXPECT_EQ(namesIn(dataFolder()), std::set<std::string>{"LumiyoPrefs.xml"});
        EXPECT_EQ(readFile(prefsPath()), "<IsFullscreen type=\"bool\">1</IsFullscreen>\n");
    }
}

TEST_F(PreferenceStoreTest, AFileTheUserCannotReadIsMovedAsideNotLost)
{
    makeDataFolder();
    writeFile(prefsPath(), "<LastFont type=\"string\">Vera</LastFont>\n");
    ::chmod(prefsPath().c_str(), 0600);
    // The other user needs search permission on the folders along the way, and write permission on
    // the data folder, because the rename and the new file both happen there. The child reports by
    // exit code: 3 if it could not change its user, 4 if the file could be read after all, 1 if
    // the save failed. std::exit does not destroy local objects, so the explicit save is the only
    // one.
    for (const std::string& folder : {home.home(), home.home() + "/Documents"})
        ::chmod(folder.c_str(), 0755);
    ::chmod(dataFolder().c_str(), 0777);
    // As another user (a child process that gave up root), the file cannot be read:
    // its one copy must survive the save.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0)
                std::exit(3);
            PreferenceStore store;
            if (store.root.children.count != 0)
                std::exit(4);
            store.setInt("LastStartupBG", 2, false);
            std::exit(store.save() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Renaming a file takes rights on its folder, not on the file, so the contents survive
    // although the child could not read them.
    EXPECT_EQ(readFile(prefsPath() + ".bak"), "<LastFont type=\"string\">Vera</LastFont>\n");
    EXPECT_EQ(readFile(prefsPath()), "<LastStartupBG type=\"int\">2</LastStartupBG>\n");
}

TEST_F(PreferenceStoreTest, ADevicePipeOrFolderAtThePathIsNeitherKeptNorReplaced)
{
    makeDataFolder();
    const std::string nodes = home.home() + "/nodes";
    std::filesystem::create_directory(nodes);
    // A device made here with the numbers of /dev/null: as the superuser a save that
    // renamed a file over it (or a ".bak" link to it) would do the same to the real one.
    std::vector<std::string> targets = {nodes + "/pipe", nodes + "/folder"};
    ASSERT_EQ(::mkfifo(targets[0].c_str(), 0600), 0);
    std::filesystem::create_directory(targets[1]);
    // Creating a device node takes superuser rights, so an ordinary user runs this test with the
    // pipe and the folder only.
    if (::geteuid() == 0) {
        targets.push_back(nodes + "/null");
        ASSERT_EQ(::mknod(targets.back().c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    for (const std::string& target : targets) {
        // Every target is tried through a link. Without a link only the pipe is tried, and the
        // other targets are skipped.
        for (bool linked : {true, false}) {
            // Removes the node left by the previous round; for a link this removes the link and
            // leaves its target.
            std::filesystem::remove(prefsPath());
            if (linked)
                std::filesystem::create_symlink(target, prefsPath());
            else if (target.find("/pipe") != std::string::npos)
                ASSERT_EQ(::mkfifo(prefsPath().c_str(), 0600), 0);
            else
                continue;
            struct stat before;
            ASSERT_EQ(::lstat(target.c_str(), &before), 0);
            {
                // Opening a pipe for reading normally waits for a writer, and no writer exists in
                // this test.
                PreferenceStore store(GrowString(prefsPath().c_str())); // must not block on a pipe
                store.setInt("LastStartupBG", 1, false);
                EXPECT_FALSE(store.save()) << target;
            } // and the exit-time save
            // Names the node to inspect: the target behind the link, or the pipe made directly at
            // the preferences path.
            const std::string node = linked ? target : prefsPath();
            struct stat after;
            ASSERT_EQ(::lstat(node.c_str(), &after), 0) << node;
            EXPECT_EQ(after.st_mode & S_IFMT, linked ? before.st_mode & S_IFMT : mode_t(S_IFIFO)) << node;
            if (linked) {
                // An unchanged inode number shows that the node is still the same one and was not
                // replaced by another of the same type.
                EXPECT_EQ(after.st_ino, before.st_ino) << node;
                EXPECT_EQ(after.st_rdev, before.st_rdev) << node;
                EXPECT_TRUE(std::filesystem::is_symlink(prefsPath()));
            }
            EXPECT_EQ(namesIn(dataFolder()), std::set<std::string>{"LumiyoPrefs.xml"}) << node;
        }
    }
    // Built from the last part of each target path, so the expected set fits with and without the
    // device.
    std::set<std::string> expected;
    for (const std::string& target : targets)
        expected.insert(target.substr(target.rfind('/') + 1));
    EXPECT_EQ(namesIn(nodes), expected); // no ".bak" and no temporary file beside them
}

TEST_F(PreferenceStoreTest, StringsComeBackExactlyAsTheyWereSet)
{
    makeDataFolder();
    const char* const values[] = {
        " (edit)", "   ", " ", "\tafter a tab", "\nafter a line end", "\r\nafter CR LF", "trailing  ",
        "  both  ", "", "&#32;written by the user", "a & b < c > d \"e\"",
    };
    // The same texts are stored under single keys and as array items, since both have to keep
    // their blanks and markup.
    GrowStringArray items;
    for (const char* value : values)
        items.push(GrowString(value));
    {
        PreferenceStore store;
        for (size_t i = 0; i < std::size(values); ++i)
            store.setString(GrowString(("Key" + std::to_string(i)).c_str()), GrowString(values[i]), false);
        store.setStringArray("List", items, false);
        EXPECT_TRUE(store.save());
    }
    PreferenceStore store;
    // The default is a text that is not among the values, so an entry stored as empty can be told
    // from one that is missing.
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(str(store.getString(GrowString(("Key" + std::to_string(i)).c_str()), "default", false)),
                  values[i])
            << i;
    const GrowStringArray read = store.getStringArray("List", GrowStringArray(), false);
    ASSERT_EQ(read.count, int32_t(std::size(values)));
    for (int32_t i = 0; i < read.count; ++i)
        EXPECT_EQ(str(read[i]), values[i]) << i;
}

TEST_F(PreferenceStoreTest, LeadingBlanksAreWrittenAsCharacterReferences)
{
    makeDataFolder();
    {
        PreferenceStore store;
        store.setString("LastBatchPostfix", " (edit)", false);
        store.setString("Blanks", "  ", false);
        store.setString("Tab", "\tx", false);
    }
    // The reader drops blanks at the start of a text, so the first one is written as a reference.
    // That is enough to protect the ones after it: two spaces become one reference and one plain
    // space.
    EXPECT_EQ(readFile(prefsPath()), "<LastBatchPostfix type=\"string\">&#32;(edit)</LastBatchPostfix>\n"
                                     "<Blanks type=\"string\">&#32; </Blanks>\n"
                                     "<Tab type=\"string\">&#9;x</Tab>\n");
}

TEST_F(PreferenceStoreTest, FilesWrittenBeforeReadAsTheyDid)
{
    makeDataFolder();
    // What earlier saves wrote: the blanks already lost, an "&" always escaped.
    writeFile(prefsPath(), "<LastBatchPostfix type=\"string\">(edit)</LastBatchPostfix>\n"
                           "<Blank type=\"string\"></Blank>\n"
                           "<Amp type=\"string\">R&amp;D &amp;#32;</Amp>\n"
                           "<StarredFilterList type=\"string array\">\n  <Item>Vivid</Item>\n</StarredFilterList>\n");
    PreferenceStore store;
    EXPECT_EQ(str(store.getString("LastBatchPostfix", "", false)), "(edit)");
    // The entry is present but empty, so the empty text is returned and not the default.
    EXPECT_EQ(str(store.getString("Blank", "x", false)), "");
    // Unescaping happens once: &amp;#32; becomes the text &#32; and is not decoded further into a
    // space.
    EXPECT_EQ(str(store.getString("Amp", "", false)), "R&D &#32;");
    const GrowStringArray starred = store.getStringArray("StarredFilterList", GrowStringArray(), false);
    ASSERT_EQ(starred.count, 1);
    EXPECT_EQ(str(starred[0]), "Vivid");
}
