/*
 * Gives an aged look through five effects handed to the sink in order: exposure, vignette,
 * luminance curve, dye and saturation. The value a scales them, and r varies the exposure,
 * vignette and saturation.
 */
#include "mods/styles/ImageModSaloon.h"

#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModDye.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

ImageModSaloon::ImageModSaloon() : ImageModStyle("Saloon", "Old-timey fun with a white vignette.", 1) {}

ImageMod* ImageModSaloon::createInstance() const { return new ImageModSaloon(); }

void ImageModSaloon::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    // Here r itself serves as the phase, with no helper applied first.
    const float e = r;
    // Equals 1 + (0.325 * c + 0.17) * a: with a = 1, a c of 0 gives 1.17 and a c of -1 gives
    // 0.845.
    ImageModGammaLegacy exposure(
        (f(c(e, 0.10549468261324363, 1.579f) * 0.325f - 0.125) + 0.29499996f) * a + 1.0f, 2);
    sink(exposure, context);
    // A negative Amount lightens the corners: the white vignette.
    ImageModVignette vignette(f(static_cast<double>(a) * -0.8), f(c(e, 0.061763710368916945, 1.29f) * 17.5 + 2.5) + 37.0f,
                              0.842f);
    sink(vignette, context);
    // The first point maps 0 to about 0.19, which raises the darkest tones.
    ImageModLuminanceCurve curve(a, Curve("0.000000 0.190850 0.205533 0.231665 0.308529 0.481292 0.785465 0.919104 "
                                          "1.000000 1.000000"));
    sink(curve, context);
    ImageModDye dye(1, a, ColorRGBA(255.0f, 212.925f, 178.5f, 255.0f));
    sink(dye, context);
    // Coming after the dye, this also acts on its tint; with a = 1, a c of 0.5 gives 1.1.
    ImageModSaturation saturation(f(c(e, 0.08419468525123935, 1.34f) * 0.2f) * a + 1.0f, 1);
    sink(saturation, context);
}

void ImageModSaloon::renderFloat(FloatImage& image, const ApplyContext* context) { renderStages(*this, image, context); }

void ImageModSaloon::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
