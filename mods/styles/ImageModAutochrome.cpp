/*
 * Builds its look from a chain of stages that ends in contrast and saturation, with grain laid in
 * before them. One phase, taken from r, moves most strengths together, and a weakens the stages as
 * it falls. The version decides the middle of the chain: which grain is used and whether a blur
 * precedes it.
 */
#include "mods/styles/ImageModAutochrome.h"

#include "mods/photographic/ImageModBlur.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

namespace {

float phaseOf(float r) { return phase(static_cast<double>(r) + 170.21); }

// Version 3's blur amount before Amount.
float blurAmount(float e) { return f(c(e, 0.029405306921233814) * 3.0 + 16.0); }

} // namespace

ImageModAutochrome::ImageModAutochrome(int version)
    : ImageModStyle("Autochrome", "One of the first color photo processes from the early 1900s.", version)
{
}

int32_t ImageModAutochrome::tileMargin(int32_t width, int32_t height, float scale) const
{
    if (version != 3)
        return 0;
    float a, r;
    readValues(*this, a, r);
    // Must use the same phaseOf and blurAmount as runStages, or the margin would no longer match
    // the blur drawn; a is left out to keep the full reach.
    return ImageModBlur(blurAmount(phaseOf(r)), 100.0f, 0).tileMargin(width, height, scale);
}

ImageMod* ImageModAutochrome::createInstance() const { return new ImageModAutochrome(version); }

void ImageModAutochrome::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    const float e = phaseOf(r);
    const double g = c(e, 0.17781413947931005, 2.83f);
    const bool current = version == 2 || version == 3;
    ImageModGammaLegacy exposure(fadeFactor(f(g * 0.1f + 0.30000000447034836), a), 2);
    sink(exposure, context);
    // Slides from 1 at an a of 0 to 0.45 at an a of 1; halfway it is 0.5 + 0.225 = 0.725.
    ImageModLuminanceContrast contrast(f(static_cast<double>(1.0f - a) + static_cast<double>(a) * 0.45), 200.0f);
    sink(contrast, context);
    if (!current) {
        ImageModNoise grain(f(c(e, 0.20923006602931005, 3.0) * 3.5 + 17.5) * a, 13.0f, 0.0f, 4);
        grain.setVersion(1);
        sink(grain, context);
    } else {
        // The blur has to come before the grain, which would otherwise be smeared with the
        // picture.
        if (version == 3) {
            ImageModBlur blur(blurAmount(e) * a, f(c(e, 0.044673449142009804) * 20.0 + 80.0), 0);
            sink(blur, context);
        }
        ImageModNoise grain(f(c(e, 0.20923006602931005, 3.0) * 7.0 + 28.0) * a, 13.0f,
                            version == 3 ? offsetRemainder(e * 1000.0f) : 0.0f, 4);
        sink(grain, context);
    }
    // Runs after the grain in every version, so it acts on the grain too; the factor grows from 1
    // to 1.42 with a.
    ImageModContrast punch(0.41999996f * a + 1.0f, 90.0f, 2);
    sink(punch, context);
    ImageModSaturation saturation(fadeFactor(f(c(e, 0.15707963275, 1.0) * 0.14499998f + 1.345f), a), 1);
    sink(saturation, context);
}

void ImageModAutochrome::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}

void ImageModAutochrome::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
