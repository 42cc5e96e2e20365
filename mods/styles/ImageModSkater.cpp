/*
 * Computes the look's settings from Amount and Remix and hands its effects to the sink one by one,
 * with the grain last so that no other stage alters it. The phase from remixPhase feeds the
 * cosines in grainSettings, runStages and tileMargin, which keeps the blur and its reported reach
 * in step. The version selects whether there is a blur and how the grain is made; exposure,
 * vignette, curves and saturation are common to all versions.
 */
#include "mods/styles/ImageModSkater.h"

#include "mods/photographic/ImageModBlur.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

namespace {

// The scale swings around 26.5 by 6.5, so it stays between 20 and 33.
float grainScaleAt(float e) { return f(c(e, 0.1740442318885775, 1.5) * 6.5 + 26.5); }
// The blur amount for a grain scale and an Amount: [(S x a) x 0.8].
float blurFor(float scale, float a) { return f(static_cast<double>(scale * a) * 0.8); }

} // namespace

ImageModSkater::ImageModSkater(int version) : ImageModStyle("Skater", "Skinned knees and noisy photos.", version) {}

float ImageModSkater::remixPhase() const
{
    float a, r;
    // The result can be ignored: Remix is filled in even when Amount is 0, so the phase is valid
    // for callers that need it without rendering. Remix 0 gives 230 and Remix 100 gives 300.
    readValues(*this, a, r);
    return phase(0.7 * static_cast<double>(r) + 230.0);
}

void ImageModSkater::grainSettings(float& grainAmount, float& grainScale, float& blurAmount, float& fourth) const
{
    float a, r;
    readValues(*this, a, r);
    const float e = remixPhase();
    grainScale = grainScaleAt(e);
    // Between 30 and 45 at Amount 1, then scaled by Amount.
    grainAmount = f(c(e, 0.19477873861788755, 3.1f) * 7.5 + 37.5) * a;
    blurAmount = blurFor(grainScale, a);
    fourth = 0.0f;
}

// Version 3 blurs, so region renders need its reach: that of the blur at Amount 1, as the
// other blurring looks report it.
int32_t ImageModSkater::tileMargin(int32_t width, int32_t height, float scale) const
{
    if (version != 3)
        return 0;
    // Amount is passed as 1 instead of its current value, so the margin follows Remix but covers
    // the strongest blur in the 0..1 range.
    return ImageModBlur(blurFor(grainScaleAt(remixPhase()), 1.0f), 100.0f, 0).tileMargin(width, height, scale);
}

ImageMod* ImageModSkater::createInstance() const { return new ImageModSkater(version); }

void ImageModSkater::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    const float e = remixPhase();
    float grainAmount, grainScale, blurAmount, unused;
    grainSettings(grainAmount, grainScale, blurAmount, unused);
    if (version == 3) {
        ImageModBlur blur(blurAmount, 100.0f, 0);
        sink(blur, context);
    }
    // At Amount 1 the exposure factor lies between 0.8 and 1.2, and the saturation further down
    // between 0.65 and 1.05.
    ImageModGammaLegacy exposure(fadeFactor(f(c(e, 0.20923006602931005, 20.0) * 0.20000002f + 1.0000000298023224), a),
                                 2);
    sink(exposure, context);
    ImageModVignette vignette(a, 40.0f, 1.8f);
    sink(vignette, context);
    ImageModRGBCurves curves(Curve("0.000000 0.086735 0.438775 0.132653 0.561224 0.923469 1.000000 1.000000"),
                             Curve("0.000000 0.102041 0.377551 0.142857 0.556122 0.859694 1.000000 1.000000"),
                             Curve("0.000000 0.000000 0.382653 0.112245 0.594388 0.849490 1.000000 1.000000"),
                             Curve(0), a);
    sink(curves, context);
    ImageModSaturation saturation(fadeFactor(f(c(e, 0.15393804309105624, 0.567f) * 0.19999999f + 0.84999996f), a), 1);
    sink(saturation, context);
    if (version == 3) {
        // The offset moves the grain with Remix; it keeps the phase's sign.
        ImageModNoise grain(grainAmount, grainScale, offsetRemainder(e * 100.0f), 4);
        sink(grain, context);
        return;
    }
    // Version 2 shares version 3's grain amount; older ones use 18 to 28 times Amount. Neither
    // moves the grain, as the offset is 0.
    ImageModNoise grain(version == 2 ? grainAmount : f(c(e, 0.19477873861788755, 3.1f) * 5.0 + 23.0) * a, grainScale,
                        0.0f, 4);
    grain.setVersion(version == 2 ? 4 : 1);
    sink(grain, context);
}

void ImageModSkater::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}

void ImageModSkater::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
