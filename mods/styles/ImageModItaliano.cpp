/*
 * Builds a look from two values, with a shared tail of stages behind a beginning that depends on
 * the version. Both beginnings use contrast and grain, but in opposite order and with different
 * ranges. The phase and the blur amount have their own helpers because tileMargin and runStages
 * must derive them identically.
 */
#include "mods/styles/ImageModItaliano.h"

#include "mods/photographic/ImageModBlur.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

namespace {

float phaseOf(float r) { return phase(0.6 * static_cast<double>(r) - 124.67000000000002); }

// Version 2's blur amount before Amount.
float blurAmount(float e) { return f(c(e, 0.06000441866188032) * 5.0 + 15.0); }

// The fourth curve starts at 0.111111 and ends at 0.967593, so its ends are pulled in from full
// black and white; the other three run from 0 to 1.
ImageModRGBCurves tintCurves(float a)
{
    return ImageModRGBCurves(
        Curve("0.000000 0.000000 0.124046 0.230916 0.599237 0.782443 1.000000 1.000000"),
        Curve("0.000000 0.000000 0.141504 0.192748 0.420908 0.528909 1.000000 1.000000"),
        Curve("0.000000 0.000000 0.219466 0.211832 0.500000 0.561069 1.000000 1.000000"),
        Curve("0.000000 0.111111 0.215678 0.141211 0.324685 0.524358 0.599631 0.760897 1.000000 0.967593"), a);
}

} // namespace

ImageModItaliano::ImageModItaliano(int version)
    : ImageModStyle("Italiano", "Shades of coffee for Tuscan landscapes.", version)
{
}

int32_t ImageModItaliano::tileMargin(int32_t width, int32_t height, float scale) const
{
    if (version != 2)
        return 0;
    float a, r;
    readValues(*this, a, r);
    // The blur amount is not multiplied by a here, unlike in runStages: with c = 1 and a = 0.5 the
    // margin is asked for 20 while the stage blurs with 10.
    return ImageModBlur(blurAmount(phaseOf(r)), 80.0f, 0).tileMargin(width, height, scale);
}

ImageMod* ImageModItaliano::createInstance() const { return new ImageModItaliano(version); }

void ImageModItaliano::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    const float e = phaseOf(r);
    // Both versions share this centre, which runs from 15 to 150 for c within -1 to 1.
    const float centre = f(c(e, 0.11623892973302813, 2.34f) * 67.5 + 82.5);
    const float vignetteAmount = f(c(e, 0.2094185629068748, 1.5) * 0.17499998f + 0.475f) * a;
    // The order matters: here the contrast also acts on the grain, while in the other branch the
    // grain is laid over the finished contrast and keeps its own strength.
    if (version == 2) {
        ImageModBlur blur(blurAmount(e) * a, 80.0f, 0);
        sink(blur, context);
        ImageModNoise grain(f(c(e, 0.18409733377747872, 0.06f) * 9.0 + 34.0) * a,
                            f(c(e, 0.1086991070614225, 2.6f) * 5.0 + 25.0), 4.0f, 4);
        sink(grain, context);
        ImageModLuminanceContrast contrast(fadeFactor(f(c(e, 0.14137166947500002, 0.15f) * 0.305f + 0.945f), a),
                                           centre);
        sink(contrast, context);
    } else {
        ImageModLuminanceContrast contrast(fadeFactor(f(c(e, 0.14137166947500002, 0.15f) * 0.36f + 1.0), a), centre);
        sink(contrast, context);
        ImageModNoise grain(f(c(e, 0.18409733377747872, 0.06f) * 7.0 + 17.0) * a,
                            f(c(e, 0.1086991070614225, 2.6f) * 5.0 + 15.0), 0.0f, 4);
        grain.setVersion(1);
        sink(grain, context);
    }
    // The colour goes first; the curves then tint the grey picture.
    ImageModSaturation grey(1.0f - a, 1);
    sink(grey, context);
    ImageModVignette vignette(vignetteAmount, 28.0f, 0.915f);
    sink(vignette, context);
    ImageModRGBCurves curves = tintCurves(a);
    sink(curves, context);
    // For c within -1 to 1 version 2 spans 0.55 to 1.3 and can strengthen the tint, while the
    // others span 0.55 to 0.9 and only weaken it.
    const float strength = version == 2
                               ? f(c(e, 0.15142477136390123, 0.909f) * 0.37499997f + 0.9249999821186066)
                               : f(c(e, 0.15142477136390123, 0.909f) * 0.17499998f + 0.7249999940395355);
    ImageModSaturation saturation(fadeFactor(strength, a), 1);
    sink(saturation, context);
}

void ImageModItaliano::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}

void ImageModItaliano::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
