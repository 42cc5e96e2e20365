/*
 * Builds a fixed recipe of image stages and hands them to a sink one after another: a luminance
 * curve, a colouring curve, contrast, saturation and, in version 2 alone, a blur. Amount fades
 * each stage, while Remix enters only through a single phase from which the varying numbers are
 * worked out. The margin and the blur stage share one helper for the blur amount, so a change
 * there moves both together.
 */
#include "mods/styles/ImageMod1958.h"

#include "mods/photographic/ImageModBlur.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

namespace {

// Remix is doubled in float before the offset is added in double: a Remix of 10 gives
// phase(627.92).
float phaseOf(float r) { return phase(static_cast<double>(r + r) + 607.92); }

// The blur's amount before Amount.
float blurAmount(float e) { return f(c(e, 0.09525309133691824) * 5.0 + 20.0); }

} // namespace

ImageMod1958::ImageMod1958(int version)
    : ImageModStyle("1958", "Those nostalgic maroon hues from Christmases decked with cowboy hats and BB guns.",
                    version)
{
}

int32_t ImageMod1958::tileMargin(int32_t width, int32_t height, float scale) const
{
    if (version != 2)
        return 0;
    float a, r;
    readValues(*this, a, r);
    // Amount is left out here, so the margin stays the same when Amount falls.
    return ImageModBlur(blurAmount(phaseOf(r)), 100.0f, 0).tileMargin(width, height, scale);
}

ImageMod* ImageMod1958::createInstance() const { return new ImageMod1958(version); }

void ImageMod1958::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    const float e = phaseOf(r);
    // The callback adds to the y of the point at index 1 instead of replacing it: with the c term
    // at 0, 0.241304 becomes 0.301304.
    ImageModLuminanceCurve curve(
        a, curveWith("0.000000 0.152174 0.143478 0.241304 0.208696 0.465217 1.000000 0.756522 1.000000 1.000000", 1,
                     [&](CurvePoint& p) { p.y += f(c(e, 0.033740705144660564) * 0.15f + 0.060000002f); }));
    sink(curve, context);
    ImageModColorizeCurve colour(a, Curve("0.000000 0.556522 0.360870 0.621739 0.680435 0.389130 1.000000 0.347826"),
                                 withHueShift(ColorRGBA(255.0f, 0.0f, 204.0f, 255.0f),
                                              f(c(e, 0.06000441866188032) * 20.0)),
                                 0, 2);
    sink(colour, context);
    ImageModLuminanceContrast contrast(0.16597903f * a + 1.0f, f(c(e, 0.08105308810215502) * 80.0) + 145.337f);
    sink(contrast, context);
    // At Amount 0 the factor is exactly 1; at Amount 1 with the c term at 0 it is about 0.8127.
    ImageModSaturation saturation((f(c(e, 0.07037167577160562) * 0.1f) - 0.18734002f) * a + 1.0f, 1);
    sink(saturation, context);
    if (version == 2) {
        ImageModBlur blur(blurAmount(e) * a, f(c(e, 0.088027427631207) * 15.0 + 65.0), 0);
        sink(blur, context);
    }
}

void ImageMod1958::renderFloat(FloatImage& image, const ApplyContext* context) { renderStages(*this, image, context); }

void ImageMod1958::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
