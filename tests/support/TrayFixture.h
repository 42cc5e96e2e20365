#pragma once
// Test helpers for the tray: mods of every tile kind, odd mods a damaged filter file can
// bring, and short ways to fill a tray and read its tiles back.

#include <initializer_list>
#include <string>

#include "desktop_only/TrayNode.h"
#include "desktop_only/TrayWidget.h"
#include "mods/ImageModCompound.h"
#include "mods/tone_color/ImageModExposure.h"

namespace testsupport {

// A camera look for the tile kinds (the looks themselves come with their own effects).
class TestCameraStyle : public ImageModExposure {
public:
    TestCameraStyle()
    {
        name = "Test Look";
        labelText = "Test Look";
    }
    int32_t kind() const override { return KindStyle; }
    ImageMod* createInstance() const override { return new TestCameraStyle(); }
};

// A mod of any stage and role tags, as no effect class of ours is.
class OddMod : public ImageMod {
public:
    OddMod(const char* label, int32_t stage, std::initializer_list<int32_t> tags = {})
        : ImageMod(GrowString(label), GrowString(label)), stageValue(stage)
    {
        for (int32_t tag : tags)
            roleTags.push(tag);
    }
    int32_t stage() const override { return stageValue; }
    ImageMod* createInstance() const override
    {
        auto* copy = new OddMod(labelText.c_str(), stageValue);
        copy->roleTags = roleTags;
        return copy;
    }

private:
    int32_t stageValue;
};

// Adds a clone of the mod to the tray compound and deletes the mod; answers addMod's index.
inline int addTo(TrayWidget& tray, ImageMod* mod, bool replacePinned = false)
{
    const int index = tray.addModToTray(mod, replacePinned);
    delete mod;
    return index;
}

inline int addToCurrent(TrayWidget& tray, ImageMod* mod, bool replacePinned = false)
{
    const int index = tray.addModToCurrent(mod, replacePinned, false);
    delete mod;
    return index;
}

// A compound named `label` that owns the children.
inline ImageModCompound* group(const char* label, std::initializer_list<ImageMod*> children)
{
    auto* compound = new ImageModCompound(GrowString(label));
    for (ImageMod* child : children)
        compound->children.push(child);
    return compound;
}

// The labels of the mods, joined by "|".
inline std::string labelsOf(const GrowArray<ImageMod*>& mods)
{
    std::string text;
    for (int32_t i = 0; i < mods.count; ++i)
        text += (i ? "|" : "") + std::string(mods.items[i]->label().c_str());
    return text;
}

// The captions of the tiles shown, joined by "|".
inline std::string tileLabels(const TrayWidget& tray)
{
    std::string text;
    const GrowArray<TrayNode*>& tiles = tray.tiles();
    for (int32_t i = 0; i < tiles.count; ++i)
        text += (i ? "|" : "") + std::string(tiles.items[i]->mod()->label().c_str());
    return text;
}

// The selected tile indices, joined by ",".
inline std::string selectedOf(const TrayWidget& tray)
{
    std::string text;
    const GrowArray<int> indices = tray.selectedIndices();
    for (int32_t i = 0; i < indices.count; ++i)
        text += (i ? "," : "") + std::to_string(indices.items[i]);
    return text;
}

}  // namespace testsupport
