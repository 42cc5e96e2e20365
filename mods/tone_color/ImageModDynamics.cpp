// The "Dynamics" effect.

#include "mods/tone_color/ImageModDynamics.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/tone_color/ToneKernels.h"

namespace {
enum { EntryAmount = 0, EntryRadius = 1, EntryMethod = 2 };

// Hover-preview periods: the duration over the single-precision frame interval, divided in
// double precision and truncated (1 s gives 19 frames, 3 s gives 59).
int32_t framesFor(float seconds, float interval)
{
    const double q = double(seconds) / double(interval);
    if (!(q > 0.0))
        return 0;
    return q >= 2147483647.0 ? 2147483647 : int32_t(q);
}

// An Amount a filter file left outside 0..100 (or NaN) is taken at the nearest limit, so the
// kernels never see a negative or runaway strength.
float entryPercent(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v < 100.0f ? v : 100.0f;
}

// Keys "0 1 .. n-1" for an animator that steps through a choice's options.
GrowString optionKeys(int count)
{
    GrowString keys;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            keys += " ";
        keys += i;
    }
    return keys;
}
} // namespace

ImageModDynamics::ImageModDynamics(float amount, float radius, int method) : ImageMod("Dynamics", "")
{
    ModParameter a("Amount", true);
    a.setFloat(amount, 0.0f, 100.0f, true, true);
    ModParameter* amountEntry = addParameter(a);

    ModParameter r("Radius", true);
    r.setFloat(radius, 0.0f, 100.0f, true, true);
    ModParameter* radiusEntry = addParameter(r);

    const GrowStringArray options{GrowString("Overlay"), GrowString("Luminance")};
    ModParameter m("Method", true);
    m.value = new ImageModVariableDataChoice(options, method, -1, true);
    ModParameter* methodEntry = addParameter(m);

    description = "Adjust the dynamic range of shadows and highlights relative to pixels within a given radius.";

    animators.push(new ImageModVarAnimatorFloat(amountEntry, "0 75 0", framesFor(3.0f, frameInterval())));
    animators.push(new ImageModVarAnimatorFloat(radiusEntry, "30 60", framesFor(2.55f, frameInterval())));
    animators.push(new ImageModVarAnimatorFloat(methodEntry, optionKeys(options.count), framesFor(4.0f, frameInterval())));

    blur = new ImageModBlur(0.0f, 100.0f, 0);
    syncBlurRadius();
}

ImageModDynamics::~ImageModDynamics()
{
    delete blur;
}

ImageMod* ImageModDynamics::createInstance() const
{
    return new ImageModDynamics(0.0f, 50.0f, 0);
}

void ImageModDynamics::copyFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
    syncBlurRadius();
}

void ImageModDynamics::parameterChanged(int32_t)
{
    syncBlurRadius();
}

void ImageModDynamics::syncBlurRadius()
{
    if (blur)
        tone::setFloatValue(*blur, 0, tone::floatValue(*this, EntryRadius));
}

int32_t ImageModDynamics::tileMargin(int32_t width, int32_t height, float scale) const
{
    return blur ? blur->tileMargin(width, height, scale) : 0;
}

void ImageModDynamics::render8(ByteImage& image, const ApplyContext* context)
{
    if (!tone::holdsFloat(*this, EntryAmount))
        return;
    float amount = tone::floatValue(*this, EntryAmount);
    if (amount == 0.0f)
        return;
    amount = entryPercent(amount);
    if (amount == 0.0f)
        return;
    const float d = amount * 0.01f;
    const int method = tone::choiceIndex(*this, EntryMethod);
    // The local mean: a blurred copy, mixed back by the mask inside the blur.
    ByteImage blurred(image);
    blur->render8(blurred, context);
    tone::forEachRow(image.height, [&](int y) { dynamicsRow8(image, blurred, y, d, method, context); });
}

void ImageModDynamics::renderFloat(FloatImage& image, const ApplyContext* context)
{
    if (!tone::holdsFloat(*this, EntryAmount))
        return;
    float amount = tone::floatValue(*this, EntryAmount);
    if (amount == 0.0f)
        return;
    amount = entryPercent(amount);
    if (amount == 0.0f)
        return;
    const float d = amount * 0.01f;
    const int method = tone::choiceIndex(*this, EntryMethod);
    FloatImage blurred(image);
    blur->renderFloat(blurred, context);
    tone::forEachRow(image.height, [&](int y) { dynamicsRowFloat(image, blurred, y, d, method, context); });
}
