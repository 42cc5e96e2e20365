// SavePathChoice: where a file about to be written goes: the path proposed from the
// folder last saved to, and the save dialog that makes the chosen name carry the type's
// extension.
#pragma once

#include "dunmarrow_std_core/data/DMString.h"

class QWidget;

// The folder of lastSavePath + the document's file name without its extension + the
// extension ("." put in front when missing). An empty lastSavePath gives no folder,
// an empty document path no name.
DMString proposedSavePath(const DMString& lastSavePath, const DMString& documentPath, DMString extension);

// The answer unchanged when its extension already is the given one (ignoring case),
// else the answer + "." + extension; "" stays "".
DMString withSaveExtension(const DMString& answer, const DMString& extension);

// The save dialog offering only the extension; "" when cancelled. When the final path
// (extension appended) names an existing file the user is asked whether to replace it;
// declining shows the dialog again at that path.
DMString chooseSaveFileWithExtension(QWidget* parent, const DMString& caption, const DMString& startPath,
                                     const DMString& extension);
