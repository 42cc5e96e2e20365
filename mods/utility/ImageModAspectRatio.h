#pragma once
// The "Aspect Ratio" size mod: cuts the output down to a chosen width / height ratio.

#include <mutex>

#include "mods/utility/ImageModSize2.h"

// The ratio an option text names ("Square" 1, "3:2" 1.5, ...); "Custom" reads the mod's
// "Custom Aspect" value (0 without a mod); "None" and unknown texts give 0.
float aspectRatioFromName(const GrowString& text, const class ImageModAspectRatio* mod);

class ImageModAspectRatio : public ImageModSize2 {
public:
    int32_t customIndex = 13;       // the last option, "Custom"
    GrowStringArray optionTexts;
    float storedWidth = 1200.0f;    // the last size constrainSize computed
    float storedHeight = 1200.0f;
    std::mutex sizeMutex;           // guards the two stored values
    ModParameter* aspectEntry = nullptr;       // entry 0, "Aspect"
    ModParameter* customAspectEntry = nullptr; // entry 1, "Custom Aspect"

    ImageModAspectRatio();
    ~ImageModAspectRatio() override;

    ImageMod* createInstance() const override;
    void parameterChanged(int32_t index) override;
    bool hasHoverPreview() const override { return false; }

    float outputHeight(float width, float height) override;
    float outputWidth(float width, float height) override;
    bool fixesAspect() const override { return true; }
    bool locksAspect() const override { return true; }
    // Assignment from another aspect-ratio mod (the state copy).
    virtual void assignFrom(const ImageMod& other);

    // The ratio of the selected option (0 for "None").
    float ratio() const;
    // Whether "Custom" is selected.
    bool isCustom() const;
    // Stores w x h cut down to the ratio (turned upright for a portrait picture).
    void constrainSize(float width, float height);

private:
    void constrainLocked(float width, float height);
};
