/*
 * Moves each pixel's colour samples towards or away from the pixel's own grey level, by a factor
 * read from a curve at the pixel's hue. The two render methods each pass a static row function to
 * a shared helper, and both row functions end in the one template saturateRow, so 8-bit and float
 * images go through the same arithmetic. A row call works from its arguments and writes row y
 * only, keeping nothing between rows.
 */
#include "mods/tone_color/ImageModSaturationCurve.h"

#include <cmath>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ColorEffectSupport.h"

ImageModSaturationCurve::ImageModSaturationCurve(float amount, Curve region, int version)
    : ImageMod(GrowString("Saturation Curve"), GrowString("Hue Saturation"))
{
    description = GrowString("Adjust the saturation of selected hues using a curve editor.");
    addParameter(colorfx::hueAmountEntry("Amount", amount));
    ModParameter* regionEntry = addParameter(colorfx::hueRegionEntry(region));
    GrowStringArray tracks{GrowString("0 .25"), GrowString(".25 .5"), GrowString(".5 .75"), GrowString(".75 .5"),
                           GrowString("1 .25")};
    colorfx::addHueRegionAnimators(*this, regionEntry, tracks);
    this->version = version;
}

ImageMod* ImageModSaturationCurve::createInstance() const
{
    ImageMod* mod = new ImageModSaturationCurve(1.0f, Curve("0 .5 .25 .5 .5 .5 .75 .5 1 .5"), 3);
    // The new mod starts from default settings, but must take over this one's version or its
    // pixels would go through version 3's formula.
    mod->setVersion(version);
    return mod;
}

namespace {

template <typename T>
void saturateRow(int y, const Curve& region, ImageBuffer<T>& image, float amount, int version,
                 const ImageModSelector* mask, const RenderGeometry* geometry)
{
    const int channels = image.fPixelWidth;
    // At most three samples are written, so a fourth channel keeps its value.
    const int n = channels < 3 ? channels : 3;
    const bool rms = (version == 2 || version == 3) && channels >= 3;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float c = mask ? amount * tone::maskValue(mask, image, x, y, geometry) : amount;
        const float u = colorfx::hueCurveValue(region, colorfx::pixelHsv(p, channels).hue);
        float f;
        if (version == 3) {
            // Version 3 raises the distance from the middle to the power 1.5 and puts its sign
            // back, which softens small moves: u = .75 gives d = .354 and f = 1.354, where the
            // other versions give 1.5.
            const float v = 2.0f * u;
            float d;
            if (v > 1.0f) {
                const float base = v - 1.0f;
                d = std::sqrt(base) * base;
            } else {
                const float base = 1.0f - v;
                d = -(std::sqrt(base) * base);
            }
            const float g = (d + 1.0f) * 0.5f;
            // The scale stays just under 2 so that u = 1 at full strength leaves 2 - e above zero
            // in the division below.
            f = static_cast<float>(double(g) * 1.99999);
        } else {
            f = static_cast<float>(double(u) * 1.99999);
        }
        // The strength scales the factor's distance from 1. A result above 1 then goes through the
        // reciprocal, so 1.5 becomes 2, while one below 1 is used as it is, down to grey at 0.
        float e = (f - 1.0f) * c + 1.0f;
        if (e > 1.0f)
            e = 1.0f / (2.0f - e);
        // A factor of 1 (mask strength 0, curve at its middle) keeps the pixel exactly.
        if (e == 1.0f)
            continue;
        if (rms) {
            const double r = p[0], g = p[1], b = p[2];
            // The weights add up to 1, so three equal samples are their own grey; (200, 0, 0)
            // gives about 109.
            const float a = static_cast<float>(std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b));
            for (int i = 0; i < 3; ++i)
                storeSample(p[i], clampSample(a + (static_cast<float>(p[i]) - a) * e));
        } else {
            const float a = pixelLuma(p, channels);
            for (int i = 0; i < n; ++i)
                storeSample(p[i], clampSample(static_cast<float>(p[i]) * e + a * (1.0f - e)));
        }
    }
}

} // namespace

void ImageModSaturationCurve::saturateRow8(int y, const Curve& region, ByteImage& image, float amount, int version,
                                           const ImageModSelector* mask, const RenderGeometry* geometry)
{
    saturateRow(y, region, image, amount, version, mask, geometry);
}

void ImageModSaturationCurve::saturateRowFloat(int y, const Curve& region, FloatImage& image, float amount,
                                               int version, const ImageModSelector* mask,
                                               const RenderGeometry* geometry)
{
    saturateRow(y, region, image, amount, version, mask, geometry);
}

void ImageModSaturationCurve::render8(ByteImage& image, const ApplyContext* context)
{
    colorfx::renderHueCurveRows(*this, image, context, saturateRow8);
}

void ImageModSaturationCurve::renderFloat(FloatImage& image, const ApplyContext* context)
{
    colorfx::renderHueCurveRows(*this, image, context, saturateRowFloat);
}
