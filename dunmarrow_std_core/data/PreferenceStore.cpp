#include "dunmarrow_std_core/data/PreferenceStore.h"

#include <cfloat>
#include <climits>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "dunmarrow_std_core/data/Files.h"
#include "platform/FileSystem.h"

namespace {

const GrowString& typeKey()
{
    static const GrowString key("type");
    return key;
}

const GrowString& itemKey()
{
    static const GrowString key("Item");
    return key;
}

// Text such as "1e300" or "nan" must not reach an out-of-range conversion.
int truncatedInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

float narrowedFloat(double v)
{
    if (std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX))
        return v > 0 ? FLT_MAX : -FLT_MAX;
    return static_cast<float>(v);
}

bool hasType(const XmlElement& entry, const char* typeName)
{
    const GrowString* type = entry.attribute(typeKey());
    return type && *type == GrowString(typeName);
}

// Something other than a folder stands at the path (a folder cannot be saved over,
// so there is nothing to protect).
bool somethingAt(const GrowString& path)
{
    struct stat st;
    return path.length() > 0 && ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool holdsOnlyBlanks(const GrowString& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    char c;
    while (in.get(c))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// Keeps the file under the first free name "<path>.bak", "<path>.bak2", ... without
// replacing anything there. A hard link leaves the file in place until the save
// renames the new one over it; where links are refused the file is moved instead.
// Only a regular file is kept: a device, pipe or socket at the path (which no save
// replaces either) must not gain a second name, nor be moved.
bool keepBeside(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT; // gone meanwhile: nothing left to keep
    if (!S_ISREG(st.st_mode))
        return false;
    for (int n = 1; n < 100; ++n) {
        const std::string kept = path + ".bak" + (n > 1 ? std::to_string(n) : std::string());
        if (::link(path.c_str(), kept.c_str()) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (::lstat(kept.c_str(), &st) == 0)
            continue;
        return ::rename(path.c_str(), kept.c_str()) == 0;
    }
    return false;
}

} // namespace

GrowString PreferenceStore::defaultFilePath()
{
    const GrowString folder = userDataFolder();
    if (folder.length() == 0)
        return GrowString("");
    return folder + "LumiyoPrefs.xml";
}

PreferenceStore::PreferenceStore() : PreferenceStore(defaultFilePath()) {}

PreferenceStore::PreferenceStore(const GrowString& path) : filePath(path)
{
    // The exit-time save would otherwise replace settings that merely failed to load, or
    // that a damaged file hid (one missing closing tag nests every later entry inside its
    // element, where no getter finds them).
    if (somethingAt(filePath)) {
        XmlLoadReport report;
        keepFileBeforeSaving_ = !loadXmlFile(root, filePath, maxFileSize, &report, maxTreeBytes) || report.malformed
            || (root.children.count == 0 && !holdsOnlyBlanks(filePath));
    }
}

PreferenceStore::~PreferenceStore() { save(); }

bool PreferenceStore::save() const
{
    if (keepFileBeforeSaving_) {
        // A linked preferences file is saved through the link, so its copy is kept
        // beside the file the link reaches.
        if (!keepBeside(platform::resolveSymbolicLinks(filePath.c_str())))
            return false;
        keepFileBeforeSaving_ = false;
    }
    return root.saveToFile(filePath);
}

XmlElement* PreferenceStore::setValue(const GrowString& key, const GrowString& text, const GrowString& type,
                                      bool saveNow)
{
    XmlElement* entry = root.findChild(key);
    if (entry)
        entry->text = text;
    else
        entry = root.addChild(key, text);
    entry->setAttribute(typeKey(), type);
    if (saveNow)
        save();
    return entry;
}

void PreferenceStore::setBool(const GrowString& key, bool value, bool saveNow)
{
    setValue(key, GrowString(value ? 1 : 0), GrowString("bool"), saveNow);
}

void PreferenceStore::setInt(const GrowString& key, int value, bool saveNow)
{
    setValue(key, GrowString(value), GrowString("int"), saveNow);
}

void PreferenceStore::setFloat(const GrowString& key, float value, bool saveNow)
{
    setValue(key, GrowString(value), GrowString("float"), saveNow);
}

void PreferenceStore::setString(const GrowString& key, const GrowString& value, bool saveNow)
{
    setValue(key, value, GrowString("string"), saveNow);
}

void PreferenceStore::setStringArray(const GrowString& key, const GrowStringArray& strings, bool saveNow)
{
    const GrowStringArray values(strings); // the strings may belong to this store
    XmlElement* entry = root.findChild(key);
    if (!entry)
        entry = root.addChild(key, GrowString(""));
    entry->setAttribute(typeKey(), GrowString("string array"));
    entry->freeChildren();
    for (int32_t i = 0; i < values.count; ++i)
        entry->addChild(itemKey(), values.items[i]);
    if (saveNow)
        save();
}

bool PreferenceStore::getBool(const GrowString& key, bool defaultValue, bool saveNow)
{
    if (!root.findChild(key))
        setBool(key, defaultValue, saveNow);
    const XmlElement* entry = root.findChild(key);
    if (!entry || !hasType(*entry, "bool"))
        return defaultValue;
    return entry->text.toFloat() != 0.0;
}

int PreferenceStore::getInt(const GrowString& key, int defaultValue, bool saveNow)
{
    if (!root.findChild(key))
        setInt(key, defaultValue, saveNow);
    const XmlElement* entry = root.findChild(key);
    if (!entry || !hasType(*entry, "int"))
        return defaultValue;
    return truncatedInt(entry->text.toFloat());
}

float PreferenceStore::getFloat(const GrowString& key, float defaultValue, bool saveNow)
{
    if (!root.findChild(key))
        setFloat(key, defaultValue, saveNow);
    const XmlElement* entry = root.findChild(key);
    if (!entry || !hasType(*entry, "float"))
        return defaultValue;
    return narrowedFloat(entry->text.toFloat());
}

GrowString PreferenceStore::getString(const GrowString& key, const GrowString& defaultValue, bool saveNow)
{
    if (!root.findChild(key))
        setString(key, defaultValue, saveNow);
    const XmlElement* entry = root.findChild(key);
    if (!entry || !hasType(*entry, "string"))
        return defaultValue;
    return entry->text;
}

GrowStringArray PreferenceStore::getStringArray(const GrowString& key, const GrowStringArray& defaultValue,
                                                bool saveNow)
{
    if (!root.findChild(key))
        setStringArray(key, defaultValue, saveNow);
    const XmlElement* entry = root.findChild(key);
    if (!entry || !hasType(*entry, "string array"))
        return defaultValue;
    GrowStringArray out;
    for (int32_t i = 0; i < entry->children.count; ++i)
        if (entry->children.items[i].name == itemKey())
            out.push(entry->children.items[i].text);
    return out;
}
