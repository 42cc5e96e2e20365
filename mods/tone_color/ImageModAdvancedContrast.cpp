/*
 * Pushes tones away from or toward a centre level by a power curve, measured on the samples
 * themselves, luma, HSV value or HSL lightness. Both render entries go to one template, which
 * picks between two paths. Without a mask, the RGB method maps samples through precomputed levels
 * in blocks of pixels. The other cases go pixel by pixel with an exponent handed in for each
 * pixel, and convert to the chosen measure and back.
 */
#include "mods/tone_color/ImageModAdvancedContrast.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"

// The order of the addParameter calls is fixed: the renderer reads amount, centre and method by
// the positions 0, 1 and 2.
ImageModAdvancedContrast::ImageModAdvancedContrast(float amount, float center, int method)
    : ImageMod(GrowString("Advanced Contrast"), GrowString(""))
{
    description = GrowString(
        "Adjust contrast based on different brightness algorithms. The Contrast Origin slider determines the "
        "brightness value from which the contrast emanates.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    ModParameter* c = addParameter(tone::contrastCenterEntry(center));
    const GrowStringArray methods{GrowString("RGB"), GrowString("Luminance"), GrowString("Value"),
                                  GrowString("Lightness")};
    ModParameter* m = addParameter(tone::choiceEntry("Method", methods, method));
    tone::addFloatKeys(*this, a, "1.6 .7 1.6", 3.0);
    tone::addFloatKeys(*this, c, "90 165 90", 4.513);
    addFloatAnimator(m, methods, 4 * 3.0f);
}

// A new instance starts at the neutral amount 1, which renders nothing; the values of this object
// are not carried over.
ImageMod* ImageModAdvancedContrast::createInstance() const { return new ImageModAdvancedContrast(1.0f, 90.0f, 0); }

namespace {

template <typename T>
void renderAdvancedContrast(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float a = tone::floatValue(mod, 0);
    if (a == 1.0f || !image.data)
        return;
    const float center = tone::floatValue(mod, 1);
    const int method = tone::choiceIndex(mod, 2);
    if (method < 0 || method > 3)
        return; // no other measure exists: every pixel would be left as it is
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    // HSV value and HSL lightness run 0..1 here, so the centre is divided by 255 for them: 90
    // becomes about 0.353. RGB and luma use the centre as it is.
    const float unitCenter = center * 0.003921569f;
    if (method == 0 && !mask) {
        // Every sample goes through the same curve: its result depends on its value alone,
        // so the 256 levels of an 8-bit photo are computed once (and other repeated samples
        // are remembered per task) instead of a power per sample.
        const float g = tone::contrastExponent(a);
        const auto exact = [center, g](T sample) {
            const float v = static_cast<float>(sample);
            if (v == center)
                return sample;
            T out;
            storeSample(out, tone::contrastMap(v, center, g, 255.0f));
            return out;
        };
        // Pixels are counted straight across row ends, so this path relies on rows lying one after
        // another without gaps. The 64-bit product keeps the count of a very large image from
        // overflowing an int.
        const int64_t pixels = int64_t(image.width) * image.height;
        if constexpr (std::is_same_v<T, uint8_t>) {
            const auto levels = tone::makeSampleMemo<uint8_t>(exact);
            tone::forEachPixelBlock(pixels, [&](int64_t first, int64_t last) {
                uint8_t* p = image.data + first * channels;
                for (int64_t i = first; i < last; ++i, p += channels)
                    for (int c = 0; c < colour; ++c)
                        p[c] = levels(p[c]);
            });
        } else {
            const auto levels = tone::makeLevelTable(exact);
            tone::forEachPixelBlock(pixels, [&](int64_t first, int64_t last) {
                // The memo is changed as it is used, so each block makes its own; the level table
                // is shared by the blocks.
                auto memo = tone::makeSampleMemo<float>(exact);
                float* p = image.data + first * channels;
                // With no channel besides colour, the block is one plain run of samples: 100 RGB
                // pixels are 300 samples. Otherwise the loop below steps over the extra channels
                // and leaves them as they were.
                if (channels == colour) {
                    levels.apply(p, (last - first) * channels, memo);
                    return;
                }
                for (int64_t i = first; i < last; ++i, p += channels)
                    for (int c = 0; c < colour; ++c)
                        p[c] = levels(p[c], memo);
            });
        }
        return;
    }
    tone::forEachContrastPixel(image, a, mask, geometry, [&](T* p, float g) {
        if (method == 0) {
            tone::contrastSamples(p, colour, center, g);
        } else if (method == 1) {
            // Only the luma is mapped; setLuminance then moves the pixel to the new luma. A pixel
            // already at the centre is not touched.
            const float l = pixelLuma(p, channels);
            if (l != center)
                image.setLuminance(p, tone::contrastMap(l, center, g, 255.0f));
        } else {
            // HSV and HSL need three samples; a grey pixel (with or without alpha) lends
            // its first one and takes back the first result only.
            const int n = colour >= 3 ? 3 : 1;
            // For a grey sample of 120 this gives 120, 120, 120, so the conversions below read
            // three valid samples whatever the layout.
            T rgb[3] = {p[0], p[0], p[0]};
            for (int c = 1; c < n; ++c)
                rgb[c] = p[c];
            float h, s, v;
            if constexpr (std::is_same_v<T, uint8_t>) {
                if (method == 2)
                    rgbToHsv8(rgb, &h, &s, &v);
                else
                    rgbToHsl8(rgb, &h, &s, &v);
            } else {
                if (method == 2)
                    rgbToHsvF(rgb, &h, &s, &v);
                else
                    rgbToHslF(rgb, &h, &s, &v);
            }
            if (v == unitCenter)
                return;
            // The ceiling is 1 rather than 255 to match the unit scale of v and unitCenter. Hue
            // and saturation go back unchanged, so only the chosen measure moves.
            const float mapped = tone::contrastMap(v, unitCenter, g, 1.0f);
            if constexpr (std::is_same_v<T, uint8_t>) {
                if (method == 2)
                    hsvToRgb8(h, s, mapped, rgb);
                else
                    hslToRgb8(h, s, mapped, rgb);
            } else {
                if (method == 2)
                    hsvToRgbF(h, s, mapped, rgb);
                else
                    hslToRgbF(h, s, mapped, rgb);
            }
            for (int c = 0; c < n; ++c)
                p[c] = rgb[c];
        }
    });
}

} // namespace

void ImageModAdvancedContrast::render8(ByteImage& image, const ApplyContext* context)
{
    renderAdvancedContrast(*this, image, context);
}

void ImageModAdvancedContrast::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderAdvancedContrast(*this, image, context);
}
