#include "platform/KnownFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

std::string withoutTrailingSlashes(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// The user's own font folders live under the home folder or the XDG data home;
// fontconfig mixes them with the system folders in one list.
bool isUserFolder(const std::string& folder)
{
    auto inside = [&](std::string root) {
        root = withoutTrailingSlashes(root);
        if (root.empty() || root == "/")
            return false;
        return folder.size() > root.size() && folder.compare(0, root.size(), root) == 0
            && folder[root.size()] == '/';
    };
    if (const char* home = std::getenv("HOME"))
        if (inside(home))
            return true;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"))
        if (inside(dataHome))
            return true;
    return false;
}

} // namespace

std::string documentsFolder()
{
    return withoutTrailingSlashes(utf8(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
}

std::string appDataFolder(bool allUsers)
{
    if (!allUsers)
        return withoutTrailingSlashes(utf8(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    // The first shared location after the user's own writable one.
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    return all.size() > 1 ? withoutTrailingSlashes(utf8(all.at(1))) : std::string();
}

std::string executablePath()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string tempFolder()
{
    return withoutTrailingSlashes(utf8(QDir::tempPath()));
}

void fontFolders(std::vector<std::string>& system, std::vector<std::string>& user)
{
    system.clear();
    user.clear();
    // A fresh configuration each time, so a changed environment (another HOME) or
    // newly installed fonts are seen; the scan itself goes through fontconfig's cache.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return;
    if (FcStrList* dirs = FcConfigGetFontDirs(config)) {
        while (FcChar8* d = FcStrListNext(dirs)) {
            std::string folder = withoutTrailingSlashes(reinterpret_cast<const char*>(d));
            (isUserFolder(folder) ? user : system).push_back(folder);
        }
        FcStrListDone(dirs);
    }
    FcConfigDestroy(config);
}

std::vector<std::string> systemFontFolders()
{
    std::vector<std::string> system, user;
    fontFolders(system, user);
    return system;
}

std::vector<std::string> userFontFolders()
{
    std::vector<std::string> system, user;
    fontFolders(system, user);
    return user;
}

} // namespace platform
