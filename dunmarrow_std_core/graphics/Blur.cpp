// Shared ramps and the box blurs of integer images.

#include "dunmarrow_std_core/graphics/Blur.h"

#include <cmath>

float powerSCurve(float a, float b)
{
    if (!(a > 0.0f))
        return 0.0f;
    if (a < 0.5f)
        return 0.5f * std::pow(2.0f * a, b);
    if (a >= 1.0f)
        return 1.0f;
    return 1.0f - 0.5f * std::pow(2.0f - 2.0f * a, b);
}

// ---- Box blurs of integer images ----
//
// Every line is averaged through prefix sums over the line's samples, with window positions
// before the first sample counting as the first and after the last as the last. That gives
// exactly the integer results of a running sum over an edge-padded line, without a padded
// buffer whose size would follow the radius.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace {

struct LineScratch {
    std::vector<int64_t> prefix; // per component: len + 1 sums
    std::vector<int64_t> counts; // len + 1 counts of opaque-enough pixels
    std::vector<int64_t> firstLast;
};

LineScratch& lineScratch()
{
    static thread_local LineScratch scratch;
    return scratch;
}

// Sum of v over the clamped window [a, b] of a line of length len, from prefix sums P
// (P[i] = sum of the first i samples) and the two end values.
inline int64_t windowSum(const int64_t* P, int64_t len, int64_t a, int64_t b, int64_t first, int64_t last)
{
    int64_t sum = 0;
    if (a < 0)
        sum += (std::min<int64_t>(b, -1) - a + 1) * first;
    if (b > len - 1)
        sum += (b - std::max<int64_t>(a, len) + 1) * last;
    const int64_t lo = std::max<int64_t>(a, 0);
    const int64_t hi = std::min<int64_t>(b, len - 1);
    if (lo <= hi)
        sum += P[hi + 1] - P[lo];
    return sum;
}

// One box pass of radius c over a line of len pixels of comps samples, read from src with a
// pixel step of `step` samples and written to dst with the same layout. With skipTransparent
// the colour samples average only pixels whose alpha (sample alphaIndex) is not 0.
template <typename S>
void boxLine(const S* src, S* dst, int len, ptrdiff_t step, int comps, int64_t c, bool skipTransparent,
             int alphaIndex)
{
    LineScratch& sc = lineScratch();
    const size_t n1 = size_t(len) + 1;
    if (sc.prefix.size() < n1 * size_t(comps))
        sc.prefix.resize(n1 * size_t(comps));
    if (skipTransparent && sc.counts.size() < n1)
        sc.counts.resize(n1);
    int64_t* counts = skipTransparent ? sc.counts.data() : nullptr;
    if (counts) {
        counts[0] = 0;
        for (int i = 0; i < len; ++i)
            counts[i + 1] = counts[i] + (src[ptrdiff_t(i) * step + alphaIndex] != 0 ? 1 : 0);
    }
    for (int k = 0; k < comps; ++k) {
        int64_t* P = sc.prefix.data() + size_t(k) * n1;
        const bool weighted = skipTransparent && k != alphaIndex;
        P[0] = 0;
        for (int i = 0; i < len; ++i) {
            const S* px = src + ptrdiff_t(i) * step;
            const int64_t v = (weighted && px[alphaIndex] == 0) ? 0 : int64_t(px[k]);
            P[i + 1] = P[i] + v;
        }
    }
    const int64_t window = 2 * c + 1;
    // The end pixels are read now: the line may be written in place below.
    const S* firstPx = src;
    const S* lastPx = src + ptrdiff_t(len - 1) * step;
    const int64_t firstOpaque = counts ? (firstPx[alphaIndex] != 0 ? 1 : 0) : 1;
    const int64_t lastOpaque = counts ? (lastPx[alphaIndex] != 0 ? 1 : 0) : 1;
    int64_t firstValue[4] = {0, 0, 0, 0};
    int64_t lastValue[4] = {0, 0, 0, 0};
    for (int k = 0; k < comps && k < 4; ++k) {
        const bool weighted = counts && k != alphaIndex;
        firstValue[k] = (weighted && firstPx[alphaIndex] == 0) ? 0 : int64_t(firstPx[k]);
        lastValue[k] = (weighted && lastPx[alphaIndex] == 0) ? 0 : int64_t(lastPx[k]);
    }
    for (int p = 0; p < len; ++p) {
        const int64_t a = int64_t(p) - c;
        const int64_t b = int64_t(p) + c;
        int64_t n = window;
        if (counts)
            n = windowSum(counts, len, a, b, firstOpaque, lastOpaque);
        S* out = dst + ptrdiff_t(p) * step;
        for (int k = 0; k < comps; ++k) {
            const int64_t* P = sc.prefix.data() + size_t(k) * n1;
            const bool weighted = counts && k != alphaIndex;
            const int64_t sum = windowSum(P, len, a, b, firstValue[k], lastValue[k]);
            const int64_t divisor = (weighted && n != 0) ? n : window;
            out[k] = S(sum / divisor);
        }
    }
}

// One horizontal then one vertical box pass over the whole image, rows and then columns
// on the parallel-for. Each line is read in full (into prefix sums) before it is written.
template <typename S>
void boxPasses(S* data, int width, int height, int comps, int64_t c, bool skipTransparent, int alphaIndex)
{
    auto rowBody = [&](int y) {
        S* line = data + size_t(y) * size_t(width) * size_t(comps);
        boxLine(line, line, width, comps, comps, c, skipTransparent, alphaIndex);
    };
    if (height == 1)
        rowBody(0);
    else
        platform::parallelFor(0, height, rowBody);
    auto columnBody = [&](int x) {
        S* line = data + size_t(x) * size_t(comps);
        boxLine(line, line, height, ptrdiff_t(width) * comps, comps, c, skipTransparent, alphaIndex);
    };
    if (width == 1)
        columnBody(0);
    else
        platform::parallelFor(0, width, columnBody);
}

template <typename S>
void boxBlurGreyTyped(S* data, int width, int height, int64_t r)
{
    // Rows go into a separate buffer first, columns come back into the image.
    std::vector<S> scratch(size_t(width) * size_t(height), S(0));
    S* tmp = scratch.data();
    auto rowBody = [&](int y) {
        boxLine(data + size_t(y) * size_t(width), tmp + size_t(y) * size_t(width), width, 1, 1, r, false, 0);
    };
    if (height == 1)
        rowBody(0);
    else
        platform::parallelFor(0, height, rowBody);
    auto columnBody = [&](int x) { boxLine(tmp + x, data + x, height, ptrdiff_t(width), 1, r, false, 0); };
    if (width == 1)
        columnBody(0);
    else
        platform::parallelFor(0, width, columnBody);
}

} // namespace

void boxBlurGrey(IntImage& image, int radius)
{
    assert(image.componentCount == 1 && "componentCount == 1");
    if (image.componentCount != 1)
        return;
    if (radius <= 0 || image.width <= 0 || image.height <= 0 || !image.data)
        return;
    if (image.depth == IntImage::Depth8)
        boxBlurGreyTyped(image.data8(), image.width, image.height, radius);
    else if (image.depth == IntImage::Depth16)
        boxBlurGreyTyped(image.data16(), image.width, image.height, radius);
}

void IntImage::boxBlur(int radius)
{
    if (depth != Depth8 && depth != Depth16)
        return;
    if (format == Grey) {
        boxBlurGrey(*this, radius);
        return;
    }
    if (width <= 0 || height <= 0 || !data || componentCount < 1)
        return;
    std::vector<int> boxes;
    if (radius > 3) {
        boxes = {radius / 3, radius / 3, radius - 2 * (radius / 3)};
    } else {
        for (int i = 0; i < radius; ++i)
            boxes.push_back(1);
    }
    if (boxes.empty())
        return;
    const bool transparent = hasTransparency();
    const int alphaIndex = componentCount == 4 ? 3 : 0;
    const bool skip = transparent && componentCount == 4;
    for (int c : boxes) {
        if (depth == Depth8)
            boxPasses(data8(), width, height, componentCount, c, skip, alphaIndex);
        else
            boxPasses(data16(), width, height, componentCount, c, skip, alphaIndex);
    }
}

namespace {

template <typename S>
void addGlowTyped(IntImage& image, int radius, const BlendColor& colour, double fs)
{
    const int w = image.width;
    const int h = image.height;
    const int comps = image.componentCount;
    S* px = static_cast<S*>(image.data);
    IntImage mask(w, h, IntImage::Grey, image.depth);
    S* m = static_cast<S*>(mask.data);
    const size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; ++i)
        m[i] = px[i * size_t(comps) + 3];
    if (radius >= 1)
        boxBlurGrey(mask, radius);
    // A colour outside 0..1 (or NaN) must not turn into an undefined integer conversion.
    auto toFull = [fs](double v) -> int64_t {
        const double s = v * fs;
        if (!(s > 0.0))
            return 0;
        return s >= fs ? int64_t(fs) : int64_t(s);
    };
    const int64_t glow[3] = {toFull(colour.r), toFull(colour.g), toFull(colour.b)};
    const double o = colour.a;
    const int64_t full = int64_t(fs);
    for (size_t i = 0; i < count; ++i) {
        S* p = px + i * size_t(comps);
        const double gs = double(m[i]) * o;
        const int64_t G = !(gs > 0.0) ? 0 : (gs >= fs ? full : int64_t(gs));
        const int64_t A = int64_t(p[3]);
        if (A == 0) {
            p[0] = S(glow[0]);
            p[1] = S(glow[1]);
            p[2] = S(glow[2]);
            p[3] = S(G);
        } else if (A == full) {
            continue;
        } else {
            const double ia = double(A) / fs;
            const double ga = double(G) / fs;
            const double ao = ia + ga - ia * ga;
            const double inv = 1.0 / ao;
            for (int k = 0; k < 3; ++k) {
                const double v = (double(glow[k]) * ga * (1.0 - ia) + double(p[k]) * ia) * inv;
                p[k] = S(std::min<double>(std::max(v, 0.0), fs));
            }
            p[3] = S(std::min<double>(std::max(ao * fs, 0.0), fs));
        }
    }
}

} // namespace

void IntImage::addGlow(int radius, const BlendColor& colour)
{
    if (colour.a == 0.0 || !hasTransparency())
        return;
    if (componentCount != 4 || !data || width <= 0 || height <= 0)
        return;
    if (depth == Depth8)
        addGlowTyped<uint8_t>(*this, radius, colour, 255.0);
    else if (depth == Depth16)
        addGlowTyped<uint16_t>(*this, radius, colour, 65535.0);
}
