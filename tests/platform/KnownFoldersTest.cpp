/*
 * Compares the platform's folder lookups with a temporary home, a temporary TMPDIR and the running
 * process's own link in /proc. The fixture objects have to exist before the lookup they influence,
 * since the expected paths are built from them. Font folders are also split by owner: user folders
 * must lie under the home, system folders must not.
 */
#include "platform/KnownFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::TempHome;
using testsupport::writeFile;

namespace {
bool contains(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}
} // namespace

TEST(KnownFolders, DocumentsIsInsideHome)
{
    TempHome home;
    EXPECT_EQ(platform::documentsFolder(), home.home() + "/Documents");
}

TEST(KnownFolders, DocumentsFollowsTheUserDirsFile)
{
    TempHome home;
    fs::create_directories(home.home() + "/.config");
    writeFile(home.home() + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(platform::documentsFolder(), home.home() + "/Papers");
}

TEST(KnownFolders, AppDataFolders)
{
    TempHome home;
    EXPECT_EQ(platform::appDataFolder(false), home.home() + "/.local/share");
    const std::string shared = platform::appDataFolder(true);
    EXPECT_FALSE(shared.empty());
    // rfind with start 0 can match only at the very beginning, so 0 means the path starts with the
    // home and npos means it does not.
    EXPECT_NE(shared.rfind(home.home(), 0), 0u);
}

TEST(KnownFolders, ExecutableAndTemp)
{
    EXPECT_EQ(platform::executablePath(), fs::read_symlink("/proc/self/exe").string());
    TempFolder tmp;
    ScopedEnv env;
    // The value ends in a slash and the expected folder does not, so the lookup has to drop it.
    env.set("TMPDIR", tmp.path() + "/");
    EXPECT_EQ(platform::tempFolder(), tmp.path());
}

TEST(KnownFolders, FontFoldersComeFromFontconfigSplitByOwner)
{
    TempHome home;
    const std::string userFonts = home.home() + "/.local/share/fonts";
    fs::create_directories(userFonts + "/sub");
    const std::vector<std::string> system = platform::systemFontFolders();
    const std::vector<std::string> user = platform::userFontFolders();
    EXPECT_TRUE(contains(system, "/usr/share/fonts/truetype/ttf-bitstream-vera"));
    EXPECT_TRUE(contains(user, userFonts));
    EXPECT_TRUE(contains(user, userFonts + "/sub"));
    for (const auto& f : system)
        EXPECT_NE(f.rfind(home.home(), 0), 0u) << f;
    for (const auto& f : user)
        EXPECT_EQ(f.rfind(home.home(), 0), 0u) << f;
}
