#pragma once
// The effects the Adjustments tab offers, by category, and the whole prototype registry
// the filter reader looks names up in: the tab's effects, then the legacy effects, then
// the camera looks. Kept free of widgets so that the filter reader, the preset tools and
// their tests read against the same registry as the window.

#include <cstdint>

#include "dunmarrow_std_core/data/GrowArray.h"

class ImageMod;

// One section of the Adjustments tab: its header text and the header's icon resource.
struct EffectCategory {
    const char* title;
    const char* icon;
};

constexpr int32_t kEffectCategoryCount = 7;
// "Basics", "Advanced Light", "Advanced Color", "Photographic", "Masks", "Borders", "Utility".
extern const EffectCategory kEffectCategories[kEffectCategoryCount];

// Appends the Adjustments tab's prototypes (caller owns) in panel order, and into starts
// the index in list at which each category begins.
void adjustmentModList(GrowArray<ImageMod*>& list, int32_t (&starts)[kEffectCategoryCount]);

// Appends the legacy effects and then the camera looks (caller owns), each marked as a
// prototype; cameraStyles is emptied and then holds the first 17 looks (pointers into
// prototypes, not owned).
void appendRegistryOnlyPrototypes(GrowArray<ImageMod*>& prototypes, GrowArray<ImageMod*>& cameraStyles);

// The whole registry as the window builds it: the Adjustments tab's effects, the legacy
// effects and the camera looks, every one marked as a prototype (caller owns).
void fillModPrototypes(GrowArray<ImageMod*>& prototypes, GrowArray<ImageMod*>& cameraStyles);
