/*
 * Multiplies each pixel's alpha by a factor from 0 to 1 that grows with its distance from the key
 * colour in hue, saturation and value. Both render methods pass through renderErase, which
 * converts the key once, then handles the rows in parallel. Version 1 uses a fifth-root distance
 * with a straight ramp; other versions use a weighted square-root distance with a smooth curve. A
 * mask, when present, blends the factor back towards 1 where it does not select.
 */
#include "mods/utility/ImageModErase.h"

#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/ImageModSelector.h"
#include "platform/Parallel.h"

namespace {

ModParameter amountEntry(const char* name)
{
    ModParameter p{GrowString(name), true};
    p.setFloat(0.1f, 0.0f, 1.0f, true, true);
    return p;
}

// Hue difference folded onto the shorter way round the circle.
float hueDistance(float a, float b)
{
    // Hues 350 and 10 differ by 340 directly but by 20 across the zero point.
    const float d = std::fabs(a - b);
    return std::fmin(d, 360.0f - d);
}

template <typename T>
void renderErase(const ImageModErase& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    // The loop writes alpha through p[3], so an image with fewer than four channels is left as it
    // is.
    if (image.fPixelWidth < 4 || !image.data || image.width <= 0 || image.height <= 0)
        return;
    const ImageModVariableDataColor* key = mod.colorEntry ? mod.colorEntry->asColor() : nullptr;
    const ColorRGBA keyColor = key ? key->color : ColorRGBA();
    const float tolerance = mod.toleranceEntry ? heldFloatParameterValue(*mod.toleranceEntry) : 0.0f;
    const float falloff = mod.falloffEntry ? heldFloatParameterValue(*mod.falloffEntry) : 0.0f;
    // Squaring gives fine control near zero: a falloff of 0.1 acts as 0.01.
    const float falloff2 = falloff * falloff;
    const bool legacy = mod.version == 1;

    float keyHue = 0.0f, keySaturation = 0.0f, keyValue = 0.0f;
    if (legacy)
        keyColor.toHSV(keyHue, keySaturation, keyValue);
    else
        rgbComponentsToHsv(keyColor.r, keyColor.g, keyColor.b, &keyHue, &keySaturation, &keyValue);
    // The distance from which a pixel is fully kept. With tolerance and falloff both 0.1 this is
    // 0.9 x 0.01 + 0.1 = 0.109, so the soft zone runs from 0.1 to 0.109.
    const float outer = (1.0f - tolerance) * falloff2 + tolerance;
    const float ramp = outer - tolerance;
    const float softWidth = (1.0f - tolerance) * falloff2;

    const ImageModSelector* mask = context ? context->mask : nullptr;
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    const int channels = image.fPixelWidth;
    const int width = image.width;
    platform::parallelFor(0, image.height, [&](int y) {
        T* p = image.row(y);
        for (int x = 0; x < width; ++x, p += channels) {
            float hue = 0.0f, saturation = 0.0f, value = 0.0f;
            float keep;
            if (legacy) {
                if constexpr (std::is_same_v<T, uint8_t>)
                    rgbToHsv8(p, &hue, &saturation, &value);
                else
                    rgbToHsvF(p, &hue, &saturation, &value);
                const float dh = hueDistance(hue, keyHue);
                const float ds = std::fabs(saturation - keySaturation);
                const float dv = std::fabs(value - keyValue);
                const float sum = dh * dh * 3.0864197e-5f + ds * ds + dv * dv * 1.5378702e-5f;
                // The fifth root lifts small distances strongly: a sum of 0.003 gives about 0.25,
                // so the same tolerance takes in far less here than the version 2 formula would
                // suggest.
                const float t = float(std::pow(double(sum) / 3.0, 0.2));
                // With falloff 0 the outer limit equals the tolerance, so one of the first two
                // branches is taken and the division by a zero ramp is not reached.
                if (t <= tolerance)
                    keep = 0.0f;
                else if (t >= outer)
                    keep = 1.0f;
                else
                    keep = (t - tolerance) / ramp;
            } else {
                rgbComponentsToHsv(float(p[0]), float(p[1]), float(p[2]), &hue, &saturation, &value);
                const float dh = hueDistance(hue, keyHue);
                const float ds = std::fabs(saturation - keySaturation);
                const float dv = std::fabs(value - keyValue);
                const float t = std::sqrt((dv * dv + ds * ds) * 0.2f + dh * dh * 1.851852e-5f);
                // A distance equal to the tolerance counts as inside, so an exact match with the
                // key is erased even at tolerance 0.
                if (t <= tolerance) {
                    keep = 0.0f;
                } else if (falloff2 == 0.0f) {
                    // Falloff 0 makes a hard edge; it is split off because softWidth would be 0.
                    keep = 1.0f;
                } else {
                    float s = (t - tolerance) / softWidth;
                    // At tolerance 1 softWidth is 0 as well, and the infinite quotient is brought
                    // back to 1 here.
                    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
                    // An S-curve with flat ends, so the soft zone meets both sides without a
                    // visible step: s = 0.25 gives 0.15625.
                    keep = (3.0f - 2.0f * s) * s * s;
                }
            }
            if (mask) {
                float m;
                if constexpr (std::is_same_v<T, uint8_t>)
                    m = mask->maskValue8(image, x, y, geometry);
                else
                    m = mask->maskValueFloat(image, x, y, geometry);
                // Mask 0 keeps the alpha unchanged and mask 1 applies the full factor; at 0.5 a
                // pixel that would vanish keeps half its alpha.
                keep = m * keep + (1.0f - m);
            }
            // Scales the existing alpha, so transparency from earlier steps is kept; the colour
            // channels are not touched.
            storeSample(p[3], float(p[3]) * keep);
        }
    });
}

} // namespace

ImageModErase::ImageModErase(const ColorRGBA& keyColor) : ImageMod(GrowString("Chroma Key"), GrowString("Chroma Key"))
{
    description = GrowString("Adjust the transparency of pixels for a selected color range. You can use masks like "
                             "the HSV mask to increase accuracy.");
    ModParameter color{GrowString("Color"), true};
    color.setColor(keyColor);
    colorEntry = addParameter(color);
    toleranceEntry = addParameter(amountEntry("Tolerance"));
    falloffEntry = addParameter(amountEntry("Falloff"));
    // New instances take the newer distance; renderErase uses the older one for a version of
    // exactly 1.
    version = 2;
}

ImageMod* ImageModErase::createInstance() const
{
    return new ImageModErase(ColorRGBA(0.0f, 255.0f, 0.0f, 255.0f));
}

ModParameter* ImageModErase::amountParameter() { return falloffEntry; }

void ImageModErase::render8(ByteImage& image, const ApplyContext* context) { renderErase(*this, image, context); }

void ImageModErase::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderErase(*this, image, context);
}
