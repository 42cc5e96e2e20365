// The "Circular Blur" effect. Every pixel has its own blur radius, so its kernel is made at
// the pixel, into a buffer each thread keeps (no allocation per pixel or per row); the
// Circle method's disc is summed from running sums of the copy's rows (DiscAverage.h), in
// time linear in the radius. The local radii are worked out once, before any pixel is
// written, from the unmodified image: a mask that reads neighbouring pixels then sees the
// same picture on every thread and in both passes, whatever the order the rows run in.

#include "mods/photographic/ImageModRadialBlur.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dunmarrow_std_core/graphics/DiscAverage.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/PhotographicSupport.h"
#include "mods/tone_color/ToneKernels.h"
#include "mods/photographic/FrameFalloff.h"
#include "platform/Parallel.h"

namespace {

using photographic::framesFor;
using photographic::valueWithin;

enum { EntryAmount = 0, EntryFalloff = 1, EntryRadius = 2, EntryMethod = 3, EntryCenter = 4 };
enum { MethodGaussian = 0, MethodBox = 1 };

template <typename Body>
void forEachRow(int rows, Body&& body)
{
    if (rows <= 0)
        return;
    if (rows == 1)
        body(0);
    else
        platform::parallelFor(0, rows, body);
}

inline int clamped(int64_t v, int size)
{
    return v < 0 ? 0 : (v >= size ? size - 1 : int(v));
}

template <typename T>
void convolveLineAt(const ImageBuffer<T>& source, ImageBuffer<T>& target, int x, int y, const float* taps,
                    int count, bool column)
{
    const int channels = std::min(std::min(source.fPixelWidth, target.fPixelWidth), 4);
    float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const int64_t half = int64_t(count * 0.5f);
    for (int j = 0; j < count; ++j) {
        const T* s = column ? source.pixelAt(x, clamped(int64_t(y) - half + j, source.height))
                            : source.pixelAt(clamped(int64_t(x) - half + j, source.width), y);
        for (int k = 0; k < channels; ++k)
            acc[k] += taps[j] * static_cast<float>(s[k]);
    }
    T* out = target.pixelAt(x, y);
    for (int k = 0; k < channels; ++k)
        storeSample(out[k], acc[k]);
}

// One buffer of taps per thread, grown to the largest kernel it has made.
float* tapBuffer(int count)
{
    thread_local std::vector<float> taps;
    if (taps.size() < size_t(count))
        taps.resize(size_t(count));
    return taps.data();
}

void rowAt(const ByteImage& s, ByteImage& t, int x, int y, const float* k, int n)
{
    ImageModRadialBlur::convolveRowAt8(s, t, x, y, k, n);
}
void rowAt(const FloatImage& s, FloatImage& t, int x, int y, const float* k, int n)
{
    ImageModRadialBlur::convolveRowAtFloat(s, t, x, y, k, n);
}
void columnAt(const ByteImage& s, ByteImage& t, int x, int y, const float* k, int n)
{
    ImageModRadialBlur::convolveColumnAt8(s, t, x, y, k, n);
}
void columnAt(const FloatImage& s, FloatImage& t, int x, int y, const float* k, int n)
{
    ImageModRadialBlur::convolveColumnAtFloat(s, t, x, y, k, n);
}

void clampAll(ByteImage&) {}
void clampAll(FloatImage& image) { image.clamp(0.0f, 255.0f); }

template <typename T>
void renderRadialBlur(const ImageModRadialBlur& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const int method = mod.method();
    const ModParameter* amountEntry = mod.parameterAt(EntryAmount);
    if (!amountEntry || !amountEntry->asFloat())
        return;
    const float amount = valueWithin(mod, EntryAmount, 0.0f, 1.0f);
    if (amount == 0.0f || !image.data || image.width <= 0 || image.height <= 0)
        return;
    const ModParameter* falloffEntry = mod.parameterAt(EntryFalloff);
    const float k = falloffExponent(falloffEntry ? heldFloatParameterValue(*falloffEntry) : 0.0f);
    const float radius = valueWithin(mod, EntryRadius, 0.0f, 2.0f);
    const FalloffFrame frame = falloffFrame(image.width, image.height, image.scale, context, mod.centerEntry);
    const float reach = falloffReach(frame, float(double(radius) * 1.85));
    // A kernel never needs to reach beyond the image: past its edges the taps repeat the
    // edge pixels (this holds only for a frame far larger than the image, as a geometry
    // made by hand may give).
    const float largest = std::min(mod.largestRadius(frame.width, frame.height),
                                   float(std::max(image.width, image.height)));
    const ImageModSelector* mask = context ? context->mask : nullptr;
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    const int W = image.width, H = image.height;
    const int64_t cx = frame.centreX, cy = frame.centreY;

    // The local radius of every pixel, from the image before any pass writes it.
    // Every entry is written below, so the buffer is left uninitialised.
    std::unique_ptr<float[]> radii(new float[size_t(W) * size_t(H)]);
    forEachRow(H, [&](int y) {
        float* r = radii.get() + size_t(y) * size_t(W);
        const float dy = float(int64_t(y) - cy);
        for (int x = 0; x < W; ++x) {
            const float dx = float(int64_t(x) - cx);
            float w = falloffWeight(distanceRatio(std::sqrt(dx * dx + dy * dy), reach), k);
            if (mask)
                w *= tone::maskValue(mask, image, x, y, geometry);
            r[x] = w * largest;
        }
    });
    auto radiusAt = [&](int x, int y) { return radii[size_t(y) * size_t(W) + size_t(x)]; };

    std::unique_ptr<ImageBuffer<T>> copy(new ImageBuffer<T>(image));
    if (method == MethodGaussian || method == MethodBox) {
        auto kernelFor = [method](float rho, float* taps) {
            return method == MethodGaussian ? ImageModRadialBlur::softKernel(rho, taps)
                                            : ImageModRadialBlur::boxKernel(rho, taps);
        };
        // One pass: every pixel with a radius gets its kernel along a row or a column of the copy.
        auto pass = [&](bool columns) {
            forEachRow(H, [&](int y) {
                for (int x = 0; x < W; ++x) {
                    const float rho = radiusAt(x, y);
                    if (!(rho > 0.0f))
                        continue;
                    float* taps = tapBuffer(2 * int(std::ceil(rho)) + 1);
                    const int count = kernelFor(rho, taps);
                    if (columns)
                        columnAt(*copy, image, x, y, taps, count);
                    else
                        rowAt(*copy, image, x, y, taps, count);
                }
            });
        };
        pass(false);
        copy->copyFrom(image, true);
        pass(true);
        clampAll(image);
    } else {
        // Blocks of a few columns, taken top to bottom: the rows of running sums that a
        // pixel's disc reads are nearly all the ones the pixel above it read, still in the
        // core's cache (a whole row of pixels would read every row of the disc's height
        // across the whole picture before coming back to them).
        const DiscAverage<T> discs(*copy, largest);
        const int blockColumns = 16, blockRows = 256;
        const int strips = (W + blockColumns - 1) / blockColumns;
        const int bands = (H + blockRows - 1) / blockRows;
        auto block = [&](int t) {
            const int x0 = (t % strips) * blockColumns, y0 = (t / strips) * blockRows;
            const int x1 = std::min(W, x0 + blockColumns), y1 = std::min(H, y0 + blockRows);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const float rho = radiusAt(x, y);
                    if (rho > 0.0f)
                        discs.at(x, y, rho, image.pixelAt(x, y));
                }
        };
        if (strips * bands == 1)
            block(0);
        else
            platform::parallelFor(0, strips * bands, block);
    }
}

} // namespace

ImageModRadialBlur::ImageModRadialBlur(float amount, float falloff, float radius, int methodIndex)
    : ImageMod("Radial Blur", "Circular Blur")
{
    ModParameter a("Amount", true);
    a.setFloat(amount, 0.0f, 1.0f, true, true);
    ImageModVariableDataFloat* af = a.asFloat();
    af->displayMinimum = 0.0f;
    af->displayMaximum = 100.0f;
    af->useDisplayRange = true;
    ModParameter* amountEntry = addParameter(a);

    ModParameter f("Falloff", true);
    f.setFloat(falloff, 0.0f, 100.0f, true, true);
    ModParameter* falloffEntry = addParameter(f);

    ModParameter r("Radius", true);
    r.setFloat(radius, 0.0f, 2.0f, true, true);
    ModParameter* radiusEntry = addParameter(r);

    const GrowStringArray options{GrowString("Gaussian"), GrowString("Box"), GrowString("Circle")};
    ModParameter m("Blur Method", true);
    m.value = new ImageModVariableDataChoice(options, methodIndex);
    ModParameter* methodEntry = addParameter(m);

    ModParameter c("Center", true);
    c.value = new ImageModVariableDataPixel(-1.0f, -1.0f, true, true);
    c.controlStyle = 13;
    centerEntry = addParameter(c);

    description = "Blur in a circle around the edges of an image. Falloff affects how quickly the blur intensity "
                  "grows as it gets further from the center of the image.";

    animators.push(new ImageModVarAnimatorFloat(amountEntry, "1 .25 1", framesFor(2.348f, frameInterval())));
    animators.push(new ImageModVarAnimatorFloat(falloffEntry, "35 80 35", framesFor(3.343f, frameInterval())));
    animators.push(new ImageModVarAnimatorFloat(radiusEntry, ".75 1.2 .75", framesFor(2.844f, frameInterval())));
    addFloatAnimator(methodEntry, options, float(options.count) * 1.91f);
}

ImageMod* ImageModRadialBlur::createInstance() const
{
    return new ImageModRadialBlur(0.5f, 50.0f, 1.0f, 0);
}

int32_t ImageModRadialBlur::method() const
{
    const ModParameter* p = parameterAt(EntryMethod);
    const ImageModVariableDataChoice* c = p ? p->asChoice() : nullptr;
    return c ? c->selectedIndex : 0;
}

float ImageModRadialBlur::largestRadius(int64_t frameWidth, int64_t frameHeight) const
{
    const float amount = valueWithin(*this, EntryAmount, 0.0f, 1.0f);
    float m = float(std::max<int64_t>(std::max<int64_t>(frameHeight, frameWidth), 0)) * amount;
    if (method() == MethodGaussian)
        m *= 1.5f;
    return m * 0.025f;
}

int32_t ImageModRadialBlur::tileMargin(int32_t width, int32_t height, float) const
{
    const float m = largestRadius(width, height) + 1.0f;
    if (!(m > 0.0f))
        return 0;
    return m >= 2147483520.0f ? 2147483520 : int32_t(m);
}

int ImageModRadialBlur::softKernel(float radius, float* taps)
{
    const int n = int(std::ceil(radius));
    float sum = 0.0f;
    for (int d = n; d >= 1; --d) {
        // The power S-curve of exponent 2 at a = 1 - d / (radius + 1).
        const float a = 1.0f - float(d) / (radius + 1.0f);
        float w;
        if (!(a > 0.0f)) {
            w = 0.0f;
        } else if (a < 0.5f) {
            const float u = 2.0f * a;
            w = 0.5f * (u * u);
        } else if (a >= 1.0f) {
            w = 1.0f;
        } else {
            const float u = 2.0f - 2.0f * a;
            w = 1.0f - 0.5f * (u * u);
        }
        taps[n - d] = w;
        sum += w;
    }
    const float scale = 1.0f / (1.0f + 2.0f * sum);
    for (int i = 0; i < n; ++i) {
        taps[i] *= scale;
        taps[2 * n - i] = taps[i];
    }
    taps[n] = scale;
    return 2 * n + 1;
}

int ImageModRadialBlur::boxKernel(float radius, float* taps)
{
    const int l = int(std::ceil(radius));
    const float f = 1.0f - (float(l) - radius);
    const float inner = 1.0f / (2.0f * f + 2.0f * float(l) - 1.0f);
    const int count = 2 * l + 1;
    for (int i = 1; i < count - 1; ++i)
        taps[i] = inner;
    taps[0] = taps[count - 1] = f * inner;
    return count;
}

void ImageModRadialBlur::convolveRowAt8(const ByteImage& source, ByteImage& target, int x, int y, const float* taps,
                                        int count)
{
    convolveLineAt(source, target, x, y, taps, count, false);
}

void ImageModRadialBlur::convolveRowAtFloat(const FloatImage& source, FloatImage& target, int x, int y,
                                            const float* taps, int count)
{
    convolveLineAt(source, target, x, y, taps, count, false);
}

void ImageModRadialBlur::convolveColumnAt8(const ByteImage& source, ByteImage& target, int x, int y,
                                           const float* taps, int count)
{
    convolveLineAt(source, target, x, y, taps, count, true);
}

void ImageModRadialBlur::convolveColumnAtFloat(const FloatImage& source, FloatImage& target, int x, int y,
                                               const float* taps, int count)
{
    convolveLineAt(source, target, x, y, taps, count, true);
}

void ImageModRadialBlur::render8(ByteImage& image, const ApplyContext* context)
{
    renderRadialBlur(*this, image, context);
}

void ImageModRadialBlur::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderRadialBlur(*this, image, context);
}
