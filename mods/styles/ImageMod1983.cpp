/*
 * Gives an image its look by handing a chain of stages to a sink, one after another. The values a
 * and r drive it: r becomes the phase e, which moves the strengths, and a scales or fades them.
 * Two recipes share their shadow, contrast and curve settings but differ in stage order and in
 * some stages. Both render methods pass through renderStages, while tileMargin derives the blur
 * again to report its reach.
 */
#include "mods/styles/ImageMod1983.h"

#include "mods/photographic/ImageModBlur.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModShadows.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSplitTone.h"

using namespace style;

namespace {

// Shared by tileMargin and runStages, so the same r leads both to the same blurAmount. An r of 10
// enters phase as 1.4 * 10 - 16 = -2.
float phaseOf(float r) { return phase(1.4 * static_cast<double>(r) - 16.0); }

// Version 3's blur amount before Amount.
float blurAmount(float e) { return f(c(e, 0.033740705144660564) * 4.5 + 18.5); }

ImageModRGBCurves crossCurves(float a)
{
    // The x y pairs of each curve start at 0 0 and end at 1 1, so the ends hold and the middle
    // moves: the first takes 0.200276 down to 0.178177 and 0.665746 up to 0.89779.
    return ImageModRGBCurves(
        Curve("0.000000 0.000000 0.200276 0.178177 0.665746 0.897790 1.000000 1.000000"),
        Curve("0.000000 0.000000 0.825967 0.820442 1.000000 1.000000"),
        Curve("0.000000 0.000000 0.616022 0.732044 1.000000 1.000000"),
        Curve("0.000000 0.000000 0.241758 0.000000 0.394231 0.379121 0.766484 0.824176 1.000000 1.000000"), a);
}

const ColorRGBA kDark(130.8261f, 2.180433f, 32.38427f, 255.0f);
const ColorRGBA kLight(4.249996f, 255.0f, 130.71521f, 255.0f);

} // namespace

ImageMod1983::ImageMod1983(int version)
    : ImageModStyle("1983", "Think underground breakdance competition.", version)
{
}

int32_t ImageMod1983::tileMargin(int32_t width, int32_t height, float scale) const
{
    if (version != 3)
        return 0;
    float a, r;
    readValues(*this, a, r);
    // Leaves a out, so the margin is that of the full blur even where runStages asks for less,
    // such as half of blurAmount at an a of 0.5.
    return ImageModBlur(blurAmount(phaseOf(r)), 100.0f, 0).tileMargin(width, height, scale);
}

ImageMod* ImageMod1983::createInstance() const { return new ImageMod1983(version); }

void ImageMod1983::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    const float e = phaseOf(r);
    const float shadows = fadeFactor(f(c(e, 0.16964600636605626, 2.7f) * 0.29999995f + 1.5), a);
    const float contrast = fadeFactor(f(c(e, 0.11184069672036627, 1.78f) * 0.18500003f + 1.1350000202655792), a);
    const float toneAmount = f(static_cast<double>(a) * 0.389);
    const double grainWave = c(e, 0.1884955593, 3.0) + 1.0;
    // A version other than 2 or 3, higher ones included, takes the recipe after this block. Here
    // grain comes last, so neither the contrast nor the blur alters it.
    if (version == 2 || version == 3) {
        ImageModShadows lift(shadows, 2);
        sink(lift, context);
        ImageModRGBCurves curves = crossCurves(a);
        sink(curves, context);
        ImageModSplitTone tone(toneAmount, withHueShift(kDark, f(c(e, 0.059690259695985945, 1.45f) * 10.0)),
                               withHueShift(kLight, f(c(e, 0.078539816375, 1.65f) * 10.0)));
        sink(tone, context);
        ImageModContrast punch(contrast, 90.0f, 2);
        sink(punch, context);
        if (version == 3) {
            ImageModBlur blur(blurAmount(e) * a, f(c(e, 0.06000441866188032) * 15.0 + 75.0), 0);
            sink(blur, context);
        }
        ImageModNoise grain(f(grainWave * 17.5) * a, 25.0f, 0.0f, 4);
        sink(grain, context);
        return;
    }
    ImageModVignette vignette(f((c(e, 0.13508849015711247, 2.15f) + 1.0) * 0.15f) * a, 2.034f, 0.882f);
    sink(vignette, context);
    ImageModShadows lift(shadows, 2);
    sink(lift, context);
    ImageModRGBCurves curves = crossCurves(a);
    sink(curves, context);
    ImageModGammaLegacy exposure(0.10500002f * a + 1.0f, 2);
    sink(exposure, context);
    ImageModSplitTone tone(toneAmount, kDark, kLight);
    sink(tone, context);
    float grainAmount = f(grainWave * 14.0);
    // Held to 0..18 before a is applied, so the cap shrinks with a: a grainWave of 1.5 gives 21,
    // is held to 18, and ends at 9 for an a of 0.5.
    grainAmount = grainAmount > 0.0f ? (grainAmount < 18.0f ? grainAmount : 18.0f) : 0.0f;
    ImageModNoise grain(grainAmount * a, 20.0f, 0.0f, 4);
    grain.setVersion(1);
    sink(grain, context);
    ImageModContrast punch(contrast, 90.0f, 2);
    sink(punch, context);
}

void ImageMod1983::renderFloat(FloatImage& image, const ApplyContext* context) { renderStages(*this, image, context); }

void ImageMod1983::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
