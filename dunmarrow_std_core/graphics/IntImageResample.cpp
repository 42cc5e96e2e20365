/*
 * Resamples integer images by walking the target pixel by pixel and reading the source at a
 * computed position. The fit-in-a-box entry only works out a size and hands over to the
 * crop-and-straighten routine, which builds one matrix from target to source and reads each pixel
 * either directly or through the filtered sampler. Pixels travel as 16-bit samples, so source and
 * target may differ in format and depth. The source is only read; a result image is created when
 * the caller passes none, and the caller then owns it.
 */
#include "dunmarrow_std_core/graphics/IntImage.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "dunmarrow_std_core/graphics/ResampleSupport.h"
#include "dunmarrow_std_core/graphics/Transform4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using resample::forEachRow;

// A value in 0..hi as an index, compared in double like the rest of this resampler; NaN gives 0.
inline int clampedIndex(double v, int hi)
{
    if (!(v > 0.0))
        return 0;
    if (v >= static_cast<double>(hi))
        return hi;
    return static_cast<int>(v);
}

// Truncates instead of rounding (65534.9 gives 65534); negative values and NaN give 0.
inline uint16_t cap16(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 65535.0)
        return 65535;
    return static_cast<uint16_t>(v);
}

inline uint64_t toU64(double v)
{
    if (!(v > 0.0))
        return 0;
    // The limit lies just below 2^64 (about 1.845e19), so the cast below it is always defined.
    if (v >= 1.8e19)
        return UINT64_MAX;
    return static_cast<uint64_t>(v);
}

} // namespace

// The footprint d picks the method: exactly 1 reads one pixel, below 1 blends four neighbours, and
// anything else averages a box. Without a buffer, out is left untouched.
void IntImage::sampleFiltered16(float x, float y, float d, Rgba16& out) const
{
    const int W = width, H = height;
    if (!data || W <= 0 || H <= 0)
        return;
    if (d == 1.0f) {
        pixel16(clampedIndex(x, W - 1), clampedIndex(y, H - 1), out);
        return;
    }
    // Stopping at W - 2 leaves a right-hand neighbour for the last column: with W = 10 and x = 9,
    // ix is 8 and fx is 1, so column 9 gets the full weight.
    if (d < 1.0f) {
        // A one-pixel-wide (or high) image reuses its only column (row) as the neighbour.
        const int ix = std::min(clampedIndex(x, W - 1), std::max(0, W - 2));
        const int iy = std::min(clampedIndex(y, H - 1), std::max(0, H - 2));
        const int ix1 = std::min(ix + 1, W - 1);
        const int iy1 = std::min(iy + 1, H - 1);
        const double fx = static_cast<double>(x) - ix;
        const double fy = static_cast<double>(y) - iy;
        Rgba16 p[4];
        pixel16(ix, iy, p[0]);
        pixel16(ix1, iy, p[1]);
        pixel16(ix, iy1, p[2]);
        pixel16(ix1, iy1, p[3]);
        const double w[4] = {(1.0 - fx) * (1.0 - fy), fx * (1.0 - fy), (1.0 - fx) * fy, fx * fy};
        if (componentCount < 4) {
            double r = 0, g = 0, b = 0;
            for (int i = 0; i < 4; ++i) {
                r += w[i] * p[i].r;
                g += w[i] * p[i].g;
                b += w[i] * p[i].b;
            }
            out.r = cap16(r);
            out.g = cap16(g);
            out.b = cap16(b);
            out.a = 65535;
            return;
        }
        double sw = 0, r = 0, g = 0, b = 0;
        for (int i = 0; i < 4; ++i) {
            // Weighting colour by alpha keeps hidden colours from bleeding in. An opaque red and a
            // transparent green pixel at 0.5 each give sw = 0.5, so red divided by sw is still
            // full red, while alpha becomes 32767.
            const double wa = w[i] * (p[i].a / 65535.0);
            sw += wa;
            r += wa * p[i].r;
            g += wa * p[i].g;
            b += wa * p[i].b;
        }
        // With no visible neighbour the divisions by sw would be 0/0, so out gets a default Rgba16
        // instead.
        if (!(sw > 0.0)) {
            out = Rgba16{};
            return;
        }
        out.r = cap16(r / sw);
        out.g = cap16(g / sw);
        out.b = cap16(b / sw);
        out.a = cap16(sw * 65535.0);
        return;
    }

    resample::SampleBox box;
    if (!resample::sampleBox(x, y, d, W, H, box))
        return;
    Rgba16 first;
    pixel16(box.ix0, box.iy0, first);
    const uint16_t firstV[4] = {first.r, first.g, first.b, first.a};
    uint64_t sums[4] = {0, 0, 0, 0};
    // A channel whose samples all match is returned as that exact value, because toU64 drops
    // fractions at every addition: a sample of 1 at weight 0.5 would add nothing, however often it
    // came.
    bool allEqual[4] = {true, true, true, true};
    double colourWeight = 0.0, alphaWeight = 0.0;
    const int nColour = std::min(colorComponentCount, 3);
    Rgba16 p;
    for (int yy = box.iy0; yy <= box.iy1; ++yy) {
        const float wy = box.rowWeight(yy);
        for (int xx = box.ix0; xx <= box.ix1; ++xx) {
            const double w = static_cast<double>(box.columnWeight(xx)) * wy;
            pixel16(xx, yy, p);
            const uint16_t v[4] = {p.r, p.g, p.b, p.a};
            alphaWeight += w;
            if (v[3] != firstV[3])
                allEqual[3] = false;
            sums[3] = toU64(static_cast<double>(sums[3]) + w * v[3]);
            // A transparent pixel has already counted towards the alpha average, but it must not
            // affect the colour sums or their equality flags.
            if (v[3] == 0)
                continue;
            const double wa = w * (v[3] / 65535.0);
            colourWeight += wa;
            for (int k = 0; k < nColour; ++k) {
                sums[k] = toU64(static_cast<double>(sums[k]) + wa * v[k]);
                if (v[k] != firstV[k])
                    allEqual[k] = false;
            }
        }
    }
    if (!(colourWeight > 0.0)) {
        out.a = 0; // all transparent: the colour stays what the previous pixel left
        return;
    }
    uint16_t res[4] = {out.r, out.g, out.b, out.a};
    for (int k = 0; k < nColour; ++k)
        res[k] = allEqual[k] ? firstV[k] : cap16(static_cast<double>(sums[k]) / colourWeight);
    if (nColour == 1) {
        res[1] = res[0];
        res[2] = res[0];
    }
    // Alpha is divided by the full box weight, transparent pixels included, whereas colour is
    // divided by the visible weight alone.
    res[3] = allEqual[3] ? firstV[3] : (alphaWeight > 0.0 ? cap16(static_cast<double>(sums[3]) / alphaWeight) : 0);
    out.r = res[0];
    out.g = res[1];
    out.b = res[2];
    out.a = res[3];
}

// Works in stages: settle the output size, prepare the output, fit the crop window to the output's
// aspect ratio, build the matrix, then sample. A given target keeps its own format and depth. It
// must not be this image, since it is resized and filled before the source is read.
IntImage* IntImage::cropRotateResize(int w, int h, const PixelInsets* crop, float angle, IntImage* target) const
{
    const int W = width, H = height;
    const int left = crop ? std::max(0, crop->left) : 0;
    const int right = crop ? std::max(0, crop->right) : 0;
    const int top = crop ? std::max(0, crop->top) : 0;
    const int bottom = crop ? std::max(0, crop->bottom) : 0;
    if (!std::isfinite(angle))
        angle = 0.0f;

    const bool sizeFromCrop = w < 1 || h < 1;
    if (sizeFromCrop) {
        const int hiX = std::max(0, W - 1), hiY = std::max(0, H - 1);
        // The bounds are inclusive, hence the + 1: W = 100 with left 10 and right 20 gives 79 - 10
        // + 1 = 70.
        w = std::clamp(W - right - 1, 0, hiX) - std::clamp(left, 0, hiX) + 1;
        h = std::clamp(H - bottom - 1, 0, hiY) - std::clamp(top, 0, hiY) + 1;
        // Insets that meet or cross still leave one pixel.
        w = std::max(1, w);
        h = std::max(1, h);
        if (W <= 0 || H <= 0)
            w = h = 0;
    }

    IntImage* out = target;
    if (!out)
        out = new IntImage(w, h, format, depth);
    else if (out->width != w || out->height != h || !out->data)
        out->reallocate(w, h, out->format, out->depth);
    // New buffers are not cleared, so this gives the early return below defined pixels.
    out->fill(BlendColor(0.0, 0.0, 0.0, 1.0), false);
    if (!data || !out->data || W <= 0 || H <= 0)
        return out;

    const bool noCrop = left == 0 && right == 0 && top == 0 && bottom == 0;
    if (W == w && H == h && angle == 0.0f && noCrop) {
        out->resampleFrom(*this);
        return out;
    }

    double cx0 = left;
    double cx1 = static_cast<double>(W) - right;
    double cy0 = top;
    double vh = static_cast<double>(H) - bottom - top;
    // Crossing insets collapse to a one-pixel window inside the image: W = 100 with 60 on both
    // sides gives 60..40, so mid is 50 and the window 49.5..50.5.
    if (cx1 - cx0 < 1.0) {
        const double mid = std::clamp((cx0 + cx1) * 0.5, 0.5, W - 0.5);
        cx0 = mid - 0.5;
        cx1 = mid + 0.5;
    }
    if (vh < 1.0) {
        const double mid = std::clamp(cy0 + vh * 0.5, 0.5, H - 0.5);
        cy0 = mid - 0.5;
        vh = 1.0;
    }
    // Trims the longer side of the window about its middle so that the picture is not stretched: a
    // 200 x 100 window for a square target moves cx0 by 50 and becomes 100 wide.
    const double a = static_cast<double>(w) / h;
    if (a >= (cx1 - cx0) / vh) {
        cy0 += std::ceil((vh - (cx1 - cx0) / a) * 0.5);
    } else {
        cx0 += std::ceil((cx1 - cx0 - vh * a) * 0.5);
        cx1 = cx0 + vh * a;
    }

    // Source pixels per target pixel. A width difference under one pixel keeps it at 1, so
    // near-equal sizes are not filtered.
    double F = 1.0;
    if (!sizeFromCrop && std::fabs(cx1 - cx0 - w) >= 1.0)
        F = (cx1 - cx0) / w;

    const double s = straightenScaleDouble(W, H, angle);
    const double halfW = static_cast<float>(W / 2.0), halfH = static_cast<float>(H / 2.0);
    // The steps are multiplied in reverse order of use: a target pixel is scaled by F, moved to
    // the window's corner, then rotated and scaled about the source centre. Without rotation and
    // with s = 1, F = 2 and cx0 = 50 take x = 10 to 70.
    double m[16], step[16];
    matrix4x4Translate(m, halfW, halfH, 0.0);
    matrix4x4Scale(step, 1.0 / s, 1.0 / s, 1.0);
    multiplyMatrix4x4(m, step);
    matrix4x4Rotate(step, 0.0, 0.0, 1.0, angle);
    multiplyMatrix4x4(m, step);
    matrix4x4Translate(step, -halfW, -halfH, 0.0);
    multiplyMatrix4x4(m, step);
    matrix4x4Translate(step, cx0, cy0, 0.0);
    multiplyMatrix4x4(m, step);
    matrix4x4Scale(step, F, F, 1.0);
    multiplyMatrix4x4(m, step);

    const float footprint = resample::widenedFootprint(static_cast<float>(F / s));
    const bool nearest = footprint == 1.0f && angle == 0.0f;
    IntImage& dst = *out;
    forEachRow(h, [&](int y) {
        // Lives for a whole row because sampleFiltered16 keeps the old colour where everything is
        // transparent, so such pixels inherit the colour on their left. Starting afresh per row
        // keeps rows independent of each other.
        Rgba16 px;
        for (int x = 0; x < w; ++x) {
            const double pw = m[3] * x + m[7] * y + m[15];
            double sx = m[0] * x + m[4] * y + m[12];
            double sy = m[1] * x + m[5] * y + m[13];
            if (pw != 0.0 && pw != 1.0) {
                sx /= pw;
                sy /= pw;
            }
            if (nearest) {
                // Adding 0.5 before the truncation rounds to the nearest pixel: 12.6 becomes 13.1
                // and reads column 13.
                const double cx = std::clamp(sx, 0.0, static_cast<double>(W - 1)) + 0.5;
                const double cy = std::clamp(sy, 0.0, static_cast<double>(H - 1)) + 0.5;
                pixel16(clampedIndex(cx, W - 1), clampedIndex(cy, H - 1), px);
            } else {
                sampleFiltered16(static_cast<float>(sx), static_cast<float>(sy), footprint, px);
            }
            dst.setPixel16(x, y, px);
        }
    });
    return out;
}

// Keeps this image's layout and does nothing if either side is empty or lacks a buffer.
void IntImage::resampleFrom(const IntImage& source)
{
    if (!data || !source.data || width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0)
        return;
    // Raw bytes can be copied only when the whole layout matches; otherwise each pixel is
    // converted through 16-bit samples.
    if (width == source.width && height == source.height && depth == source.depth && format == source.format) {
        std::memcpy(data, source.data, byteCount());
        return;
    }
    const resample::NearestStep stepX(source.width, width), stepY(source.height, height);
    const bool same = stepX.ratio == 1.0f && stepY.ratio == 1.0f;
    forEachRow(height, [&](int y) {
        Rgba16 px;
        const int sy = same ? y : stepY.source(y);
        for (int x = 0; x < width; ++x) {
            const int sx = same ? x : stepX.source(x);
            source.pixel16(sx, sy, px);
            setPixel16(x, y, px);
        }
    });
}

// Tries the full width first and falls back to the full height if that is too tall. For a 100 x
// 100 box, 400 x 200 gives 100 x 50, and 200 x 400 would need a height of 200, so it gives 50 x
// 100. Smaller images are enlarged.
IntImage* IntImage::scaledToFit(int maxWidth, int maxHeight, IntImage* target) const
{
    if (width <= 0 || height <= 0) {
        IntImage* out = target ? target : new IntImage(0, 0, format, depth);
        out->resize(0, 0);
        return out;
    }
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    // Truncations kept inside the int range for extreme aspect ratios.
    auto toInt = [](float v) {
        if (!(v > 0.0f))
            return 0;
        // 2147483520 is the largest float below 2^31, so every value under it converts to int
        // without overflow.
        return v >= 2147483520.0f ? 2147483520 : static_cast<int>(v);
    };
    int w, h = toInt(static_cast<float>(maxWidth) / ratio);
    if (h <= maxHeight) {
        w = maxWidth;
    } else {
        w = toInt(static_cast<float>(maxHeight) * ratio);
        h = maxHeight;
    }
    // A very thin image in a small box would otherwise ask for a zero side, which
    // cropRotateResize reads as "the size of the crop".
    w = std::max(1, w);
    h = std::max(1, h);
    return cropRotateResize(w, h, nullptr, 0.0f, target);
}
