// DocumentTab: one open document of the main window.
#pragma once

#include "dunmarrow_std_core/data/GrowString.h"

struct DocumentTab {
    GrowString filePath;  // UTF-8; empty for an empty document ("Empty Tab")
    int tabId = -1;       // unique per run, never reused
};
