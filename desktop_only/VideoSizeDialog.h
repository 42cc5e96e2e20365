// VideoSizeDialog: asks the size, quality and file type of a new video. It stands in
// for the save options dialog of the save flows, which the video commands will use
// through the same arguments once it exists.
#pragma once

#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "media/FileTypes.h"

class QWidget;

// The values are the caller's, written back only on OK (answers true). Quality (0..100)
// is asked only for types whose options use it. With the aspect locked only the width
// is asked and the height follows it.
bool askVideoSaveSize(QWidget* parent, int& width, int& height, int& quality, int& typeIndex,
                      const std::vector<DMString>& typeNames, const std::vector<SaveTypeOptions>& options,
                      bool lockTypeChoice, bool unlockAspect);
