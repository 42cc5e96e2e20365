// Stand-ins for the main window's features still to come. Each keeps its place in the
// construction or in the wiring, does nothing or the least the window needs, and is
// replaced by the feature itself (moved to that feature's file) without touching the
// others.

#include <QTimer>

#include "desktop_only/MainWindow.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"

// ---- documents: viewer, tray and timeline ----

// Timeline.
void MainWindow::resetDocumentTimeline(const DocumentTab&) {}

// ---- commands and slots ----

// Commands of features still to come, each reached from its menu item.
void MainWindow::openVideoFrameInNewTab() {}
