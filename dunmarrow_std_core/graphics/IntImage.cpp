/*
 * Stores images of 8 or 16 bits per sample in grey, RGB or RGBA and copies, pastes, blends, flips
 * and converts them. create and release manage the one raw buffer; resizing, copying and moving
 * build on them. Where two images differ in format or depth, pixels travel through Rgba16 by way
 * of readPixel and writePixel, while matching layouts take direct paths. The last part converts to
 * and from QImage and the float and 8-bit ImageBuffer. Methods test data for null first, since an
 * image without size or with another depth has no buffer.
 */
#include "dunmarrow_std_core/graphics/IntImage.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/ResampleSupport.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

// Multiplying by 257 repeats the byte in both halves, so 0..255 spans 0..65535 exactly: 255 gives
// 65535 and 128 gives 32896. to8 keeps the high byte, which returns 128 again, so the round trip
// loses nothing.
inline uint16_t to16(uint8_t v) { return static_cast<uint16_t>(v * 257); }
inline uint8_t to8(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

// Truncates toward zero into 0..fullScale; NaN gives 0.
template <typename S>
inline S storeClamped(double v, double fullScale)
{
    if (!(v > 0.0))
        return 0;
    // Tested before the cast, which would be undefined for values the sample type cannot hold.
    if (v >= fullScale)
        return static_cast<S>(fullScale);
    return static_cast<S>(v);
}

// Pixel read and write with the sample conversion, for pixels known to be inside.
inline void readPixel(const IntImage& im, size_t index, Rgba16& out)
{
    // Widens to 16 bits. Formats without alpha read as opaque and grey spreads to all three
    // colours. An unknown format or depth leaves out unchanged, so callers should not rely on it
    // being set.
    const size_t c = static_cast<size_t>(im.componentCount);
    if (im.depth == IntImage::Depth8) {
        const uint8_t* p = im.data8() + index * c;
        switch (im.format) {
        case IntImage::RGBA:
            out.r = to16(p[0]); out.g = to16(p[1]); out.b = to16(p[2]); out.a = to16(p[3]);
            break;
        case IntImage::RGB:
            out.r = to16(p[0]); out.g = to16(p[1]); out.b = to16(p[2]); out.a = 65535;
            break;
        case IntImage::Grey:
            out.r = out.g = out.b = to16(p[0]); out.a = 65535;
            break;
        default:
            break;
        }
    } else if (im.depth == IntImage::Depth16) {
        const uint16_t* p = im.data16() + index * c;
        switch (im.format) {
        case IntImage::RGBA:
            out.r = p[0]; out.g = p[1]; out.b = p[2]; out.a = p[3];
            break;
        case IntImage::RGB:
            out.r = p[0]; out.g = p[1]; out.b = p[2]; out.a = 65535;
            break;
        case IntImage::Grey:
            out.r = out.g = out.b = p[0]; out.a = 65535;
            break;
        default:
            break;
        }
    }
}

// The reverse of readPixel: 8-bit images keep the high byte, RGB drops alpha, and grey takes red
// alone without weighing the other colours.
inline void writePixel(IntImage& im, size_t index, const Rgba16& v)
{
    const size_t c = static_cast<size_t>(im.componentCount);
    if (im.depth == IntImage::Depth8) {
        uint8_t* p = im.data8() + index * c;
        switch (im.format) {
        case IntImage::RGBA:
            p[0] = to8(v.r); p[1] = to8(v.g); p[2] = to8(v.b); p[3] = to8(v.a);
            break;
        case IntImage::RGB:
            p[0] = to8(v.r); p[1] = to8(v.g); p[2] = to8(v.b);
            break;
        case IntImage::Grey:
            p[0] = to8(v.r);
            break;
        default:
            break;
        }
    } else if (im.depth == IntImage::Depth16) {
        uint16_t* p = im.data16() + index * c;
        switch (im.format) {
        case IntImage::RGBA:
            p[0] = v.r; p[1] = v.g; p[2] = v.b; p[3] = v.a;
            break;
        case IntImage::RGB:
            p[0] = v.r; p[1] = v.g; p[2] = v.b;
            break;
        case IntImage::Grey:
            p[0] = v.r;
            break;
        default:
            break;
        }
    }
}

inline bool validDepth(int depth) { return depth == IntImage::Depth8 || depth == IntImage::Depth16; }

using resample::forEachRow;

// Source-over in single precision with the constant 1 / full scale, on non-premultiplied
// samples; the result is truncated.
template <typename S>
inline void compositeStandard(S* d, const S* s, float fullScale)
{
    const S full = static_cast<S>(fullScale);
    // Besides saving work, this keeps ao above zero for the division below, as sa is positive from
    // here on.
    if (s[3] == 0)
        return;
    // An opaque source is copied exactly, without the rounding of the float path.
    if (s[3] == full) {
        d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = s[3];
        return;
    }
    const float g = 1.0f / fullScale;
    const float sa = static_cast<float>(s[3]) * g;
    const float da = static_cast<float>(d[3]) * g;
    // Each colour is weighted by its share of the resulting alpha. A source of 100 with alpha 128
    // over an opaque 200 gives sa of about 0.502, hence 200 * 0.498 + 100 * 0.502 = 149.8, stored
    // as 149.
    const float ao = da * (1.0f - sa) + sa;
    const float inv = 1.0f / ao;
    for (int k = 0; k < 3; ++k) {
        const float v = (static_cast<float>(d[k]) * da * (1.0f - sa) + static_cast<float>(s[k]) * sa) * inv;
        d[k] = storeClamped<S>(v, fullScale);
    }
    d[3] = storeClamped<S>(fullScale * ao, fullScale);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Allocation

IntImage::IntImage()
{
    // create frees whatever data points to, so data must already be null when a constructor gets
    // here.
    create(0, 0, RGB, Depth16);
}

IntImage::IntImage(int w, int h, int f, int d)
{
    create(w, h, f, d);
}

IntImage::IntImage(const IntImage& source)
{
    // Starts as an empty image of the source's layout, so the assignment below works on defined
    // members.
    create(0, 0, source.format, source.depth);
    *this = source;
}

IntImage::IntImage(IntImage&& source) noexcept
    : width(source.width), height(source.height), componentCount(source.componentCount),
      colorComponentCount(source.colorComponentCount), data(source.data), depth(source.depth),
      format(source.format), strings(std::move(source.strings))
{
    // The buffer now belongs to this image; clearing the source keeps its destructor from freeing
    // it a second time.
    source.data = nullptr;
    source.width = 0;
    source.height = 0;
}

IntImage::~IntImage()
{
    release();
}

// Sets the layout and gives the image a new buffer whose samples are uninitialised. Without a
// positive size or a valid depth data stays null, though width and height keep the values passed
// in, so callers must test data and not the size alone.
void IntImage::create(int w, int h, int f, int d)
{
    width = w;
    height = h;
    format = f;
    depth = d;
    if (f == RGBA) {
        componentCount = 4;
        colorComponentCount = 3;
    } else if (f == Grey) {
        componentCount = 1;
        colorComponentCount = 1;
    } else {
        // Any format other than RGBA and Grey is laid out with three components.
        componentCount = 3;
        colorComponentCount = 3;
    }
    // Creating over a live image (the painted mask does) replaces its buffer, never leaks it.
    ::operator delete(data);
    data = nullptr;
    if (w > 0 && h > 0 && validDepth(d)) {
        const size_t bytesPerSample = d == Depth16 ? 2 : 1;
        const size_t pixels = size_t(w) * size_t(h);
        const size_t perPixel = size_t(componentCount) * bytesPerSample;
        // Checks the product before multiplying: a wrapped size would allocate a small buffer that
        // the row loops then overrun.
        if (pixels > std::numeric_limits<size_t>::max() / perPixel)
            throw std::bad_alloc();
        data = ::operator new(pixels * perPixel);
    }
}

void IntImage::release()
{
    // create allocates for valid depths alone, so this condition matches what it made. Format and
    // depth survive the release.
    if (data && validDepth(depth))
        ::operator delete(data);
    data = nullptr;
    width = 0;
    height = 0;
}

// An unchanged size keeps buffer and samples. Any other size gives a new buffer with undefined
// content; the old picture is not carried over. reformat and reallocate follow the same rule while
// also comparing format, and format and depth.
void IntImage::resize(int w, int h)
{
    if (w == width && h == height)
        return;
    const int f = format, d = depth;
    release();
    create(w, h, f, d);
}

void IntImage::reformat(int w, int h, int f)
{
    if (w == width && h == height && f == format)
        return;
    const int d = depth;
    release();
    create(w, h, f, d);
}

void IntImage::reallocate(int w, int h, int f, int d)
{
    if (w == width && h == height && f == format && d == depth)
        return;
    release();
    create(w, h, f, d);
}

// A result of 0 marks an unsupported depth; the flips and byteCount depend on it.
size_t IntImage::bytesPerPixel() const
{
    if (depth == Depth8)
        return size_t(componentCount);
    if (depth == Depth16)
        return 2 * size_t(componentCount);
    return 0;
}

size_t IntImage::byteCount() const
{
    if (!data || width <= 0 || height <= 0)
        return 0;
    return size_t(width) * size_t(height) * bytesPerPixel();
}

IntImage& IntImage::operator=(const IntImage& source)
{
    if (this == &source)
        return *this;
    // An equal layout reuses the buffer. If either image has no samples its byteCount is 0, and
    // the copy below is skipped.
    reallocate(source.width, source.height, source.format, source.depth);
    const size_t n = std::min(byteCount(), source.byteCount());
    if (n > 0)
        std::memcpy(data, source.data, n);
    return *this;
}

IntImage& IntImage::operator=(IntImage&& source) noexcept
{
    if (this == &source)
        return *this;
    // The own buffer has to go before data is overwritten, or it would leak.
    release();
    width = source.width;
    height = source.height;
    componentCount = source.componentCount;
    colorComponentCount = source.colorComponentCount;
    data = source.data;
    depth = source.depth;
    format = source.format;
    source.data = nullptr;
    source.width = 0;
    source.height = 0;
    return *this;
}

// ---------------------------------------------------------------------------------------
// Copies

void IntImage::copyFrom(const IntImage& source, bool takeFormat, bool takeDepth)
{
    if (this == &source)
        return;
    // Without takeFormat or takeDepth this image keeps its own layout and the samples are
    // converted. The flag is also needed further down, to tell a kept buffer from a new one.
    const bool realloc = source.width != width || source.height != height
                         || (takeFormat && source.format != format)
                         || (takeDepth && source.depth != depth);
    if (realloc) {
        const int f = takeFormat ? source.format : format;
        const int d = takeDepth ? source.depth : depth;
        release();
        create(source.width, source.height, f, d);
    }
    if (!data || !source.data)
        return;
    const int w = width;
    // At equal depths the samples copy as they are, and a destination that kept its
    // buffer keeps the samples the source lacks (its alpha). A buffer made just now holds
    // nothing yet: there an RGB source gets full alpha and a grey one its colour spread,
    // as the converting path does.
    if (depth == source.depth && (format == source.format || !realloc)) {
        const size_t n = size_t(std::min(source.componentCount, componentCount));
        const size_t sc = size_t(source.componentCount), dc = size_t(componentCount);
        if (depth == Depth8) {
            forEachRow(height, [&](int y) {
                const uint8_t* s = source.data8() + size_t(y) * size_t(w) * sc;
                uint8_t* d = data8() + size_t(y) * size_t(w) * dc;
                for (int x = 0; x < w; ++x, s += sc, d += dc)
                    for (size_t k = 0; k < n; ++k)
                        d[k] = s[k];
            });
        } else {
            forEachRow(height, [&](int y) {
                const uint16_t* s = source.data16() + size_t(y) * size_t(w) * sc;
                uint16_t* d = data16() + size_t(y) * size_t(w) * dc;
                for (int x = 0; x < w; ++x, s += sc, d += dc)
                    for (size_t k = 0; k < n; ++k)
                        d[k] = s[k];
            });
        }
        return;
    }
    // Different depths, or a new buffer of another format, convert pixel by pixel. An 8-bit RGB
    // value of 128 becomes 32896 in a 16-bit RGBA image, with alpha 65535.
    forEachRow(height, [&](int y) {
        Rgba16 px;
        const size_t base = size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            readPixel(source, base + size_t(x), px);
            writePixel(*this, base + size_t(x), px);
        }
    });
}

// Copies the part of this image starting at (x, y) to the origin of destination, converting to its
// format and depth. Neither image is resized.
void IntImage::copyRegionTo(IntImage& destination, int x, int y) const
{
    if (!data || !destination.data)
        return;
    // Limits the loop to pixels both images have: 100 columns with x = 90 leave 10. A negative x
    // or y instead starts the loop later, and the destination pixels before that stay untouched.
    const int rows = std::min(destination.height, height - y);
    const int cols = std::min(width - x, destination.width);
    Rgba16 px;
    for (int i = std::max(0, -y); i < rows; ++i) {
        for (int j = std::max(0, -x); j < cols; ++j) {
            readPixel(*this, pixelIndex(x + j, y + i), px);
            writePixel(destination, destination.pixelIndex(j, i), px);
        }
    }
}

// Places the whole source with its top left corner at (x, y) of this image. Pixels are replaced,
// alpha included, with no blending; composite is the blending counterpart.
void IntImage::pasteAt(const IntImage& source, int x, int y)
{
    if (!data || !source.data)
        return;
    forEachRow(source.height, [&](int r) {
        const int ty = y + r;
        // This return leaves the callback for one row; the other rows still run.
        if (ty < 0 || ty >= height)
            return;
        Rgba16 px;
        for (int c = 0; c < source.width; ++c) {
            const int tx = x + c;
            if (tx < 0 || tx >= width)
                continue;
            readPixel(source, source.pixelIndex(c, r), px);
            writePixel(*this, pixelIndex(tx, ty), px);
        }
    });
}

// ---------------------------------------------------------------------------------------
// Compositing

void IntImage::composite(const IntImage& source, int x, int y, int mode)
{
    if (y >= height || !data || !source.data)
        return;
    // rows and cols are end positions in the source, not counts. With x = -10, a source 50 wide
    // and an image 30 wide, cols is min(50, 40) = 40 and firstCol is 10, so source columns 10..39
    // land on 0..29.
    const int rows = std::min(source.height, height - y);
    const int cols = std::min(source.width, width - x);
    if (rows <= 0 || cols <= 0)
        return;
    const int firstRow = std::max(0, -y);
    const int firstCol = std::max(0, -x);
    if (firstRow >= rows || firstCol >= cols)
        return;

    // Two RGBA images of equal depth blend on their own samples, without the detour through 16
    // bits that the general loop takes.
    const bool fast = format == RGBA && source.format == RGBA && depth == source.depth;
    if (fast && depth == Depth8) {
        forEachRow(rows - firstRow, [&](int i) {
            const int r = firstRow + i;
            const uint8_t* s = source.data8() + source.pixelIndex(firstCol, r) * 4;
            uint8_t* d = data8() + pixelIndex(x + firstCol, y + r) * 4;
            for (int c = firstCol; c < cols; ++c, s += 4, d += 4) {
                if (mode == BlendStandard) {
                    compositeStandard<uint8_t>(d, s, 255.0f);
                } else {
                    // BlendColor components run from 0 to 1, so samples are divided by their full
                    // scale.
                    const double k = 1.0 / 255.0;
                    const BlendColor colour(s[0] * k, s[1] * k, s[2] * k, s[3] * k);
                    blendPixel8(d, colour, mode);
                }
            }
        });
        return;
    }
    if (fast && depth == Depth16) {
        forEachRow(rows - firstRow, [&](int i) {
            const int r = firstRow + i;
            const uint16_t* s = source.data16() + source.pixelIndex(firstCol, r) * 4;
            uint16_t* d = data16() + pixelIndex(x + firstCol, y + r) * 4;
            for (int c = firstCol; c < cols; ++c, s += 4, d += 4) {
                if (mode == BlendStandard) {
                    compositeStandard<uint16_t>(d, s, 65535.0f);
                } else {
                    const double k = 1.0 / 65535.0;
                    const BlendColor colour(s[0] * k, s[1] * k, s[2] * k, s[3] * k);
                    // blendPixel16 works on an Rgba16, so the pixel is copied in and its result
                    // written back.
                    Rgba16 px{d[0], d[1], d[2], d[3]};
                    blendPixel16(px, colour, mode);
                    d[0] = px.r; d[1] = px.g; d[2] = px.b; d[3] = px.a;
                }
            }
        });
        return;
    }
    forEachRow(rows - firstRow, [&](int i) {
        const int r = firstRow + i;
        Rgba16 sp, dp;
        for (int c = firstCol; c < cols; ++c) {
            readPixel(source, source.pixelIndex(c, r), sp);
            const size_t di = pixelIndex(x + c, y + r);
            if (mode == BlendStandard) {
                // A source without alpha counts as opaque, so in standard mode it replaces the
                // pixel and needs no read of the destination.
                if (source.componentCount == 4) {
                    // The blend runs at 16 bits whatever the destination. writePixel then cuts the
                    // result down to its depth and format.
                    readPixel(*this, di, dp);
                    uint16_t d[4] = {dp.r, dp.g, dp.b, dp.a};
                    const uint16_t s[4] = {sp.r, sp.g, sp.b, sp.a};
                    compositeStandard<uint16_t>(d, s, 65535.0f);
                    dp.r = d[0]; dp.g = d[1]; dp.b = d[2]; dp.a = d[3];
                    writePixel(*this, di, dp);
                } else {
                    writePixel(*this, di, sp);
                }
            } else {
                // The other modes read the destination even for opaque sources, because their
                // result depends on both colours.
                readPixel(*this, di, dp);
                const double k = 1.0 / 65535.0;
                const BlendColor colour(sp.r * k, sp.g * k, sp.b * k, sp.a * k);
                blendPixel16(dp, colour, mode);
                writePixel(*this, di, dp);
            }
        }
    });
}

void IntImage::fill(const BlendColor& colour, bool colourOnly)
{
    if (!data || !validDepth(depth))
        return;
    // With colourOnly an RGBA image keeps its alpha. Grey images have one colour component and
    // take red.
    const int n = colourOnly ? colorComponentCount : componentCount;
    const double comps[4] = {colour.r, colour.g, colour.b, colour.a};
    const size_t c = size_t(componentCount);
    const int w = width;
    if (depth == Depth8) {
        uint8_t v[4];
        // Converted once before the rows start. Components outside 0..1 are clamped and the rest
        // truncated: 0.5 gives 127 here and 32767 at 16 bits.
        for (int k = 0; k < 4; ++k)
            v[k] = storeClamped<uint8_t>(comps[k] * 255.0, 255.0);
        forEachRow(height, [&](int y) {
            uint8_t* p = data8() + size_t(y) * size_t(w) * c;
            for (int x = 0; x < w; ++x, p += c)
                for (int k = 0; k < n; ++k)
                    p[k] = v[k];
        });
    } else {
        uint16_t v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = storeClamped<uint16_t>(comps[k] * 65535.0, 65535.0);
        forEachRow(height, [&](int y) {
            uint16_t* p = data16() + size_t(y) * size_t(w) * c;
            for (int x = 0; x < w; ++x, p += c)
                for (int k = 0; k < n; ++k)
                    p[k] = v[k];
        });
    }
}

// ---------------------------------------------------------------------------------------
// Flips and pixels

void IntImage::flipHorizontal()
{
    const size_t bpp = bytesPerPixel();
    if (!data || bpp == 0)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    // Eight bytes hold the largest pixel, four components of two bytes.
    uint8_t tmp[8];
    // Rounds down, so the middle column of an odd width stays in place: width 5 swaps columns 0
    // and 4, then 1 and 3.
    const int half = static_cast<int>(width * 0.5);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bytes + size_t(y) * size_t(width) * bpp;
        for (int i = 0; i < half; ++i) {
            uint8_t* a = row + size_t(i) * bpp;
            uint8_t* b = row + size_t(width - 1 - i) * bpp;
            std::memcpy(tmp, a, bpp);
            std::memcpy(a, b, bpp);
            std::memcpy(b, tmp, bpp);
        }
    }
}

void IntImage::flipVertical()
{
    const size_t bpp = bytesPerPixel();
    if (!data || bpp == 0)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    const size_t rowBytes = size_t(width) * bpp;
    const int half = static_cast<int>(height * 0.5);
    // Swaps whole rows from the outside in; the middle row of an odd height does not move.
    for (int i = 0; i < half; ++i)
        std::swap_ranges(bytes + size_t(i) * rowBytes, bytes + size_t(i + 1) * rowBytes,
                         bytes + size_t(height - 1 - i) * rowBytes);
}

// Does not check the coordinates: x and y must lie inside the image. Without a buffer out keeps
// its old value. setPixel16 has the same precondition, whereas pixelColor accepts any position.
void IntImage::pixel16(int x, int y, Rgba16& out) const
{
    if (!data)
        return;
    readPixel(*this, pixelIndex(x, y), out);
}

BlendColor IntImage::pixelColor(int x, int y) const
{
    // Opaque black is the answer outside the image. It also supplies an alpha of 1 for formats
    // that store none.
    BlendColor c(0.0, 0.0, 0.0, 1.0);
    if (!data || x < 0 || y < 0 || x >= width || y >= height)
        return c;
    double* parts[4] = {&c.r, &c.g, &c.b, &c.a};
    const int n = std::min(componentCount, 4);
    const size_t at = pixelIndex(x, y) * size_t(componentCount);
    // A buffer exists for the two valid depths alone, so anything but 8 bits is read as 16.
    for (int k = 0; k < n; ++k)
        *parts[k] = depth == Depth8 ? double(data8()[at + size_t(k)]) / 255.0 : double(data16()[at + size_t(k)]) / 65535.0;
    return c;
}

void IntImage::setPixel16(int x, int y, const Rgba16& value)
{
    if (!data)
        return;
    writePixel(*this, pixelIndex(x, y), value);
}

// Looks for one alpha sample below full scale and stops at the first. An RGBA image whose pixels
// are all opaque therefore gives false after a full scan.
bool IntImage::hasTransparency() const
{
    if (componentCount != 4 || !data)
        return false;
    const size_t n = size_t(width) * size_t(height) * 4;
    if (depth == Depth8) {
        const uint8_t* p = data8();
        // Index 3 is the alpha of the first pixel, and steps of 4 go from alpha to alpha.
        for (size_t i = 3; i < n; i += 4)
            if (p[i] < 255)
                return true;
    } else if (depth == Depth16) {
        const uint16_t* p = data16();
        for (size_t i = 3; i < n; i += 4)
            if (p[i] < 65535)
                return true;
    }
    return false;
}

// Scales the colours by alpha in place and leaves alpha unchanged. Nothing records that this was
// done, so a second call would darken the colours again.
void IntImage::premultiplyAlpha()
{
    if (format != RGBA || !data)
        return;
    forEachRow(height, [&](int y) {
        Rgba16 px;
        for (int x = 0; x < width; ++x) {
            const size_t i = pixelIndex(x, y);
            readPixel(*this, i, px);
            // For an 8-bit red of 200 with alpha 128, px.r is 51400 and f about 0.502. The product
            // of about 25800 has the high byte 100.
            const float f = static_cast<float>(px.a) * (1.0f / 65535.0f);
            px.r = static_cast<uint16_t>(static_cast<float>(px.r) * f);
            px.g = static_cast<uint16_t>(static_cast<float>(px.g) * f);
            px.b = static_cast<uint16_t>(static_cast<float>(px.b) * f);
            if (depth == Depth8) {
                uint8_t* p = data8() + i * 4;
                p[0] = to8(px.r); p[1] = to8(px.g); p[2] = to8(px.b);
            } else {
                uint16_t* p = data16() + i * 4;
                p[0] = px.r; p[1] = px.g; p[2] = px.b;
            }
        }
    });
}

// ---------------------------------------------------------------------------------------
// QImage

void IntImage::fromQImage(const QImage& picture)
{
    // The image becomes empty but keeps its format and depth for later use.
    if (picture.isNull()) {
        resize(0, 0);
        return;
    }
    // Every other layout (RGB888, Grayscale8, RGBA64, indexed, premultiplied...) is first
    // turned into straight 32-bit ARGB so that each format reads with its own meaning.
    QImage converted;
    // Points at the caller's picture or at the converted copy, which is declared outside the
    // branch so that it outlives the loop.
    const QImage* src = &picture;
    if (picture.format() != QImage::Format_ARGB32 && picture.format() != QImage::Format_RGB32) {
        converted = picture.convertToFormat(QImage::Format_ARGB32);
        src = &converted;
    }
    resize(src->width(), src->height());
    if (!data || width != src->width() || height != src->height())
        return;
    // The top byte of an RGB32 word carries no alpha, so it is replaced by 255 below.
    const bool opaqueSource = src->format() == QImage::Format_RGB32;
    const size_t c = size_t(componentCount);
    for (int y = 0; y < height; ++y) {
        const uint32_t* line = reinterpret_cast<const uint32_t*>(src->constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // Qt stores these pixels as 0xAARRGGBB words, so shifts work in either byte order:
            // 0x80FF4000 gives red 255, green 64, blue 0 and alpha 128.
            const uint32_t word = line[x];
            const uint8_t v[4] = {static_cast<uint8_t>((word >> 16) & 0xFF),
                                  static_cast<uint8_t>((word >> 8) & 0xFF),
                                  static_cast<uint8_t>(word & 0xFF),
                                  opaqueSource ? uint8_t(255) : static_cast<uint8_t>(word >> 24)};
            // A grey image takes v[0], the red value, which equals the other two when the picture
            // itself is grey.
            const size_t n = format == Grey ? 1 : std::min<size_t>(c, 4);
            if (depth == Depth8) {
                uint8_t* p = data8() + pixelIndex(x, y) * c;
                for (size_t k = 0; k < n; ++k)
                    p[k] = v[k];
            } else if (depth == Depth16) {
                uint16_t* p = data16() + pixelIndex(x, y) * c;
                for (size_t k = 0; k < n; ++k)
                    p[k] = to16(v[k]);
            }
        }
    }
}

// Writes the image, or the given region of it, into picture. A picture that already has 32 bits
// per pixel and the right size is reused, so its pixels outside the region remain.
void intImageToQImage(QImage& picture, const IntImage& image, const PixelRect* region)
{
    // The routine writes 32-bit words; a picture of another depth would be overrun.
    if (picture.depth() != 32 || picture.format() == QImage::Format_Invalid)
        picture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32);
    // A new picture keeps the format of the old one; a null picture becomes ARGB32.
    if (picture.width() != image.width || picture.height() != image.height) {
        const QImage::Format f = picture.isNull() ? QImage::Format_ARGB32 : picture.format();
        picture = QImage(image.width, image.height, f);
    }
    if (!image.data || picture.isNull())
        return;

    int x0 = 0, y0 = 0, x1 = image.width, y1 = image.height;
    if (region) {
        x0 = std::max(0, region->x);
        y0 = std::max(0, region->y);
        // 64-bit sums so a huge region cannot wrap around.
        x1 = static_cast<int>(std::min<int64_t>(image.width, int64_t(region->x) + region->width));
        y1 = static_cast<int>(std::min<int64_t>(image.height, int64_t(region->y) + region->height));
    }
    // A region that is empty or wholly outside the image ends here with no pixel written.
    if (x0 >= x1 || y0 >= y1)
        return;

    const size_t c = size_t(image.componentCount);
    // The picture detaches once here, on the calling thread; the rows then write through
    // the raw buffer (QImage::scanLine would touch the shared image data from every task).
    uchar* const bits = picture.bits();
    const size_t bytesPerLine = size_t(picture.bytesPerLine());
    auto writeRow = [&](int y) {
        uint32_t* line = reinterpret_cast<uint32_t*>(bits + size_t(y) * bytesPerLine);
        Rgba16 px;
        for (int x = x0; x < x1; ++x) {
            uint32_t r, g, b, a;
            // The 8-bit colour layouts are read straight from the buffer. All others go through
            // pixel16, which handles grey and depth, and are cut to the high byte.
            if (image.depth == IntImage::Depth8 && image.format == IntImage::RGBA) {
                const uint8_t* p = image.data8() + image.pixelIndex(x, y) * c;
                r = p[0]; g = p[1]; b = p[2]; a = p[3];
            } else if (image.depth == IntImage::Depth8 && image.format == IntImage::RGB) {
                const uint8_t* p = image.data8() + image.pixelIndex(x, y) * c;
                r = p[0]; g = p[1]; b = p[2]; a = 255;
            } else {
                image.pixel16(x, y, px);
                r = px.r >> 8; g = px.g >> 8; b = px.b >> 8; a = px.a >> 8;
            }
            // Packs the channels in the word order that fromQImage takes apart.
            line[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    };
    if (image.depth == IntImage::Depth8 && (image.format == IntImage::RGBA || image.format == IntImage::RGB)) {
        for (int y = y0; y < y1; ++y)
            writeRow(y);
    } else {
        // forEachRow counts from 0, so the first row of the region is added back.
        forEachRow(y1 - y0, [&](int i) { writeRow(y0 + i); });
    }
}

// ---------------------------------------------------------------------------------------
// Conversions with the image buffers

template <typename T>
void ImageBuffer<T>::fromIntImage(const IntImage& source, bool takeFormat)
{
    int channels = -1;
    if (takeFormat)
        channels = source.format == IntImage::RGBA ? 4 : (source.format == IntImage::Grey ? 1 : 3);
    resize(source.width, source.height, channels);
    // A source without samples (a depth other than 8 or 16 bits) still writes the start
    // colour, so no pixel is left uninitialised.
    if (!data || width != source.width || height != source.height)
        return;
    const size_t sc = size_t(source.componentCount);
    const size_t dc = size_t(fPixelWidth);
    const int n = std::min(source.componentCount, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Opaque black as the start value gives a source without alpha full opacity in a
            // four-channel buffer.
            double v[4] = {0.0, 0.0, 0.0, 1.0};
            const size_t i = source.pixelIndex(x, y) * sc;
            if (!source.data) {
                // the start colour stays
            } else if (source.depth == IntImage::Depth8) {
                for (int k = 0; k < n; ++k)
                    v[k] = source.data8()[i + size_t(k)] / 255.0;
            } else if (source.depth == IntImage::Depth16) {
                for (int k = 0; k < n; ++k)
                    v[k] = source.data16()[i + size_t(k)] / 65535.0;
            }
            T* p = data + (size_t(y) * size_t(width) + size_t(x)) * dc;
            // Buffer samples run from 0 to 255 even as floats. A 16-bit 32768 becomes about 127.5,
            // which a float buffer keeps and a byte buffer truncates to 127.
            for (size_t k = 0; k < dc && k < 4; ++k)
                p[k] = static_cast<T>(static_cast<float>(v[k] * 255.0));
        }
    }
}

template <typename T>
void ImageBuffer<T>::toIntImage(IntImage& target, bool setFormat) const
{
    // With setFormat the target takes the format that fits the channel count, otherwise just the
    // size. Its depth stays the same in both cases and decides the precision written below.
    if (setFormat) {
        const int f = fPixelWidth == 4 ? IntImage::RGBA : (fPixelWidth == 1 ? IntImage::Grey : IntImage::RGB);
        target.reformat(width, height, f);
    } else {
        target.resize(width, height);
    }
    // An empty image or a target without a valid depth has no buffer to fill.
    if (!data || !target.data || target.width != width || target.height != height)
        return;
    const size_t sc = size_t(fPixelWidth);
    const size_t tc = size_t(target.componentCount);
    const int n = std::min(fPixelWidth, 4);
    const int m = std::min(target.componentCount, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Components the buffer does not have keep these values, so a target with alpha
            // becomes opaque.
            double v[4] = {0.0, 0.0, 0.0, 1.0};
            const T* p = data + (size_t(y) * size_t(width) + size_t(x)) * sc;
            // Brings samples from 0..255 to about 0..1. storeClamped catches any slight excess
            // over 1 that the rounded constant causes.
            for (int k = 0; k < n; ++k)
                v[k] = static_cast<float>(p[k]) * 0.003921569f;
            const size_t i = target.pixelIndex(x, y) * tc;
            // Out-of-range samples (and NaN, as FloatImage::clamp treats it) clamp to the
            // full scale instead of wrapping around.
            if (target.depth == IntImage::Depth16) {
                for (int k = 0; k < m; ++k)
                    target.data16()[i + size_t(k)] =
                        v[k] != v[k] ? uint16_t(65535) : storeClamped<uint16_t>(v[k] * 65535.0, 65535.0);
            } else if (target.depth == IntImage::Depth8) {
                for (int k = 0; k < m; ++k)
                    target.data8()[i + size_t(k)] =
                        v[k] != v[k] ? uint8_t(255) : storeClamped<uint8_t>(v[k] * 255.0, 255.0);
            }
        }
    }
}

template void ImageBuffer<uint8_t>::fromIntImage(const IntImage&, bool);
template void ImageBuffer<float>::fromIntImage(const IntImage&, bool);
template void ImageBuffer<uint8_t>::toIntImage(IntImage&, bool) const;
template void ImageBuffer<float>::toIntImage(IntImage&, bool) const;
