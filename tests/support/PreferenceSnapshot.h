#pragma once
// Test helper: the program's preference store as it was when the snapshot was taken
// comes back when it ends, in memory and in its file, so a test that changes settings
// (also one whose code saves them at once) leaves none behind for the tests after it,
// in its own process or in the next one.

#include "dunmarrow_std_core/data/PreferenceStore.h"

namespace testsupport {

class PreferenceSnapshot {
public:
    PreferenceSnapshot() : saved_(preferencesDocument.root) {}
    ~PreferenceSnapshot()
    {
        preferencesDocument.root = saved_;
        preferencesDocument.save();
    }
    PreferenceSnapshot(const PreferenceSnapshot&) = delete;
    PreferenceSnapshot& operator=(const PreferenceSnapshot&) = delete;

private:
    XmlElement saved_;
};

}  // namespace testsupport
