/*
 * Builds the look from ordinary effects on the stack and hands each to the sink as soon as it is
 * made, so the order of the calls is the order in which the pixels change. Amount sets the
 * strength of the stages, while a phase taken from Remix feeds the cosines that vary their
 * settings. Both renders go through renderStages, which calls runStages and then runs the stages
 * still waiting.
 */
#include "mods/styles/ImageModSilver.h"

#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModMono.h"
#include "mods/tone_color/ImageModBrightness.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

ImageModSilver::ImageModSilver(int version)
    : ImageModStyle("Silver", "Not color, but not quite monochromatic either.", version)
{
}

ImageMod* ImageModSilver::createInstance() const { return new ImageModSilver(version); }

void ImageModSilver::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    if (version == 2) {
        // With Remix 10 the phase is 16, which puts the tint's hue below at 16 x 5 = 80.
        const float e = phaseF(r + 6.0f);
        ImageModContrast contrast(0.34800005f * a + 1.0f, 40.0f, 2);
        sink(contrast, context);
        // The grey conversion fades with the look's Amount and takes its weights from Remix.
        ImageModMono mono(a, f(0.8 * static_cast<double>(e)), 2);
        sink(mono, context);
        ColorRGBA tint(255.0f, 255.0f, 255.0f, 255.0f);
        tint.setHSV(e * 5.0f, f(c(e, 0.07037167577160564) * 0.20000002f + 0.40000002086162567), 0.5f);
        ImageModColorizeCurve colour(a, curveWith("0 0 .5 .5 1 1", 1, [&](CurvePoint& p) {
                                         p.y = f(c(e, 0.06000441866188033) * 0.3f + 0.5000000149011612);
                                     }),
                                     tint, 0, 2);
        sink(colour, context);
        // The cosine moves the full-strength factor between 1.0 and 1.2; fadeFactor pulls it back
        // to 1 as Amount goes to 0.
        ImageModBrightness brightness(fadeFactor(f(c(e, 0.088027427631207) * 0.100000024f + 1.1f), a));
        sink(brightness, context);
        return;
    }
    const float d = phase(static_cast<double>(r) + 4367.98);
    ImageModGammaLegacy exposure(
        (f(c(d, 0.16524778084353497, 1.88f) * 0.225f + 0.024999991f) + 0.287912f) * a + 1.0f, 2);
    sink(exposure, context);
    // Amount 0.25 leaves a saturation of 0.75 and Amount 1 leaves 0. This has to come before
    // Colorcross, whose added colour it would otherwise take out again.
    ImageModSaturation grey(1.0f - a, 1);
    sink(grey, context);
    ImageModColorcross cross(a, d + 3000.0f, 2);
    sink(cross, context);
}

void ImageModSilver::renderFloat(FloatImage& image, const ApplyContext* context) { renderStages(*this, image, context); }

void ImageModSilver::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
