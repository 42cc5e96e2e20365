/*
 * Shifts red, green and blue by signed offsets, with one amount scaling all three. Both render
 * overrides go through renderBalance, which reads the entries once, folds the amount into three
 * offsets and passes each row to the public row functions. Those share the balanceRow template, so
 * byte and float images follow the same steps. A mask, when there is one, scales the offsets again
 * pixel by pixel.
 */
#include "mods/tone_color/ImageModColorBalance.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ColorEffectSupport.h"

ImageModColorBalance::ImageModColorBalance(float amount, float red, float green, float blue)
    : ImageMod(GrowString("Color Balance"), GrowString(""))
{
    description = GrowString("Balance overall color by dragging individual Red, Green, and Blue sliders.");
    // The order of these four calls sets the indices 0 to 3 that renderBalance reads by number; an
    // entry added ahead of them would shift those readings.
    ModParameter* amountEntry = addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true, false));
    ModParameter* redEntry = addParameter(tone::floatEntry("Red", red, -255.0f, 255.0f, false));
    ModParameter* greenEntry = addParameter(tone::floatEntry("Green", green, -255.0f, 255.0f, false));
    ModParameter* blueEntry = addParameter(tone::floatEntry("Blue", blue, -255.0f, 255.0f, false));
    tone::addFloatKeys(*this, amountEntry, ".5 1 .5", 2.554);
    tone::addFloatKeys(*this, redEntry, "-50 50 -50", 2.376);
    tone::addFloatKeys(*this, greenEntry, "50 -50 50", 2.786);
    tone::addFloatKeys(*this, blueEntry, "-50 50 -50", 3.05);
}

ImageMod* ImageModColorBalance::createInstance() const { return new ImageModColorBalance(1.0f, 0.0f, 0.0f, 0.0f); }

namespace {

template <typename T>
void balanceRow(int y, ImageBuffer<T>& image, const float* offsets, const ImageModSelector* mask,
                const RenderGeometry* geometry)
{
    const int channels = image.fPixelWidth;
    // An image with fewer than three channels takes only the first offsets; a fourth channel is
    // stepped over and keeps its value.
    const int n = channels < 3 ? channels : 3;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float m = mask ? tone::maskValue(mask, image, x, y, geometry) : 1.0f;
        for (int c = 0; c < n; ++c) {
            // With an offset of 50 and a mask value of 0.5, a sample of 100 becomes 125; unmasked
            // it becomes 150.
            const float o = mask ? offsets[c] * m : offsets[c];
            storeSample(p[c], clampSample(static_cast<float>(p[c]) + o));
        }
    }
}

template <typename T>
void renderBalance(ImageModColorBalance& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float amount = tone::floatValue(mod, 0);
    // Red 100 at Amount 0.5 gives an offset of 50.
    const float offsets[3] = {tone::floatValue(mod, 1) * amount, tone::floatValue(mod, 2) * amount,
                              tone::floatValue(mod, 3) * amount};
    // Returning here leaves the samples exactly as they are, without even the clamp in balanceRow.
    if (amount == 0.0f || (offsets[0] == 0.0f && offsets[1] == 0.0f && offsets[2] == 0.0f))
        return;
    if (!image.data || image.fPixelWidth < 1)
        return;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    // The lambda holds the local offsets by reference, so it must not be kept beyond this call.
    tone::forEachRow(image.height, [&](int y) {
        if constexpr (std::is_same_v<T, uint8_t>)
            ImageModColorBalance::balanceRow8(y, image, offsets, mask, geometry);
        else
            ImageModColorBalance::balanceRowFloat(y, image, offsets, mask, geometry);
    });
}

} // namespace

void ImageModColorBalance::balanceRow8(int y, ByteImage& image, const float* offsets, const ImageModSelector* mask,
                                       const RenderGeometry* geometry)
{
    balanceRow(y, image, offsets, mask, geometry);
}

void ImageModColorBalance::balanceRowFloat(int y, FloatImage& image, const float* offsets,
                                           const ImageModSelector* mask, const RenderGeometry* geometry)
{
    balanceRow(y, image, offsets, mask, geometry);
}

void ImageModColorBalance::render8(ByteImage& image, const ApplyContext* context)
{
    renderBalance(*this, image, context);
}

void ImageModColorBalance::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderBalance(*this, image, context);
}
