/*
 * Compares the writer's two clocks to pace sound against pictures, and lists the video save types
 * for either container family from one shared table.
 */
#include "media/DMMediaSaver.h"

bool DMMediaSaver::needsAudio() const { return audioTime().seconds() < videoTime().seconds(); }

// Equal times, such as 0 and 0 before anything is written, count as caught up.
bool DMMediaSaver::audioCaughtUp() const { return audioTime().seconds() >= videoTime().seconds(); }

void DMMediaSaver::videoSaveTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names,
                                  std::vector<SaveTypeOptions>* options) const
{
    mediaSaverVideoSaveTypes(extensionLists, names, options);
}

void DMMediaSaver::videoSaveTypes(GrowStringArray& extensionLists, GrowStringArray* names,
                                  GrowArray<SaveTypeOptions>* options) const
{
    // The shared table fills std::vector lists only, so rows pass through these temporaries.
    std::vector<DMString> lists, rowNames;
    std::vector<SaveTypeOptions> rowOptions;
    mediaSaverVideoSaveTypes(lists, &rowNames, &rowOptions);
    extensionLists.appendAll(GrowStringArray(lists));
    if (names)
        names->appendAll(GrowStringArray(rowNames));
    if (options)
        for (const SaveTypeOptions& o : rowOptions)
            options->push(o);
}
