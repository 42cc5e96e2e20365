/*
 * Creates the program's effect objects with their starting settings and collects them in pointer
 * lists. adjustmentModList builds the seven categories in panel order and notes where each begins.
 * fillModPrototypes puts a fresh set of those into the prototype list, then calls
 * appendRegistryOnlyPrototypes for the legacy and camera effects. Whatever reaches the prototype
 * list passes through appendFlagged, which marks the object itself. The lists hold raw pointers
 * from new, so ownership leaves with the filled list.
 */
#include "mods/AdjustmentModList.h"

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/ImageModColorSelector.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/ImageModHSVSelector.h"
#include "mods/ImageModHueSelector.h"
#include "mods/ImageModImageSelector.h"
#include "mods/ImageModLuminanceSelector.h"
#include "mods/ImageModSpotSelector.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/photographic/ImageModBokeh.h"
#include "mods/photographic/ImageModGrainFast.h"
#include "mods/photographic/ImageModLensFlare.h"
#include "mods/photographic/ImageModLightleak.h"
#include "mods/photographic/ImageModRadialBlur.h"
#include "mods/photographic/ImageModSharpen.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/CameraModList.h"
#include "mods/styles/LegacyModList.h"
#include "mods/tone_color/ImageModAdvancedContrast.h"
#include "mods/tone_color/ImageModAutoEnhance.h"
#include "mods/tone_color/ImageModBrightness.h"
#include "mods/tone_color/ImageModChannelMixer.h"
#include "mods/tone_color/ImageModColorBalance.h"
#include "mods/tone_color/ImageModColorTemperature.h"
#include "mods/tone_color/ImageModColorWheels.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModColorizeNoCurve.h"
#include "mods/tone_color/ImageModComponentCurve.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModDynamics.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModExposureCurve.h"
#include "mods/tone_color/ImageModFilteredBW.h"
#include "mods/tone_color/ImageModHueBrightness.h"
#include "mods/tone_color/ImageModHueShift.h"
#include "mods/tone_color/ImageModMatte.h"
#include "mods/tone_color/ImageModMultiTool.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ImageModSaturationCurve.h"
#include "mods/tone_color/ImageModShadowsMidsHighs.h"
#include "mods/tone_color/ImageModSplitTone.h"
#include "mods/tone_color/ImageModSpotExposure.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "mods/tone_color/ImageModWhitePoint.h"
#include "mods/utility/ImageModAspectRatio.h"
#include "mods/utility/ImageModBorderFile.h"
#include "mods/utility/ImageModBorderFillout.h"
#include "mods/utility/ImageModBorderPlain.h"
#include "mods/utility/ImageModConstrainSize.h"
#include "mods/utility/ImageModErase.h"
#include "mods/utility/ImageModExactSize.h"
#include "mods/utility/ImageModNotes.h"
#include "mods/utility/ImageModOverlayImage.h"
#include "mods/utility/ImageModStuckPixel.h"
#include "mods/utility/ImageModTextOverlay.h"
#include "mods/utility/ImageModWatermark.h"

// The position in this table is the category's index, and adjustmentModList's filler table and
// starts array use the same one. Inserting or moving a row therefore means the same change there;
// Borders, for instance, is index 5 in both.
const EffectCategory kEffectCategories[kEffectCategoryCount] = {
    {"Basics", ":/img/tools_icon_basics.png"},
    {"Advanced Light", ":/img/tools_icon_light.png"},
    {"Advanced Color", ":/img/tools_icon_color.png"},
    {"Photographic", ":/img/tools_icon_photographic.png"},
    {"Masks", ":/img/tools_icon_selectors.png"},
    {"Borders", ":/img/tools_icon_borders.png"},
    {"Utility", ":/img/tools_icon_utility.png"},
};

namespace {

// Five evenly spaced x y points, all at height .5, so the curve starts level. Three hue effects
// parse it, each into a Curve of its own.
const char* const kHueRegion = "0 .5 .25 .5 .5 .5 .75 .5 1 .5";
const ColorRGBA kWhite(255.0f, 255.0f, 255.0f, 255.0f);
const ColorRGBA kKeyGreen(0.0f, 255.0f, 0.0f, 255.0f);
const ColorRGBA kColoring(127.0f, 63.0f, 0.0f, 255.0f);
// Zero in alpha too, unlike the colours above, which are opaque.
const ColorRGBA kNoWheel(0.0f, 0.0f, 0.0f, 0.0f);

void basics(GrowArray<ImageMod*>& list)
{
    list.push(new ImageModAutoEnhance(0.75f, 0));
    list.push(new ImageModExposure(1.0f));
    list.push(new ImageModContrast(1.0f, 90.0f, 2));
    list.push(new ImageModSaturation(1.0f, 2));
    list.push(new ImageModWhitePoint(kWhite));
    list.push(new ImageModColorTemperature(0.0f, 4));
    list.push(new ImageModMultiTool(3));
}

void advancedLight(GrowArray<ImageMod*>& list)
{
    list.push(new ImageModToneCurve(1.0f, Curve(0), 0));
    // Both end points sit at .5, so this curve begins level as well.
    list.push(new ImageModExposureCurve(1.0f, Curve("0 .5 1 .5"), 2));
    list.push(new ImageModSpotExposure());
    list.push(new ImageModAdvancedContrast(1.0f, 90.0f, 0));
    list.push(new ImageModShadowsMidsHighs(0.0f, 0.0f, 0.0f, 2));
    list.push(new ImageModDynamics(0.0f, 50.0f, 0));
    list.push(new ImageModBrightness(1.0f));
    list.push(new ImageModMatte(0.0f, 0.0f));
}

void advancedColor(GrowArray<ImageMod*>& list)
{
    list.push(new ImageModColorizeNoCurve(0.5f, kColoring, 0));
    // Unlike the level curves, this one begins with a bump: .5 at both ends and .6 in the middle.
    list.push(new ImageModColorizeCurve(1.0f, Curve("0 .5 .5 .6 1 .5"), kColoring, 0, 2));
    list.push(new ImageModRGBCurves(Curve(0), Curve(0), Curve(0), Curve(0), 1.0f));
    list.push(new ImageModColorWheels(kNoWheel, kNoWheel, kNoWheel, kNoWheel));
    list.push(new ImageModComponentCurve(1.0f, Curve(0)));
    list.push(new ImageModHueShift(1.0f, Curve(kHueRegion), 3));
    list.push(new ImageModHueBrightness(1.0f, Curve(kHueRegion), 3));
    list.push(new ImageModSaturationCurve(1.0f, Curve(kHueRegion), 3));
    list.push(new ImageModSplitTone(1.0f, ColorRGBA(0.0f, 24.415525f, 101.20623f, 255.0f),
                                    ColorRGBA(255.0f, 220.66708f, 107.36842f, 255.0f)));
    list.push(new ImageModColorBalance(1.0f, 0.0f, 0.0f, 0.0f));
    list.push(new ImageModChannelMixer());
    list.push(new ImageModFilteredBW());
}

void photographic(GrowArray<ImageMod*>& list)
{
    list.push(new ImageModVignette(1.0f, 50.0f, 1.0f));
    list.push(new ImageModGrainFast(25.0f, 25.0f, 50.0f, 3));
    list.push(new ImageModSharpen(50.0f, 2));
    list.push(new ImageModBlur(0.0f, 100.0f, 0));
    list.push(new ImageModRadialBlur(0.5f, 50.0f, 1.0f, 0));
    list.push(new ImageModLightleak());
    list.push(new ImageModLensFlare(0.5f, 2));
    list.push(new ImageModBokeh(0.5f, 0.5f));
}

void masks(GrowArray<ImageMod*>& list)
{
    // The spot mask takes its Amount 1 and Sharpness 0.5 as percentages.
    list.push(new ImageModSpotSelector(100.0f, 50.0f, 0));
    list.push(new ImageModGradientSelector());
    list.push(new ImageModImageSelector());
    list.push(new ImageModColorSelector(kKeyGreen));
    list.push(new ImageModHueSelector());
    // The first curve is 1 at the points from .33333 to .66667 and 0 from .16667 down and from
    // .83333 up, so its two ends agree at 0. The other two climb from 0 to 1 at the halfway point
    // and end at 1.
    list.push(new ImageModHSVSelector(Curve("0 0 .16667 0 .33333 1 .5 1 .66667 1 .83333 0 1 0"),
                                      Curve("0 0 .5 1 1 1"), Curve("0 0 .5 1 1 1")));
    list.push(new ImageModLuminanceSelector(Curve("0 0 1 1")));
}

void utility(GrowArray<ImageMod*>& list)
{
    list.push(new ImageModOverlayImage());
    list.push(new ImageModTextOverlay());
    list.push(new ImageModErase(kKeyGreen));
    list.push(new ImageModWatermark());
    list.push(new ImageModStuckPixel(2));
    list.push(new ImageModAspectRatio());
    list.push(new ImageModExactSize());
    list.push(new ImageModConstrainSize(2));
    list.push(new ImageModNotes());
}

// Copies pointers, not effects: the flag is set on the shared object, so any other list holding
// the same pointer sees it too. Existing entries of the target stay in front.
void appendFlagged(GrowArray<ImageMod*>& to, const GrowArray<ImageMod*>& from)
{
    for (int32_t i = 0; i < from.count; ++i) {
        from.items[i]->isPrototype = true;
        to.push(from.items[i]);
    }
}

}  // namespace

// Adds to whatever the list already holds and leaves isPrototype untouched, so a direct caller
// gets new effects that this function has not flagged.
void adjustmentModList(GrowArray<ImageMod*>& list, int32_t (&starts)[kEffectCategoryCount])
{
    // The borders are made before the other effects, as the panel has always made them.
    GrowArray<ImageMod*> borders;
    borders.push(new ImageModBorderPlain(true, kWhite, 5.0f, 0.0f));
    borders.push(new ImageModBorderFillout(kWhite, 1.0f));
    borders.push(new ImageModBorderFileCustom());

    // Indexed like kEffectCategories. The null entry marks Borders, whose effects already exist
    // and are only appended when their turn comes.
    void (*const fillers[kEffectCategoryCount])(GrowArray<ImageMod*>&) = {
        basics, advancedLight, advancedColor, photographic, masks, nullptr, utility};
    for (int32_t c = 0; c < kEffectCategoryCount; ++c) {
        // Taken before the category is filled, so it is the index of its first effect. Starting
        // from an empty list the values are 0, 7, 15, 27, 35, 42 and 45, with 54 effects at the
        // end. A category ends where the next begins, the last one at list.count.
        starts[c] = list.count;
        if (fillers[c])
            fillers[c](list);
        else
            list.append(borders);
    }
}

// Adds to the prototypes but replaces the contents of cameraStyles.
void appendRegistryOnlyPrototypes(GrowArray<ImageMod*>& prototypes, GrowArray<ImageMod*>& cameraStyles)
{
    GrowArray<ImageMod*> legacy;
    legacyModList(legacy);
    appendFlagged(prototypes, legacy);

    GrowArray<ImageMod*> cameras, more;
    cameraModList(cameras, more);
    // Only the first of the two camera lists goes here. These are the same objects that enter the
    // prototypes below, so they end up flagged and must not be deleted through both lists.
    cameraStyles.clear();
    cameraStyles.append(cameras);
    appendFlagged(prototypes, cameras);
    appendFlagged(prototypes, more);
}

// Keeps the order adjustments, legacy, cameras, then the remaining camera effects. The prototypes
// are not cleared first, so a second call on the same list would add a second set.
void fillModPrototypes(GrowArray<ImageMod*>& prototypes, GrowArray<ImageMod*>& cameraStyles)
{
    GrowArray<ImageMod*> adjustments;
    // Required by adjustmentModList but not used further, as the prototype list keeps no category
    // boundaries.
    int32_t starts[kEffectCategoryCount];
    adjustmentModList(adjustments, starts);
    appendFlagged(prototypes, adjustments);
    appendRegistryOnlyPrototypes(prototypes, cameraStyles);
}
