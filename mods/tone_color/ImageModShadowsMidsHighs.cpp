// The "Shadows/Highlights" effect.

#include "mods/tone_color/ImageModShadowsMidsHighs.h"

#include "mods/Curve.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "mods/tone_color/ToneKernels.h"

namespace {

// These must follow the order of the addParameter calls in the constructor, since the sliders and
// the method are looked up by position.
enum { EntryShadows = 0, EntryMidtones = 1, EntryHighlights = 2, EntryMethod = 3 };
// Entry positions of the owned Tone Curve.
enum { CurveEntry = 1, CurveMethod = 2 };

// Five x y pairs on the diagonal. Points 1 to 3 are moved by the sliders; the two ends stay put.
const char* kFivePoints = "0 0 .25 .25 .5 .5 .75 .75 1 1";

ModParameter sliderEntry(const char* name, float value)
{
    ModParameter p(name, true);
    // The stored range is -1..1 while the display range is 0..100, so the neutral 0 lies at the
    // middle of the scale.
    p.setFloat(value, -1.0f, 1.0f, true, true);
    ImageModVariableDataFloat* f = p.asFloat();
    f->displayMinimum = 0.0f;
    f->displayMaximum = 100.0f;
    f->useDisplayRange = true;
    return p;
}

float sliderValue(const ImageMod& mod, int i)
{
    const ModParameter* p = mod.parameterAt(i);
    // A missing entry counts as a neutral slider.
    return p ? heldFloatParameterValue(*p) : 0.0f;
}

} // namespace

ImageModShadowsMidsHighs::ImageModShadowsMidsHighs(float shadows, float midtones, float highlights, int method)
    : ImageMod("Shadows/Highlights", "Shadows/Highlights")
{
    // The owned curve has to exist before the Method entry is copied from it below.
    curveMod = new ImageModToneCurve(1.0f, Curve(0), 0);
    curveMod->setInternalCurve(Curve(kFivePoints));

    ModParameter* s = addParameter(sliderEntry("Shadows", shadows));
    ModParameter* m = addParameter(sliderEntry("Midtones", midtones));
    ModParameter* h = addParameter(sliderEntry("Highlights", highlights));
    ModParameter* methodEntry = nullptr;
    // Copying the entry gives this effect the Tone Curve's own list of methods, so an index means
    // the same in both; the default 2 is "Value".
    if (const ModParameter* owned = curveMod->parameterAt(CurveMethod)) {
        methodEntry = addParameter(*owned);
        if (methodEntry->asChoice())
            methodEntry->asChoice()->selectedIndex = method;
    }

    description = "Separately adjust the brightness of dark, midtone, and light areas of an image.";

    tone::addFloatKeys(*this, s, "-.5 .5 -.5", 3.0f);
    tone::addFloatKeys(*this, m, "-.5 .5 -.5", 2.47f);
    tone::addFloatKeys(*this, h, "-.5 .5 -.5", 3.53f);
    if (methodEntry && methodEntry->asChoice()) {
        // Keys 0 .. options - 1, 2.47 s per option.
        const GrowStringArray& options = methodEntry->asChoice()->optionGroups.items[0];
        addFloatAnimator(methodEntry, options, 2.47f * float(options.count));
    }
}

ImageModShadowsMidsHighs::~ImageModShadowsMidsHighs()
{
    // The header only forward-declares the curve's class, so the delete belongs here, where the
    // full type is known.
    delete curveMod;
}

ImageMod* ImageModShadowsMidsHighs::createInstance() const
{
    return new ImageModShadowsMidsHighs(0.0f, 0.0f, 0.0f, 2);
}

void ImageModShadowsMidsHighs::copyFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
    const ImageModShadowsMidsHighs* source = dynamic_cast<const ImageModShadowsMidsHighs*>(&other);
    // The settings go into this mod's own curve object; copying the pointer would make two mods
    // delete the same curve.
    if (source && source->curveMod)
        curveMod->copyFrom(*source->curveMod);
}

// The index is ignored because the midpoint also feeds the positions of both neighbours, so one
// slider can move all three points.
void ImageModShadowsMidsHighs::parameterChanged(int32_t)
{
    ModParameter* entry = curveMod->parameterAt(CurveEntry);
    if (!entry)
        return;
    // Must come before asCurve, whose result is used without a null check.
    entry->ensureCurve();
    Curve& curve = entry->asCurve()->curve;
    // The three inner points are addressed by position; a curve that lost them (an edited
    // owned curve cannot, but be safe) starts again from the five-point identity.
    if (curve.pointCount() != 5)
        curve.parse(GrowString(kFivePoints));

    const float S = sliderValue(*this, EntryShadows);
    const float M = sliderValue(*this, EntryMidtones);
    const float H = sliderValue(*this, EntryHighlights);

    // The midpoint slides along the line x + y = 1: M = 1 puts it at (.25, .75), M = -1 at (.75,
    // .25).
    const float mx = 0.5f - M / 4.0f;
    const float my = 0.5f + M / 4.0f;
    curve.setPoint(2, CurvePoint(mx, my));
    // The shadow point rests halfway between the origin and the midpoint. Raising it also moves it
    // left, lowering it only changes y: with M = 0, S = .5 gives (.125, .375) and S = -1 gives
    // (.25, 0).
    if (S >= 0.0f)
        curve.setPoint(1, CurvePoint(mx / 2.0f * (1.0f - S), my / 2.0f * (1.0f + S)));
    else
        curve.setPoint(1, CurvePoint(mx / 2.0f, my / 2.0f * (1.0f + S)));
    // The highlight point mirrors this from halfway between the midpoint and (1, 1). With M = 0, H
    // = .5 gives (.75, .875), while H = -.5 also moves it right, to (.875, .625).
    const float t = (1.0f + mx) / 2.0f;
    const float hy = (1.0f + my) / 2.0f + H * (0.5f - my / 2.0f);
    if (H > 0.0f)
        curve.setPoint(3, CurvePoint(t, hy));
    else
        curve.setPoint(3, CurvePoint(t - (1.0f - t) * H, hy));
    // Runs after the last setPoint, so it sees the finished set of points.
    curve.update();

    ModParameter* ownedMethod = curveMod->parameterAt(CurveMethod);
    const ModParameter* method = parameterAt(EntryMethod);
    // Rendering reads the method from the owned curve, so a new choice has no effect until it is
    // copied there.
    if (ownedMethod && method)
        *ownedMethod = *method;
}

void ImageModShadowsMidsHighs::render8(ByteImage& image, const ApplyContext* context)
{
    // The sliders are not read here; the result is whatever curve parameterChanged or copyFrom
    // last left. The context passes through, so a mask still limits the effect.
    curveMod->render8(image, context);
}

void ImageModShadowsMidsHighs::renderFloat(FloatImage& image, const ApplyContext* context)
{
    curveMod->renderFloat(image, context);
}
