// The "Blur" effect.

#include "mods/photographic/ImageModBlur.h"

#include <algorithm>
#include <cmath>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/PhotographicSupport.h"

namespace {

using photographic::framesFor;

enum { EntryAmount = 0, EntryMix = 1, EntryMethod = 2 };

// Amount and Mix are 0..100 entries; a value a filter file left beyond that is taken at the
// nearest limit, so a stored 1e30 blurs like 100 instead of asking for a kernel as wide as
// the picture (a disc of that size would run for hours).
float percentValue(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v < 100.0f ? v : 100.0f;
}

bool readAmount(const ImageMod& mod, float& amount)
{
    const ModParameter* p = mod.parameterAt(EntryAmount);
    if (!p || !p->asFloat())
        return false;
    amount = percentValue(heldFloatParameterValue(*p));
    return true;
}

// The blur's spread for a frame: max(W, H) x A x (A x 0.000002), times 1.5 for Gaussian.
float spread(int32_t width, int32_t height, float amount, int method)
{
    float s = float(std::max(width, height)) * amount * (amount * 0.000002f);
    if (method == 0)
        s *= 1.5f;
    return s;
}

void mixByMask(const ImageModSelector& mask, const ByteImage& u, ByteImage& p, const RenderGeometry* g)
{
    mask.mixByMask8(u, p, g);
}
void mixByMask(const ImageModSelector& mask, const FloatImage& u, FloatImage& p, const RenderGeometry* g)
{
    mask.mixByMaskFloat(u, p, g);
}

template <typename Image>
void renderBlur(const ImageModBlur& mod, Image& image, const ApplyContext* context)
{
    float amount = 0.0f;
    if (!readAmount(mod, amount) || amount == 0.0f)
        return;
    const int method = mod.method();
    int32_t frameW = image.width;
    int32_t frameH = image.height;
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    if (geometry) {
        // The radius follows the whole output frame, not the region being rendered.
        frameW = geometry->outputWidth;
        frameH = geometry->outputHeight;
    }
    const float radius = mod.blurRadius(frameW, frameH);
    const ModParameter* mixEntry = mod.parameterAt(EntryMix);
    const float mixFraction = percentValue(mixEntry ? heldFloatParameterValue(*mixEntry) : 0.0f) * 0.01f;
    ImageModSelector* mask = context ? context->mask : nullptr;
    if (!mask) {
        image.blur(method, radius, mixFraction);
        return;
    }
    Image unprocessed(image);
    image.blur(method, radius, mixFraction);
    mixByMask(*mask, unprocessed, image, geometry);
}

} // namespace

ImageModBlur::ImageModBlur(float amount, float mix, int methodIndex) : ImageMod("Blur", "")
{
    ModParameter a("Amount", true);
    a.setFloat(amount, 0.0f, 100.0f, true, true);
    ModParameter* amountEntry = addParameter(a);

    ModParameter m("Mix", true);
    m.setFloat(mix, 0.0f, 100.0f, true, true);
    ModParameter* mixEntry = addParameter(m);

    const GrowStringArray options{GrowString("Gaussian"), GrowString("Box"), GrowString("Circle")};
    ModParameter c("Blur Method", true);
    c.value = new ImageModVariableDataChoice(options, methodIndex, -1, true);
    ModParameter* methodEntry = addParameter(c);

    description = "Blur the image using the selected blurring method.";

    animators.push(new ImageModVarAnimatorFloat(amountEntry, "65 20 65", framesFor(3.0f, frameInterval())));
    animators.push(new ImageModVarAnimatorFloat(mixEntry, "100 50 100", framesFor(2.571f, frameInterval())));
    // Keys 0 .. n-1 over n x 1.91 s (single precision).
    addFloatAnimator(methodEntry, options, float(options.count) * 1.91f);
}

ImageMod* ImageModBlur::createInstance() const
{
    return new ImageModBlur(0.0f, 100.0f, 0);
}

int32_t ImageModBlur::method() const
{
    const ModParameter* p = parameterAt(EntryMethod);
    const ImageModVariableDataChoice* c = p ? p->asChoice() : nullptr;
    return c ? c->selectedIndex : 0;
}

float ImageModBlur::blurRadius(int32_t frameWidth, int32_t frameHeight) const
{
    float amount = 0.0f;
    if (!readAmount(*this, amount))
        amount = 0.0f;
    return spread(frameWidth, frameHeight, amount, method()) + 1.0f;
}

void ImageModBlur::render8(ByteImage& image, const ApplyContext* context)
{
    renderBlur(*this, image, context);
}

void ImageModBlur::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderBlur(*this, image, context);
}

int32_t ImageModBlur::tileMargin(int32_t width, int32_t height, float /*scale*/) const
{
    float amount = 0.0f;
    if (!readAmount(*this, amount))
        amount = 0.0f;
    const float s = std::ceil(spread(width, height, amount, method()));
    // An Amount read unclamped from a file (huge or NaN) must not overflow the margin:
    // the image blur never reaches farther than the frame's longer side.
    const float limit = float(std::max(std::max(width, height), 0)) + 1.0f;
    if (!(s > 0.0f))
        return 0;
    return s >= limit ? int32_t(limit) : int32_t(s);
}
