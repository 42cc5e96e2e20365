/*
 * Builds a camera look as a chain of seven smaller effects, with strengths taken from the two
 * values a and r. Each effect is a local object handed to the sink before the next one is built,
 * so the order of the calls is the recipe. The recipe stands once, in runStages, and holds nothing
 * about the pixel format; both render methods pass the mod and image to renderStages.
 */
#include "mods/styles/ImageModPlastic.h"

#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModDiscolor.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSplitTone.h"

using namespace style;

ImageModPlastic::ImageModPlastic() : ImageModStyle("Plastic", "The cheapest color camera we could find.", 1) {}

ImageMod* ImageModPlastic::createInstance() const { return new ImageModPlastic(); }

void ImageModPlastic::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    // One phase drives the stain offset, stain tint, vignette and grain; each c call reads it with
    // its own constants.
    const float e = phaseF(r - 1.0f);
    ImageModDiscolor stains(0.5f * a, e - 445.0f,
                            withHue(ColorRGBA(201.0f, 180.0f, 103.0f, 255.0f),
                                    f((c(e, 0.04680973085910563, 2.43f) + 1.0) * 180.0)),
                            1.0f, 1.0f);
    sink(stains, context);
    ImageModGammaLegacy exposure(0.36f * a + 1.0f, 2);
    sink(exposure, context);
    // Works out as (0.85 + 0.15 * c) * a: with a = 1, a c of 0 gives 0.85 and a c of 1 gives 1.
    ImageModVignette vignette((f(c(e, 0.12754865999536627, 2.03f) * 0.15f - 0.15f) + 1.0f) * a, 1.024f, 0.783f);
    sink(vignette, context);
    ImageModRGBCurves curves(
        Curve("0.000000 0.000000 0.200276 0.178177 0.665746 0.897790 1.000000 1.000000"),
        Curve("0.000000 0.000000 0.825967 0.820442 1.000000 1.000000"),
        Curve("0.000000 0.000000 0.616022 0.732044 1.000000 1.000000"),
        Curve("0.000000 0.000000 0.241758 0.000000 0.394231 0.379121 0.766484 0.824176 1.000000 1.000000"), a);
    sink(curves, context);
    ImageModSplitTone tone(0.389f * a, ColorRGBA(130.8261f, 2.180433f, 32.38427f, 255.0f),
                           ColorRGBA(4.249996f, 255.0f, 130.71521f, 255.0f));
    sink(tone, context);
    // A version-2 contrast works around its fixed centre 90, whatever Center holds.
    ImageModContrast contrast(0.44200003f * a + 1.0f, 78.461f, 2);
    sink(contrast, context);
    ImageModNoise grain((f(c(e, 0.11693007496391142, 1.861f) * 4.0 + 1.0) + 17.433f) * a, 33.333f, 0.0f, 4);
    // Must come before the sink call: without a fourth entry noiseMode goes by the version, and 1
    // picks tonal grain where 4 would pick additive fractal grain.
    grain.setVersion(1);
    sink(grain, context);
}

void ImageModPlastic::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}

void ImageModPlastic::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
