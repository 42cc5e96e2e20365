#include "dunmarrow_std_core/graphics/ImageBuffer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "media/FlexImageMetadata.h"
#include "platform/Parallel.h"

namespace {

std::atomic<ByteImageFileLoader> gByteImageFileLoader{nullptr};

// Sample count of a width x height x channels buffer; throws std::bad_alloc when it
// cannot be represented or exceeds the image limit, so no size wraps into a small buffer.
size_t checkedSampleCount(int width, int height, int channels, size_t limit)
{
    if (width <= 0 || height <= 0 || channels <= 0)
        return 0;
    const size_t w = size_t(width);
    const size_t h = size_t(height);
    const size_t c = size_t(channels);
    if (w > limit / h)
        throw std::bad_alloc();
    const size_t pixels = w * h;
    if (pixels > limit / c)
        throw std::bad_alloc();
    return pixels * c;
}

template <typename T>
T toSample(float v);

template <>
float toSample<float>(float v)
{
    return v;
}

// Truncation toward zero keeping the low 8 bits; NaN and values beyond the integer range
// have no defined conversion, so they are pinned first.
template <>
uint8_t toSample<uint8_t>(float v)
{
    if (!(v == v))
        return 0;
    const double d = std::max(-9.0e18, std::min(9.0e18, double(v)));
    return uint8_t(uint64_t(int64_t(d)) & 0xFFu);
}

} // namespace

void setByteImageFileLoader(ByteImageFileLoader loader)
{
    gByteImageFileLoader.store(loader);
}

ByteImageFileLoader byteImageFileLoader()
{
    return gByteImageFileLoader.load();
}

template <typename T>
ImageBuffer<T>::ImageBuffer() = default;

template <typename T>
ImageBuffer<T>::ImageBuffer(int w, int h, int channels)
{
    // A negative size cannot describe pixels: it gives an empty image rather than a
    // buffer whose size came from a wrapped product.
    if (w < 0 || h < 0 || channels < 0) {
        w = 0;
        h = 0;
        if (channels < 0)
            channels = 3;
    }
    allocate(w, h, channels);
}

template <typename T>
ImageBuffer<T>::ImageBuffer(const ImageBuffer& source)
{
    copyFrom(source, true);
}

template <typename T>
ImageBuffer<T>::~ImageBuffer()
{
    releaseBuffer();
    delete metadata;
    metadata = nullptr;
    width = 0;
    height = 0;
    ownsData = true;
}

template <typename T>
void ImageBuffer<T>::releaseBuffer()
{
    if (ownsData)
        delete[] data;
    data = nullptr;
}

// Stores the size and makes a fresh owned buffer (none when any dimension is 0).
// The size is checked before anything is released, so a refused size leaves the image as it was.
template <typename T>
void ImageBuffer<T>::allocate(int w, int h, int channels)
{
    const size_t count = checkedSampleCount(w, h, channels, kMaxSamples);
    releaseBuffer();
    width = w;
    height = h;
    fPixelWidth = channels;
    colorChannels = colorChannelsFor(channels);
    ownsData = true;
    if (count > 0)
        data = new T[count];
}

template <typename T>
size_t ImageBuffer<T>::sampleCount() const
{
    if (width <= 0 || height <= 0 || fPixelWidth <= 0)
        return 0;
    return size_t(width) * size_t(height) * size_t(fPixelWidth);
}

template <typename T>
void ImageBuffer<T>::resize(int w, int h, int channels)
{
    if (channels == -1)
        channels = fPixelWidth;
    if (fPixelWidth <= 0) {
        fPixelWidth = 3;
        colorChannels = colorChannelsFor(fPixelWidth);
    }
    if (w < 0 || h < 0 || channels < 0) {
        releaseBuffer();
        ownsData = true;
        width = 0;
        height = 0;
        return;
    }
    if (w == width && h == height && channels == fPixelWidth && (data || sampleCount() == 0))
        return;
    allocate(w, h, channels);
    if (channels == 4 && data) {
        const size_t pixels = size_t(w) * size_t(h);
        for (size_t i = 0; i < pixels; ++i)
            data[i * 4 + 3] = T(255);
    }
}

template <typename T>
void ImageBuffer<T>::fill(float r, float g, float b, float a)
{
    if (fPixelWidth < 3 || !data || width <= 0 || height <= 0)
        return;
    const T sr = toSample<T>(r);
    const T sg = toSample<T>(g);
    const T sb = toSample<T>(b);
    const T sa = toSample<T>(a);
    const bool withAlpha = fPixelWidth == 4;
    const size_t step = size_t(fPixelWidth);
    const int w = width;
    parallelFor(0, height, [&](int y) {
        T* p = row(y);
        for (int x = 0; x < w; ++x, p += step) {
            p[0] = sr;
            p[1] = sg;
            p[2] = sb;
            if (withAlpha)
                p[3] = sa;
        }
    });
}

template <>
void ImageBuffer<float>::setAllSamples(float value)
{
    if (!data)
        return;
    std::fill(data, data + sampleCount(), value);
}

template <>
void ImageBuffer<float>::clamp(float lo, float hi)
{
    if (!data)
        return;
    const size_t n = sampleCount();
    for (size_t i = 0; i < n; ++i) {
        const float v = data[i];
        if (!(v <= hi))
            data[i] = hi;
        else if (v < lo)
            data[i] = lo;
    }
}

template <typename T>
void ImageBuffer<T>::copyFrom(const ImageBuffer& source, bool takeChannels)
{
    if (&source == this)
        return;
    const int sw = std::max(0, source.width);
    const int sh = std::max(0, source.height);
    const bool keep = data && width == sw && height == sh &&
                      (!takeChannels || fPixelWidth == source.fPixelWidth);
    if (!keep) {
        int channels = takeChannels ? source.fPixelWidth : fPixelWidth;
        if (channels <= 0)
            channels = 3;
        allocate(sw, sh, channels);
    }

    if (data && source.data) {
        const size_t pixels = size_t(width) * size_t(height);
        const size_t own = size_t(fPixelWidth);
        const size_t other = size_t(source.fPixelWidth);
        if (own == other) {
            std::memcpy(data, source.data, pixels * own * sizeof(T));
        } else {
            const size_t n = std::min(own, other);
            const bool opaque = fPixelWidth == 4;
            T* d = data;
            const T* s = source.data;
            for (size_t i = 0; i < pixels; ++i, d += own, s += other) {
                if (opaque)
                    d[3] = T(255);
                for (size_t k = 0; k < n; ++k)
                    d[k] = s[k];
            }
        }
    }
    borderInsets = source.borderInsets;
    scale = source.scale;
}

template <>
ImageBuffer<float>* ImageBuffer<float>::rotated90(bool clockwise) const
{
    ImageBuffer<float>* out = new ImageBuffer<float>(height, width, fPixelWidth);
    if (metadata)
        out->setMetadata(metadata->clone());
    if (!data || !out->data)
        return out;
    const size_t c = size_t(fPixelWidth);
    const int w = width;
    const int h = height;
    for (int y = 0; y < h; ++y) {
        const float* s = row(y);
        for (int x = 0; x < w; ++x, s += c) {
            float* d = clockwise ? out->pixelAt(h - 1 - y, x) : out->pixelAt(y, w - 1 - x);
            for (size_t k = 0; k < c; ++k)
                d[k] = s[k];
        }
    }
    return out;
}

template <typename T>
void ImageBuffer<T>::setMetadata(FlexImageMetadata* newMetadata)
{
    if (newMetadata == metadata)
        return;
    delete metadata;
    metadata = newMetadata;
}

template <>
ImageBuffer<uint8_t>::ImageBuffer(const char* path, bool* ok, int channels, bool /*flag*/)
    : ImageBuffer(10, 10, channels)
{
    const ByteImageFileLoader loader = byteImageFileLoader();
    if (loader) {
        const bool read = loader(GrowString(path), *this);
        if (ok)
            *ok = read;
        return;
    }
    fill(255.0f, 0.0f, 0.0f, 255.0f);
    if (ok)
        *ok = false;
}

#define LUMIYO_INSTANTIATE_IMAGE_BUFFER(T)                                              \
    template ImageBuffer<T>::ImageBuffer();                                             \
    template ImageBuffer<T>::ImageBuffer(int, int, int);                                \
    template ImageBuffer<T>::ImageBuffer(const ImageBuffer<T>&);                        \
    template ImageBuffer<T>::~ImageBuffer();                                            \
    template size_t ImageBuffer<T>::sampleCount() const;                                \
    template void ImageBuffer<T>::resize(int, int, int);                                \
    template void ImageBuffer<T>::fill(float, float, float, float);                     \
    template void ImageBuffer<T>::copyFrom(const ImageBuffer<T>&, bool);                \
    template void ImageBuffer<T>::setMetadata(FlexImageMetadata*);

LUMIYO_INSTANTIATE_IMAGE_BUFFER(uint8_t)
LUMIYO_INSTANTIATE_IMAGE_BUFFER(float)
