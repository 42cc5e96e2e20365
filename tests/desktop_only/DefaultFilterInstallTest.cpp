// Installing the built-in presets: when it runs, the numbered backups, what stays of
// the user's files, the version key, and the temporary archive that never stays.

#include "desktop_only/DefaultFilterInstall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <QFile>

#include "dunmarrow_std_core/data/FilterArchive.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "tests/support/FolderTree.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

using Tree = std::map<std::string, std::string>;

// One archive is packed inside another, so the install has two levels to unpack: the entry
// Portrait.dux is itself an archive holding Soft.lyf, while Custom Example.lyf lies at the top
// level. kInstalled lists what these entries must become, so the two have to change together.
std::string builtInArchive()
{
    std::string inner;
    appendFilterArchiveFile(inner, "Soft.lyf", "soft");
    std::string archive;
    appendFilterArchiveFile(archive, "Portrait.dux", inner);
    appendFilterArchiveFile(archive, "Custom Example.lyf", "example");
    return archive;
}

// In both trees a key is a path relative to the data folder and its value is the file's content,
// except that "/" marks a folder.
struct InstallCase {
    const char* what;
    std::optional<std::string> storedVersion;  // text of the entry; none: no entry
    // Read only when storedVersion has a value, so the "first start" case can leave it empty.
    const char* storedType;
    Tree before;  // below the data folder
    // Expected values of the two output flags. They differ on a first start, where presets are
    // installed but there is no older version to upgrade.
    bool installed, upgraded;
    Tree after;  // below the data folder, the preferences file left out
};

// GoogleTest finds this function by its name and signature, so a failing case is reported by its
// description instead of a byte dump of the struct.
void PrintTo(const InstallCase& c, std::ostream* os)
{
    *os << c.what;
}

class DefaultFilterInstall : public testing::TestWithParam<InstallCase> {};

// The archive and the preferences file are placed beside the data folder, not in it, so that the
// tree compared at the end holds only what the case put there and what the install did.
TEST_P(DefaultFilterInstall, InstallsWhenMissingOrOlder)
{
    const InstallCase& c = GetParam();
    TempFolder tmp;
    const std::string data = tmp / "data/";
    fs::create_directories(data);
    for (const auto& [rel, bytes] : c.before) {
        if (bytes == "/") {
            fs::create_directories(data + rel);
            continue;
        }
        // A case may list a file without listing its folder, and the file cannot be written until
        // that folder exists.
        fs::create_directories(fs::path(data + rel).parent_path());
        writeFile(data + rel, bytes);
    }
    writeFile(tmp / "builtin.dux", builtInArchive());
    PreferenceStore preferences(GrowString((tmp / "prefs.xml").c_str()));
    // Without a stored version the key is not created at all, which is a different case from a key
    // with empty text.
    if (c.storedVersion)
        preferences.setValue(GrowString("DefaultFiltersVersion"), GrowString(c.storedVersion->c_str()),
                             GrowString(c.storedType), false);

    // Each flag starts as the opposite of its expected value, so the checks below fail if the
    // install leaves one unset.
    bool installed = !c.installed, upgraded = !c.upgraded;
    installDefaultFilterArchive(GrowString(data.c_str()), QString::fromStdString(tmp / "builtin.dux"), preferences,
                                installed, upgraded);

    EXPECT_EQ(installed, c.installed);
    EXPECT_EQ(upgraded, c.upgraded);
    // The whole tree is compared, so an extra file, such as a temporary archive left behind, fails
    // the case just as a missing preset does.
    EXPECT_EQ(testsupport::folderTree(data), c.after);
    // The version key is created only when it was missing, and nothing is written yet.
    const XmlElement* entry = preferences.root.findChild(GrowString("DefaultFiltersVersion"));
    // This has to stop the test, because the checks below dereference the entry.
    ASSERT_NE(entry, nullptr);
    // An upgrade does not change the stored text: a case that starts with "4.3" still finds "4.3"
    // here, although upgraded is true.
    if (!c.storedVersion) {
        EXPECT_STREQ(entry->attribute(GrowString("type"))->c_str(), "float");
        // Compared as a number, so "4.4" and "4.400000" would both pass.
        EXPECT_FLOAT_EQ(float(entry->text.toFloat()), 4.4f);
    } else {
        EXPECT_STREQ(entry->text.c_str(), c.storedVersion->c_str());
    }
    EXPECT_FALSE(fs::exists(tmp / "prefs.xml"));
}

// The inner archive Portrait.dux has turned into the folder Portrait, and no .dux file remains.
const Tree kInstalled = {{"Presets", "/"},
                         {"Presets/Custom Example.lyf", "example"},
                         {"Presets/Portrait", "/"},
                         {"Presets/Portrait/Soft.lyf", "soft"}};

// Works on a copy, so the shared constants stay unchanged. When both trees have the same path, the
// entry from the second one wins.
Tree with(Tree tree, const Tree& more)
{
    for (const auto& [k, v] : more)
        tree[k] = v;
    return tree;
}

// Two of these files share a path with a built-in preset but differ in content, which shows
// whether they were replaced. Mine.lyf has no built-in counterpart and must survive an upgrade.
const Tree kUserPresets = {{"Presets", "/"},
                           {"Presets/Custom Example.lyf", "mine"},
                           {"Presets/Mine.lyf", "my own"},
                           {"Presets/Portrait", "/"},
                           {"Presets/Portrait/Soft.lyf", "old soft"}};

// The same files as kUserPresets under the first backup number. Mine.lyf is expected both here and
// in Presets, so a backup must not take the user's own files away.
const Tree kBackup1 = {{"Presets Archive", "/"},
                       {"Presets Archive/Archive 1", "/"},
                       {"Presets Archive/Archive 1/Custom Example.lyf", "mine"},
                       {"Presets Archive/Archive 1/Mine.lyf", "my own"},
                       {"Presets Archive/Archive 1/Portrait", "/"},
                       {"Presets Archive/Archive 1/Portrait/Soft.lyf", "old soft"}};

// A version below 4.4 leads to an upgrade, while 4.4 and 5 leave everything alone. In the backup
// number case, Archive 1 is a folder and Archive 2 a plain file; both count as taken, so the
// backup goes to Archive 3. Where "Presets Archive" is itself a file, no backup folder can be made
// inside it, and the built-in presets get the suffix _1 beside the user's files.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultFilterInstall,
    testing::Values(
        InstallCase{"first start", std::nullopt, "", {}, true, false, kInstalled},
        InstallCase{"an older version backs the folder up and keeps other files", "4.300000", "float", kUserPresets,
                    true, true, with(with(kInstalled, {{"Presets/Mine.lyf", "my own"}}), kBackup1)},
        InstallCase{"the next free backup number",
                    "4.3",
                    "float",
                    with(kUserPresets, {{"Presets Archive/Archive 1", "/"}, {"Presets Archive/Archive 2", "x"}}),
                    true,
                    true,
                    with(with(kInstalled, {{"Presets/Mine.lyf", "my own"},
                                           {"Presets Archive", "/"},
                                           {"Presets Archive/Archive 1", "/"},
                                           {"Presets Archive/Archive 2", "x"},
                                           {"Presets Archive/Archive 3", "/"},
                                           {"Presets Archive/Archive 3/Custom Example.lyf", "mine"},
                                           {"Presets Archive/Archive 3/Mine.lyf", "my own"},
                                           {"Presets Archive/Archive 3/Portrait", "/"},
                                           {"Presets Archive/Archive 3/Portrait/Soft.lyf", "old soft"}}),
                         {})},
        InstallCase{"an older version without a folder", "2.0", "float", {}, true, true, kInstalled},
        InstallCase{"the current version touches nothing", "4.400000", "float", kUserPresets, false, false,
                    kUserPresets},
        InstallCase{"a newer version touches nothing", "5", "float", kUserPresets, false, false, kUserPresets},
        InstallCase{"a version not stored as a float counts as current", "1.0", "string", kUserPresets, false,
                    false, kUserPresets},
        // Without a backup the built-in presets must not replace the user's own.
        InstallCase{"no backup possible keeps the user's files",
                    "4.3",
                    "float",
                    with(kUserPresets, {{"Presets Archive", "a file"}}),
                    true,
                    true,
                    with(kUserPresets, {{"Presets Archive", "a file"},
                                        {"Presets/Custom Example_1.lyf", "example"},
                                        {"Presets/Portrait/Soft_1.lyf", "soft"}})}),
    [](const testing::TestParamInfo<InstallCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "user's files" becomes
        // "user_s_files". Descriptions that differ only in punctuation would collide, and names
        // must be unique within the suite.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A missing archive is not reported through the flags: installed still becomes true, so it means
// that an install was due, not that presets arrived.
TEST(DefaultFilterInstallFailures, AMissingArchiveLeavesAnEmptyPresetsFolder)
{
    TempFolder tmp;
    const std::string data = tmp / "data/";
    fs::create_directories(data);
    PreferenceStore preferences(GrowString((tmp / "prefs.xml").c_str()));
    bool installed = false, upgraded = true;
    installDefaultFilterArchive(GrowString(data.c_str()), QString::fromStdString(tmp / "none.dux"), preferences,
                                installed, upgraded);
    EXPECT_TRUE(installed);
    EXPECT_FALSE(upgraded);
    EXPECT_EQ(testsupport::folderTree(data), (Tree{{"Presets", "/"}}));
}

TEST(DefaultFilterInstallFailures, AReadOnlyTemporaryCopyOfAResourceIsRemoved)
{
    TempFolder tmp;
    const std::string data = tmp / "data/";
    fs::create_directories(data);
    writeFile(tmp / "builtin.dux", builtInArchive());
    // A read-only copy left by a run that ended during the installation.
    writeFile(data + "tempbundle.dux", "stale");
    // Leaves the owner no write permission, so the stale copy cannot simply be opened and
    // overwritten by an ordinary user.
    fs::permissions(data + "tempbundle.dux", fs::perms::owner_read);
    PreferenceStore preferences(GrowString((tmp / "prefs.xml").c_str()));
    bool installed = false, upgraded = false;
    installDefaultFilterArchive(GrowString(data.c_str()), QString::fromStdString(tmp / "builtin.dux"), preferences,
                                installed, upgraded);
    // Equality shows two things: the stale file is gone, and the presets came from the real
    // archive, not from the old copy's content.
    EXPECT_EQ(testsupport::folderTree(data), kInstalled);
}

}  // namespace
