#include "mods/tone_color/ImageModHueShift.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ColorEffectSupport.h"

ImageModHueShift::ImageModHueShift(float amount, Curve region, int version)
    : ImageMod(GrowString("Hue Shift"), GrowString("Hue Shift"))
{
    description = GrowString("Shift selected hues using a curve editor.");
    modeEntry = addParameter(tone::choiceEntry("Mode", GrowStringArray{GrowString("Simple"), GrowString("Advanced")}, 0));
    modeEntry->controlStyle = 15;
    ModParameter simple = colorfx::shownFloatEntry("Simple Amount", 0.0f, -1.0f, 1.0f, -100.0f, 100.0f);
    simple.setAlias(GrowString("Amount"));
    simpleAmountEntry = addParameter(simple);
    amountEntry = addParameter(colorfx::hueAmountEntry("Amount", amount, false));
    hueRegionEntry = addParameter(colorfx::hueRegionEntry(region, false));
    tone::addFloatKeys(*this, simpleAmountEntry, "-.5 .5 -.5", 4.431);
    this->version = version;
    if (version < 3)
        setVersion(version);
}

ImageMod* ImageModHueShift::createInstance() const
{
    ImageMod* mod = new ImageModHueShift(1.0f, Curve("0 .5 .25 .5 .5 .5 .75 .5 1 .5"), 3);
    mod->setVersion(version);
    return mod;
}

void ImageModHueShift::setVersion(int32_t newVersion)
{
    version = newVersion;
    if (newVersion < 3) {
        modeEntry->ensureChoice();
        modeEntry->asChoice()->selectedIndex = 1;
        parameterChanged(0);
    }
}

void ImageModHueShift::parameterChanged(int32_t index)
{
    if (index != 0)
        return;
    const ImageModVariableDataChoice* choice = modeEntry->asChoice();
    const bool advanced = (choice ? choice->selectedIndex : 0) != 0;
    amountEntry->visible = advanced;
    hueRegionEntry->visible = advanced;
    simpleAmountEntry->visible = !advanced;
    layoutChanged = true;
}

namespace {

// HSV back to three samples by the hexcone sectors; h' in [0, 360).
template <typename T>
void writeHsv(T* p, int channels, float hue, float s, float v)
{
    const float k = hue * 0.016666668f;
    float i = std::floor(k);
    // A hue that is not a number, or a stray sector, falls into the nearest end sector.
    if (!(i >= 0.0f))
        i = 0.0f;
    if (i > 5.0f)
        i = 5.0f;
    const float f = k - i;
    const float pp = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    float r, g, b;
    switch (static_cast<int>(i)) {
    case 0: r = v; g = t; b = pp; break;
    case 1: r = q; g = v; b = pp; break;
    case 2: r = pp; g = v; b = t; break;
    case 3: r = pp; g = q; b = v; break;
    case 4: r = t; g = pp; b = v; break;
    default: r = v; g = pp; b = q; break;
    }
    const float out[3] = {r * 255.0f, g * 255.0f, b * 255.0f};
    const int n = channels < 3 ? channels : 3;
    for (int c = 0; c < n; ++c)
        storeSample(p[c], out[c]);
}

template <typename T>
void shiftRow(int y, ImageBuffer<T>& image, const Curve& region, float amount, int version,
              const ImageModSelector* mask, const RenderGeometry* geometry, bool simple, float simpleAmount)
{
    const int channels = image.fPixelWidth;
    const int n = channels < 3 ? channels : 3;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float a = mask ? amount * tone::maskValue(mask, image, x, y, geometry) : amount;
        const colorfx::PixelHsv hsv = colorfx::pixelHsv(p, channels);
        float d;
        if (version < 2) {
            d = (colorfx::hueCurveValue(region, hsv.hue) * 360.0f - 180.0f) * a;
        } else {
            const float o = simple ? simpleAmount : 2.0f * colorfx::hueCurveValue(region, hsv.hue) - 1.0f;
            const float o2 = o > 0.0f ? o * o : -(o * o);
            d = o2 * 180.0f * a;
        }
        // No turn (a mask strength of 0, a curve at its middle): the pixel is kept as it is
        // rather than rebuilt, which could move it by a truncation.
        if (d == 0.0f)
            continue;
        if (hsv.saturation == 0.0f) {
            for (int c = 0; c < n; ++c)
                storeSample(p[c], hsv.value * 255.0f);
            continue;
        }
        if (hsv.value == 0.0f) {
            for (int c = 0; c < n; ++c)
                storeSample(p[c], 0.0f);
            continue;
        }
        const float hue = colorfx::modulo360(d + hsv.hue + 360.0f);
        writeHsv(p, channels, hue, hsv.saturation, hsv.value);
    }
}

// An even turn of every pixel of a float row by d degrees (d not 0), four pixels at a time
// in runs held channel by channel: the steps of pixelHsv, the turn and writeHsv, with the
// same operations, every candidate computed and the one the plain form branches to selected.
// A pixel whose turned hue would need the library's fmod (a turn of no finite size) takes
// the plain form.
constexpr int kRun = 64;

using lanes::Float4;
using lanes::Int4;
using lanes::Mask;
using lanes::select;

inline Mask isNan(Float4 x) { return x != x; }

// colorfx::libraryMax / libraryMin, lane by lane.
inline Float4 lanesMax(Float4 x, Float4 y)
{
    return select(isNan(x), select(isNan(y), x, y), select(isNan(y), x, select(x > y, x, y)));
}

inline Float4 lanesMin(Float4 x, Float4 y)
{
    return select(isNan(x), select(isNan(y), x, y), select(isNan(y), x, select(x < y, x, y)));
}

void turnFloatRowEvenly(FloatImage& image, int y, float d)
{
    const int channels = image.fPixelWidth;
    float r[kRun], g[kRun], b[kRun], plain[kRun];
    float* row = image.row(y);
    for (int x0 = 0; x0 < image.width; x0 += kRun) {
        const int count = std::min(kRun, image.width - x0);
        float* px = row + size_t(x0) * channels;
        const float* in = px;
        for (int i = 0; i < count; ++i, in += channels) {
            r[i] = in[0] * 0.003921569f;
            g[i] = in[1] * 0.003921569f;
            b[i] = in[2] * 0.003921569f;
        }
        // The lanes past the last pixel of a short run hold zeros and are not written back.
        for (int i = count; i < kRun; ++i)
            r[i] = g[i] = b[i] = 0.0f;
        for (int i = 0; i < count; i += 4) {
            const Float4 red = Float4::load(r + i), green = Float4::load(g + i), blue = Float4::load(b + i);
            const Float4 mx = lanesMax(red, lanesMax(green, blue));
            const Float4 mn = lanesMin(red, lanesMin(green, blue));
            const Float4 delta = mx - mn;
            const Mask chroma = delta != 0.0f;
            const Float4 dd = select(chroma, delta, 1.0f);
            const Float4 rs = (mx - red) / dd, gs = (mx - green) / dd, bs = (mx - blue) / dd;
            Float4 hue = select(red == mx, Float4(60.0f) * (bs - gs),
                                select(green == mx, Float4(120.0f) + Float4(60.0f) * (rs - bs),
                                       Float4(240.0f) + Float4(60.0f) * (gs - rs)));
            const Mask coloured = chroma & lanes::isFinite(hue);
            const Float4 s = select(coloured, delta / select(chroma, mx, 1.0f), 0.0f);
            hue = select(coloured, hue, 0.0f);
            hue = select(!(hue >= 0.0f), hue + 360.0f, hue);
            hue = select(hue >= 360.0f, hue - 360.0f, hue);
            // The turn modulo 360 by subtraction (colorfx::modulo360) where that is exact.
            const Float4 turned = Float4(d) + hue + Float4(360.0f);
            const Mask subtracted = (turned >= 0.0f) & (turned < 1440.0f);
            const Float4 wrapped =
                turned - select(turned < 360.0f, 0.0f,
                                select(turned < 720.0f, 360.0f, select(turned < 1080.0f, 720.0f, 1080.0f)));
            // writeHsv: the hue in 0..360 here, so truncation is its floor.
            const Float4 k = wrapped * 0.016666668f;
            const Float4 kf = lanes::toFloat(lanes::truncated(select(subtracted, k, 0.0f)));
            const Float4 sector = select(kf > 5.0f, 5.0f, kf);
            const Int4 sec = lanes::truncated(sector);
            const Float4 f = k - sector;
            const Float4 v = mx;
            const Float4 pp = v * (Float4(1.0f) - s);
            const Float4 q = v * (Float4(1.0f) - f * s);
            const Float4 t = v * (Float4(1.0f) - (Float4(1.0f) - f) * s);
            // Sectors 0..5 give (v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q).
            const Float4 sr = select((sec == 0) | (sec == 5), v, select(sec == 1, q, select(sec == 4, t, pp)));
            const Float4 sg = select((sec == 1) | (sec == 2), v, select(sec == 0, t, select(sec == 3, q, pp)));
            const Float4 sb = select((sec == 3) | (sec == 4), v, select(sec == 2, t, select(sec == 5, q, pp)));
            // No saturation: the value on every channel; no value: black.
            const Mask grey = s == 0.0f;
            const Mask black = v == 0.0f;
            const Float4 greyOut = v * 255.0f;
            select(grey, greyOut, select(black, 0.0f, sr * 255.0f)).store(r + i);
            select(grey, greyOut, select(black, 0.0f, sg * 255.0f)).store(g + i);
            select(grey, greyOut, select(black, 0.0f, sb * 255.0f)).store(b + i);
            // Lanes the plain form must redo: a coloured pixel whose turn is out of range.
            select(grey | black | subtracted, 0.0f, 1.0f).store(plain + i);
        }
        float* out = px;
        for (int i = 0; i < count; ++i, out += channels) {
            if (plain[i] != 0.0f)
                continue;
            out[0] = r[i];
            out[1] = g[i];
            out[2] = b[i];
        }
        out = px;
        for (int i = 0; i < count; ++i, out += channels)
            if (plain[i] != 0.0f) {
                const colorfx::PixelHsv hsv = colorfx::pixelHsv(out, channels);
                writeHsv(out, channels, colorfx::modulo360(d + hsv.hue + 360.0f), hsv.saturation, hsv.value);
            }
    }
}

template <typename T>
void renderShift(ImageModHueShift& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!image.data || image.fPixelWidth < 1)
        return;
    const ImageModVariableDataChoice* choice = mod.modeEntry->asChoice();
    const bool simple = (choice ? choice->selectedIndex : 0) == 0;
    const float simpleAmount = heldFloatParameterValue(*mod.simpleAmountEntry);
    const float amount = heldFloatParameterValue(*mod.amountEntry);
    const ImageModVariableDataCurve* curveValue = mod.hueRegionEntry->asCurve();
    const Curve* region = curveValue ? &curveValue->curve : nullptr;
    if (simple) {
        if (simpleAmount == 0.0f)
            return;
    } else if (amount == 0.0f || colorfx::hueCurveNeutral(region)) {
        return;
    }
    // Simple mode does not read the curve; an entry without one still shifts evenly.
    static const Curve flat("0 .5 1 .5");
    const Curve& curve = region ? *region : flat;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int version = mod.version;
    if constexpr (std::is_same_v<T, float>) {
        // An even turn of a colour float image, unmasked: four pixels at a time.
        if (simple && version >= 2 && !mask && image.fPixelWidth >= 3) {
            const float o2 = simpleAmount > 0.0f ? simpleAmount * simpleAmount : -(simpleAmount * simpleAmount);
            const float d = o2 * 180.0f * amount;
            if (d == 0.0f)
                return;
            tone::forEachRow(image.height, [&](int y) { turnFloatRowEvenly(image, y, d); });
            return;
        }
    }
    tone::forEachRow(image.height, [&](int y) {
        if constexpr (std::is_same_v<T, uint8_t>)
            ImageModHueShift::shiftRow8(y, image, curve, amount, version, mask, geometry, simple, simpleAmount);
        else
            ImageModHueShift::shiftRowFloat(y, image, curve, amount, version, mask, geometry, simple, simpleAmount);
    });
}

} // namespace

void ImageModHueShift::shiftRow8(int y, ByteImage& image, const Curve& region, float amount, int version,
                                 const ImageModSelector* mask, const RenderGeometry* geometry, bool simple,
                                 float simpleAmount)
{
    shiftRow(y, image, region, amount, version, mask, geometry, simple, simpleAmount);
}

void ImageModHueShift::shiftRowFloat(int y, FloatImage& image, const Curve& region, float amount, int version,
                                     const ImageModSelector* mask, const RenderGeometry* geometry, bool simple,
                                     float simpleAmount)
{
    shiftRow(y, image, region, amount, version, mask, geometry, simple, simpleAmount);
}

void ImageModHueShift::render8(ByteImage& image, const ApplyContext* context) { renderShift(*this, image, context); }

void ImageModHueShift::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderShift(*this, image, context);
}
