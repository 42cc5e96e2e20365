/*
 * Produces a faded, tinted look by handing stages to a sink, with a separate recipe for version 3,
 * for version 2 and for all other versions. Version 3 draws its variation from remixPhase, the
 * others from a phase with a different offset, so the same Remix gives them unrelated numbers.
 * Stage order is part of each look, since every stage works on what the one before it left. Only
 * version 3 blurs, and only it reports a tile margin.
 */
#include "mods/styles/ImageMod1974.h"

#include "mods/photographic/ImageModBlur.h"
#include "mods/styles/ImageModColorCorrector.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"

using namespace style;

ImageMod1974::ImageMod1974(int version)
    : ImageModStyle("1974", "Dad's old camera. Faded, tinted, and hip.", version)
{
}

float ImageMod1974::remixPhase() const
{
    float a, r;
    readValues(*this, a, r);
    return phaseF(r + 1464.0f);
}

// The cosine keeps this between 5 and 20. Amount is not included; runStages multiplies it in,
// while tileMargin uses the full value.
float ImageMod1974::blurAmount() const { return f(std::cos(static_cast<double>(remixPhase()) * 0.029405306921233818) * 7.5 + 12.5); }

int32_t ImageMod1974::tileMargin(int32_t width, int32_t height, float scale) const
{
    if (version != 3)
        return 0;
    return ImageModBlur(blurAmount(), 100.0f, 0).tileMargin(width, height, scale);
}

ImageMod* ImageMod1974::createInstance() const { return new ImageMod1974(version); }

void ImageMod1974::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    if (!readValues(*this, a, r))
        return;
    if (version == 3) {
        const float e = remixPhase();
        // The blur goes first, so the grain added at the end of this recipe stays sharp. At Amount
        // 0.5 a blurAmount of 20 becomes 10.
        ImageModBlur blur(blurAmount() * a, 100.0f, 0);
        sink(blur, context);
        ImageModLuminanceCurve curve(a, Curve("0.000000 0.000000 0.269565 0.101087 0.369565 0.297826 0.478261 "
                                              "0.578261 0.691304 0.806522 1.000000 1.000000"));
        sink(curve, context);
        ImageModColorizeCurve colour(a,
                                     Curve("0.000000 0.627907 0.119198 0.734012 0.546413 0.648256 0.798523 0.518895 "
                                           "1.000000 0.500000"),
                                     ColorRGBA(255.0f, 101.576775f, 0.0f, 255.0f), 0, 2);
        sink(colour, context);
        ImageModRGBCombinedCurve fade(a, Curve("0.000000 0.165217 1.000000 0.921739"));
        sink(fade, context);
        // Even at Amount 1 this stage gets only 0.2509, about a quarter of full strength. Its
        // phase is moved 14 on from the one the grain uses.
        ImageModColorcross cross(f(static_cast<double>(a) * 0.2509), e + 14.0f, 2);
        sink(cross, context);
        ImageModNoise grain(f(c(e, 0.033740705144660564) * 10.0 + 25.0) * a,
                            f(c(e, 0.044673449142009804) * 5.0 + 22.0), e, 4);
        sink(grain, context);
        return;
    }
    const float e = phase(static_cast<double>(r) + 210.52999999999997);
    if (version == 2) {
        ImageModLuminanceContrast contrast(0.513661f * a + 1.0f, 46.68033f);
        sink(contrast, context);
        ImageModRGBCombinedCurve fade(a, Curve("0.000000 0.152174 0.373913 0.271740 1.000000 1.000000"));
        sink(fade, context);
        ColorRGBA tint(136.41609f, 92.0903f, 53.848454f, 255.0f);
        // setSaturation changes the tint in place, whereas withHueShift returns a new colour that
        // must be assigned back. With the c term at 0 the saturation is 0.75.
        tint.setSaturation(f(c(e, 0.11309733258394378, 0.468f) * 0.25 + 0.75));
        tint = withHueShift(tint, f(c(e, 0.14451325913394378, 0.711f) * 15.0));
        ImageModColorizeCurve colour(a, Curve("0.000000 1.000000 0.666000 0.475824 1.000000 0.390110"), tint, 2, 2);
        sink(colour, context);
        // Adding 1 before scaling keeps the strength from going below 0 as long as the c term is
        // not under -1; at 0 the strength is 17.5 times Amount.
        ImageModNoise grain(f((c(e, 0.09424777965, 0.537f) + 1.0) * 17.5) * a, 9.266f, 0.0f, 4);
        sink(grain, context);
        return;
    }
    // Shared by the exposure and saturation stages at the end, so both rise and fall together: d =
    // 1 gives about 1.3 and 0.84, d = -1 about 0.7 and 0.5.
    const double d = c(e, 0.15079645343211248, 1.5);
    // Grain sets in late: the strength is held at 0 until Amount passes 5/22, about 0.23, then
    // climbs to 6 at Amount 0.5 and 17 at Amount 1. The stage goes to the sink even when the
    // strength is 0.
    float grainAmount = 22.0f * a - 5.0f;
    grainAmount = grainAmount > 0.0f ? (grainAmount < 17.0f ? grainAmount : 17.0f) : 0.0f;
    // Unlike in the other two recipes the grain comes first here, so the contrast, colour and
    // curve stages that follow change it too.
    ImageModNoise grain(grainAmount, 13.0f, 0.0f, 4);
    grain.setVersion(1);
    sink(grain, context);
    ImageModLuminanceContrast contrast(0.40999997f * a + 1.0f, f(c(e, 0.23247785946605626) * 50.0 + 80.0));
    sink(contrast, context);
    ImageModColorCorrector correct(a, ColorRGBA(96.97183f, 60.338024f, 0.0f, 255.0f),
                                   ColorRGBA(255.0f, 250.8264f, 209.75806f, 255.0f),
                                   ColorRGBA(209.75806f, 234.46584f, 255.0f, 255.0f));
    sink(correct, context);
    // Only the fourth curve is given points. Amount is the last argument here, while the other
    // curve stages take it first.
    ImageModRGBCurves curves(Curve(0), Curve(0), Curve(0),
                             Curve("0.000000 0.122449 0.176020 0.209184 0.438775 0.448980 0.709184 0.755102 1.000000 "
                                   "1.000000"),
                             a);
    sink(curves, context);
    ImageModGammaLegacy exposure(fadeFactor(f(d * 0.29999998f + 0.9999999701976776), a), 2);
    sink(exposure, context);
    // Not faded by Amount: every Amount above 0 gets the whole change.
    ImageModSaturation saturation(f(d * 0.16999999f + 0.6699999868869781), 1);
    sink(saturation, context);
}

void ImageMod1974::renderFloat(FloatImage& image, const ApplyContext* context) { renderStages(*this, image, context); }

void ImageMod1974::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
