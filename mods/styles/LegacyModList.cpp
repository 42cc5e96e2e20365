/*
 * Builds a set of image modifiers with fixed starting values and hands them out through the
 * caller's list. One function does it in a straight run: it sets up four shared colours, then
 * allocates each object and appends its pointer at once. Entries already in the list stay in
 * front, and nothing looks for duplicates, so a second call appends a second full set.
 */
#include "mods/styles/LegacyModList.h"

#include "mods/Curve.h"
#include "mods/ImageModSpotSelector.h"
#include "mods/styles/ImageModChannelMixerGreyscale.h"
#include "mods/styles/ImageModColorCorrector.h"
#include "mods/styles/ImageModColorFilter.h"
#include "mods/styles/ImageModColorize.h"
#include "mods/styles/ImageModContrastAndSaturation.h"
#include "mods/styles/ImageModDiscolor.h"
#include "mods/styles/ImageModDye.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModHighlights.h"
#include "mods/styles/ImageModLabCurves.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "mods/styles/ImageModRGBSwap.h"
#include "mods/styles/ImageModSelectiveColor.h"
#include "mods/styles/ImageModShadows.h"
#include "mods/styles/ImageModTint.h"
#include "mods/styles/ImageModWhiteBalance.h"
#include "mods/utility/ImageModCrop.h"

// The order of the pushes is the order the caller sees, so moving a line changes the registration
// order.
void legacyModList(GrowArray<ImageMod*>& list)
{
    // Channels run from 0 to 255, alpha included, so full red is 255 and a value of 1 would be
    // almost black.
    const ColorRGBA black(0.0f, 0.0f, 0.0f, 255.0f);
    const ColorRGBA red(255.0f, 0.0f, 0.0f, 255.0f);
    const ColorRGBA green(0.0f, 255.0f, 0.0f, 255.0f);
    const ColorRGBA blue(0.0f, 0.0f, 255.0f, 255.0f);
    list.push(new ImageModLuminanceContrast(1.0f, 90.0f));
    list.push(new ImageModShadows(1.0f, 2));
    list.push(new ImageModHighlights(1.0f, 0.0f, 2));
    list.push(new ImageModCrop());
    list.push(new ImageModRGBCombinedCurve(1.0f, Curve(0)));
    list.push(new ImageModLuminanceCurve(1.0f, Curve(0)));
    list.push(new ImageModNoise(25.0f, 20.0f, 0.0f, 4));
    list.push(new ImageModSelectiveColor(ColorRGBA(229.0f, 182.0f, 171.0f, 255.0f), 20.0f, 0.3f));
    list.push(new ImageModColorCorrector(1.0f, black, black, black));
    list.push(new ImageModWhiteBalance(0.1f, red));
    list.push(new ImageModGammaLegacy(1.0f, 2));
    list.push(new ImageModTint(0.0f, red));
    list.push(new ImageModColorize(0.0f, red));
    list.push(new ImageModColorFilter(0.0f, ColorRGBA(255.0f, 127.0f, 127.0f, 255.0f)));
    // Here the integer comes before the float, unlike in the neighbouring calls; numeric arguments
    // convert implicitly, so a swap could compile unnoticed.
    list.push(new ImageModDye(2, 0.0f, red));
    list.push(new ImageModRGBSwap(red, green, blue));
    list.push(new ImageModDiscolor(1.0f, 0.0f, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f), 1.0f, 1.0f));
    list.push(new ImageModContrastAndSaturation(1.0f, 90.0f));
    // The familiar luma weights of red, green and blue in percent: 30 + 59 + 11 = 100.
    list.push(new ImageModChannelMixerGreyscale(30.0f, 59.0f, 11.0f));
    list.push(new ImageModLabCurves(Curve(0), Curve(0), Curve(0), 1.0f));
    list.push(new ImageModSpotSelectorLegacy(100.0f, 1000.0f, 50.0f, 0));
}
