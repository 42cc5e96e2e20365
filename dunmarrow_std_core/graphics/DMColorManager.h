#pragma once
// Colour manager: Little CMS transforms between one ICC profile and the display's.

#include "dunmarrow_std_core/graphics/BuiltInProfiles.h"

#include <lcms2.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class IntImage;

class DMColorManager {
public:
    // Profile kinds; None and Display never convert (pixels are taken as display space).
    enum ProfileKind : int {
        ProfileNone = 0,
        ProfileCustom = 1,    // ICC bytes supplied by the caller
        ProfileDisplay = 2,
        ProfileSrgb = 3,
        ProfileAdobeRgb = 4,
        ProfileRec709 = 5,
    };

    // Custom with bytes uses them; any other kind uses builtInProfile(kind).
    DMColorManager(int kind, const std::vector<uint8_t>* iccBytes);
    // A Custom manager over a copy of the bytes.
    DMColorManager(const char* iccData, size_t length);
    ~DMColorManager();
    DMColorManager(const DMColorManager&) = delete;
    DMColorManager& operator=(const DMColorManager&) = delete;

    // Re-points the manager. Any failure (no display profile, no bytes, bytes Little CMS
    // cannot open, a transform it cannot build) leaves it invalid with no transforms.
    void setProfile(int kind, const std::vector<uint8_t>& iccBytes);
    void setKind(int kind);
    bool matches(int kind, const std::vector<uint8_t>* iccBytes) const;
    int getKind() const { return kind; }

    // True only while all four transforms exist.
    bool valid = false;
    cmsHTRANSFORM profileToDisplay8 = nullptr;   // TYPE_RGB_8 in and out
    cmsHTRANSFORM profileToDisplay16 = nullptr;  // TYPE_RGB_16 in and out
    cmsHTRANSFORM displayToProfile8 = nullptr;
    cmsHTRANSFORM displayToProfile16 = nullptr;
    std::vector<uint8_t> displayProfile;         // read afresh by every setProfile
    std::vector<uint8_t> profile;
    int kind = ProfileNone;

    // Whether conversions with this manager change anything: valid and a converting kind.
    bool converts() const { return valid && kind != ProfileNone && kind != ProfileDisplay; }

private:
    void deleteTransforms();
};

// The text a profile kind shows in the colour-space choices ("None", "Custom", ...).
const char* profileKindName(int kind);

// 3..5: the built-in bytes; 2: displayProfileBytes(); anything else: empty.
std::vector<uint8_t> builtInProfile(int kind);

// ICC bytes of the primary display: the display's own profile when the windowing
// system publishes one, else the built-in sRGB profile.
std::vector<uint8_t> displayProfileBytes();

// Tests only: makes displayProfileBytes answer these bytes (empty: no display profile);
// std::nullopt restores the system's answer.
void overrideDisplayProfileForTesting(std::optional<std::vector<uint8_t>> bytes);

// In place, from the manager's profile to the display, or back. RGB and RGBA images of
// 8 or 16 bits; alpha is left alone; anything else is left unchanged.
void convertToDisplayProfile(IntImage& image, const DMColorManager& manager);
void convertFromDisplayProfile(IntImage& image, const DMColorManager& manager);

// In place, from one ICC profile straight to another with a single perceptual transform
// (alpha left alone), whatever the display. False, with the image unchanged, when either
// profile does not open or the image is not 8- or 16-bit.
bool convertBetweenProfiles(IntImage& image, const std::vector<uint8_t>& from, const std::vector<uint8_t>& to);
