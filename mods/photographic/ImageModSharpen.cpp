// The "Sharpen" effect. Both renders form the high-pass in float with its sign, the 8-bit
// one from its samples taken as floats: an 8-bit convolution would cut the negative part
// of the response and leave dark lines unsharpened.

#include "mods/photographic/ImageModSharpen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/PhotographicSupport.h"
#include "mods/tone_color/ToneKernels.h"
#include "platform/Parallel.h"

namespace {

using photographic::framesFor;
using photographic::valueWithin;

enum { EntryAmount = 0 };

// The kernel's half-size for a scale: ceil(0.5 / scale). A scale that is not a positive
// number counts as full resolution; a tiny one (an image enlarged thousands of times, as
// no render makes) is held to a 129 x 129 kernel.
int halfSize(float scale)
{
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 1.0f;
    const float h = std::ceil(0.5f * (1.0f / scale));
    return h < 64.0f ? int(h) : 64;
}

float renderScale(float imageScale, const ApplyContext* context)
{
    return context && context->geometry ? context->geometry->scale : imageScale;
}

// The image's samples as floats (the float image itself needs no copy).
const FloatImage& asFloat(const FloatImage& image, FloatImage&) { return image; }
const FloatImage& asFloat(const ByteImage& image, FloatImage& holder)
{
    holder.resize(image.width, image.height, image.fPixelWidth);
    const size_t n = image.sampleCount();
    for (size_t i = 0; i < n; ++i)
        holder.data[i] = float(image.data[i]);
    return holder;
}

template <typename T>
void renderSharpen(const ImageModSharpen& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float s = mod.strength();
    if (s == 0.0f || !image.data || image.width <= 0 || image.height <= 0)
        return;
    std::vector<float> kernel;
    const int n = mod.kernelFor(renderScale(image.scale, context), kernel);
    FloatImage samples;
    const FloatImage& source = asFloat(image, samples);
    FloatImage highPass(0, 0, image.fPixelWidth);
    source.convolve(kernel.data(), n, n, highPass);
    samples.resize(0, 0); // the 8-bit copy is no longer needed

    const ImageModSelector* mask = context ? context->mask : nullptr;
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    const int width = image.width, channels = image.fPixelWidth;
    auto row = [&](int y) {
        T* p = image.row(y);
        const float* h = highPass.row(y);
        for (int x = 0; x < width; ++x, p += channels, h += channels) {
            const float m = mask ? tone::maskValue(mask, image, x, y, geometry) * s : s;
            for (int k = 0; k < channels; ++k)
                storeSample(p[k], clampSample(float(p[k]) + h[k] * m));
        }
    };
    if (image.height == 1)
        row(0);
    else
        platform::parallelFor(0, image.height, row);
}

} // namespace

ImageModSharpen::ImageModSharpen(float amount, int32_t versionNumber) : ImageMod("Sharpen", "")
{
    ModParameter a("Amount", true);
    a.setFloat(amount, 0.0f, 100.0f, true, true);
    ModParameter* amountEntry = addParameter(a);
    description = "Sharpen the image using the specified amount.";
    ImageMod::setVersion(versionNumber);
    animators.push(new ImageModVarAnimatorFloat(amountEntry, "0 100 0", framesFor(3.0f, frameInterval())));
}

ImageMod* ImageModSharpen::createInstance() const
{
    return new ImageModSharpen(50.0f, 2);
}

float ImageModSharpen::strength() const
{
    const float amount = valueWithin(*this, EntryAmount, 0.0f, 100.0f);
    float s = amount * 0.01f;
    if (version >= 2)
        s = s * std::sqrt(s);
    return s;
}

int ImageModSharpen::kernelFor(float scale, std::vector<float>& kernel) const
{
    const int half = halfSize(scale);
    const int n = 2 * half + 1;
    const float d = !(scale > 0.0f) || !std::isfinite(scale) ? 1.0f : scale;
    const float side = version >= 2 ? -1.0f / d : -1.0f;
    kernel.assign(size_t(n) * size_t(n), side);
    kernel[size_t(half) * size_t(n) + size_t(half)] = version >= 2 ? float(n * n - 1) / d : float(n * n - 1);
    return n;
}

int32_t ImageModSharpen::tileMargin(int32_t, int32_t, float scale) const
{
    return halfSize(scale);
}

void ImageModSharpen::render8(ByteImage& image, const ApplyContext* context)
{
    renderSharpen(*this, image, context);
}

void ImageModSharpen::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderSharpen(*this, image, context);
}
