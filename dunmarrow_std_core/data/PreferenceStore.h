#pragma once
// PreferenceStore: the user's typed settings, one XML entry per key, kept in the
// preferences file "LumiyoPrefs.xml" of the per-user data folder.

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/data/XmlElement.h"

class PreferenceStore {
public:
    GrowString filePath;
    XmlElement root; // the document; its children are the entries

    // The store of the preferences file in the current Documents folder, loaded.
    PreferenceStore();
    // The store of the given file, loaded. A file that is there but cannot be read (also
    // one larger than maxFileSize, or one whose tree does not fit in memory), that breaks
    // the XML syntax anywhere (what it yields is read all the same), or yields no entry
    // from non-blank text, is kept: the first save keeps it as "<file>.bak" (or ".bak2",
    // ".bak3", ... when that name is taken) instead of replacing the user's settings with
    // what the store made of them.
    explicit PreferenceStore(const GrowString& path);

    // A preferences file holds kilobytes; the store loads before main, so a bloated file
    // must not hold up (or exhaust the memory of) every start.
    static constexpr int64_t maxFileSize = int64_t(4) << 20;
    // Nor may its tree take more than this (4 MB of tiny elements would take 150 MB).
    static constexpr int64_t maxTreeBytes = int64_t(32) << 20;
    // Saves the whole document once more (quietly failing when the folder is missing).
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Every setter names the key; saveNow rewrites the whole file after the change.
    XmlElement* setValue(const GrowString& key, const GrowString& text, const GrowString& type, bool saveNow);
    void setBool(const GrowString& key, bool value, bool saveNow);
    void setInt(const GrowString& key, int value, bool saveNow);
    void setFloat(const GrowString& key, float value, bool saveNow);
    void setString(const GrowString& key, const GrowString& value, bool saveNow);
    void setStringArray(const GrowString& key, const GrowStringArray& strings, bool saveNow);

    // A missing key is created from the default (as its setter would); an entry of
    // another type gives the default and is left as it is.
    bool getBool(const GrowString& key, bool defaultValue, bool saveNow);
    int getInt(const GrowString& key, int defaultValue, bool saveNow);
    float getFloat(const GrowString& key, float defaultValue, bool saveNow);
    GrowString getString(const GrowString& key, const GrowString& defaultValue, bool saveNow);
    GrowStringArray getStringArray(const GrowString& key, const GrowStringArray& defaultValue, bool saveNow);

    // Writes the whole document to filePath; false when that failed, also when an
    // unreadable file could not be kept aside first (it is then left untouched).
    bool save() const;

    // Documents + "com.dunmarrow.lumiyo/" + "LumiyoPrefs.xml".
    static GrowString defaultFilePath();

private:
    mutable bool keepFileBeforeSaving_ = false;
};

// The program's one store, built and loaded before main and saved at exit.
extern PreferenceStore preferencesDocument;
