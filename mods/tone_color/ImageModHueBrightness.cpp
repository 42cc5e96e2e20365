/*
 * Brightens or darkens pixels according to a curve over hue, where height 0.5 means no change.
 * Both render entry points hand a row function to a shared helper, and those row functions meet in
 * one template that picks the arithmetic by version. Version 2 moves HSL lightness, version 3
 * applies a gamma with a colour step when darkening, and other versions add an equal offset to the
 * colour samples. All of them fade the effect out as saturation falls to zero, so greys hold their
 * tone.
 */
#include "mods/tone_color/ImageModHueBrightness.h"

#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ColorEffectSupport.h"

namespace {

GrowString labelFor(int version) { return GrowString(version >= 3 ? "Hue Exposure" : "Hue Brightness"); }

} // namespace

ImageModHueBrightness::ImageModHueBrightness(float amount, Curve region, int version)
    : ImageMod(GrowString("Hue Brightness"), labelFor(version))
{
    description = GrowString("Adjust the brightness of selected hues using a curve editor.");
    ModParameter* amountEntry = addParameter(colorfx::hueAmountEntry("Amount", amount));
    ModParameter* regionEntry = addParameter(colorfx::hueRegionEntry(region));
    tone::addFloatKeys(*this, amountEntry, ".5 1 .5", 4.431);
    // The first and last points share the height .125 because both ends of the hue axis are the
    // same colour.
    GrowStringArray tracks{GrowString("0 .125"), GrowString(".25 .5"),  GrowString(".375 .875"),
                           GrowString(".625 .875"), GrowString(".75 .5"), GrowString("1 .125")};
    colorfx::addHueRegionAnimators(*this, regionEntry, tracks);
    this->version = version;
}

ImageMod* ImageModHueBrightness::createInstance() const
{
    // Only the version is carried over to the new instance; Amount and the curve start at their
    // defaults.
    ImageMod* mod = new ImageModHueBrightness(1.0f, Curve("0 .5 .25 .5 .5 .5 .75 .5 1 .5"), 3);
    mod->setVersion(version);
    return mod;
}

void ImageModHueBrightness::setVersion(int32_t newVersion)
{
    // The label depends on the version, so both are set together.
    version = newVersion;
    labelText = labelFor(newVersion);
}

namespace {

// Version 2: HSL with the hue by sectors in double precision.
template <typename T>
void brightenHsl(T* p, int channels, const Curve& region, float c)
{
    constexpr float kInv = std::is_same_v<T, uint8_t> ? static_cast<float>(0.00392156862745098) : 0.003921569f;
    const float c0 = static_cast<float>(p[0]);
    const float r = c0 * kInv;
    const float g = (channels >= 3 ? static_cast<float>(p[1]) : c0) * kInv;
    const float b = (channels >= 3 ? static_cast<float>(p[2]) : c0) * kInv;
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    const float delta = mx - mn;
    const float l = (mn + mx) * 0.5f;
    float hue = 0.0f, s = 0.0f;
    // Black and grey pixels skip this block, which would divide by zero for them, and keep hue 0
    // and saturation 0.
    if (l > 0.0f && delta > 0.0f) {
        s = delta / (l > 0.5f ? 2.0f - mx - mn : mx + mn);
        const double rs = (double(mx) - r) / delta;
        const double gs = (double(mx) - g) / delta;
        const double bs = (double(mx) - b) / delta;
        double sector;
        // The largest channel picks a pair of sectors and the smallest picks one of the two; the
        // distances from the maximum place the hue inside it. For 255, 128, 0 red is largest and
        // blue smallest, so the sector is 1 - 0.498 = 0.502, about 30 degrees.
        if (r == mx)
            sector = g == mn ? 5.0 + bs : 1.0 - gs;
        else if (g == mx)
            sector = b == mn ? 1.0 + rs : 3.0 - bs;
        else
            sector = r == mn ? 3.0 + gs : 5.0 - rs;
        hue = static_cast<float>(sector * 60.0);
        // Pure red takes the branch 5 + bs with bs = 1, which lands on 360 and has to wrap to 0.
        if (hue >= 360.0f)
            hue -= 360.0f;
    }
    const float u = colorfx::hueCurveValue(region, hue);
    // At the curve's middle, or at strength 0 (a mask), the pixel is not rewritten.
    if (u == 0.5f || c == 0.0f)
        return;
    // Here w is 0 at black and white and 1 at lightness 0.5. The weight eases in and out with two
    // parabolas that meet at 0.3, where both give 0.3. Lightness 0.25 has w = 0.5 and weight 1 -
    // 0.7 * (0.5 / 0.7)^2, about 0.64.
    const double w = (0.5 - std::fabs(double(l) - 0.5)) * 2.0;
    double toneWeight;
    if (w <= 0.0)
        toneWeight = 0.0;
    else if (w >= 1.0)
        toneWeight = 1.0;
    else if (w < 0.3)
        toneWeight = 0.3 * (w * 3.3333332008785725) * (w * 3.3333332008785725);
    else
        toneWeight = 1.0 - 0.7 * ((1.0 - w) * 1.4285714528998554) * ((1.0 - w) * 1.4285714528998554);
    // The same shape over saturation, with the parabolas meeting at 0.15; saturation 0.5 weighs
    // about 0.71. At saturation 0 the weight is 0, so a grey pixel keeps its lightness whatever
    // the curve says.
    double satWeight;
    if (s <= 0.0f)
        satWeight = 0.0;
    else if (s >= 1.0f)
        satWeight = 1.0;
    else if (s < 0.15f)
        satWeight = 0.15 * (s * 6.666666401757145) * (s * 6.666666401757145);
    else
        satWeight = 1.0 - 0.85 * ((1.0 - s) * 1.176470596485072) * ((1.0 - s) * 1.176470596485072);
    const float a = static_cast<float>(toneWeight);
    const float d = static_cast<float>(satWeight);
    float lightness;
    // The shift is a share of the room left towards white or black, so it cannot overshoot either
    // end for a lightness in 0..1. With full weights and lightness 0.5, u = 0.75 gives 0.75 and u
    // = 0.25 gives 0.25.
    if (u > 0.5f)
        lightness = l + (2.0f * u - 1.0f) * a * c * d * (1.0f - l);
    else
        lightness = l - (1.0f - 2.0f * u) * a * c * d * l;
    if (channels >= 3) {
        if constexpr (std::is_same_v<T, uint8_t>)
            hslToRgb8(hue, s, lightness, p);
        else
            hslToRgbF(hue, s, lightness, p);
    } else {
        storeSample(p[0], lightness * 255.0f);
    }
}

template <typename T>
void brightenRow(int y, const Curve& region, ImageBuffer<T>& image, float amount, int version,
                 const ImageModSelector* mask, const RenderGeometry* geometry)
{
    const int channels = image.fPixelWidth;
    // Caps the offset branch at three samples, so a fourth one is left alone.
    const int n = channels < 3 ? channels : 3;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float c = mask ? amount * tone::maskValue(mask, image, x, y, geometry) : amount;
        if (version == 2) {
            brightenHsl(p, channels, region, c);
            continue;
        }
        const colorfx::PixelHsv hsv = colorfx::pixelHsv(p, channels);
        const float u = colorfx::hueCurveValue(region, hsv.hue);
        if (version == 3) {
            const float o = 2.0f * u - 1.0f;
            // Squaring with the sign kept makes small curve offsets gentle: u = 0.75 gives w =
            // 0.25, and u = 0.25 gives -0.25.
            const float w = o > 0.0f ? o * o : -(o * o);
            // The weights read saturation and value on their 0..1 range: a pixel outside
            // 0..255 would otherwise push the gamma's factor past 0..2, where it has no curve.
            const float s = std::fmin(std::fmax(hsv.saturation, 0.0f), 1.0f) - 1.0f;
            const float v = std::fmin(std::fmax(hsv.value, 0.0f), 1.0f) - 1.0f;
            const float s4 = s * s * s * s;
            const float v4 = v * v * v * v;
            // This equals w * c * (1 - s4) * (1 - v4), so it vanishes at saturation 0 or value 0.
            // With both at 0.5, s4 and v4 are 0.0625 and the factor is about 0.88; u = 0.75 at
            // full strength then gives an exponent of about 1.22.
            const float bright = ((1.0f - s4) * w - (v4 - s4 * v4) * w) * c;
            const float e = 1.0f + bright;
            image.gamma(p, e);
            // Only darkening takes colour out, and it works on the samples the gamma has just
            // written. A bright of -0.25 gives the weight 0.75^0.4, about 0.89.
            if (e < 1.0f)
                image.saturatePixel(p, std::pow(1.0f - std::fabs(bright), 0.4f));
        } else {
            // The weight peaks at value 0.5 and is zero at 0 and 1. For a fully saturated pixel at
            // value 0.5 and full strength, u = 0.75 adds 0.25 * 510 = 127.5 to its samples before
            // clamping.
            const float k = (1.0f - std::fabs(2.0f * hsv.value - 1.0f)) * hsv.saturation * c;
            const float delta = (u - 0.5f) * k * 510.0f;
            for (int i = 0; i < n; ++i)
                storeSample(p[i], clampSample(static_cast<float>(p[i]) + delta));
        }
    }
}

} // namespace

void ImageModHueBrightness::brightenRow8(int y, const Curve& region, ByteImage& image, float amount, int version,
                                         const ImageModSelector* mask, const RenderGeometry* geometry)
{
    brightenRow(y, region, image, amount, version, mask, geometry);
}

void ImageModHueBrightness::brightenRowFloat(int y, const Curve& region, FloatImage& image, float amount, int version,
                                             const ImageModSelector* mask, const RenderGeometry* geometry)
{
    brightenRow(y, region, image, amount, version, mask, geometry);
}

void ImageModHueBrightness::render8(ByteImage& image, const ApplyContext* context)
{
    colorfx::renderHueCurveRows(*this, image, context, brightenRow8);
}

void ImageModHueBrightness::renderFloat(FloatImage& image, const ApplyContext* context)
{
    colorfx::renderHueCurveRows(*this, image, context, brightenRowFloat);
}
