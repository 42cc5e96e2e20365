/*
 * Supplies the default behaviour of masks, which answer a strength per pixel instead of changing
 * the picture, and two masks built from other masks. A render first calls prepareMask, then asks
 * for strengths from parallel row loops, so the value methods must not write shared state. The
 * preview blends a colour into the image by those strengths. The pointer array multiplies the
 * strengths of masks it does not own, while the bitmap mask stores another mask's strengths so
 * that they can be read back after the image has changed.
 */
#include "mods/ImageModSelector.h"

#include <cmath>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "platform/Parallel.h"

// Copies the numbers and keeps no reference to the image, so a target may outlive the buffer it
// was built from.
MaskTarget::MaskTarget(const FloatImage& image)
    : width(image.width),
      height(image.height),
      channels(image.fPixelWidth),
      colorChannels(image.colorChannels),
      scale(image.scale)
{
}

MaskTarget::MaskTarget(const ByteImage& image)
    : width(image.width),
      height(image.height),
      channels(image.fPixelWidth),
      colorChannels(image.colorChannels),
      scale(image.scale)
{
}

// ---- ImageModSelector ----

ImageModSelector::ImageModSelector(const GrowString& name, const GrowString& label) : ImageMod(name, label) {}

// Does not call prepareMask itself; the caller must have done so, or the preview shows stale
// cached values.
void ImageModSelector::renderFloat(FloatImage& image, const ApplyContext* context)
{
    if (!previewColorParameter || !selected)
        return;
    const ImageModVariableDataChoice* choice = previewColorParameter->asChoice();
    const int32_t index = choice ? choice->selectedIndex : 0;
    if (index == 3)
        return;
    if (!image.data || image.width <= 0 || image.height <= 0)
        return;
    // Samples run 0..255 here. Red is the starting colour, so a missing choice (index 0) previews
    // in red.
    float colour[3] = {255.0f, 0.0f, 0.0f};
    if (index == 1) {
        colour[0] = 0.0f;
        colour[1] = 255.0f;
    } else if (index == 2) {
        colour[0] = 0.0f;
        colour[2] = 255.0f;
    }
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    // A grey image has fewer than three samples per pixel; never paint into the next pixel.
    const int32_t painted = image.fPixelWidth < 3 ? image.fPixelWidth : 3;
    auto paintRow = [&](int y) {
        float* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.fPixelWidth) {
            // The strength is taken before the pixel is overwritten, because a mask such as the
            // luminance one reads that pixel. With m = 0.25, a red sample of 100 becomes 75 +
            // 63.75 = 138.75.
            const float m = maskValueFloat(image, x, y, geometry);
            for (int32_t k = 0; k < painted; ++k)
                p[k] = (1.0f - m) * p[k] + m * colour[k];
        }
    };
    if (image.height == 1)
        paintRow(0);
    else
        platform::parallelFor(0, image.height, paintRow);
}

void ImageModSelector::render8(ByteImage&, const ApplyContext*) {}

float ImageModSelector::maskValue8(const ByteImage&, int32_t, int32_t, const RenderGeometry*) const
{
    return 1.0f;
}

float ImageModSelector::maskValueFloat(const FloatImage&, int32_t, int32_t, const RenderGeometry*) const
{
    return 1.0f;
}

void ImageModSelector::prepareMask(const MaskTarget&, const ApplyContext*) {}

void ImageModSelector::reservedSelectorHook() {}

void ImageModSelector::addPreviewColorParameter()
{
    // The option order is the index renderFloat tests: 0 red, 1 green, 2 blue, 3 no preview. Masks
    // that address their entries by number add this one last, so it shifts none of them.
    ModParameter entry("Preview Color", true);
    entry.value = new ImageModVariableDataChoice(
        GrowStringArray{GrowString("Red"), GrowString("Green"), GrowString("Blue"), GrowString("None")}, 0, -1, true);
    previewColorParameter = addParameter(entry);
}

// ---- ImageModSelectorPointerArray ----

ImageModSelectorPointerArray::ImageModSelectorPointerArray()
    : ImageModSelector("Selector Pointer Array", GrowString())
{
}

ImageMod* ImageModSelectorPointerArray::createInstance() const
{
    return new ImageModSelectorPointerArray();
}

float ImageModSelectorPointerArray::maskValue8(const ByteImage& image, int32_t x, int32_t y,
                                               const RenderGeometry* geometry) const
{
    // Starting at 1 makes an empty list neutral. Strengths 0.5 and 0.4 give 0.2, and a mask at 0
    // blocks the pixel whatever the others say. The members must already be prepared, since the
    // array does not pass prepareMask on.
    float m = 1.0f;
    for (int32_t i = 0; i < selectors.count; ++i)
        m *= selectors.items[i]->maskValue8(image, x, y, geometry);
    return m;
}

float ImageModSelectorPointerArray::maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                                                   const RenderGeometry* geometry) const
{
    float m = 1.0f;
    for (int32_t i = 0; i < selectors.count; ++i)
        m *= selectors.items[i]->maskValueFloat(image, x, y, geometry);
    return m;
}

// ---- ImageModBitmapSelector ----

ImageModBitmapSelector::ImageModBitmapSelector() : ImageModSelector("Bitmap Selector", GrowString()) {}

ImageModBitmapSelector::~ImageModBitmapSelector()
{
    delete capturedMask;
    capturedMask = nullptr;
}

ImageMod* ImageModBitmapSelector::createInstance() const
{
    return new ImageModBitmapSelector();
}

namespace {

// The captured strength at (x, y); 0 without a capture and outside it (an effect that
// changed the image size after the capture must not read past the bitmap).
inline float capturedValue(const FloatImage* mask, int32_t x, int32_t y)
{
    if (!mask || !mask->data || x < 0 || y < 0 || x >= mask->width || y >= mask->height)
        return 0.0f;
    // The index is widened to size_t before multiplying, so a large bitmap cannot overflow a
    // 32-bit product.
    return mask->data[(size_t(y) * size_t(mask->width) + size_t(x)) * size_t(mask->fPixelWidth)];
}

// Query runs on several rows at once and must only read. Each row writes its own slice of the
// one-sample-per-pixel buffer, so the rows need no lock.
template <typename Image, typename Query>
FloatImage* captureInto(const Image& image, Query query)
{
    FloatImage* captured = new FloatImage(image.width, image.height, 1);
    captured->colorChannels = 1;
    captured->scale = 1.0f;
    // Without pixel memory the empty image is still returned, and capturedValue then answers 0
    // everywhere.
    if (!captured->data)
        return captured;
    float* out = captured->data;
    const int width = image.width;
    auto captureRow = [&](int y) {
        float* row = out + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            row[x] = query(x, y);
    };
    if (image.height == 1)
        captureRow(0);
    else
        platform::parallelFor(0, image.height, captureRow);
    return captured;
}

} // namespace

float ImageModBitmapSelector::maskValue8(const ByteImage&, int32_t x, int32_t y, const RenderGeometry*) const
{
    return capturedValue(capturedMask, x, y);
}

float ImageModBitmapSelector::maskValueFloat(const FloatImage&, int32_t x, int32_t y, const RenderGeometry*) const
{
    return capturedValue(capturedMask, x, y);
}

void ImageModBitmapSelector::captureMask8(ImageModSelector& mask, const ByteImage& image, const RenderGeometry* geometry)
{
    delete capturedMask;
    // Cleared before the new capture is built: if that throws, the destructor must not delete the
    // old bitmap a second time. The mask has to be prepared by the caller beforehand.
    capturedMask = nullptr;
    capturedMask = captureInto(image, [&](int x, int y) { return mask.maskValue8(image, x, y, geometry); });
}

void ImageModBitmapSelector::captureMaskFloat(ImageModSelector& mask, const FloatImage& image,
                                              const RenderGeometry* geometry)
{
    delete capturedMask;
    capturedMask = nullptr;
    capturedMask = captureInto(image, [&](int x, int y) { return mask.maskValueFloat(image, x, y, geometry); });
}

float selectorFalloff(float t, float pivot, float lowExponent, float highExponent)
{
    // Written as a negated test so that NaN lands here too.
    if (!(t > 0.0f))
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    // With pivot 0.5 and both exponents 2, t = 0.25 gives 0.5² x 0.5 = 0.125 and t = 0.75 gives 1
    // - 0.125 = 0.875. A pivot of 0 always takes the upper branch and a pivot of 1 the lower, so
    // neither divides by zero.
    if (t < pivot)
        return std::pow(t / pivot, lowExponent) * pivot;
    return 1.0f - std::pow((1.0f - t) / (1.0f - pivot), highExponent) * (1.0f - pivot);
}
