/*
 * Builds a look by turning two values into a chain of small effects and handing them to a sink in
 * order. The value a scales the strengths, while r only moves the phase e that varies some of the
 * stages. The version decides whether a blur closes the chain, and tileMargin has to report the
 * reach of that same blur.
 */
#include "mods/styles/ImageModInstant.h"

#include "mods/photographic/ImageModBlur.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModColorFilter.h"
#include "mods/styles/ImageModDiscolor.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModLuminanceCurve.h"

using namespace style;

ImageModInstant::ImageModInstant(int version)
    : ImageModStyle("Instant", "No need to shake this instant-developing film.", version)
{
}

int32_t ImageModInstant::tileMargin(int32_t width, int32_t height, float scale) const
{
    if (version != 2)
        return 0;
    float a, r;
    readValues(*this, a, r);
    // These three arguments must match the blur at the end of runStages, or the margin would
    // describe another blur. With a = 0.5 both use 12.5.
    return ImageModBlur(25.0f * a, 58.0f, 0).tileMargin(width, height, scale);
}

// Only the version is carried over; the new object does not receive this one's current values.
ImageMod* ImageModInstant::createInstance() const { return new ImageModInstant(version); }

void ImageModInstant::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    const float e = phase(static_cast<double>(r) + 46.69);
    ImageModGammaLegacy exposure(fadeFactor(f(c(e, 0.09738936930894378, 0.134f) * 0.15000004f + 1.199999988079071), a),
                                 2);
    sink(exposure, context);
    // With c within -1 to 1 the strength before a runs from 0.7 to 1.0.
    ImageModLuminanceCurve lift(f(c(e, 0.16336281206788755, 1.59f) * 0.15f + 0.8499999940395355) * a,
                                Curve("0.000000 0.000000 0.313043 0.152174 0.404348 0.597826 1.000000 1.000000"));
    sink(lift, context);
    ImageModVignette vignette(0.287888f * a, 22.568f, 0.885096f);
    sink(vignette, context);
    // The hue argument maps a c of -1 to 0, 0 to 180 and 1 to 360.
    ImageModColorFilter filter(0.128686f * a, withHue(ColorRGBA(119.475685f, 0.0f, 255.0f, 255.0f),
                                                      f((c(e, 0.039207077143335184, 0.393f) + 1.0) * 180.0)));
    sink(filter, context);
    ImageModDiscolor stains(0.386935f * a, e + 3000.0f,
                            withHue(ColorRGBA(236.53847f, 140.05566f, 197.68343f, 255.0f),
                                    f((c(e, 0.04969999634139012, 2.1f) + 1.0) * 180.0)),
                            1.0f, 1.0f);
    sink(stains, context);
    ImageModLuminanceCurve curve(a, Curve("0.000000 0.141304 0.278261 0.157826 0.528261 0.652174 1.000000 1.000000"));
    sink(curve, context);
    // The blur comes last, so it softens the stains and the vignette along with the picture.
    if (version == 2) {
        ImageModBlur blur(25.0f * a, 58.0f, 0);
        sink(blur, context);
    }
}

void ImageModInstant::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}

void ImageModInstant::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
