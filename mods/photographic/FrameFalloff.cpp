#include "mods/photographic/FrameFalloff.h"

#include <cmath>

#include <emmintrin.h>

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
    // a half up to 1; bases of the others are 1 and their powers unused. Four at a time with
    // the selections of the one-value form.
    float* bases = scratch;
    float* powers = scratch + n;
    const __m128 zero = _mm_setzero_ps(), half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
    const __m128 by = _mm_set1_ps(1.05f);
    const auto select = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 ti = _mm_loadu_ps(t + i);
        const __m128 a = _mm_mul_ps(ti, by);
        const __m128 raised = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(ti, zero), _mm_cmpgt_ps(a, zero)), _mm_cmplt_ps(a, one));
        const __m128 base = select(_mm_cmplt_ps(a, half), _mm_mul_ps(two, a), _mm_sub_ps(two, _mm_mul_ps(two, a)));
        _mm_storeu_ps(bases + i, select(raised, base, one));
    }
    for (; i < n; ++i) {
        const float a = t[i] * 1.05f;
        bases[i] = !(t[i] > 0.0f) || !(a > 0.0f) || a >= 1.0f ? 1.0f : (a < 0.5f ? 2.0f * a : 2.0f - 2.0f * a);
    }
    power.row(bases, powers, n);
    for (i = 0; i + 4 <= n; i += 4) {
        const __m128 ti = _mm_loadu_ps(t + i);
        const __m128 a = _mm_mul_ps(ti, by);
        const __m128 p = _mm_loadu_ps(powers + i);
        __m128 e = select(_mm_cmpge_ps(a, one), one, _mm_sub_ps(one, _mm_mul_ps(half, p)));
        e = select(_mm_cmplt_ps(a, half), _mm_mul_ps(half, p), e);
        e = _mm_and_ps(_mm_cmpgt_ps(a, zero), e);
        // e < 1 ? e : 1 is min(e, 1); t not above 0 gives 0.
        _mm_storeu_ps(out + i, _mm_and_ps(_mm_cmpgt_ps(ti, zero), _mm_min_ps(e, one)));
    }
    for (; i < n; ++i) {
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
