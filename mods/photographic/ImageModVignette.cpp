// The "Vignette" effect.

#include "mods/photographic/ImageModVignette.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/PhotographicSupport.h"
#include "mods/tone_color/ToneKernels.h"
#include "mods/photographic/FrameFalloff.h"
#include "platform/Parallel.h"

namespace {

using photographic::framesFor;
using photographic::valueWithin;

enum { EntryAmount = 0, EntrySharpness = 1, EntryRadius = 2, EntryCenter = 3 };

template <typename T>
std::unique_ptr<StageRows<T>> prepareVignette(const ImageModVignette& mod, const ImageBuffer<T>& image,
                                              const ApplyContext* context)
{
    const ModParameter* amountEntry = mod.parameterAt(EntryAmount);
    if (!amountEntry || !amountEntry->asFloat())
        return nullptr;
    const float amount = valueWithin(mod, EntryAmount, -1.0f, 1.0f);
    if (amount == 0.0f || !image.data || image.width <= 0 || image.height <= 0)
        return nullptr;
    const float k = falloffExponent(heldFloatParameterValue(*mod.parameterAt(EntrySharpness)));
    const float radius = valueWithin(mod, EntryRadius, 0.0f, 2.0f);
    const FalloffFrame frame = falloffFrame(image.width, image.height, image.scale, context, mod.centerEntry);
    const float reach = falloffReach(frame, 2.0f * radius);
    const ImageModSelector* mask = context ? context->mask : nullptr;
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    const int width = image.width;
    const int colours = std::min(image.fPixelWidth, 3);
    const int64_t cx = frame.centreX, cy = frame.centreY;

    // Columns at the same distance from the centre column get the same strength: a row
    // works it out once per distance (half the powers when the centre is in the picture).
    const int64_t nearest = cx < 0 ? -cx : (cx >= width ? cx - (width - 1) : 0);
    const int64_t farthest = std::max<int64_t>(std::abs(cx), std::abs(int64_t(width - 1) - cx));
    const size_t distances = size_t(farthest - nearest + 1);
    const auto power = std::make_shared<const exactpow::FixedPowf>(k);
    return tone::blockRows<T>([=](ImageBuffer<T>& im, int first, int last) {
        thread_local std::vector<float> strengths, scratch;
        if (strengths.size() < distances) {
            strengths.resize(distances);
            scratch.resize(3 * distances);
        }
        float* const ratios = scratch.data() + 2 * distances;
        for (int y = first; y < last; ++y) {
            const float dy = float(int64_t(y) - cy);
            for (size_t i = 0; i < distances; ++i) {
                const float dx = float(nearest + int64_t(i));
                const float d = std::sqrt(dx * dx + dy * dy);
                ratios[i] = distanceRatio(d, reach);
            }
            falloffWeights(ratios, strengths.data(), int(distances), *power, scratch.data());
            T* p = im.row(y);
            for (int x = 0; x < width; ++x, p += im.fPixelWidth) {
                const float e = strengths[size_t(std::abs(int64_t(x) - cx) - nearest)];
                float b = amount;
                if (mask)
                    b = tone::maskValue(mask, im, x, y, geometry) * amount;
                const float change = e * b * 255.0f;
                for (int c = 0; c < colours; ++c)
                    storeSample(p[c], clampSample(float(p[c]) - change));
            }
        }
    });
}

} // namespace

ImageModVignette::ImageModVignette(float amount, float sharpness, float radius) : ImageMod("Vignette", "")
{
    ModParameter a("Amount", true);
    a.setFloat(amount, -1.0f, 1.0f, true, true);
    ImageModVariableDataFloat* af = a.asFloat();
    af->displayMinimum = -100.0f;
    af->displayMaximum = 100.0f;
    af->useDisplayRange = true;
    ModParameter* amountEntry = addParameter(a);

    ModParameter s("Sharpness", true);
    s.setFloat(sharpness, 0.0f, 100.0f, true, true);
    s.setAlias("Falloff");
    ModParameter* sharpnessEntry = addParameter(s);

    ModParameter r("Radius", true);
    r.setFloat(radius, 0.0f, 2.0f, true, true);
    ModParameter* radiusEntry = addParameter(r);

    ModParameter c("Center", true);
    c.value = new ImageModVariableDataPixel(-1.0f, -1.0f, true, true);
    c.controlStyle = 13;
    centerEntry = addParameter(c);

    description = "Simulate vignetting around the corners of the image. Falloff and Radius affect the "
                  "intensity and size of the effect.";

    animators.push(new ImageModVarAnimatorFloat(amountEntry, ".5 1 .5", framesFor(2.348f, frameInterval())));
    animators.push(new ImageModVarAnimatorFloat(sharpnessEntry, "30 70 30", framesFor(1.961f, frameInterval())));
    animators.push(new ImageModVarAnimatorFloat(radiusEntry, ".75 1.2 .75", framesFor(2.844f, frameInterval())));
}

ImageMod* ImageModVignette::createInstance() const
{
    return new ImageModVignette(1.0f, 50.0f, 1.0f);
}

std::unique_ptr<StageRows<float>> ImageModVignette::prepareRows(const FloatImage& image, const ApplyContext* context) const
{
    return prepareVignette(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModVignette::prepareRows(const ByteImage& image, const ApplyContext* context) const
{
    return prepareVignette(*this, image, context);
}

void ImageModVignette::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModVignette::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
