#include "mods/photographic/FrameFalloff.h"

#include <cmath>

#include "dunmarrow_std_core/graphics/Blur.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"

namespace {

// A centre far outside the picture (from a filter file) stays far outside it, inside a
// range where its distance to every pixel is still a number.
int64_t centreCoordinate(double v)
{
    const double limit = 1073741824.0; // 2^30
    if (v >= limit)
        return int64_t(limit);
    if (v <= -limit)
        return -int64_t(limit);
    return int64_t(std::trunc(v));
}

} // namespace

FalloffFrame falloffFrame(int32_t imageWidth, int32_t imageHeight, float imageScale,
                          const ApplyContext* context, const ModParameter* centreEntry)
{
    FalloffFrame f;
    const RenderGeometry* g = context ? context->geometry : nullptr;
    if (g) {
        const PixelInsets& band = g->borderInsets;
        f.width = int64_t(g->outputWidth) - band.right - band.left;
        f.height = int64_t(g->outputHeight) - band.bottom - band.top;
        // Rounded in the whole output, then moved to the region: every region of the
        // output then puts the centre on the same pixel (rounding after the region origin
        // is subtracted would move it by one in regions beyond an odd frame's middle).
        f.centreX = centreCoordinate(double(f.width) * 0.5 + band.left) - g->regionX;
        f.centreY = centreCoordinate(double(f.height) * 0.5 + band.top) - g->regionY;
    } else {
        f.width = imageWidth;
        f.height = imageHeight;
        f.centreX = imageWidth / 2;
        f.centreY = imageHeight / 2;
    }
    const ImageModVariableDataPixel* centre = centreEntry ? centreEntry->asPixel() : nullptr;
    if (centre && centre->points.count > 0) {
        const float x = centre->points.items[0].x, y = centre->points.items[0].y;
        if (x != -1.0f && y != -1.0f && std::isfinite(x) && std::isfinite(y)) {
            // The one conversion of a placed point, shared with every effect that places one.
            float px = 0.0f, py = 0.0f;
            placedPointInOutput(g, imageScale, x, y, &px, &py);
            f.centreX = centreCoordinate(px) - (g ? g->regionX : 0);
            f.centreY = centreCoordinate(py) - (g ? g->regionY : 0);
        }
    }
    return f;
}

float falloffExponent(float falloffPercent)
{
    float s = falloffPercent;
    if (!(s > 0.0f))
        s = 0.0f;
    else if (s > 100.0f)
        s = 100.0f;
    return std::pow(1.0f - s * 0.01f, -1.68f);
}

float falloffWeight(float t, float k)
{
    if (!(t > 0.0f))
        return 0.0f;
    const float e = powerSCurve(t * 1.05f, k);
    return e < 1.0f ? e : 1.0f;
}

void falloffWeights(const float* t, float* out, int n, const exactpow::FixedPowf& power, float* scratch)
{
    // powerSCurve(a, k) with a = t x 1.05: 0.5 (2a)^k below a half, 1 - 0.5 (2 - 2a)^k from
    // a half up to 1; bases of the others are 1 and their powers unused.
    float* bases = scratch;
    float* powers = scratch + n;
    for (int i = 0; i < n; ++i) {
        const float a = t[i] * 1.05f;
        bases[i] = !(t[i] > 0.0f) || !(a > 0.0f) || a >= 1.0f ? 1.0f : (a < 0.5f ? 2.0f * a : 2.0f - 2.0f * a);
    }
    power.row(bases, powers, n);
    for (int i = 0; i < n; ++i) {
        const float a = t[i] * 1.05f;
        float e;
        if (!(t[i] > 0.0f)) {
            out[i] = 0.0f;
            continue;
        }
        if (!(a > 0.0f))
            e = 0.0f;
        else if (a < 0.5f)
            e = 0.5f * powers[i];
        else if (a >= 1.0f)
            e = 1.0f;
        else
            e = 1.0f - 0.5f * powers[i];
        out[i] = e < 1.0f ? e : 1.0f;
    }
}

float falloffReach(const FalloffFrame& frame, float factor)
{
    const float hw = float(frame.width) * 0.5f, hh = float(frame.height) * 0.5f;
    return std::sqrt(hh * hh + hw * hw) * factor;
}
