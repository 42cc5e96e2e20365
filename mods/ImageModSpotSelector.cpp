// The spot masks: "Spot Mask 2" and the legacy "Spot Mask".

#include "mods/ImageModSpotSelector.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "dunmarrow_std_core/graphics/Blur.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/SelectorSupport.h"

using namespace selector_support;

namespace {

const char* kSpotDescription =
    "Place to the left of a tile (or nested group of tiles) to make that tile only affect the chosen spot (with "
    "radius and sharpness).";

// These are the positions in which the constructors add their entries; reordering the addParameter
// calls means changing the numbers here.
enum { SpotAmount = 0, SpotSharpness = 1, SpotPoints = 2, SpotMethod = 3 };
enum { LegacyAmount = 0, LegacyRadius = 1, LegacySharpness = 2, LegacyCenter = 3, LegacyMethod = 4 };

} // namespace

// Sharpness 0 gives exponent 1 and 0.5 gives about 3.2. At 1 the power of zero becomes infinite,
// and above 1 it is NaN.
float spotExponent(float sharpness) { return std::pow(1.0f - sharpness, -1.68f); }

// Computes the exponent anew on every call; a loop with a fixed sharpness can compute it once and
// use spotMaskValueWith.
float spotMaskValue(float dx, float dy, float distanceFactor, float amount, float sharpness, bool inverted)
{
    return spotMaskValueWith(dx, dy, distanceFactor, amount, spotExponent(sharpness), inverted);
}

float spotMaskValueWith(float dx, float dy, float distanceFactor, float amount, float e, bool inverted)
{
    const float s = std::sqrt(dx * dx + dy * dy) * distanceFactor;
    float curve = powerSCurve(s, e);
    if (curve > 1.0f)
        curve = 1.0f;
    // Inversion comes after the amount is applied: with amount 0.4 the centre is 0.4 normally and
    // 0.6 inverted, while an inverted spot is 1 outside the fade.
    const float m = (1.0f - curve) * amount;
    return inverted ? 1.0f - m : m;
}

namespace {

// spotMaskRow over the pixels x0 .. x1 - 1 of the row.
void spotMaskSpan(float centreX, float dy, int x0, int x1, float distanceFactor, float amount,
                  const exactpow::FixedPowf& power, bool inverted, float* out, float* scratch)
{
    // The distances, and the base powerSCurve raises at each (1 where it raises none), four
    // pixels at a time: x - centreX, the sum of the squares and the square root are the
    // pixel form's own steps.
    const __m128 centre = _mm_set1_ps(centreX), dy2 = _mm_set1_ps(dy * dy), factor = _mm_set1_ps(distanceFactor);
    const __m128 zero = _mm_setzero_ps(), half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        // The column numbers are formed as integers and then converted, instead of adding a float
        // step, so no rounding error builds up along the row.
        const __m128 dx = _mm_sub_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3))), centre);
        const __m128 s = _mm_mul_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2)), factor);
        // Until the last loop, out holds the scaled distances and scratch the bases. The two
        // buffers must not overlap, and both are indexed by the absolute x, so they need room up
        // to x1.
        _mm_storeu_ps(out + x, s);
        const __m128 low = _mm_and_ps(_mm_cmpgt_ps(s, zero), _mm_cmplt_ps(s, half));
        const __m128 high = _mm_and_ps(_mm_cmpge_ps(s, half), _mm_cmplt_ps(s, one));
        // The base is 2s below one half, 2 - 2s from there to 1, and 1 elsewhere: s = 0.25 and s =
        // 0.75 both give 0.5. Masking picks the branch per lane without a jump.
        const __m128 base = _mm_or_ps(_mm_or_ps(_mm_and_ps(low, _mm_mul_ps(two, s)),
                                                _mm_and_ps(high, _mm_sub_ps(two, _mm_mul_ps(two, s)))),
                                      _mm_andnot_ps(_mm_or_ps(low, high), one));
        _mm_storeu_ps(scratch + x, base);
    }
    // The last one to three pixels, by the same formulas.
    for (; x < x1; ++x) {
        const float dx = float(x) - centreX;
        const float s = std::sqrt(dx * dx + dy * dy) * distanceFactor;
        out[x] = s;
        scratch[x] = s > 0.0f && s < 0.5f ? 2.0f * s : (s >= 0.5f && s < 1.0f ? 2.0f - 2.0f * s : 1.0f);
    }
    // Raises the whole span in place, so it must follow both filling loops. The count is 0 when
    // spotMaskRow passes an empty span.
    power.row(scratch + x0, scratch + x0, x1 - x0);
    for (x = x0; x < x1; ++x) {
        const float s = out[x];
        // With exponent 2, s = 0.25 gives 0.5 x 0.25 = 0.125 and s = 0.75 gives 0.875. NaN, as
        // from distance 0 times an infinite factor, fails the first test and counts as the centre.
        float curve = !(s > 0.0f) ? 0.0f : (s < 0.5f ? 0.5f * scratch[x] : (s >= 1.0f ? 1.0f : 1.0f - 0.5f * scratch[x]));
        if (curve > 1.0f)
            curve = 1.0f;
        const float m = (1.0f - curve) * amount;
        out[x] = inverted ? 1.0f - m : m;
    }
}

} // namespace

void spotMaskRow(float centreX, float dy, int n, float distanceFactor, float amount, const exactpow::FixedPowf& power,
                 bool inverted, float* out, float* scratch)
{
    // A centre on a pixel or halfway between two, inside the row: pixels x and 2 centreX - x
    // lie the same whole or half number of pixels either side of it (exactly, for rows shorter
    // than 2^22), so the left side copies the right side's values where the row holds them.
    const float twice = 2.0f * centreX;
    // A NaN centre fails these comparisons as well and takes the plain path.
    if (!(centreX > 0.0f && centreX < float(n) && n <= (1 << 22) && twice == std::floor(twice))) {
        spotMaskSpan(centreX, dy, 0, n, distanceFactor, amount, power, inverted, out, scratch);
        return;
    }
    // Mirrored pixels add up to m. For centreX = 6 and n = 10, m is 12, right 6 and unpaired 3:
    // pixels 0..2 would need 12..10 and are computed, while 3..5 copy 9..7.
    const int m = int(twice);
    const int right = (m + 1) / 2;                        // the first pixel at or right of the centre
    const int unpaired = std::min(right, std::max(0, m - n + 1)); // left pixels whose pair is past the end
    spotMaskSpan(centreX, dy, right, n, distanceFactor, amount, power, inverted, out, scratch);
    spotMaskSpan(centreX, dy, 0, unpaired, distanceFactor, amount, power, inverted, out, scratch);
    // Must run after the right-hand span is filled. The limits keep m - x between right and n - 1,
    // so it reads finished values.
    for (int x = unpaired; x < right; ++x)
        out[x] = out[m - x];
}

int spotMirrorRows(float centreY, int height)
{
    // dy = y - centreY is then a whole or half number below 2^22 in size, held exactly, and the
    // pair's dy its negative.
    const float twice = 2.0f * centreY;
    if (height > (1 << 22) || !(centreY > 0.0f && centreY < float(height)) || twice != std::floor(twice))
        return -1;
    return int(twice);
}

// ---- shared by the spots ----

ModParameter spotPointsEntry()
{
    // The same centre and rim positions that prepareMask falls back to when a point is missing.
    return twoPointEntry(0.5f, 0.5f, 0.25f, 0.5f, "drawpointsradiusTool");
}

// Keeps the radius while the centre is dragged. If the centre moves from 0.5 to 0.6 and the rim
// still stands at 0.25, the rim goes to 0.35. When both have changed, they are taken as given.
void SpotPointsFollower::follow(ModParameter* points)
{
    ImageModVariableDataPixel* pts = points ? points->asPixel() : nullptr;
    // A list shortened by a filter file has no rim point to carry along.
    if (!pts || pts->points.count < 2)
        return;
    ImageModVariableDataPixel::Point& c = pts->points.items[0];
    ImageModVariableDataPixel::Point& r = pts->points.items[1];
    const bool centreMoved = c.x != lastCenterX || c.y != lastCenterY;
    const bool rimStill = r.x == lastRimX && r.y == lastRimY;
    if (centreMoved && rimStill) {
        r.x = c.x - lastCenterX + r.x;
        r.y = c.y - lastCenterY + r.y;
    }
    // Stored after the shift, so the next call compares against the rim as moved and does not
    // mistake the shift for a user's edit.
    lastCenterX = c.x;
    lastCenterY = c.y;
    lastRimX = r.x;
    lastRimY = r.y;
}

// ---- Spot Mask 2 ----

ImageModSpotSelector::ImageModSpotSelector(float amountPercent, float sharpnessPercent, int method)
    : ImageModSelector("Spot Mask 2", "Spot Mask")
{
    addParameter(percentEntry("Amount", amountPercent * 0.01f));
    addParameter(percentEntry("Sharpness", sharpnessPercent * 0.01f));
    addParameter(spotPointsEntry());
    addParameter(normalInvertedEntry(method));
    addPreviewColorParameter();
    description = kSpotDescription;
}

ImageMod* ImageModSpotSelector::createInstance() const
{
    return new ImageModSpotSelector(100.0f, 50.0f, 0);
}

void ImageModSpotSelector::prepareMask(const MaskTarget& image, const ApplyContext* context)
{
    amount = unitAt(*this, SpotAmount);
    sharpness = unitAt(*this, SpotSharpness);
    const RenderGeometry* g = context ? context->geometry : nullptr;
    float W, H, ox = 0.0f, oy = 0.0f;
    if (g) {
        W = float(g->outputWidth);
        H = float(g->outputHeight);
        ox = float(g->regionX);
        oy = float(g->regionY);
    } else {
        W = float(image.width);
        H = float(image.height);
    }
    const ImageModVariableDataPixel* pts = pixelAt(*this, SpotPoints);
    const ImageModVariableDataPixel::Point c = pointOr(pts, 0, 0.5f, 0.5f);
    const ImageModVariableDataPixel::Point r = pointOr(pts, 1, 0.25f, 0.5f);
    // The points are fractions of the full output, and subtracting the region's origin gives
    // coordinates in the rendered part: width 4000, c.x = 0.5 and regionX = 1000 put the centre at
    // 1000.
    centerX = W * c.x - ox;
    centerY = H * c.y - oy;
    // Measured in pixels, with each axis scaled by its own size, so the spot stays round in a
    // picture that is not square. The region's offset cancels out in the difference.
    const float rx = W * r.x - W * c.x;
    const float ry = H * r.y - H * c.y;
    radius = std::sqrt(rx * rx + ry * ry);
    const ModParameter* m = parameterAt(SpotMethod);
    inverted = m && m->asChoice() && m->asChoice()->selectedIndex == 1;
}

float ImageModSpotSelector::maskAt(int32_t x, int32_t y) const
{
    // The factor places the rim point at s = 0.5, the middle of the fade, which ends at twice the
    // radius: with radius 200, a pixel 200 away has s = 0.5 and one 400 away has s = 1.
    return spotMaskValue(float(x) - centerX, float(y) - centerY, 0.5f / radius, amount, sharpness, inverted);
}

float ImageModSpotSelector::maskValue8(const ByteImage&, int32_t x, int32_t y, const RenderGeometry*) const
{
    return maskAt(x, y);
}

float ImageModSpotSelector::maskValueFloat(const FloatImage&, int32_t x, int32_t y, const RenderGeometry*) const
{
    return maskAt(x, y);
}

void ImageModSpotSelector::parameterChanged(int32_t index)
{
    if (index == SpotPoints)
        pointsFollower.follow(parameterAt(index));
}

// ---- legacy Spot Mask ----

ImageModSpotSelectorLegacy::ImageModSpotSelectorLegacy(float amountPercent, float radiusValue, float sharpnessPercent,
                                                       int method)
    : ImageModSelector("Spot Mask", "")
{
    addParameter(percentEntry("Amount", amountPercent * 0.01f));
    ModParameter r("Radius", true);
    r.setFloat(radiusValue, 0.0f, 0.0f, true, false);
    ImageModVariableDataFloat* f = r.asFloat();
    f->sliderMinimum = 0.0f;
    f->sliderMaximum = 5000.0f;
    f->displayMinimum = 0.0f;
    f->displayMaximum = 0.0f;
    f->useDisplayRange = false;
    f->tickCount = 10;
    r.controlStyle = 0;
    addParameter(r);
    addParameter(percentEntry("Sharpness", sharpnessPercent * 0.01f));
    ModParameter c("Center", true);
    // The pair -1, -1 marks a centre that has not been placed; prepareMask then uses the middle of
    // the picture.
    c.value = new ImageModVariableDataPixel(-1.0f, -1.0f, true, true);
    c.controlStyle = 13;
    addParameter(c);
    addParameter(normalInvertedEntry(method));
    addPreviewColorParameter();
    description = kSpotDescription;
}

ImageMod* ImageModSpotSelectorLegacy::createInstance() const
{
    return new ImageModSpotSelectorLegacy(100.0f, 1000.0f, 50.0f, 0);
}

void ImageModSpotSelectorLegacy::prepareMask(const MaskTarget& image, const ApplyContext* context)
{
    amount = unitAt(*this, LegacyAmount);
    radius = floatAt(*this, LegacyRadius);
    // Negated so that a NaN radius becomes 0 as well.
    if (!(radius > 0.0f))
        radius = 0.0f; // the entry's lower limit
    sharpness = unitAt(*this, LegacySharpness);
    const RenderGeometry* g = context ? context->geometry : nullptr;
    scale = g ? g->scale : image.scale;
    const ImageModVariableDataPixel::Point c = pointOr(pixelAt(*this, LegacyCenter), 0, -1.0f, -1.0f);
    if (c.x == -1.0f && c.y == -1.0f) {
        if (g) {
            const PixelInsets& in = g->borderInsets;
            // The middle of the area inside the borders, relative to the region: output width
            // 1000, left 100, right 50 and regionX 200 give 425 - 200 + 100 = 325.
            centerX = float(double(g->outputWidth - in.right - in.left) * 0.5 - double(g->regionX) + double(in.left));
            centerY = float(double(g->outputHeight - in.bottom - in.top) * 0.5 - double(g->regionY) + double(in.top));
        } else {
            centerX = float(image.width / 2);
            centerY = float(image.height / 2);
        }
    } else {
        // A placed centre and the radius are divided by the scale, while the region and crop
        // offsets are subtracted afterwards unscaled: c.x = 2000 at scale 4 gives 500, less
        // regionX 100 and cropLeft 50 leaves 350.
        centerX = (1.0f / scale) * c.x;
        centerY = (1.0f / scale) * c.y;
        if (g) {
            centerX -= float(g->regionX);
            centerX -= float(g->cropLeft);
            centerY -= float(g->regionY);
            centerY -= float(g->cropTop);
        }
    }
    const ModParameter* m = parameterAt(LegacyMethod);
    inverted = m && m->asChoice() && m->asChoice()->selectedIndex == 1;
}

float ImageModSpotSelectorLegacy::maskAt(int32_t x, int32_t y) const
{
    // Unlike Spot Mask 2, the fade ends at the radius itself: radius 1000 at scale 4 is 250
    // pixels, so s is 0.5 at 125 pixels and 1 at 250.
    return spotMaskValue(float(x) - centerX, float(y) - centerY, 1.0f / (radius / scale), amount, sharpness, inverted);
}

float ImageModSpotSelectorLegacy::maskValue8(const ByteImage&, int32_t x, int32_t y, const RenderGeometry*) const
{
    return maskAt(x, y);
}

float ImageModSpotSelectorLegacy::maskValueFloat(const FloatImage&, int32_t x, int32_t y, const RenderGeometry*) const
{
    return maskAt(x, y);
}
