// The path the save dialogs of the window start from.

#include "desktop_only/MainWindow.h"
#include "desktop_only/SavePathChoice.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"

// Gathers two hints for a save dialog's start, the last saved path and the current document's
// path, and leaves the choice between them to proposedSavePath.
DMString MainWindow::defaultSavePath(const DMString& extension) const
{
    // An index outside the array gives an empty path.
    const DMString documentPath = currentDocument >= 0 && currentDocument < documents.count
                                      ? DMString(documents[currentDocument].filePath.c_str())
                                      : DMString();
    const GrowString last = preferencesDocument.getString(GrowString("LastSavePathStr"), GrowString(""), false);
    return proposedSavePath(DMString(last.c_str()), documentPath, extension);
}
