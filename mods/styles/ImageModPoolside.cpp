/*
 * Produces a hazy look by handing the sink exposure, saturation and curves in that order, with a
 * vignette before the curves unless the version is 2. The value a sets how strong the stages are,
 * while r, turned into a phase, varies the exposure and the two lifted curves.
 */
#include "mods/styles/ImageModPoolside.h"

#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

namespace {

// The first point raised by the lift limited to 0..1: a negative lift adds nothing.
Curve lifted(const char* text, double lift)
{
    float term = f(lift);
    // Written so that a NaN also ends as 0, since it fails the first comparison.
    term = term > 0.0f ? (term < 1.0f ? term : 1.0f) : 0.0f;
    // Only the added term is limited, not the sum; both callers start at y = 0, so a lift of 0.06
    // simply gives 0.06.
    return curveWith(text, 0, [&](CurvePoint& p) { p.y += term; });
}

} // namespace

ImageModPoolside::ImageModPoolside(int version)
    : ImageModStyle("Poolside", "Lazy days of summer made hazier, softer.", version)
{
}

// Passes the version on: the default of 2 would drop the vignette from an older look.
ImageMod* ImageModPoolside::createInstance() const { return new ImageModPoolside(version); }

void ImageModPoolside::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    const float e = phase(1.4 * static_cast<double>(r) + 235.29);
    // Equals 1 + (0.23 * c - 0.212) * a, so with a = 1 a c of 0 gives 0.788.
    ImageModGammaLegacy exposure(
        (f(c(e, 0.10631149742259713, 1.692f) * 0.23f - 0.049999997f) - 0.162f) * a + 1.0f, 2);
    sink(exposure, context);
    ImageModSaturation saturation(1.0f - 0.26700002f * a, 1);
    sink(saturation, context);
    if (version != 2) {
        ImageModVignette vignette(0.201f * a, 25.0f, 0.783f);
        sink(vignette, context);
    }
    ImageModRGBCurves curves(
        lifted("0.000000 0.000000 0.361751 0.467742 1.000000 1.000000", c(e, 0.08061326704793102, 1.283f) * 0.12f),
        lifted("0.000000 0.000000 1.000000 1.000000", c(e, 0.05617167628191269, 0.894f) * 0.12f),
        Curve("0.000000 0.169725 0.660550 0.555046 1.000000 1.000000"),
        Curve("0.000000 0.110091 0.444954 0.802752 1.000000 1.000000"), a);
    sink(curves, context);
}

void ImageModPoolside::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}

void ImageModPoolside::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
