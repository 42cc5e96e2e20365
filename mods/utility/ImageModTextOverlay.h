#pragma once
// Text Overlay: a word-wrapped text in an installed font, placed in a rectangle of the
// output frame with a size relative to it, optionally shadowed, blended through the mask.

#include <cstdint>
#include <vector>

#include "mods/ImageMod.h"

class DMTypeEngine;
class IntImage;
class PreferenceStore;

class ImageModTextOverlay : public ImageMod {
public:
    // Where the text goes in the rendered image: E is the mean of the frame's sides, the
    // rectangle is in the rendered image's pixels, size is the character size in points.
    struct TextFrame {
        float e = 0.0f;
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        float size = 0.0f;
    };

    ModParameter* textEntry = nullptr;            // "Edit Text" (0)
    ModParameter* fontEntry = nullptr;            // "Font" (1)
    ModParameter* advancedControlEntry = nullptr; // "Advanced Control" (4)
    std::vector<ModParameter*> advancedEntries;   // entries 5 to 10, owned by the entry list
    DMTypeEngine* engine = nullptr;               // owned; null until the first render
    int32_t engineFontIndex = -1;                 // installedFontList index the engine holds; -1 none
    IntImage* textImage = nullptr;                // owned RGBA 8-bit picture of the text; null at first

    ImageModTextOverlay();
    ~ImageModTextOverlay() override;

    ImageMod* createInstance() const override;
    void copyFrom(const ImageMod& other) override;
    void parameterChanged(int32_t index) override;
    void storedTextRead(int32_t index) override;
    // Also compares what the entry comparison cannot see: the text (an emptied text keeps
    // its old caption) and the font name behind the selected option.
    bool equals(const ImageMod& other) const override;
    bool dependsOnFraming() const override;
    // The reach of the shadow's blur, so that a region of the view blurs what lies beyond
    // its edges as the whole picture does.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // Puts the name first among the favourites (when adding), keeps ten, and rebuilds the
    // Font options so that the selection still names the same font.
    void updateFontChoices(const GrowString& name, bool addToFavourites);

    // The frame of a render into a frameWidth x frameHeight output whose rendered image
    // starts at (offsetX, offsetY), for the "Bounds" and "Size" values of this mod.
    TextFrame textFrame(int32_t frameWidth, int32_t frameHeight, int32_t offsetX, int32_t offsetY) const;

    // The favourites and last font, from and to "FavoriteFontsList" and "LastFont".
    static void loadFontSettings(PreferenceStore& store);
    static void saveFontSettings(PreferenceStore& store, bool saveNow);

private:
    void updateFontChoicesLocked(const GrowString& name, bool addToFavourites);
    template <typename T>
    void renderText(ImageBuffer<T>& image, const ApplyContext* context);
};
