#pragma once
// Test helper: while it lives, the program's preference store writes to a file of its
// own (so a test whose code saves at once never touches the settings file that other
// test processes read), and when it ends the store's entries and file path come back as
// they were.

#include <string>

#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

class PreferenceSnapshot {
public:
    PreferenceSnapshot() : saved_(preferencesDocument.root), savedPath_(preferencesDocument.filePath)
    {
        preferencesDocument.filePath = GrowString((folder_ / "LumiyoPrefs.xml").c_str());
    }
    ~PreferenceSnapshot()
    {
        preferencesDocument.root = saved_;
        preferencesDocument.filePath = savedPath_;
    }
    PreferenceSnapshot(const PreferenceSnapshot&) = delete;
    PreferenceSnapshot& operator=(const PreferenceSnapshot&) = delete;

private:
    TempFolder folder_;
    XmlElement saved_;
    GrowString savedPath_;
};

}  // namespace testsupport
