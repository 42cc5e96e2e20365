#pragma once
// Test helper: the program's preference store as it was when the snapshot was taken
// comes back when it ends, so a test that changes settings leaves none behind for the
// tests after it (the file itself is written only by the tests that save).

#include "dunmarrow_std_core/data/PreferenceStore.h"

namespace testsupport {

class PreferenceSnapshot {
public:
    PreferenceSnapshot() : saved_(preferencesDocument.root) {}
    ~PreferenceSnapshot() { preferencesDocument.root = saved_; }
    PreferenceSnapshot(const PreferenceSnapshot&) = delete;
    PreferenceSnapshot& operator=(const PreferenceSnapshot&) = delete;

private:
    XmlElement saved_;
};

}  // namespace testsupport
