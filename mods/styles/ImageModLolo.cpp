/*
 * Builds a look from four stages handed to a sink in a fixed order, each working on the result of
 * the one before. The value a scales every strength, and r only moves the phase e behind the
 * variations. Both render methods share this recipe through renderStages.
 */
#include "mods/styles/ImageModLolo.h"

#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

ImageModLolo::ImageModLolo() : ImageModStyle("Lolo", "Colorful, vibrant photos shot from the hip.", 1) {}

ImageMod* ImageModLolo::createInstance() const { return new ImageModLolo(); }

void ImageModLolo::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    const float e = phaseF(3.0f * r + 522.0f);
    // The centre does not depend on a: for c within -1 to 1 it moves between 24.8159 and 144.8159.
    ImageModLuminanceContrast contrast(0.43956006f * a + 1.0f, f(c(e, 0.044673449142009804) * 60.0) + 84.8159f);
    sink(contrast, context);
    ImageModSaturation saturation((f(c(e, 0.033740705144660564) * 0.1f) + 0.576f) * a + 1.0f, 1);
    sink(saturation, context);
    // The sum reduces to 0.5 + 0.5 c, so a c of -1 switches the colouring off and a c of 1 gives
    // the full a.
    ImageModColorizeCurve colour((f(c(e, 0.06000441866188032) * 0.5 - 0.5) + 1.0f) * a,
                                 Curve("0.000000 0.500000 0.457143 0.702439 1.000000 0.500000"),
                                 ColorRGBA(255.0f, 232.9259f, 171.11842f, 255.0f), 0, 2);
    sink(colour, context);
    // A version-2 contrast works around its fixed centre 90, whatever Center holds.
    ImageModContrast punch((f(c(e, 0.08105308810215502) * 0.18100001f - 0.131f) + 0.31200004f) * a + 1.0f, 32.4148f,
                           2);
    sink(punch, context);
}

void ImageModLolo::renderFloat(FloatImage& image, const ApplyContext* context) { renderStages(*this, image, context); }

void ImageModLolo::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
