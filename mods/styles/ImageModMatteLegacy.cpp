/*
 * Builds a matte finish from a chain of contrast or curve, lift and noise stages, whose settings
 * swing with Remix and scale with the Amount. Both render methods go through renderStages, and
 * runStages chooses the recipe by version. Noise comes last in each recipe, so the curves do not
 * reshape the grain.
 */
#include "mods/styles/ImageModMatteLegacy.h"

#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"

using namespace style;

ImageModMatteLegacy::ImageModMatteLegacy(int version) : ImageModStyle("Matte", "Not so glossy.", version) {}

ImageMod* ImageModMatteLegacy::createInstance() const { return new ImageModMatteLegacy(version); }

void ImageModMatteLegacy::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    if (version == 4) {
        const float e = phaseF(r + r + 600.0f);
        // At full strength this curve sends luminance below about 0.24 to zero, and the next one
        // raises zero to about 0.29, which leaves the deep shadows flat. In the other order the
        // lifted blacks would be pulled down again. Both strengths run from 0.5 to 1 times the
        // Amount.
        ImageModLuminanceCurve curve(f(c(e, 0.033740705144660564) * 0.25 + 0.75) * a,
                                     Curve("0.000000 0.000000 0.241304 0.000000 0.491304 0.439130 1.000000 1.000000"));
        sink(curve, context);
        ImageModRGBCombinedCurve lift(f(c(e, 0.06000441866188032) * 0.25 + 0.75) * a,
                                      Curve("0.000000 0.286956 0.600000 0.597826 1.000000 1.000000"));
        sink(lift, context);
        // No grain at the phases where the cosine term is negative.
        const float grain = f(c(e, 0.08105308810215502) * 30.0);
        ImageModNoise noise((grain > 0.0f ? grain : 0.0f) * a, 5.0f, offsetRemainder(e * 100.0f), 4);
        sink(noise, context);
        return;
    }
    const float e = phaseF(3.0f * r + 48.0f);
    // The Amount scales only the part above 1, so Amount 0 is neutral and Amount 1 gives about
    // 1.23 to 1.53.
    ImageModLuminanceContrast contrast(
        (f(c(e, 0.044673449142009804) * 0.15f + 0.05000000447034836) + 0.32555604f) * a + 1.0f,
        f(c(e, 0.029405306921233814) * 40.0 - 10.0) + 116.48148f);
    sink(contrast, context);
    Curve lifted("0.000000 0.186957 0.247826 0.204348 1.000000 1.000000");
    // The middle point slides between x 0.2 and 0.6, which keeps it between its neighbours, and
    // the last point's y between 0.9 and 1. Call update() after both edits and before the curve is
    // passed on.
    lifted.pointAt(1)->x = f(c(e, 0.033740705144660564) * 0.20000002f + 0.40000002086162567);
    lifted.pointAt(2)->y = f(c(e, 0.06000441866188032) * 0.050000012f + 0.95f);
    lifted.update();
    ImageModRGBCombinedCurve lift(a, lifted);
    sink(lift, context);
    ImageModNoise noise((f(c(e, 0.08105308810215502) * 5.0) + 18.0f) * a, 5.0f, 0.0f, 4);
    // Look versions 3, 2 and older use noise versions 4, 3 and 1, set before the sink sees the
    // stage.
    noise.setVersion(version == 3 ? 4 : (version == 2 ? 3 : 1));
    sink(noise, context);
}

void ImageModMatteLegacy::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}

void ImageModMatteLegacy::render8(ByteImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}
