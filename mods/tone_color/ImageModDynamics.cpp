// The "Dynamics" effect.

#include "mods/tone_color/ImageModDynamics.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/tone_color/ToneKernels.h"

namespace {
// Indices into the parameter list; they must match the order of the addParameter calls in the
// constructor.
enum { EntryAmount = 0, EntryRadius = 1, EntryMethod = 2 };

// An Amount a filter file left outside 0..100 (or NaN) is taken at the nearest limit, so the
// kernels never see a negative or runaway strength.
float entryPercent(float v)
{
    // Written as a negated test because every comparison with NaN is false: NaN ends here as 0, as
    // does -5, while 140 becomes 100 below.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 100.0f ? v : 100.0f;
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

    tone::addFloatKeys(*this, amountEntry, "0 75 0", 3.0f);
    tone::addFloatKeys(*this, radiusEntry, "30 60", 2.55f);
    tone::addFloatKeys(*this, methodEntry, "0 1", 4.0f); // the two options in turn

    // Created after the entries because the sync reads Radius. Until this line blur is null, which
    // is why syncBlurRadius and tileMargin test it.
    blur = new ImageModBlur(0.0f, 100.0f, 0);
    syncBlurRadius();
}

ImageModDynamics::~ImageModDynamics()
{
    // The header only forward-declares ImageModBlur, so the delete belongs here, where the full
    // type is included.
    delete blur;
}

// A new instance starts at Amount 0, at which the renders return without touching the image.
ImageMod* ImageModDynamics::createInstance() const
{
    return new ImageModDynamics(0.0f, 50.0f, 0);
}

void ImageModDynamics::copyFrom(const ImageMod& other)
{
    // The base copy must come first, so that the sync reads Radius as it stands after the copy.
    // The blur object stays this mod's own.
    ImageMod::copyFrom(other);
    syncBlurRadius();
}

// The index is ignored: any entry change sets the blur's radius again, which costs little and
// cannot miss a change to Radius.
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
    // The margin comes from the blur and so follows the Radius last synced into it.
    return blur ? blur->tileMargin(width, height, scale) : 0;
}

namespace {

void blurWith(ImageModBlur& blur, ByteImage& image, const ApplyContext* context) { blur.render8(image, context); }
void blurWith(ImageModBlur& blur, FloatImage& image, const ApplyContext* context) { blur.renderFloat(image, context); }

void dynamicsRow(ByteImage& image, const ByteImage& blurred, int y, float d, int method, const ApplyContext* context)
{
    dynamicsRow8(image, blurred, y, d, method, context);
}
void dynamicsRow(FloatImage& image, const FloatImage& blurred, int y, float d, int method, const ApplyContext* context)
{
    dynamicsRowFloat(image, blurred, y, d, method, context);
}

// The render of either sample type: the kernel over rows against a copy of the image that
// the owned blur made the local mean (mixed back by the mask inside the blur).
template <typename Image>
void renderDynamics(const ImageMod& mod, ImageModBlur& blur, Image& image, const ApplyContext* context)
{
    if (!tone::holdsFloat(mod, EntryAmount))
        return;
    float amount = tone::floatValue(mod, EntryAmount);
    if (amount == 0.0f)
        return;
    amount = entryPercent(amount);
    // Tested again after the clamp: a negative or NaN Amount passes the first test and becomes 0
    // only in entryPercent. Leaving here spares the copy and the blur.
    if (amount == 0.0f)
        return;
    // Percent to fraction, so d lies above 0 and at most 1: Amount 75 gives 0.75.
    const float d = amount * 0.01f;
    const int method = tone::choiceIndex(mod, EntryMethod);
    // The blur works on a copy because the rows need the unblurred image beside it. It must finish
    // before the first row starts.
    Image blurred(image);
    blurWith(blur, blurred, context);
    tone::forEachRow(image.height, [&](int y) { dynamicsRow(image, blurred, y, d, method, context); });
}

} // namespace

void ImageModDynamics::render8(ByteImage& image, const ApplyContext* context)
{
    renderDynamics(*this, *blur, image, context);
}

void ImageModDynamics::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderDynamics(*this, *blur, image, context);
}
