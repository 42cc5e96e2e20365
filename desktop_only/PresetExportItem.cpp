/*
 * Plans the files of a multi-preset export and hands them to the queue as image jobs.
 * presetExportItems only works out paths, mod lists and sizes; queuePresetExports then copies the
 * photo once for all jobs. The items borrow their mods, which must stay alive until
 * queuePresetExports returns, as the queue clones them when a job is added.
 */
#include "desktop_only/PresetExportItem.h"

#include <set>
#include <string>

#include "desktop_only/ProcessingQueue.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "media/MediaInfo.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"

GrowString presetNameForFile(const GrowString& name)
{
    return name.replaceAll(GrowString("/"), GrowString("-")).replaceAll(GrowString("\\"), GrowString("-"));
}

GrowArray<PresetExportItem> presetExportItems(const GrowString& chosenPath, const GrowArray<ImageMod*>& presets,
                                              const GrowArray<ImageMod*>& toolMods,
                                              const GrowArray<ImageMod*>& editedMods, int width, int height)
{
    GrowArray<PresetExportItem> items;
    const GrowString stem = chosenPath.withoutExtension();
    const GrowString extension = chosenPath.extension();
    // Holds the paths given so far in this call. Each numbered name is tested too: after presets
    // "Warm (2)" and "Warm", a second "Warm" finds " (2)" taken and gets " (3)".
    std::set<std::string> taken;
    for (int p = 0; p < presets.count; ++p) {
        ImageMod* preset = presets[p];
        if (!preset)
            continue;
        const GrowString base = stem + " - " + presetNameForFile(preset->name);
        // Two presets of one name must not write over each other.
        GrowString path = base + "." + extension;
        for (int n = 2; taken.count(path.c_str()); ++n)
            path = base + " (" + n + ")." + extension;
        taken.insert(path.c_str());

        PresetExportItem item;
        item.outputPath = path;
        item.mods.append(toolMods);
        // Tiles that are not pinned are left out, so the preset stands in their place.
        for (int i = 0; i < editedMods.count; ++i)
            if (editedMods[i] && editedMods[i]->pinned)
                item.mods.push(editedMods[i]);
        if (auto* compound = dynamic_cast<ImageModCompound*>(preset))
            item.mods.append(compound->children);
        else
            item.mods.push(preset);
        // Computed once the list is complete, because the mods can change the output size.
        computeOutputSize(&item.width, &item.height, nullptr, nullptr, width, height, item.mods, 0, 0);
        items.push(item);
    }
    return items;
}

void queuePresetExports(ProcessingQueue& queue, const GrowArray<PresetExportItem>& items, const FloatImage& image,
                        int quality, const MediaInfo& info)
{
    // Without items no job would own the copy made below, and it would never be freed.
    if (items.count == 0)
        return;
    // The jobs share this copy and run in order, and the queue deletes it after its owner's job.
    // An earlier owner would take the photo from the jobs behind it.
    auto* copy = new FloatImage(image);
    for (int i = 0; i < items.count; ++i)
        queue.addImageJob(copy, items[i].outputPath, items[i].width, items[i].height, items[i].mods, quality,
                          i == items.count - 1, &info);
}
