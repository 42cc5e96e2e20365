#pragma once
// The colour-profile mod: names the colour space of the working image for display and save.

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "mods/ImageMod.h"

#include <cstdint>
#include <memory>
#include <vector>

class ImageModColorProfile : public ImageMod {
public:
    // When set, the display paths convert through the 16-bit transform.
    bool highPrecisionDisplay = false;
    ModParameter* profileParameter = nullptr; // the "Profile" entry (owned by the list)
    // Shared by the mod and all its copies; null when the chosen kind is None.
    std::shared_ptr<DMColorManager> manager;
    std::vector<int> kinds; // the offered kinds in choice order: None, Display, sRGB, Adobe RGB, Rec. 709

    // Custom takes the embedded bytes (none or empty: None); an unlisted kind gives None.
    explicit ImageModColorProfile(int kind = DMColorManager::ProfileNone,
                                  const std::vector<uint8_t>* embeddedProfile = nullptr);
    ~ImageModColorProfile() override;

    ImageMod* createInstance() const override;
    // The base copy, then shares the other's manager and takes its precision flag.
    void copyFrom(const ImageMod& other) override;
    int32_t stage() const override { return StageOutput; }
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Rebuilds the manager for the chosen kind.
    void parameterChanged(int32_t index) override;

    // Empty bytes select None; otherwise the embedded-profile mark and a Custom manager.
    void setEmbeddedProfile(const std::vector<uint8_t>& iccBytes);
    // The ICC bytes of the manager while the mod is enabled and has one; else null.
    const std::vector<uint8_t>* activeProfileBytes() const;
};

// A new mod for the working colour space (sRGB), without bytes; the caller owns it.
ImageModColorProfile* createDefaultColorProfileMod();
// The working-colour-space choices of the preferences.
GrowStringArray colorSpaceChoiceTexts();
// Choice index of colorSpaceChoiceTexts to profile kind: below 2 and from 6 on None.
int workingProfileKind(int choiceIndex);
