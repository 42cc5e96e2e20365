// DocumentTab: one open document of the main window: its file, its viewer, its tray of
// effects, its timeline, the media times and its tab.
#pragma once

#include "dunmarrow_std_core/data/GrowString.h"
#include "media/VideoLoaderSaverTime.h"

class QWidget;
class TrayWidget;
class qtWidgetDivider;

// Copies share the widgets; the widgets belong to their Qt parents.
struct DocumentTab {
    GrowString filePath;            // UTF-8; empty for an empty document ("Empty Tab")
    TrayWidget* tray = nullptr;     // the effect stack; child of the window's tray area
    QWidget* viewer = nullptr;      // child of the window's document area
    QWidget* timeline = nullptr;    // child of the window
    VideoLoaderSaverTime length;    // of the loaded media
    VideoLoaderSaverTime inPoint;
    VideoLoaderSaverTime outPoint;
    int tabId = -1;                 // unique per run, never reused
    qtWidgetDivider* divider = nullptr;  // before this document's viewer in split view
};
