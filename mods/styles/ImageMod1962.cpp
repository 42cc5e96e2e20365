/*
 * Turns an image into grainy black and white by handing a version-dependent list of stages to a
 * sink. The version picks one of three recipes: 4, the pair 2 and 3, and one for everything else.
 * Version 4 takes its numbers from a phase of its own, and the other recipes share a second one.
 * The version 4 blur is computed in one helper for both the margin and the stage, and it is tied
 * to the strength and scale of the grain.
 */
#include "mods/styles/ImageMod1962.h"

#include "mods/photographic/ImageModBlur.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModMono.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

namespace {

// Version 4's shared terms: the grain strength o and the grain scale u.
float grainStrength(float e) { return f(c(e, 0.044673449142009804) * 0.225f + 0.7750000059604645); }
float grainScale(float e) { return f(c(e, 0.033740705144660564) * 5.0 + 21.0); }
// Version 4's blur amount, Amount included.
float blurAmount(float e, float a)
{
    // The blur grows with the grain: at Amount 1 with both c terms at 0 it is 0.775 * 21 * 1.2 =
    // 19.53. The product of Amount and strength is rounded to float before the rest is done in
    // double, so regrouping the factors can change the last digits.
    return f(static_cast<double>(a * grainStrength(e)) * static_cast<double>(grainScale(e)) * 1.2);
}

float olderPhase(float r) { return phase(static_cast<double>(r) + 503.32000000000005); }

} // namespace

ImageMod1962::ImageMod1962(int version)
    : ImageModStyle("1962", "Dynamic, high-contrast black and whites from the photojournalism of a bygone era.",
                    version)
{
}

float ImageMod1962::remixPhase() const
{
    float a, r;
    readValues(*this, a, r);
    return phase(static_cast<double>(r) - 333.33);
}

int32_t ImageMod1962::tileMargin(int32_t width, int32_t height, float scale) const
{
    if (version != 4)
        return 0;
    float a, r;
    readValues(*this, a, r);
    // This must stay the same amount that runStages gives its blur stage, or the margin no longer
    // fits the blur.
    return ImageModBlur(blurAmount(remixPhase(), a), 100.0f, 0).tileMargin(width, height, scale);
}

ImageMod* ImageMod1962::createInstance() const { return new ImageMod1962(version); }

void ImageMod1962::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    if (version == 4) {
        const float e = remixPhase();
        const float o = grainStrength(e);
        const float u = grainScale(e);
        // The colour shift has to come before the saturation stage, which takes the colour out; at
        // Amount 1 that stage gets a factor of 0.
        ImageModColorcross cross(a, e, 2);
        sink(cross, context);
        ImageModSaturation grey(1.0f - a, 1);
        sink(grey, context);
        ImageModBlur blur(blurAmount(e, a), 100.0f, 0);
        sink(blur, context);
        // Grain is laid on after the blur so that it is not softened by it. With o at 0.775 and
        // Amount 1 the strength is 34.875.
        ImageModNoise grain(o * 45.0f * a, u, 0.0f, 4);
        sink(grain, context);
        // Contrast runs last in this recipe and so acts on the grain as well; the other recipes
        // finish with the grain.
        ImageModContrast contrast(fadeFactor(f(c(e, 0.06000441866188032) * 0.049999952f + 1.5), a), 90.0f, 2);
        sink(contrast, context);
        return;
    }
    const float e = olderPhase(r);
    if (version == 2 || version == 3) {
        const float u = f(c(e, 0.044673449142009804, 0.711f) * 8.0 + 16.0);
        // Full strength and no Remix: the conversion does not fade with the look's Amount.
        ImageModMono mono(1.0f, 0.0f, 2);
        mono.setVersion(2);
        sink(mono, context);
        ImageModContrast contrast(fadeFactor(f(c(e, 0.033740705144660564, 0.537f) * 0.125 + 1.725f), a), 90.0f, 2);
        sink(contrast, context);
        ImageModRGBCombinedCurve curve(
            a, curveWith("0.000000 0.082609 0.278261 0.156522 0.500000 0.493478 1.000000 1.000000", 0,
                         [&](CurvePoint& p) {
                             // This replaces the y written in the string, so 0.082609 has no
                             // effect on the result; with the c term at 0 the point sits at about
                             // 0.083261.
                             p.y = f(c(e, 0.08105308810215503, 1.29f) * 0.073261f + 0.08326099999248981);
                         }));
        sink(curve, context);
        ImageModNoise grain(f(c(e, 0.05881061384246763, 0.468f) * 20.5 + 57.5) * a, u, u * 200.0f, 4);
        // The grain stage is the only difference between versions 2 and 3. Its version has to be
        // set before the stage goes to the sink.
        grain.setVersion(version == 3 ? 4 : 2);
        sink(grain, context);
        return;
    }
    ImageModContrast contrast(fadeFactor(f(c(e, 0.13194688551788755, 1.2f) * 0.185f + 1.6850000023841858), a), 90.0f,
                              2);
    sink(contrast, context);
    ImageModSaturation grey(1.0f - a, 1);
    sink(grey, context);
    ImageModLuminanceCurve curve(a, Curve("0.000000 0.081633 1.000000 1.000000"));
    sink(curve, context);
    // With the c term at 0 the strength is 22 times Amount; the scale stays at 13 whatever Remix
    // is.
    ImageModNoise grain(f(c(e, 0.19477873861788755, 2.8f) * 8.0 + 22.0) * a, 13.0f, 0.0f, 4);
    grain.setVersion(1);
    sink(grain, context);
}

void ImageMod1962::renderFloat(FloatImage& image, const ApplyContext* context) { renderStages(*this, image, context); }

void ImageMod1962::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
