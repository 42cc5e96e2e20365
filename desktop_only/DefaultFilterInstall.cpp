// No earlier edition of this program kept presets in other folders on this system, so
// a first installation has no older preset folders to bring in.

#include "desktop_only/DefaultFilterInstall.h"

#include <cstdio>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "dunmarrow_std_core/data/FilterArchive.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"

const char* const defaultFiltersResource = ":/prefs/default_favorite_filters.dux";

namespace {

const char* const kVersionKey = "DefaultFiltersVersion";

// The stored version; a missing key is created with the current one (not written yet),
// and a value not stored as a float counts as current.
float storedDefaultFiltersVersion(PreferenceStore& preferences)
{
    const GrowString key(kVersionKey);
    XmlElement* entry = preferences.root.findChild(key);
    if (!entry) {
        preferences.setFloat(key, currentDefaultFiltersVersion, false);
        return currentDefaultFiltersVersion;
    }
    const GrowString* type = entry->attribute(GrowString("type"));
    if (!type || !(*type == GrowString("float")))
        return currentDefaultFiltersVersion;
    return float(entry->text.toFloat());
}

bool somethingAt(const GrowString& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The first "Archive n" free under the root. A file of that name would turn the copy
// into a failure, so any entry counts as taken.
GrowString freeBackupFolder(const GrowString& archiveRoot)
{
    for (int n = 1;; ++n) {
        const GrowString candidate = archiveRoot + "Archive " + n;
        if (!somethingAt(candidate))
            return candidate;
    }
}

// The copy of a built-in resource is read-only; it goes all the same.
void removeTemporaryArchive(const QString& path)
{
    if (!QFile::exists(path) && !QFileInfo(path).isSymLink())
        return;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
}

}  // namespace

void installDefaultFilterArchive(const GrowString& dataFolder, const QString& archive, PreferenceStore& preferences,
                                 bool& installed, bool& upgraded)
{
    const GrowString presets = dataFolder + "Presets/";
    const GrowString archiveRoot = dataFolder + "Presets Archive/";
    const bool missing = !isFolder(presets);

    const float version = storedDefaultFiltersVersion(preferences);
    upgraded = version < currentDefaultFiltersVersion;
    installed = upgraded || missing;
    if (!installed)
        return;

    bool userFilesSafe = true;
    if (!missing) {
        const GrowString backup = freeBackupFolder(archiveRoot);
        userFilesSafe = copyFolderContents(presets, backup);
        if (!userFilesSafe)
            std::printf("no backup of the presets in %s: the built-in presets go beside them\n", backup.c_str());
    }

    const QString temporary = QString::fromUtf8((dataFolder + "tempbundle.dux").c_str());
    removeTemporaryArchive(temporary);
    // Without the copy the Presets folder is still made: there is nothing to extract.
    QFile::copy(archive, temporary);
    extractFilterArchiveInto(presets, GrowString(temporary.toUtf8().constData()), userFilesSafe);
    removeTemporaryArchive(temporary);
}
