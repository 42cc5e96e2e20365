/*
 * Converts a colour between red, green and blue samples and hue, saturation and value. The samples
 * are the only state: hue(), saturation() and value() each recompute through toHSV, while setHue
 * and setSaturation read the HSV form, swap one part and write it back through setHSV. Alpha takes
 * no part in the conversions.
 */
#include "dunmarrow_std_core/data/ColorRGBA.h"

#include <cmath>

namespace {
// The float nearest 1/255: the scaling into 0..1 is a multiplication.
constexpr float kInv255 = 0.003921569f;
constexpr float kInv360 = 0.0027777778f;
constexpr float kNegInv360 = -0.0027777778f;
constexpr float kInv60 = 0.016666668f;

// Truncation toward zero that stays defined for any float (NaN gives 0).
long long truncToInteger(float v)
{
    // Only NaN is unequal to itself. It and floats beyond the range of long long are caught first,
    // because converting them is undefined.
    if (!(v == v))
        return 0;
    if (v >= 9.0e18f)
        return 9000000000000000000LL;
    if (v <= -9.0e18f)
        return -9000000000000000000LL;
    return static_cast<long long>(v);
}
} // namespace

ColorRGBA::ColorRGBA(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

bool ColorRGBA::operator==(const ColorRGBA& o) const
{
    return r == o.r && g == o.g && b == o.b && a == o.a;
}

bool ColorRGBA::operator!=(const ColorRGBA& o) const { return !(*this == o); }

void ColorRGBA::toHSV(float& hue, float& saturation, float& value) const
{
    const float rp = r * kInv255;
    const float gp = g * kInv255;
    const float bp = b * kInv255;

    float v = rp;
    if (gp > v) v = gp;
    if (bp > v) v = bp;
    float m = rp;
    if (gp < m) m = gp;
    if (bp < m) m = bp;
    const float delta = v - m;
    value = v;
    // Equal samples, black included, take the 0 branch, so black never divides 0 by 0.
    saturation = delta == 0.0f ? 0.0f : delta / v;
    // hueOf does its own scaling by 1/255, so it gets the raw samples.
    hue = hueOf(r, g, b);
}

float ColorRGBA::hue() const
{
    float h, s, v;
    toHSV(h, s, v);
    return h;
}

float ColorRGBA::saturation() const
{
    float h, s, v;
    toHSV(h, s, v);
    return s;
}

float ColorRGBA::value() const
{
    float h, s, v;
    toHSV(h, s, v);
    return v;
}

float ColorRGBA::luminance() const
{
    return static_cast<float>((double(g) * 0.587 + double(r) * 0.299) + double(b) * 0.114);
}

void ColorRGBA::setRGB(float r_, float g_, float b_)
{
    r = r_;
    g = g_;
    b = b_;
}

void ColorRGBA::setAlpha(float a_) { a = a_; }

void ColorRGBA::setHSV(float h, float s, float v)
{
    // Whole turns are removed at once: -400 gives 1.11, cut to 1, so 720 is added and the hue is
    // 320. In the next step 750 loses two turns and becomes 30.
    if (!(h >= 0.0f))
        h += 360.0f + 360.0f * float(truncToInteger(h * kNegInv360));
    if (h >= 360.0f)
        h -= 360.0f * float(truncToInteger(h * kInv360));

    if (s == 0.0f) {
        const float grey = v * 255.0f;
        r = g = b = grey;
        return;
    }
    // Hue 210, saturation 0.5, value 0.8: x is 3.5, so sector 3 with f 0.5; p is 0.4 and q 0.6,
    // giving about 102, 153, 204.
    const float x = h * kInv60;
    const float i = std::floor(x);
    const float f = x - i;
    const float p = (1.0f - s) * v;
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    float rr, gg, bb;
    // A NaN hue lands in the last sector rather than in an undefined conversion.
    const int sector = (i >= 0.0f && i <= 5.0f) ? int(i) : 5;
    switch (sector) {
    case 0: rr = v; gg = t; bb = p; break;
    case 1: rr = q; gg = v; bb = p; break;
    case 2: rr = p; gg = v; bb = t; break;
    case 3: rr = p; gg = q; bb = v; break;
    case 4: rr = t; gg = p; bb = v; break;
    default: rr = v; gg = p; bb = q; break;
    }
    r = rr * 255.0f;
    g = gg * 255.0f;
    b = bb * 255.0f;
}

// A grey has saturation 0, so it stays grey here and the new hue is not remembered.
void ColorRGBA::setHue(float newHue)
{
    float h, s, v;
    toHSV(h, s, v);
    setHSV(newHue, s, v);
}

// A grey reads as hue 0, so raising its saturation tints it red.
void ColorRGBA::setSaturation(float newSaturation)
{
    float h, s, v;
    toHSV(h, s, v);
    setHSV(h, newSaturation, v);
}
