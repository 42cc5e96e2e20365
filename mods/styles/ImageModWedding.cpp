/*
 * Sends four effects to the sink in a fixed order: exposure, saturation, a combined RGB curve and
 * a vignette. One phase from Remix drives a cosine of a different frequency in each, so their
 * strengths vary separately, and Amount scales them all toward neutral.
 */
#include "mods/styles/ImageModWedding.h"

#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

ImageModWedding::ImageModWedding() : ImageModStyle("Wedding", "The perfect SLR look for the perfect day.", 1) {}

ImageMod* ImageModWedding::createInstance() const { return new ImageModWedding(); }

void ImageModWedding::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    const float e = phase(3.3 * static_cast<double>(r) + 14.0);
    // At Amount 1 the exposure factor runs from 0.9 to 1.2, and the saturation after it from 0.9
    // to 1.22.
    ImageModGammaLegacy exposure(f(c(e, 0.029405306921233818) * 0.15f + 0.05000000447034836) * a + 1.0f, 2);
    sink(exposure, context);
    ImageModSaturation saturation(f(c(e, 0.06000441866188033) * 0.16f + 0.059999995f) * a + 1.0f, 1);
    sink(saturation, context);
    // Between 0.6 a and a.
    ImageModRGBCombinedCurve fade(
        (1.0f - f((c(e, 0.044673449142009804) + 1.0) * 0.2f)) * a,
        Curve("0.000000 0.000000 0.167392 0.063043 0.404348 0.752174 0.730435 1.000000 1.000000 1.000000"));
    sink(fade, context);
    // The two constants add up to 0.16, so the strength runs from 0 to 0.32 times Amount.
    ImageModVignette vignette((f(c(e, 0.033740705144660564) * 0.16f - 0.060000002f) + 0.22f) * a, 42.785f, 0.9289f);
    sink(vignette, context);
}

void ImageModWedding::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}

void ImageModWedding::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
