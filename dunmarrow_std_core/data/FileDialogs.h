#pragma once
// The file dialogs: open one file, open several, save one. Each offers the filter
// "File Types ( *.a *.b ...)" of the extension lists and answers UTF-8 paths; an empty
// answer means the dialog was cancelled.

#include <vector>

#include "dunmarrow_std_core/data/DMString.h"

class QWidget;

// Starts at the location, a folder or a file.
DMString chooseOpenFile(QWidget* parent, const DMString& caption, const DMString& location,
                        const std::vector<DMString>& extensionLists);
// The chosen paths in the dialog's order.
std::vector<DMString> chooseOpenFiles(QWidget* parent, const DMString& caption, const DMString& location,
                                      const std::vector<DMString>& extensionLists);
// Proposes the path. Without confirmOverwrite the caller asks about an existing file
// itself (it may still change the name, so the dialog's own question would be about
// the wrong file).
DMString chooseSaveFile(QWidget* parent, const DMString& caption, const DMString& proposedPath,
                        const std::vector<DMString>& extensionLists, bool confirmOverwrite = true);
// Folders only, starting at the location (at its folder when it names a file).
DMString chooseFolder(QWidget* parent, const DMString& caption, const DMString& location);
