/*
 * Renders a look as a chain of ready-made stages whose settings come from two values, a (the
 * Amount) and r. Both render methods go through renderStages, while runStages builds each stage
 * and hands it to the sink, each working on what the earlier ones left. phaseOf turns r into the
 * one number that varies the blur, contrasts, vignette and colorcross together. tileMargin
 * rebuilds the blur by itself, so its settings there and in runStages must change together.
 */
#include "mods/styles/ImageModHelga.h"

#include "mods/photographic/ImageModRadialBlur.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModRGBSwap.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModRGBCurves.h"

using namespace style;

namespace {

float phaseOf(float r) { return phase(static_cast<double>(r) + 266.81); }

// The circular blur's amount before Amount.
float blurAmount(float e) { return f(c(e, 0.044673449142009804) * 0.13000001f + 0.23000001162290573); }

// A swap colour: the listed colour times Amount, plus (1 - Amount) x 255 on its own channel,
// so Amount 0 is the identity.
ColorRGBA swapColour(float a, double r, double g, double b, int own)
{
    // At Amount 0.5 keep is 127.5, so the first swap colour's red is 0.5 x 181.71553 + 127.5,
    // about 218.36; at Amount 1 keep is 0 and the listed colour stands alone.
    const double keep = static_cast<double>((1.0f - a) * 255.0f);
    const double ad = a;
    return ColorRGBA(f(ad * r + (own == 0 ? keep : 0.0)), f(ad * g + (own == 1 ? keep : 0.0)),
                     f(ad * b + (own == 2 ? keep : 0.0)), 255.0f);
}

} // namespace

ImageModHelga::ImageModHelga(int version)
    : ImageModStyle("Helga", "A toy camera feel with washed-out highlights and old-school vignetting.", version)
{
}

int32_t ImageModHelga::tileMargin(int32_t width, int32_t height, float scale) const
{
    if (version != 2)
        return 0;
    float a, r;
    readValues(*this, a, r);
    // Unlike in runStages, the blur amount is not multiplied by a, so the margin stays the same at
    // every Amount.
    return ImageModRadialBlur(blurAmount(phaseOf(r)), 50.0f, 1.26f, 0).tileMargin(width, height, scale);
}

ImageMod* ImageModHelga::createInstance() const { return new ImageModHelga(version); }

void ImageModHelga::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    // On false no stage reaches the sink.
    if (!readValues(*this, a, r))
        return;
    const float e = phaseOf(r);
    if (version == 2) {
        ImageModRadialBlur blur(blurAmount(e) * a, 50.0f, 1.26f, 0);
        sink(blur, context);
    }
    ImageModContrast contrast(fadeFactor(f(c(e, 0.14765484879288754, 2.0) * 0.27499998f + 1.025f), a), 90.0f, 2);
    sink(contrast, context);
    ImageModLuminanceCurve curve(a, Curve("0.000000 0.091216 0.179054 0.162162 0.324324 0.358108 0.733108 0.574324 "
                                          "1.000000 1.000000"));
    sink(curve, context);
    // The last argument must match the colour's place (0, 1, 2), or Amount 0 would exchange
    // channels instead of leaving them.
    ImageModRGBSwap swap(swapColour(a, 181.71553, 52.205475, 42.400295, 0),
                         swapColour(a, 38.2043, 156.290329, 67.985504, 1),
                         swapColour(a, 52.553768, 70.184723, 189.193558, 2));
    sink(swap, context);
    // Only the first setting scales with Amount; the other two follow the phase alone.
    ImageModVignette vignette(f(c(e, 0.19603537448146507, 1.345f) * 0.25 + 0.75) * a,
                              f(c(e, 0.12503538826821126, 2.543f) * 17.5 + 57.5),
                              f(c(e, 0.17467254982036629) * 0.125 + 0.975f));
    sink(vignette, context);
    ImageModRGBCurves curves(Curve(0), Curve(0), Curve(0),
                             Curve("0.000000 0.125628 0.163317 0.145729 0.332915 0.560301 0.563442 0.853015 1.000000 "
                                   "1.000000"),
                             a);
    sink(curves, context);
    ImageModColorcross cross(f(static_cast<double>(a) * 0.121), e + 13670.0f, 2);
    sink(cross, context);
    ImageModContrast punch(fadeFactor(f(c(e, 0.08482300318302813, 2.8f) * 0.10499999f + 1.0449999868869781), a), 90.0f,
                           2);
    sink(punch, context);
}

void ImageModHelga::renderFloat(FloatImage& image, const ApplyContext* context) { renderStages(*this, image, context); }

void ImageModHelga::render8(ByteImage& image, const ApplyContext* context) { renderStages(*this, image, context); }
