/*
 * Crops, turns, scales, shrinks and copies float and 8-bit image buffers. A crop first becomes a
 * layout: target size, window inside the band, and a transform from target to source pixels.
 * cropRotateResize walks the window, maps its pixels through that transform and reads the source
 * by nearest pixel or through sampleFiltered; cropRotatePlacement inverts the same transform to
 * place points. When no pixel would move, the layout says so and downsampleFrom makes the copy.
 * The template bodies live here, so the explicit instantiations at the end decide which sample
 * types can link.
 */
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "dunmarrow_std_core/graphics/ResampleSupport.h"
#include "dunmarrow_std_core/graphics/Transform4.h"

#include <algorithm>
#include <cmath>

namespace {

using resample::clampf;
using resample::forEachRow;

// A float in 0..hi for use as an index; NaN gives 0. Keeps int conversions defined.
inline int clampedIndex(float v, int hi)
{
    // Comparisons with NaN are false, so the negated test sends NaN here together with zero and
    // negatives.
    if (!(v > 0.0f))
        return 0;
    // The bound is tested before the cast because converting a float outside int range is
    // undefined. With hi = 99, 98.7 gives 98 and 250 gives 99.
    if (v >= static_cast<float>(hi))
        return hi;
    return static_cast<int>(v);
}

// A finite fraction in 0..1: crop records may come from filter files.
inline float saneFraction(float v)
{
    // Infinity also gives 0, so a broken margin counts as no crop rather than a full one.
    if (!std::isfinite(v))
        return 0.0f;
    return clampf(v, 0.0f, 1.0f);
}

// Conversion back to a sample: store clamps a single value, fromAccum takes a weighted mean. The
// primary template stays undefined, so using another sample type fails at compile time.
template <typename T>
struct SampleStore;

template <>
struct SampleStore<float> {
    // The geometry stores 0..255; NaN becomes 255 as FloatImage::clamp makes it.
    static float store(float v) { return v != v ? 255.0f : clampf(v, 0.0f, 255.0f); }
    // Left unclamped on purpose of range: cropRotateResize passes the result through store
    // afterwards.
    static float fromAccum(double v) { return static_cast<float>(v); }
};

template <>
struct SampleStore<uint8_t> {
    static uint8_t store(float v)
    {
        // NaN has to be caught before the cast, whose result would be undefined for it.
        if (v != v)
            return 255;
        return static_cast<uint8_t>(clampf(v, 0.0f, 255.0f));
    }
    // Truncates, so 127.9 gives 127. NaN ends at 0 here, not at 255 as in store, because it fails
    // the first test.
    static uint8_t fromAccum(double v)
    {
        if (!(v > 0.0))
            return 0;
        if (v >= 255.0)
            return 255;
        return static_cast<uint8_t>(v);
    }
};

} // namespace

// Returns the zoom at which a frame turned by angle degrees still covers its own outline:
// sin(theta + g) / sin(g), where g is the angle between the diagonal and the long side. For 400 by
// 300 at 10 degrees, g is 36.87 degrees and the zoom is 0.7298 / 0.6, about 1.216.
float straightenScale(float width, float height, float angle)
{
    if (angle == 0.0f || !std::isfinite(angle))
        return 1.0f;
    // A rectangle looks the same after half a turn, and both directions need equal zoom, so the
    // angle folds into 0..90: 170 and -10 both become 10.
    float theta = std::fmod(std::fabs(angle), 180.0f);
    if (theta > 90.0f)
        theta = 180.0f - theta;
    const float longSide = std::max(width, height);
    const float shortSide = std::min(width, height);
    // A zero side would make g zero and divide by sin(0); the negated test stops NaN sides too.
    if (!(shortSide > 0.0f))
        return 1.0f;
    const float g = std::atan(shortSide / longSide);
    // Degrees to radians by way of a fraction of a full turn: 90 is 0.25 turns, about 1.5708.
    const float rad = theta * 0.0027777778f * 3.14159265f * 2.0f;
    return std::sin(rad + g) / std::sin(g);
}

// The formula of straightenScale in double precision, with the same folding and early returns; a
// change to one belongs in both.
double straightenScaleDouble(double width, double height, double angle)
{
    if (angle == 0.0 || !std::isfinite(angle))
        return 1.0;
    double theta = std::fmod(std::fabs(angle), 180.0);
    if (theta > 90.0)
        theta = 180.0 - theta;
    const double longSide = std::max(width, height);
    const double shortSide = std::min(width, height);
    if (!(shortSide > 0.0))
        return 1.0;
    const double g = std::atan(shortSide / longSide);
    const double rad = theta * 3.14159265358979323846 / 180.0;
    return std::sin(rad + g) / std::sin(g);
}

// Reads one filtered sample at (x, y) for a footprint of d source pixels. A d of exactly 1 takes
// the pixel at the truncated position, a smaller one blends four neighbours, a larger one averages
// a weighted box of at most four channels. For an empty image, a refused box or zero total weight
// out is not written, so the caller must give it a value first.
template <typename T>
void ImageBuffer<T>::sampleFiltered(const ImageBuffer& image, float x, float y, float d, T* out)
{
    const int W = image.width, H = image.height, C = image.fPixelWidth;
    if (!image.data || W <= 0 || H <= 0 || C <= 0)
        return;
    if (d == 1.0f) {
        const T* p = image.pixelAt(clampedIndex(x, W - 1), clampedIndex(y, H - 1));
        for (int k = 0; k < C; ++k)
            out[k] = p[k];
        return;
    }
    if (d < 1.0f) {
        // A one-pixel-wide (or high) source has no second column (row): both neighbours
        // are the same pixel, so the sample stays inside the image.
        const int ix = std::min(clampedIndex(x, W - 1), std::max(0, W - 2));
        const int iy = std::min(clampedIndex(y, H - 1), std::max(0, H - 2));
        // With W = 1, ix is 0 and this gives min(1, 0) = 0; in wider images ix is at most W - 2
        // and the limit changes nothing.
        const int ix1 = std::min(ix + 1, W - 1);
        const int iy1 = std::min(iy + 1, H - 1);
        // At x = W - 1 the left neighbour is W - 2 and fx is 1, so the last column gets full
        // weight.
        const float fx = x - static_cast<float>(ix);
        const float fy = y - static_cast<float>(iy);
        const T* p00 = image.pixelAt(ix, iy);
        const T* p10 = image.pixelAt(ix1, iy);
        const T* p01 = image.pixelAt(ix, iy1);
        const T* p11 = image.pixelAt(ix1, iy1);
        for (int k = 0; k < C; ++k) {
            // Blends along x in both rows, then along y. With fy = 0, fx = 0.25, p00 = 100 and p10
            // = 200 the result is 125.
            const float v = (fx * static_cast<float>(p11[k]) + (1.0f - fx) * static_cast<float>(p01[k])) * fy
                            + ((1.0f - fx) * static_cast<float>(p00[k]) + fx * static_cast<float>(p10[k])) * (1.0f - fy);
            out[k] = SampleStore<T>::fromAccum(v);
        }
        return;
    }

    resample::SampleBox box;
    if (!resample::sampleBox(x, y, d, W, H, box))
        return;
    const bool hasAlpha = C == 4;
    const int n = std::min(C, 4);
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    // Marks channels that hold one value over the box. That value is then copied out exactly; sum
    // / total could round to just below it, and the truncating byte store would turn 200 into 199.
    bool allEqual[4] = {true, true, true, true};
    double total = 0.0;
    const T* first = image.pixelAt(box.ix0, box.iy0);
    for (int yy = box.iy0; yy <= box.iy1; ++yy) {
        const float wy = box.rowWeight(yy);
        const T* p = image.pixelAt(box.ix0, yy);
        for (int xx = box.ix0; xx <= box.ix1; ++xx, p += C) {
            const float w = box.columnWeight(xx) * wy;
            // The weight is added before transparent pixels are skipped, so they still lower the
            // mean alpha: 255 over half the weight and 0 over the rest gives 127.
            total += w;
            if (hasAlpha && p[3] == 0) {
                if (p[3] != first[3])
                    allEqual[3] = false;
                continue;
            }
            for (int k = 0; k < n; ++k) {
                sums[k] += static_cast<double>(p[k]) * w;
                if (p[k] != first[k])
                    allEqual[k] = false;
            }
        }
    }
    if (total == 0.0)
        return;
    for (int k = 0; k < n; ++k)
        out[k] = allEqual[k] ? first[k] : SampleStore<T>::fromAccum(sums[k] / total);
}

namespace {

// The layout cropRotateResize gives: target size, the window inside the band, and the map
// from target pixels to source pixels. Shared with the placement map of the output
// geometry so that a placed point and the pixels it sits on cannot drift apart.
struct CropRotateLayout {
    int width = 0, height = 0;    // target size
    int left = 0, top = 0;        // window origin (the band's left and top)
    int innerW = 0, innerH = 0;   // window size; 0 when the band covers the frame
    bool copied = false;          // same size, no crop, turn or band: pixels copied as they are
    // Set when the caller passed no usable size; the step then stays 1.
    bool sizeFromCrop = false;
    float step = 1.0f;            // source pixels per target pixel before the turn
    float zoom = 1.0f;            // straightenScale
    float angle = 0.0f;
    Transform4 toSource;          // target pixel -> source pixel
};

// Works out size, then window, then transform. It returns early with innerW and innerH at 0 for an
// empty source or a band that fills the target, and with copied set when no pixel moves. In those
// cases toSource has not been built, so callers must test these fields before using it.
CropRotateLayout cropRotateLayout(int W, int H, int width, int height, const CropFractions* crop,
                                  float angle, const PixelInsets* insets)
{
    CropRotateLayout lay;
    const float l = crop ? saneFraction(crop->left) : 0.0f;
    const float r = crop ? saneFraction(crop->right) : 0.0f;
    const float t = crop ? saneFraction(crop->top) : 0.0f;
    const float b = crop ? saneFraction(crop->bottom) : 0.0f;
    const int L = insets ? std::max(0, insets->left) : 0;
    const int R = insets ? std::max(0, insets->right) : 0;
    const int T_ = insets ? std::max(0, insets->top) : 0;
    const int B = insets ? std::max(0, insets->bottom) : 0;
    if (!std::isfinite(angle))
        angle = 0.0f;
    const float fW = static_cast<float>(W), fH = static_cast<float>(H);

    // One dimension below 1 is enough to take both from the crop.
    const bool sizeFromCrop = width < 1 || height < 1;
    if (sizeFromCrop) {
        // 64-bit sums: insets near the int limit must not wrap around.
        const int64_t hiX = std::max(0, W - 1), hiY = std::max(0, H - 1);
        // Insets widen the kept range because the band is part of the target size. For W = 1000, l
        // = r = 0.1 and L = R = 20, x0 is 80, x1 is 919 and the width is 839.
        const int x0 = int(std::clamp(int64_t(static_cast<int>(fW * l)) - L, int64_t(0), hiX));
        const int x1 = int(std::clamp(int64_t(static_cast<int>((fW - 1.0f) - fW * r)) + R, int64_t(0), hiX));
        const int y0 = int(std::clamp(int64_t(static_cast<int>(fH * t)) - T_, int64_t(0), hiY));
        const int y1 = int(std::clamp(int64_t(static_cast<int>((fH - 1.0f) - fH * b)) + B, int64_t(0), hiY));
        // A crop that keeps nothing still gives one pixel rather than an empty frame.
        width = std::max(1, x1 - x0);
        height = std::max(1, y1 - y0);
        // Takes back the one-pixel minimum when the source itself is empty.
        if (W <= 0 || H <= 0) {
            width = 0;
            height = 0;
        }
    }
    lay.width = width;
    lay.height = height;
    lay.left = L;
    lay.top = T_;
    lay.sizeFromCrop = sizeFromCrop;
    lay.angle = angle;
    if (W <= 0 || H <= 0)
        return lay;

    const int64_t innerW64 = int64_t(width) - L - R;
    const int64_t innerH64 = int64_t(height) - T_ - B;
    if (innerW64 < 1 || innerH64 < 1)
        return lay; // the band covers the whole frame
    lay.innerW = int(innerW64);
    lay.innerH = int(innerH64);

    // These comparisons are exact, so even a tiny crop or angle goes through resampling.
    if (W == width && H == height && angle == 0.0f && l == 0.0f && r == 0.0f && t == 0.0f
        && b == 0.0f && lay.innerW == width && lay.innerH == height) {
        lay.copied = true;
        return lay;
    }

    float cx0 = fW * l;
    float cx1 = fW - fW * r;
    float cy0 = fH * t;
    float vh = fH - fH * b - cy0;
    // Margins that meet or cross leave at least one source pixel to show.
    if (cx1 - cx0 < 1.0f) {
        // Keeping the middle half a pixel from the borders holds the window inside the source.
        // With fW = 100, l = 0.8 and r = 0.6 the edges are 80 and 40, mid is 60, and the window is
        // 59.5..60.5.
        const float mid = clampf((cx0 + cx1) * 0.5f, 0.5f, fW - 0.5f);
        cx0 = mid - 0.5f;
        cx1 = mid + 0.5f;
    }
    if (vh < 1.0f) {
        const float mid = clampf(cy0 + vh * 0.5f, 0.5f, fH - 0.5f);
        cy0 = mid - 0.5f;
        vh = 1.0f;
    }
    // Trims the crop about its centre to the window's proportions so that nothing is stretched. An
    // 800 by 600 crop for a square window has a = 1, below 1.333, so cx0 moves in by 100 and the
    // width becomes 600.
    const float a = static_cast<float>(lay.innerW) / static_cast<float>(lay.innerH);
    if (a >= (cx1 - cx0) / vh) {
        // vh needs no update here: the step below is taken from the width alone.
        cy0 += (vh - (cx1 - cx0) / a) * 0.5f;
    } else {
        cx0 += (cx1 - cx0 - vh * a) * 0.5f;
        cx1 = cx0 + vh * a;
    }

    float F = 1.0f;
    // A difference under one pixel counts as none, so rounding in the trimming above causes no
    // slight rescale. A crop 2000 wide in a window of 500 gives F = 4.
    if (!sizeFromCrop && std::fabs(cx1 - cx0 - static_cast<float>(lay.innerW)) >= 1.0f)
        F = (cx1 - cx0) / static_cast<float>(lay.innerW);

    const float s = straightenScale(fW, fH, angle);
    // Read from the last factor to the first, as a target pixel meets them: remove the band
    // offset, scale by F, move to the crop origin, then turn and shrink by s about the source
    // centre. The order matters, since the turn has to pivot on the centre of the whole source and
    // not of the crop.
    Transform4 m = Transform4::translate(fW / 2.0f, fH / 2.0f, 0.0f);
    Transform4::multiply(m, Transform4::scale(1.0f / s, 1.0f / s, 1.0f));
    Transform4::multiply(m, Transform4::rotate(0.0f, 0.0f, 1.0f, angle));
    Transform4::multiply(m, Transform4::translate(-fW / 2.0f, -fH / 2.0f, 0.0f));
    Transform4::multiply(m, Transform4::translate(cx0, cy0, 0.0f));
    Transform4::multiply(m, Transform4::scale(F, F, 1.0f));
    Transform4::multiply(m, Transform4::translate(static_cast<float>(-L), static_cast<float>(-T_), 0.0f));
    lay.step = F;
    lay.zoom = s;
    lay.toSource = m;
    return lay;
}

} // namespace

// Tells where a full-resolution source point lands in the output of cropRotateResize given the
// same arguments. If the band leaves no window or the map cannot be inverted, the placement comes
// back as constructed.
SourcePlacement cropRotatePlacement(int sourceWidth, int sourceHeight, float sourceScale, int width,
                                    int height, const CropFractions* crop, float angle,
                                    const PixelInsets* band)
{
    SourcePlacement p;
    const CropRotateLayout lay = cropRotateLayout(sourceWidth, sourceHeight, width, height, crop, angle, band);
    // Takes full-resolution coordinates to source pixels: a sourceScale of 4 gives 0.25. Zero,
    // negative and non-finite scales count as 1.
    const double k = std::isfinite(sourceScale) && sourceScale > 0.0f ? 1.0 / double(sourceScale) : 1.0;
    if (lay.innerW < 1 || lay.innerH < 1)
        return p;
    // The layout has no transform in this case, so the placement is the scale k alone.
    if (lay.copied) {
        p.xx = float(k);
        p.yy = float(k);
        p.known = true;
        return p;
    }
    // The inverse of the target-to-source map, applied after full-resolution pixels are
    // taken to source pixels.
    const float* m = lay.toSource.m;
    // The matrix is stored by columns: sx = a * x + c * y + e and sy = b * x + d * y + f.
    const double a = m[0], c = m[4], e = m[12];
    const double b = m[1], d = m[5], f = m[13];
    const double det = a * d - b * c;
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det))
        return p;
    // Inverts the 2 by 2 part, then carries the offset through it. The offset is already in source
    // pixels and so takes no k. With k = 1, a step of 4 and an origin at source 100, xx is 0.25
    // and x0 is -25.
    const double ia = d / det, ic = -c / det, ib = -b / det, id = a / det;
    p.xx = float(ia * k);
    p.xy = float(ic * k);
    p.x0 = float(-(ia * e + ic * f));
    p.yx = float(ib * k);
    p.yy = float(id * k);
    p.y0 = float(-(ib * e + id * f));
    p.known = std::isfinite(p.x0) && std::isfinite(p.y0) && std::isfinite(p.xx) && std::isfinite(p.yy)
              && std::isfinite(p.xy) && std::isfinite(p.yx);
    return p;
}

// Draws into target, or into a new image that the caller then owns, and returns whichever it used.
// The target must not be this image, since it is resized and filled before the source is read.
// Only the window is drawn afterwards, so the band keeps the fill.
template <typename T>
ImageBuffer<T>* ImageBuffer<T>::cropRotateResize(int width, int height, const CropFractions* crop,
                                                float angle, const PixelInsets* insets,
                                                ImageBuffer* target, bool nearest) const
{
    const int W = this->width, H = this->height;
    const CropRotateLayout lay = cropRotateLayout(W, H, width, height, crop, angle, insets);
    width = lay.width;
    height = lay.height;
    angle = lay.angle;
    const float fW = static_cast<float>(W), fH = static_cast<float>(H);

    ImageBuffer* out = target ? target : new ImageBuffer();
    out->resize(width, height, fPixelWidth);
    if (out->fPixelWidth >= 3)
        out->fill(0.0f, 0.0f, 0.0f, 255.0f);
    else if (out->data)
        // fill() leaves grey images alone; the band must not show uninitialised memory.
        std::fill(out->data, out->data + out->sampleCount(), T(0));
    if (!data || !out->data || W <= 0 || H <= 0)
        return out;

    const int innerW = lay.innerW, innerH = lay.innerH;
    if (innerW < 1 || innerH < 1) {
        out->scale = scale;
        return out; // the band covers the whole frame
    }

    if (lay.copied) {
        out->downsampleFrom(*this);
        out->scale = scale;
        return out;
    }

    const int L = lay.left, T_ = lay.top;
    const float F = lay.step, s = lay.zoom;
    const Transform4& m = lay.toSource;
    // Source pixels under one target pixel; the straightening zoom lowers it, so F = 4 with s =
    // 1.25 gives 3.2 before widening.
    const float footprint = resample::widenedFootprint(F / s);
    const bool useNearest = nearest || (footprint == 1.0f && angle == 0.0f);
    const int C = fPixelWidth;
    const float maxX = fW - 1.0f, maxY = fH - 1.0f;
    ImageBuffer& dst = *out;
    const ImageBuffer& src = *this;

    forEachRow(innerH, [&](int row) {
        const int y = T_ + row;
        T px[4] = {0, 0, 0, 0};
        T* o = dst.pixelAt(L, y);
        for (int x = L; x < L + innerW; ++x, o += C) {
            float sx, sy;
            m.map(static_cast<float>(x), static_cast<float>(y), sx, sy);
            if (useNearest) {
                // Clamping comes before the half is added, which rounds to the nearest column: sx
                // = 7.6 gives 8, and sx = -3 gives 0.
                const int ix = clampedIndex(clampf(sx, 0.0f, maxX) + 0.5f, W - 1);
                const int iy = clampedIndex(clampf(sy, 0.0f, maxY) + 0.5f, H - 1);
                const T* p = src.pixelAt(ix, iy);
                for (int k = 0; k < C; ++k)
                    o[k] = SampleStore<T>::store(static_cast<float>(p[k]));
            } else {
                // The sample goes through px so that store can clamp it before it reaches the
                // output.
                sampleFiltered(src, sx, sy, footprint, px);
                for (int k = 0; k < C && k < 4; ++k)
                    o[k] = SampleStore<T>::store(static_cast<float>(px[k]));
            }
        }
    });
    // Scales multiply: a step of 4 on a source of scale 2 gives 8. The straightening zoom is not
    // counted.
    out->scale = F * scale;
    return out;
}

// Fills this image, whose size the caller has already set, with the nearest source pixels and
// rescales the border insets to match.
template <typename T>
void ImageBuffer<T>::downsampleFrom(const ImageBuffer& source)
{
    if (!data || !source.data || width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0)
        return;
    const resample::NearestStep stepX(source.width, width), stepY(source.height, height);
    const float rx = stepX.ratio, ry = stepY.ratio;
    const int sc = source.fPixelWidth, dc = fPixelWidth;
    // Channels past n keep what they held, so a three-channel source leaves the alpha of a
    // four-channel image alone.
    int n;
    if (sc == 4 && dc == 4)
        n = 4;
    else if (sc == 3 && dc == 3)
        n = 3;
    else
        n = std::min(sc, dc);
    forEachRow(height, [&](int y) {
        const int syy = stepY.source(y);
        T* o = row(y);
        for (int x = 0; x < width; ++x, o += dc) {
            const T* p = source.pixelAt(stepX.source(x), syy);
            for (int k = 0; k < n; ++k)
                o[k] = p[k];
        }
    });
    // An inset of 40 at a ratio of 4 becomes 10; fractions are dropped.
    borderInsets.left = static_cast<int32_t>(static_cast<float>(source.borderInsets.left) * (1.0f / rx));
    borderInsets.right = static_cast<int32_t>(static_cast<float>(source.borderInsets.right) * (1.0f / rx));
    borderInsets.top = static_cast<int32_t>(static_cast<float>(source.borderInsets.top) * (1.0f / ry));
    borderInsets.bottom = static_cast<int32_t>(static_cast<float>(source.borderInsets.bottom) * (1.0f / ry));
}

// Copies the part of this image that starts at (x, y) to the target's origin. Scale and insets are
// passed on even if no pixel overlaps, and target pixels outside the overlap stay as they were.
template <typename T>
void ImageBuffer<T>::copyRegionTo(ImageBuffer& target, int x, int y) const
{
    target.scale = scale;
    target.borderInsets = borderInsets;
    if (!data || !target.data)
        return;
    const int rows = std::min(height - y, target.height);
    const int cols = std::min(width - x, target.width);
    const int n = std::min(fPixelWidth, target.fPixelWidth);
    const bool opaque = fPixelWidth < 4 && target.fPixelWidth == 4;
    // A negative start skips target pixels: with x = -5, column 5 of the target receives column 0
    // of this image.
    const int firstRow = std::max(0, -y), firstCol = std::max(0, -x);
    if (rows <= firstRow || cols <= firstCol)
        return;
    forEachRow(rows - firstRow, [&](int r) {
        const int i = firstRow + r;
        const T* s = pixelAt(x + firstCol, y + i);
        T* d = target.pixelAt(firstCol, i);
        for (int j = firstCol; j < cols; ++j, s += fPixelWidth, d += target.fPixelWidth) {
            for (int k = 0; k < n; ++k)
                d[k] = s[k];
            if (opaque)
                d[3] = 255;
        }
    });
}

template void ImageBuffer<uint8_t>::sampleFiltered(const ImageBuffer&, float, float, float, uint8_t*);
template void ImageBuffer<float>::sampleFiltered(const ImageBuffer&, float, float, float, float*);
template ImageBuffer<uint8_t>* ImageBuffer<uint8_t>::cropRotateResize(int, int, const CropFractions*, float,
                                                                      const PixelInsets*, ImageBuffer*, bool) const;
template ImageBuffer<float>* ImageBuffer<float>::cropRotateResize(int, int, const CropFractions*, float,
                                                                  const PixelInsets*, ImageBuffer*, bool) const;
template void ImageBuffer<uint8_t>::downsampleFrom(const ImageBuffer&);
template void ImageBuffer<float>::downsampleFrom(const ImageBuffer&);
template void ImageBuffer<float>::copyRegionTo(ImageBuffer&, int, int) const;
