// PresetExportItem: one output of a multi-preset export (the photo with one preset), and
// the steps that name the outputs and queue them.
#pragma once

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

class ImageMod;
class ProcessingQueue;
struct MediaInfo;

struct PresetExportItem {
    GrowString outputPath;
    GrowArray<ImageMod*> mods;  // not owned: the tool compound's, pinned tiles, the preset's
    int width = 0;
    int height = 0;
};

// One item per preset, in order: the chosen path without its extension, " - ", the
// preset's name made safe for a file name, " (2)" and up for a repeated name, and the
// chosen extension. Mods: the tool mods, the pinned ones of editedMods, then the preset's
// children (a preset that is no compound: itself). Size: the output size of those mods for
// a source of width x height.
GrowArray<PresetExportItem> presetExportItems(const GrowString& chosenPath, const GrowArray<ImageMod*>& presets,
                                              const GrowArray<ImageMod*>& toolMods,
                                              const GrowArray<ImageMod*>& editedMods, int width, int height);

// A preset name as part of a file name: a "/" or "\" would lead out of the chosen folder
// and becomes "-".
GrowString presetNameForFile(const GrowString& name);

// Queues one image job per item on a copy of the image, the last job owning the copy;
// every job writes the record's metadata and bit depth. Does not start the queue.
void queuePresetExports(ProcessingQueue& queue, const GrowArray<PresetExportItem>& items, const FloatImage& image,
                        int quality, const MediaInfo& info);
