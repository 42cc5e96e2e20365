// Blurs and convolution of the working images.
//
// The separable passes keep the tap order of a plain sum (tap 0 first) so float results
// are the same as a direct per-sample loop, but they run the taps over whole rows (or strips
// of columns) at a time so the inner loops stay contiguous. The box kernel is applied with
// running sums, so its cost per pixel does not depend on the radius. The disc runs from
// running sums too (DiscAverage.cpp), so its cost grows with the radius, not its square.

// The tap loops below are independent per sample, so the vectorised loops of the engine's
// -O3 build (CMakeLists.txt) keep every result bit for bit.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/Blur.h"
#include "dunmarrow_std_core/graphics/DiscAverage.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Pixel columns handled by one task of a vertical pass: each task copies its strip of
// columns (padded above and below) into scratch and writes it back, which keeps every
// column's result independent of the others while reading rows contiguously.
constexpr int kStripPixels = 32;

template <typename T>
inline T toStored(float v);

template <>
inline float toStored<float>(float v)
{
    return v;
}

template <>
inline uint8_t toStored<uint8_t>(float v)
{
    // Callers pass values already within 0..255 (or sums of non-negative weights over
    // samples within it); guard the conversion anyway so it never sees NaN or overflow.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(v);
}

inline float clamp255(float v)
{
    if (!(v > 0.0f))
        return 0.0f; // also NaN
    return v > 255.0f ? 255.0f : v;
}

std::vector<float>& scratchA()
{
    static thread_local std::vector<float> buffer;
    return buffer;
}

std::vector<float>& scratchB()
{
    static thread_local std::vector<float> buffer;
    return buffer;
}

float* sized(std::vector<float>& buffer, size_t count)
{
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer.data();
}

// The box and disc weight at distance t: 1 inside radius - 1, 0 from the radius on, a linear
// edge one pixel wide between.
inline float boxProfile(float t, float radius)
{
    if (t < radius - 1.0f)
        return 1.0f;
    if (t >= radius)
        return 0.0f;
    return radius - t;
}

// The 1-D kernel of methods 0 and 1: n = 2g + 1 normalised weights.
std::vector<float> lineKernel(int method, float radius, int g)
{
    const int n = 2 * g + 1;
    std::vector<float> w(size_t(n), 0.0f);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = float(std::abs(i - g));
        float v;
        if (method == 0) {
            const float x = t / radius;
            v = x > 1.0f ? 0.0f : powerSCurve(1.0f - x, 2.0f);
        } else {
            v = boxProfile(t, radius);
        }
        w[size_t(i)] = v;
        sum += v;
    }
    const float inv = 1.0f / sum;
    for (float& v : w)
        v *= inv;
    return w;
}

// Copies one row into scratch with g copies of its first pixel before it and g of its last
// after it, so a pass can write the row in place.
template <typename T>
float* loadRow(const T* row, int width, int ch, int g)
{
    float* pad = sized(scratchA(), size_t(width + 2 * g) * size_t(ch));
    for (int i = 0; i < width + 2 * g; ++i) {
        const int sx = std::min(std::max(i - g, 0), width - 1);
        const T* s = row + size_t(sx) * size_t(ch);
        float* d = pad + size_t(i) * size_t(ch);
        for (int k = 0; k < ch; ++k)
            d[k] = float(s[k]);
    }
    return pad;
}

// Horizontal pass of a general separable kernel over one row, in place.
template <typename T>
void convolveRow(T* row, int width, int ch, const float* w, int g)
{
    const int n = 2 * g + 1;
    const size_t rowSamples = size_t(width) * size_t(ch);
    const float* pad = loadRow(row, width, ch, g);
    float* acc = sized(scratchB(), rowSamples);
    std::fill(acc, acc + rowSamples, 0.0f);
    for (int t = 0; t < n; ++t) {
        const float wt = w[t];
        const float* src = pad + size_t(t) * size_t(ch);
        for (size_t m = 0; m < rowSamples; ++m)
            acc[m] += wt * src[m];
    }
    for (size_t m = 0; m < rowSamples; ++m)
        row[m] = toStored<T>(acc[m]);
}

// Horizontal box pass over one row with running sums: weight wi for the 2g - 1 inner
// taps and we for the two edge taps.
template <typename T>
void boxRow(T* row, int width, int ch, float wi, float we, int g)
{
    const float* pad = loadRow(row, width, ch, g);
    const size_t c = size_t(ch);
    for (int k = 0; k < ch; ++k) {
        double inner = 0.0;
        for (int t = 1; t < 2 * g; ++t)
            inner += pad[size_t(t) * c + k];
        for (int x = 0; x < width; ++x) {
            const float a = pad[size_t(x) * c + k];
            const float b = pad[size_t(x + 2 * g) * c + k];
            const double v = inner * double(wi) + (double(a) + double(b)) * double(we);
            row[size_t(x) * c + k] = toStored<T>(float(v));
            inner += double(pad[size_t(x + 2 * g) * c + k]) - double(pad[size_t(x + 1) * c + k]);
        }
    }
}

// Copies the columns [x0, x0 + sw) of the image into scratch, g clamped rows above and
// below, each padded row holding sw * ch contiguous samples.
template <typename T>
float* loadStrip(const T* data, int width, int height, int ch, int x0, int sw, int g)
{
    const size_t stripSamples = size_t(sw) * size_t(ch);
    float* pad = sized(scratchA(), size_t(height + 2 * g) * stripSamples);
    for (int i = 0; i < height + 2 * g; ++i) {
        const int sy = std::min(std::max(i - g, 0), height - 1);
        const T* s = data + (size_t(sy) * size_t(width) + size_t(x0)) * size_t(ch);
        float* d = pad + size_t(i) * stripSamples;
        for (size_t m = 0; m < stripSamples; ++m)
            d[m] = float(s[m]);
    }
    return pad;
}

template <typename T>
void convolveStrip(T* data, int width, int height, int ch, int x0, int sw, const float* w, int g)
{
    const int n = 2 * g + 1;
    const size_t stripSamples = size_t(sw) * size_t(ch);
    const float* pad = loadStrip(data, width, height, ch, x0, sw, g);
    float* acc = sized(scratchB(), stripSamples);
    for (int y = 0; y < height; ++y) {
        std::fill(acc, acc + stripSamples, 0.0f);
        for (int t = 0; t < n; ++t) {
            const float wt = w[t];
            const float* src = pad + size_t(y + t) * stripSamples;
            for (size_t m = 0; m < stripSamples; ++m)
                acc[m] += wt * src[m];
        }
        T* out = data + (size_t(y) * size_t(width) + size_t(x0)) * size_t(ch);
        for (size_t m = 0; m < stripSamples; ++m)
            out[m] = toStored<T>(clamp255(acc[m]));
    }
}

template <typename T>
void boxStrip(T* data, int width, int height, int ch, int x0, int sw, float wi, float we, int g)
{
    const size_t stripSamples = size_t(sw) * size_t(ch);
    const float* pad = loadStrip(data, width, height, ch, x0, sw, g);
    // Running sums are kept in double so long columns do not drift.
    static thread_local std::vector<double> innerSums;
    if (innerSums.size() < stripSamples)
        innerSums.resize(stripSamples);
    double* inner = innerSums.data();
    std::fill(inner, inner + stripSamples, 0.0);
    for (int t = 1; t < 2 * g; ++t) {
        const float* src = pad + size_t(t) * stripSamples;
        for (size_t m = 0; m < stripSamples; ++m)
            inner[m] += src[m];
    }
    for (int y = 0; y < height; ++y) {
        const float* a = pad + size_t(y) * stripSamples;
        const float* b = pad + size_t(y + 2 * g) * stripSamples;
        const float* leaving = pad + size_t(y + 1) * stripSamples;
        T* out = data + (size_t(y) * size_t(width) + size_t(x0)) * size_t(ch);
        for (size_t m = 0; m < stripSamples; ++m) {
            const double v = inner[m] * double(wi) + (double(a[m]) + double(b[m])) * double(we);
            out[m] = toStored<T>(clamp255(float(v)));
            inner[m] += double(b[m]) - double(leaving[m]);
        }
    }
}

// The horizontal pass (rows on the parallel-for), then the vertical one (strips of columns
// on the parallel-for, the last strip narrower); one line or strip runs on this thread.
template <typename RowPass, typename StripPass>
void separablePasses(int width, int height, RowPass rowPass, StripPass stripPass)
{
    if (height == 1)
        rowPass(0);
    else
        platform::parallelFor(0, height, rowPass);
    const int strips = (width + kStripPixels - 1) / kStripPixels;
    auto stripBody = [&](int s) {
        const int x0 = s * kStripPixels;
        stripPass(x0, std::min(kStripPixels, width - x0));
    };
    if (strips == 1)
        stripBody(0);
    else
        platform::parallelFor(0, strips, stripBody);
}

// image = clamp(other x otherWeight + image x ownWeight, 0, 255), rows in parallel.
template <typename T>
void mixInto(ImageBuffer<T>& image, const ImageBuffer<T>& other, float otherWeight, float ownWeight)
{
    const size_t rowSamples = size_t(image.width) * size_t(image.fPixelWidth);
    auto body = [&](int y) {
        T* d = image.row(y);
        const T* c = other.row(y);
        for (size_t m = 0; m < rowSamples; ++m)
            d[m] = toStored<T>(clamp255(float(c[m]) * otherWeight + float(d[m]) * ownWeight));
    };
    if (image.height == 1)
        body(0);
    else
        platform::parallelFor(0, image.height, body);
}

} // namespace

template <typename T>
void ImageBuffer<T>::blur(int method, float radius, float amount)
{
    if (method < 0 || method > 2)
        return;
    if (!(amount > 0.0f) && !(amount < 0.0f))
        return; // amount 0, or not a number
    if (!data || width <= 0 || height <= 0 || fPixelWidth <= 0)
        return;
    if (!(radius > 1.0f))
        return; // radius up to 1, negative or not a number: g would be 0
    // A kernel wider than the picture only repeats its edge pixels; capping the radius at
    // the longer side bounds the kernel (and its allocation) for any value from a file.
    // Any blur that a frame-sized effect asks for stays far below this.
    const float maxRadius = float(std::max(width, height)) + 1.0f;
    if (radius > maxRadius)
        radius = maxRadius;
    const int g = int(std::ceil(radius - 1.0f));
    if (g <= 0)
        return;

    const int ch = fPixelWidth;
    const int w = width;
    const int h = height;

    if (method == 2) {
        // The disc always mixes, whatever the amount.
        discBlur(*this, radius, g, amount);
        return;
    }

    std::vector<float> weights = lineKernel(method, radius, g);

    ImageBuffer<T>* copy = nullptr;
    if (amount < 1.0f)
        copy = new ImageBuffer<T>(*this);

    T* base = data;
    if (method == 1) {
        // Every inner tap of the box has the centre weight, the two outer taps the edge weight.
        const float wi = weights[size_t(g)];
        const float we = weights[0];
        separablePasses(
            w, h, [&](int y) { boxRow(base + size_t(y) * size_t(w) * size_t(ch), w, ch, wi, we, g); },
            [&](int x0, int sw) { boxStrip(base, w, h, ch, x0, sw, wi, we, g); });
    } else {
        const float* wt = weights.data();
        separablePasses(
            w, h, [&](int y) { convolveRow(base + size_t(y) * size_t(w) * size_t(ch), w, ch, wt, g); },
            [&](int x0, int sw) { convolveStrip(base, w, h, ch, x0, sw, wt, g); });
    }

    if (copy) {
        mixInto(*this, *copy, 1.0f - amount, amount);
        delete copy;
    }
}

template <typename T>
void ImageBuffer<T>::convolve(const float* kernel, int kw, int kh, ImageBuffer<T>& destination) const
{
    if (&destination == this) {
        // Convolving into itself would read rows already written.
        ImageBuffer<T> temp;
        temp.resize(0, 0, destination.fPixelWidth);
        convolve(kernel, kw, kh, temp);
        destination.copyFrom(temp, true);
        return;
    }
    destination.resize(width, height, -1);
    if (!kernel || kw <= 0 || kh <= 0)
        return;
    if (!data || !destination.data || width <= 0 || height <= 0)
        return;
    const int sch = fPixelWidth;
    const int dch = destination.fPixelWidth;
    const int pc = std::min(sch, dch);
    if (pc <= 0)
        return;
    const int w = width;
    const int h = height;
    const int cx = kw / 2;
    const int cy = kh / 2;
    const T* src = data;
    T* dst = destination.data;

    auto body = [&](int y) {
        const size_t accSamples = size_t(w) * size_t(pc);
        float* acc = sized(scratchB(), accSamples);
        std::fill(acc, acc + accSamples, 0.0f);
        for (int j = 0; j < kh; ++j) {
            const int sy = std::min(std::max(y + j - cy, 0), h - 1);
            const T* srow = src + size_t(sy) * size_t(w) * size_t(sch);
            for (int i = 0; i < kw; ++i) {
                const float wt = kernel[size_t(j) * size_t(kw) + size_t(i)];
                if (wt == 0.0f)
                    continue;
                const int dx = i - cx;
                const int xlo = std::min(w, std::max(0, -dx));
                const int xhi = std::max(xlo, std::min(w, w - dx));
                // Left of the image: the first column repeats.
                for (int x = 0; x < xlo; ++x)
                    for (int k = 0; k < pc; ++k)
                        acc[size_t(x) * size_t(pc) + size_t(k)] += wt * float(srow[k]);
                if (pc == sch) {
                    const T* s = srow + ptrdiff_t(dx) * sch;
                    const size_t m0 = size_t(xlo) * size_t(pc);
                    const size_t m1 = size_t(xhi) * size_t(pc);
                    for (size_t m = m0; m < m1; ++m)
                        acc[m] += wt * float(s[m]);
                } else {
                    for (int x = xlo; x < xhi; ++x) {
                        const T* s = srow + size_t(x + dx) * size_t(sch);
                        float* a = acc + size_t(x) * size_t(pc);
                        for (int k = 0; k < pc; ++k)
                            a[k] += wt * float(s[k]);
                    }
                }
                // Right of the image: the last column repeats.
                const T* last = srow + size_t(w - 1) * size_t(sch);
                for (int x = xhi; x < w; ++x)
                    for (int k = 0; k < pc; ++k)
                        acc[size_t(x) * size_t(pc) + size_t(k)] += wt * float(last[k]);
            }
        }
        T* drow = dst + size_t(y) * size_t(w) * size_t(dch);
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < pc; ++k) {
                const float v = acc[size_t(x) * size_t(pc) + size_t(k)];
                drow[size_t(x) * size_t(dch) + size_t(k)] =
                    std::is_same<T, float>::value ? toStored<T>(v) : toStored<T>(clamp255(v));
            }
    };
    if (h == 1)
        body(0);
    else
        platform::parallelFor(0, h, body);
}

template void ImageBuffer<uint8_t>::blur(int, float, float);
template void ImageBuffer<float>::blur(int, float, float);
template void ImageBuffer<uint8_t>::convolve(const float*, int, int, ImageBuffer<uint8_t>&) const;
template void ImageBuffer<float>::convolve(const float*, int, int, ImageBuffer<float>&) const;
