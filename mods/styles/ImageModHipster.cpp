/*
 * Builds a look as a chain of seven smaller effects, each made on the stack from two values and
 * handed to a sink at once. The first value, a, sets how strong the stages are; the second only
 * feeds the phase e, from which c draws the variations. Both render methods go through
 * renderStages with the object itself, so 8-bit and float pictures share one recipe. The stages
 * die when runStages returns, so a sink must not keep references to them.
 */
#include "mods/styles/ImageModHipster.h"

#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

ImageModHipster::ImageModHipster() : ImageModStyle("Hipster", "From Brooklyn, with love.", 1) {}

ImageMod* ImageModHipster::createInstance() const { return new ImageModHipster(); }

void ImageModHipster::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    // When readValues returns false no stage reaches the sink at all.
    if (!readValues(*this, a, r))
        return;
    const float e = phase(1.7 * static_cast<double>(r) + 1266.7);
    // The factor is built around 1, so a = 0 gives exactly 1; with a = 1, a c of 1 gives 1.2 and a
    // c of -1 gives 0.9.
    ImageModGammaLegacy exposure(f(c(e, 0.029405306921233814) * 0.15f + 0.05000000447034836) * a + 1.0f, 2);
    sink(exposure, context);
    // The curve ends at x = 1 twice (0.843478, then 1); its table stays finite.
    ImageModRGBCombinedCurve fade(
        a, curveWith("0.000000 0.000000 0.117391 0.000000 0.239130 0.291304 0.452174 0.539130 0.695652 0.736956 "
                     "1.000000 0.843478 1.000000 1.000000",
                     2, [&](CurvePoint& p) {
                         // The two calls to c use different second arguments, so x and y shift
                         // independently, by at most 0.07 each while c stays within -1 to 1.
                         p.x += f(c(e, 0.044673449142009804) * 0.07f);
                         p.y += f(c(e, 0.033740705144660564) * 0.07f);
                     }));
    sink(fade, context);
    // Only the first argument scales with a. The other two depend on e alone: a c of 0 gives 52.5
    // and 0.945.
    ImageModVignette vignette(a, f(c(e, 0.06000441866188032) * 7.5 + 2.5) + 50.0f,
                              f(c(e, 0.08105308810215502) * 0.125 + 0.024999999f) + 0.92f);
    sink(vignette, context);
    ImageModRGBCurves curves(Curve("0.000000 0.000000 0.259434 0.018868 0.877358 1.000000 1.000000 1.000000"),
                             Curve("0.000000 0.000000 0.188679 0.070755 0.686321 0.964623 1.000000 1.000000"),
                             Curve("0.000000 0.000000 0.108491 0.165094 0.851415 1.000000 1.000000 1.000000"),
                             Curve(0), a);
    sink(curves, context);
    ImageModSaturation saturation(1.0f - 0.43660003f * a, 1);
    sink(saturation, context);
    ImageModNoise grain((f(c(e, 0.07037167577160562) * 6.0 + 4.0) + 17.1863f) * a,
                        f(c(e, 0.09525309133691824) * 7.5 - 2.5) + 50.51f, 0.0f, 4);
    // The version has to be set before the grain is handed to the sink below, on either branch.
    grain.setVersion(1);
    // The grain ignores the caller's pattern position: it looks the same in every render.
    if (context) {
        // The change is made on a copy because the caller's context is const and the next stage
        // still receives it unchanged.
        ApplyContext fixed = *context;
        fixed.contextValue = 0;
        sink(grain, &fixed);
    } else {
        sink(grain, nullptr);
    }
    ImageModColorizeCurve colour(a, Curve("0.000000 0.578261 0.302174 0.543478 0.517391 0.491304 1.000000 0.500000"),
                                 withHue(ColorRGBA(101.35805f, 223.7937f, 76.561005f, 255.0f),
                                         f((c(e, 0.088027427631207) + 1.0) * 180.0)),
                                 0, 2);
    sink(colour, context);
}

void ImageModHipster::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}

void ImageModHipster::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
