/*
 * Turns the Amount and Remix into a chain of simpler effects and hands them to a sink one at a
 * time. Both render methods pass the look to renderStages, while runStages holds the recipe, so
 * the two sample types share one set of numbers. The stages are locals of runStages, so a sink
 * must be done with them before it returns. Their order is part of the look: contrast, colour and
 * saturation give another picture when swapped.
 */
#include "mods/styles/ImageModMagazine.h"

#include "mods/styles/ImageModColorFilter.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

ImageModMagazine::ImageModMagazine(int version)
    : ImageModStyle("Magazine", "Rich tones and contrast perfect for glossy pages.", version)
{
}

ImageMod* ImageModMagazine::createInstance() const { return new ImageModMagazine(version); }

void ImageModMagazine::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    // Any version but 2 and 3 takes the four-stage recipe below. At Amount 1 the contrast is 0.6 *
    // 0.7 + 1 = 1.42 in version 3 and 1.6 in version 2; at Amount 0 both give the neutral 1.
    if (version == 2 || version == 3) {
        const float q = phase(static_cast<double>(r) + 315.52);
        const float twice = q + q;
        const float amount = version == 3 ? f(static_cast<double>(a) * 0.7) : a;
        ImageModLuminanceContrast contrast(0.6f * amount + 1.0f,
                                           f(std::cos(static_cast<double>(twice) * 0.052338933901945064) * 30.0 + 60.0));
        sink(contrast, context);
        ImageModColorizeCurve colour(amount,
                                     Curve("0.000000 0.500000 0.111511 0.660837 0.471223 0.708374 0.773381 0.488424 "
                                           "1.000000 0.500000"),
                                     withHue(ColorRGBA(124.0f, 116.0f, 75.0f, 255.0f), twice * 4.0f), 4, 2);
        sink(colour, context);
        return;
    }
    const float e = phase(static_cast<double>(r) + 313.02);
    // The strength stays within 0.08 to 0.13 of the Amount as the cosine moves.
    ImageModColorFilter filter(f(c(e, 0.06446548271870699, 1.39f) * 0.024999999f + 0.105f) * a,
                               withHue(ColorRGBA(242.0f, 185.0f, 71.0f, 255.0f),
                                       f((c(e, 0.03839026233398169, 0.393f) + 1.0) * 180.0)));
    sink(filter, context);
    ImageModLuminanceCurve curve(a, Curve("0.000000 0.000000 0.146341 0.146341 0.439024 0.371951 0.695122 0.560976 "
                                          "0.878049 0.790650 1.000000 1.000000"));
    sink(curve, context);
    // Before fadeFactor brings in the Amount, the contrast lies between 1.65 and 1.85; the centre
    // moves between 40 and 100 whatever the Amount.
    ImageModLuminanceContrast contrast(fadeFactor(f(c(e, 0.11121237878857752, 1.631f) * 0.100000024f + 1.75), a),
                                       f(c(e, 0.12377875240463375, 0.996f) * 30.0 - 10.0) + 80.0f);
    sink(contrast, context);
    ImageModSaturation saturation(fadeFactor(f(c(e, 0.16713273463890121, 2.996f) * 0.1825f + 1.2325f), a), 1);
    sink(saturation, context);
}

void ImageModMagazine::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderStages(*this, image, context);
}

void ImageModMagazine::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
