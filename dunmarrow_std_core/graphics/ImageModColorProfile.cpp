/*
 * Lets the user pick a colour profile and holds the matching colour manager; it changes no pixels
 * itself. The choice index and the manager must agree: parameterChanged derives the manager from
 * the index, while setEmbeddedProfile sets both, using an index one past the options for embedded
 * bytes. Other code reads the result through activeProfileBytes.
 */
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"

#include "mods/ModParameter.h"

ImageModColorProfile::ImageModColorProfile(int kind, const std::vector<uint8_t>* embeddedProfile)
    : ImageMod(GrowString("Color Space"), GrowString(""))
{
    kinds = {DMColorManager::ProfileNone, DMColorManager::ProfileDisplay,
             DMColorManager::ProfileSrgb, DMColorManager::ProfileAdobeRgb,
             DMColorManager::ProfileRec709};
    GrowStringArray options;
    // A kind not found in the list, Custom included, leaves the first option, None, selected.
    int selected = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        options.push(GrowString(profileKindName(kinds[i])));
        if (kinds[i] == kind)
            selected = int(i);
    }
    ModParameter entry(GrowString("Profile"));
    entry.value = new ImageModVariableDataChoice(options, selected);
    profileParameter = addParameter(entry);
    description = GrowString(
        "Choose the color space for the image (applied after all other modifications), which "
        "will be embedded in the image metadata as a color profile on file save. May have no "
        "effect if your monitor isn't calibrated.");
    roleTags.push(RoleColorProfile);

    // This has to follow addParameter, because setEmbeddedProfile returns without effect while
    // profileParameter is null.
    if (kind == DMColorManager::ProfileCustom) {
        setEmbeddedProfile(embeddedProfile ? *embeddedProfile : std::vector<uint8_t>());
    } else {
        const int chosen = kinds[size_t(selected)];
        if (chosen != DMColorManager::ProfileNone)
            manager = std::make_shared<DMColorManager>(chosen, nullptr);
    }
}

ImageModColorProfile::~ImageModColorProfile() = default;

ImageMod* ImageModColorProfile::createInstance() const
{
    return new ImageModColorProfile(DMColorManager::ProfileNone, nullptr);
}

void ImageModColorProfile::copyFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
    // Sharing the manager keeps embedded bytes, which could not be rebuilt from the choice index.
    // A mod of another type leaves the manager as it is.
    if (const auto* source = dynamic_cast<const ImageModColorProfile*>(&other)) {
        manager = source->manager;
        highPrecisionDisplay = source->highPrecisionDisplay;
    }
}

// Both render methods leave the image unchanged; the profile takes effect where the manager is
// used.
void ImageModColorProfile::renderFloat(FloatImage&, const ApplyContext*) {}

void ImageModColorProfile::render8(ByteImage&, const ApplyContext*) {}

void ImageModColorProfile::parameterChanged(int32_t)
{
    const ImageModVariableDataChoice* choice =
        profileParameter ? profileParameter->asChoice() : nullptr;
    const int index = choice ? choice->selectedIndex : 0;
    // The embedded-profile mark (one past the options) keeps the Custom manager it came with.
    if (index == int(kinds.size()) && manager && manager->getKind() == DMColorManager::ProfileCustom)
        return;
    // Any index outside the list, such as the embedded mark without a Custom manager, falls back
    // to None.
    const int chosen = index >= 0 && index < int(kinds.size()) ? kinds[size_t(index)]
                                                                : int(DMColorManager::ProfileNone);
    if (chosen != DMColorManager::ProfileNone)
        manager = std::make_shared<DMColorManager>(chosen, nullptr);
    else
        manager.reset();
}

void ImageModColorProfile::setEmbeddedProfile(const std::vector<uint8_t>& iccBytes)
{
    if (!profileParameter)
        return;
    profileParameter->ensureChoice();
    ImageModVariableDataChoice* choice = profileParameter->asChoice();
    if (iccBytes.empty()) {
        choice->selectedIndex = 0; // None
        // Index 0 makes parameterChanged drop the old manager, so choice and manager stay in
        // agreement.
        parameterChanged(parameters.indexOf(profileParameter));
        return;
    }
    // With five kinds the mark is 5. The manager is set directly, since parameterChanged would
    // reset it for this index unless a Custom one were already present.
    choice->selectedIndex = int32_t(kinds.size());
    manager = std::make_shared<DMColorManager>(DMColorManager::ProfileCustom, &iccBytes);
}

// The pointer refers to bytes inside the manager, so it must not be kept after the manager is
// replaced or released.
const std::vector<uint8_t>* ImageModColorProfile::activeProfileBytes() const
{
    return enabled && manager ? &manager->profile : nullptr;
}

ImageModColorProfile* createDefaultColorProfileMod()
{
    return new ImageModColorProfile(workingProfileKind(3), nullptr);
}

GrowStringArray colorSpaceChoiceTexts()
{
    return GrowStringArray{GrowString("No Color Management"), GrowString("Loaded Media Profile"),
                           GrowString("Display"), GrowString("sRGB"), GrowString("Adobe RGB"),
                           GrowString("Rec. 709")};
}

int workingProfileKind(int choiceIndex)
{
    switch (choiceIndex) {
    case 2: return DMColorManager::ProfileDisplay;
    case 3: return DMColorManager::ProfileSrgb;
    case 4: return DMColorManager::ProfileAdobeRgb;
    case 5: return DMColorManager::ProfileRec709;
    default: return DMColorManager::ProfileNone;
    }
}
