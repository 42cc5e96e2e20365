#pragma once
// Shared pieces of the tone effects: typed parameter reads, the two parallel splits, the
// mask query, the contrast curve and its pixel loop, and the per-row kernels of Dynamics.

#include <emmintrin.h>
#include <immintrin.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/ImageMod.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/Curve.h"
#include "mods/ModParameter.h"
#include "mods/TableLanes8.h"
#include "platform/Parallel.h"

namespace tone {

// The Float value of an entry as a render uses it: held to the limits the entry clamps at
// (heldFloatParameterValue), since a filter file may hold any number; 0 when the entry is
// missing or holds another type.
inline float floatValue(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    return p ? heldFloatParameterValue(*p) : 0.0f;
}

inline bool holdsFloat(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    return p && p->asFloat();
}

// The selected index of a Choice entry, 0 when it holds none.
inline int choiceIndex(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    const ImageModVariableDataChoice* c = p ? p->asChoice() : nullptr;
    return c ? c->selectedIndex : 0;
}

// The curve of a Curve entry, null when it holds none.
inline Curve* curveValue(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    ImageModVariableDataCurve* c = p ? p->asCurve() : nullptr;
    return c ? &c->curve : nullptr;
}

// The curve of a curve effect when its render has work: entry 0 holds a Float Amount other than
// 0, the image has samples, and the Curve entry 1 exists with points other than the neutral pair
// (0, atZero) (1, atOne). Null otherwise.
template <typename T>
const Curve* curveToApply(const ImageMod& mod, const ImageBuffer<T>& image, float atZero, float atOne)
{
    if (!holdsFloat(mod, 0))
        return nullptr;
    if (floatValue(mod, 0) == 0.0f || !image.data)
        return nullptr;
    const Curve* curve = curveValue(mod, 1);
    if (!curve)
        return nullptr;
    CurvePointArray neutral;
    neutral.push(CurvePoint(0.0f, atZero));
    neutral.push(CurvePoint(1.0f, atOne));
    if (!curve->pointsDiffer(neutral))
        return nullptr;
    return curve;
}

// Makes the entry hold a Float and sets it (used on the steps an effect runs).
inline void setFloatValue(ImageMod& mod, int index, float value)
{
    ModParameter* p = mod.parameterAt(index);
    if (!p)
        return;
    p->ensureFloat();
    p->asFloat()->value = value;
}

inline void setChoiceIndex(ImageMod& mod, int index, int selected)
{
    ModParameter* p = mod.parameterAt(index);
    if (!p)
        return;
    p->ensureChoice();
    p->asChoice()->selectedIndex = selected;
}

inline ImageModSelector* maskOf(const ApplyContext* context) { return context ? context->mask : nullptr; }
inline const RenderGeometry* geometryOf(const ApplyContext* context) { return context ? context->geometry : nullptr; }

inline float maskValue(const ImageModSelector* mask, const ByteImage& image, int x, int y, const RenderGeometry* g)
{
    return mask->maskValue8(image, x, y, g);
}
inline float maskValue(const ImageModSelector* mask, const FloatImage& image, int x, int y, const RenderGeometry* g)
{
    return mask->maskValueFloat(image, x, y, g);
}

// Runs a step's render of the image's kind with the caller's context (for the effects that
// render through others).
template <typename T>
void renderStep(ImageMod& step, ImageBuffer<T>& image, const ApplyContext* context)
{
    if constexpr (std::is_same_v<T, uint8_t>)
        step.render8(image, context);
    else
        step.renderFloat(image, context);
}

// The pixel-block split: contiguous blocks in row order of at most ceil(pixels / threads)
// pixels, cut finer for large images (about eight per thread, none below 32768 pixels) so
// that one pre-empted block cannot hold up the whole render on a busy machine. The work on
// a pixel never depends on its block, so every split gives the same result.
struct PixelBlocks {
    int64_t size;  // pixels per block (the last one shorter)
    int64_t count; // number of blocks
};

inline PixelBlocks pixelBlocks(int64_t pixels, int threads)
{
    constexpr int64_t kBlocksPerThread = 8;
    constexpr int64_t kMinBlock = 32768;
    if (pixels <= 0)
        return {0, 0};
    const int64_t t = threads > 1 ? threads : 1;
    const int64_t ceiling = (pixels + t - 1) / t;
    int64_t size = (pixels + t * kBlocksPerThread - 1) / (t * kBlocksPerThread);
    if (size < kMinBlock)
        size = kMinBlock;
    if (size > ceiling)
        size = ceiling;
    return {size, (pixels + size - 1) / size};
}

// Pixel blocks (pixelBlocks above), one parallel index per block; the whole image as one
// block on the calling thread when the hardware reports one thread (or a test forces the
// loops serial). body(first, last) handles the pixels [first, last).
template <typename Body>
void forEachPixelBlock(int64_t pixels, Body&& body)
{
    if (pixels <= 0)
        return;
    const int reported = platform::hardwareConcurrency();
    if (reported <= 1 || platform::serialForced()) {
        body(int64_t(0), pixels);
        return;
    }
    const PixelBlocks blocks = pixelBlocks(pixels, reported);
    if (blocks.count > int64_t(INT32_MAX)) {
        body(int64_t(0), pixels);
        return;
    }
    platform::parallelFor(0, int(blocks.count), [&](int k) {
        const int64_t first = int64_t(k) * blocks.size;
        const int64_t last = first + blocks.size < pixels ? first + blocks.size : pixels;
        body(first, last);
    });
}

// Row blocks of about as many pixels as pixelBlocks cuts (whole rows, at least one), one
// parallel index per block; the whole image in one call when the machine reports one thread
// or a test forces the loops serial.
template <typename Body>
void forEachRowBlockOf(int width, int height, Body&& body)
{
    if (width < 1 || height < 1)
        return;
    const int reported = platform::hardwareConcurrency();
    if (reported <= 1 || platform::serialForced() || height == 1) {
        body(0, height);
        return;
    }
    const PixelBlocks blocks = pixelBlocks(int64_t(width) * int64_t(height), reported);
    const int64_t rows = (blocks.size + width - 1) / width;
    const int perBlock = rows < height ? int(rows) : height;
    const int count = (height + perBlock - 1) / perBlock;
    platform::parallelFor(0, count, [&](int k) {
        const int first = k * perBlock;
        const int last = height - first > perBlock ? first + perBlock : height;
        body(first, last);
    });
}

// Rows: one parallel index per row; a one-row image runs on the calling thread.
template <typename Body>
void forEachRow(int height, Body&& body)
{
    if (height <= 0)
        return;
    platform::parallelFor(0, height, body);
}

// One row of a channel mix: mix(r, g, b, out) gives the three outputs of a pixel from its input
// samples, never from channels already written (a grey image reads its one sample as red, green
// and blue); the mask draws each output towards the sample it replaces.
template <typename T, typename Mix>
void channelMixRow(int y, ImageBuffer<T>& image, const ImageModSelector* mask, const RenderGeometry* geometry,
                   Mix&& mix)
{
    const int channels = image.fPixelWidth;
    const int n = channels < 3 ? channels : 3;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float r = static_cast<float>(p[0]);
        const float g = channels >= 3 ? static_cast<float>(p[1]) : r;
        const float b = channels >= 3 ? static_cast<float>(p[2]) : r;
        float out[3];
        mix(r, g, b, out);
        // Written out channel by channel so that out stays in registers.
        if (mask) {
            const float m = maskValue(mask, image, x, y, geometry);
            const auto blend = [&](int c) {
                const float in = static_cast<float>(p[c]);
                storeSample(p[c], (out[c] - in) * m + in);
            };
            if (n > 0)
                blend(0);
            if (n > 1)
                blend(1);
            if (n > 2)
                blend(2);
        } else {
            if (n > 0)
                storeSample(p[0], out[0]);
            if (n > 1)
                storeSample(p[1], out[1]);
            if (n > 2)
                storeSample(p[2], out[2]);
        }
    }
}

// Remembers a pure per-sample function so that repeated sample values (photos from 8-bit
// files have at most 256 per channel) cost a look-up instead of a power. Every answer is the
// function's own result for that exact sample, so the memo never changes a render. One per
// task, on the stack.
template <typename T, typename F>
class SampleMemo;

template <typename F>
class SampleMemo<uint8_t, F> {
public:
    explicit SampleMemo(F f)
    {
        for (int c = 0; c < 256; ++c)
            table[c] = f(static_cast<uint8_t>(c));
    }
    uint8_t operator()(uint8_t c) const { return table[c]; }

private:
    uint8_t table[256];
};

template <typename F>
class SampleMemo<float, F> {
public:
    explicit SampleMemo(F f) : f(f)
    {
        const float zero = f(0.0f);
        for (int i = 0; i < kSize; ++i) {
            keys[i] = 0u; // the bits of +0.0
            values[i] = zero;
        }
    }
    float operator()(float c)
    {
        if (direct)
            return f(c);
        uint32_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        const uint32_t slot = (bits * 0x9E3779B1u) >> (32 - kBits);
        if (keys[slot] == bits) {
            ++hits;
            return values[slot];
        }
        const float v = f(c);
        keys[slot] = bits;
        values[slot] = v;
        // Samples that hardly repeat (a float source of its own) only pay for the look-ups:
        // once misses outnumber hits over the first stretch, the task computes directly.
        if (++misses == kProbe && hits < kProbe)
            direct = true;
        return v;
    }

private:
    static constexpr int kBits = 11;
    static constexpr int kSize = 1 << kBits;
    static constexpr int64_t kProbe = 4096;
    F f;
    bool direct = false;
    int64_t hits = 0;
    int64_t misses = 0;
    uint32_t keys[kSize];
    float values[kSize];
};

template <typename T, typename F>
SampleMemo<T, F> makeSampleMemo(F f)
{
    return SampleMemo<T, F>(f);
}

// A pure per-sample function of float samples with its results for the 256 whole levels
// 0, 1 ... 255 (the samples of a photo from an 8-bit file) computed once per render, shared
// by every task. A whole level costs a look-up; any other sample (-0, a fraction, anything
// outside 0..255 or not a number) goes to the caller's fallback, which gives f's result as
// well. Every answer is f's own result for that exact sample, so the table never changes
// a render.
template <typename F>
class LevelTable {
public:
    explicit LevelTable(F f)
    {
        for (int i = 0; i < 256; ++i)
            table[i] = f(static_cast<float>(i));
    }

    // The result for sample c: from the table for a whole level, else other(c).
    template <typename Other>
    float operator()(float c, Other&& other) const
    {
        uint32_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        // The bits of +0 up to those of 255 are exactly the non-negative numbers up to 255
        // (the sign bit of -0 and of every negative sample puts them above).
        if (bits <= 0x437F0000u) {
            const int i = static_cast<int>(c);
            if (static_cast<float>(i) == c)
                return table[i];
        }
        return other(c);
    }

    // The same on n samples in a row, four at a time: four whole levels take four look-ups
    // at once, any other four go sample by sample.
    template <typename Other>
    void apply(float* samples, int64_t n, Other&& other) const
    {
        const __m128i top = _mm_set1_epi32(0x437F0000);
        int64_t i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128 v = _mm_loadu_ps(samples + i);
            const __m128i bits = _mm_castps_si128(v);
            // As integers the bits of +0 .. 255 are 0 .. 0x437F0000; negative samples
            // (-0 included) have the sign bit set and count as negative integers.
            const __m128i outside = _mm_or_si128(_mm_cmpgt_epi32(bits, top), _mm_cmplt_epi32(bits, _mm_setzero_si128()));
            // Truncation of a sample in 0..255 is defined; the lanes outside are not used.
            const __m128i level = _mm_cvttps_epi32(v);
            const __m128 whole = _mm_cmpeq_ps(_mm_cvtepi32_ps(level), v);
            if (_mm_movemask_epi8(outside) != 0 || _mm_movemask_ps(whole) != 0xF) {
                for (int64_t k = i; k < i + 4; ++k)
                    samples[k] = (*this)(samples[k], other);
                continue;
            }
            alignas(16) int32_t index[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(index), level);
            _mm_storeu_ps(samples + i, _mm_setr_ps(table[index[0]], table[index[1]], table[index[2]], table[index[3]]));
        }
        for (; i < n; ++i)
            samples[i] = (*this)(samples[i], other);
    }

    // The samples of s[0, n) into out through the table, Group x 8 at a time from the first
    // while every sample of a group is a whole level (operator()'s test), built for AVX2 (the
    // caller checks lanes8::avx2Chosen()): how many it did, a multiple of 8 x Group. A group
    // of pixels of three samples (Group 3) ends on a pixel.
    template <int Group>
    __attribute__((target("avx2"))) std::ptrdiff_t leadingLevelsAvx2(const float* s, float* out, std::ptrdiff_t n) const
    {
        const __m256i top = _mm256_set1_epi32(0x437F0000);
        std::ptrdiff_t i = 0;
        for (; i + 8 * Group <= n; i += 8 * Group) {
            __m256i level[Group];
            bool whole = true;
            for (int g = 0; g < Group; ++g) {
                const __m256 v = _mm256_loadu_ps(s + i + 8 * g);
                const __m256i bits = _mm256_castps_si256(v);
                // As integers the bits of +0 .. 255 are 0 .. 0x437F0000; negative samples (-0
                // included) have the sign bit set and count as negative integers.
                const __m256i outside =
                    _mm256_or_si256(_mm256_cmpgt_epi32(bits, top), _mm256_cmpgt_epi32(_mm256_setzero_si256(), bits));
                level[g] = _mm256_cvttps_epi32(v);
                const __m256 same = _mm256_cmp_ps(_mm256_cvtepi32_ps(level[g]), v, _CMP_EQ_OQ);
                whole = whole && _mm256_movemask_epi8(outside) == 0 && _mm256_movemask_ps(same) == 0xFF;
            }
            if (!whole)
                break;
            for (int g = 0; g < Group; ++g)
                _mm256_storeu_ps(out + i + 8 * g, _mm256_i32gather_ps(table, level[g], 4));
        }
        return i;
    }

private:
    float table[256];
};

template <typename F>
LevelTable<F> makeLevelTable(F f)
{
    return LevelTable<F>(f);
}

// One render's per-sample curve on float samples, tabulated so that a distinct sample costs
// a look-up and a multiply-add instead of a power. The curve is f(v) for v held to 0..255
// (the tone curves fix their ends, so samples outside read the end nodes). Nodes sit at
// every 1/16 of a level, so an integer sample (a photo from an 8-bit file) lands on a node
// and gets f's own result; between nodes the chord is within 0.002 of a level of f, checked
// at three points of every interval when the table is built, and an interval where it is
// not (a steep exponent near an end or a centre) is computed exactly.
class SampleCurveTable {
public:
    static constexpr int kNodesPerLevel = 16;
    static constexpr int kIntervals = 255 * kNodesPerLevel;
    // Below this many pixels the exact path is cheaper than building the table.
    static constexpr int64_t kMinPixels = 65536;

    template <typename F>
    explicit SampleCurveTable(F f)
    {
        constexpr float kTolerance = 0.002f;
        for (int i = 0; i <= kIntervals; ++i)
            value[i] = f(static_cast<float>(i) / kNodesPerLevel);
        value[kIntervals + 1] = value[kIntervals];
        for (int i = 0; i <= kIntervals; ++i) {
            bool exact = !std::isfinite(value[i]) || !std::isfinite(value[i + 1]);
            for (int q = 1; q <= 3 && !exact && i < kIntervals; ++q) {
                const float t = 0.25f * static_cast<float>(q);
                const float chord = value[i] + (value[i + 1] - value[i]) * t;
                const float v = (static_cast<float>(i) + t) / kNodesPerLevel;
                exact = !(std::fabs(chord - f(v)) <= kTolerance);
            }
            direct[i] = exact ? 1 : 0;
        }
        // Each interval's two nodes side by side, the first not a number where the interval is
        // computed exactly: one load gives an eight-lane read both, and its mark.
        for (int i = 0; i <= kIntervals; ++i) {
            nodePairs[2 * i] = direct[i] ? std::numeric_limits<float>::quiet_NaN() : value[i];
            nodePairs[2 * i + 1] = value[i + 1];
        }
    }

    // f(v) within 0.002 of a level; f is the function the table was built from.
    template <typename F>
    float operator()(float v, F f) const
    {
        const float u = clampSample(v) * kNodesPerLevel;
        const int i = static_cast<int>(u);
        if (direct[i])
            return f(v);
        return value[i] + (value[i + 1] - value[i]) * (u - static_cast<float>(i));
    }

    // The same on four samples, v == centre kept as it is (the contrast curves' centre):
    // each lane has the bits of v == centre ? v : (*this)(v, f).
    template <typename F>
    lanes::Float4 lanesAround(lanes::Float4 v, float centre, F f) const
    {
        const lanes::Float4 low = lanes::select(v > 0.0f, v, 0.0f);
        const lanes::Float4 u = lanes::select(low < 255.0f, low, 255.0f) * static_cast<float>(kNodesPerLevel);
        const lanes::Int4 i = lanes::truncated(u);
        alignas(16) int index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), i.v);
        const lanes::Float4 at(_mm_setr_ps(value[index[0]], value[index[1]], value[index[2]], value[index[3]]));
        const lanes::Float4 next(
            _mm_setr_ps(value[index[0] + 1], value[index[1] + 1], value[index[2] + 1], value[index[3] + 1]));
        lanes::Float4 out = lanes::select(v == centre, v, at + (next - at) * (u - lanes::toFloat(i)));
        if (direct[index[0]] | direct[index[1]] | direct[index[2]] | direct[index[3]]) {
            alignas(16) float in[4], result[4];
            v.store(in);
            out.store(result);
            for (int k = 0; k < 4; ++k)
                if (direct[index[k]] && in[k] != centre)
                    result[k] = f(in[k]);
            out = lanes::Float4::load(result);
        }
        return out;
    }

    // lanesAround on eight samples, for rows built for AVX2 (the caller's target, which
    // enables no FMA): the same selections, products and sums lane by lane.
    template <typename F>
    __attribute__((target("avx2"))) __m256 lanesAround8(__m256 v, float centre, F f) const
    {
        const __m256 low = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GT_OQ), v);
        const __m256 top = _mm256_set1_ps(255.0f);
        const __m256 u = _mm256_mul_ps(_mm256_blendv_ps(top, low, _mm256_cmp_ps(low, top, _CMP_LT_OQ)),
                                       _mm256_set1_ps(static_cast<float>(kNodesPerLevel)));
        const __m256i i = _mm256_cvttps_epi32(u);
        const lanes::TablePairs8 nodes = lanes::tablePairs8(nodePairs, _mm256_slli_epi32(i, 1));
        const __m256 chord =
            _mm256_add_ps(nodes.at, _mm256_mul_ps(_mm256_sub_ps(nodes.next, nodes.at), _mm256_sub_ps(u, _mm256_cvtepi32_ps(i))));
        __m256 out = _mm256_blendv_ps(chord, v, _mm256_cmp_ps(v, _mm256_set1_ps(centre), _CMP_EQ_OQ));
        // Lanes in an interval computed exactly read a first node that is not a number (and
        // only they: a node that is not a number makes its intervals exact).
        const int marked = _mm256_movemask_ps(_mm256_cmp_ps(nodes.at, nodes.at, _CMP_UNORD_Q));
        if (marked) {
            alignas(32) float in[8], result[8];
            _mm256_store_ps(in, v);
            _mm256_store_ps(result, out);
            for (int k = 0; k < 8; ++k)
                if ((marked >> k & 1) && in[k] != centre)
                    result[k] = f(in[k]);
            out = _mm256_load_ps(result);
        }
        return out;
    }

private:
    float value[kIntervals + 2];
    uint8_t direct[kIntervals + 1];
    float nodePairs[2 * (kIntervals + 1)];
};

// The contrast exponent of an amount: e below 1, 1 / (2 - e) from 1 on.
inline float contrastExponent(float e) { return e < 1.0f ? e : 1.0f / (2.0f - e); }

// The contrast curve around centre c on 0..top; a value equal to the centre is returned as is.
// The curve fixes 0 and top, so outside 0..top it continues flat at those ends: a sample is
// held to 0..top first. (A negative base under a fractional power has no real value, and a
// sign-safe power would overflow for the steep exponents near Amount 2.)
inline float contrastMap(float v, float c, float g, float top)
{
    if (v < 0.0f)
        v = 0.0f;
    else if (v > top)
        v = top;
    if (v > c)
        return top - std::pow((top - v) / (top - c), g) * (top - c);
    if (v < c)
        return std::pow(v / c, g) * c;
    return v;
}

// The contrast curve on the first colour samples of a pixel (0..255); a sample at the centre
// is kept as it is.
template <typename T>
inline void contrastSamples(T* p, int colour, float center, float g)
{
    for (int c = 0; c < colour; ++c) {
        const float v = static_cast<float>(p[c]);
        if (v != center)
            storeSample(p[c], contrastMap(v, center, g, 255.0f));
    }
}

// Runs body(p, g) on every pixel of rows [first, last), with the contrast exponent g of
// Amount a there: the plain exponent without a mask; with one, the Amount drawn towards 1 by
// the mask strength, and a pixel whose drawn Amount is exactly 1 is skipped (rounding must
// not move it).
template <typename T, typename Body>
void contrastRows(ImageBuffer<T>& image, int first, int last, float a, const ImageModSelector* mask,
                  const RenderGeometry* geometry, Body&& body)
{
    const int channels = image.fPixelWidth;
    const int width = image.width;
    const float plainExponent = contrastExponent(a);
    for (int y = first; y < last; ++y) {
        T* p = image.row(y);
        for (int x = 0; x < width; ++x, p += channels) {
            float g = plainExponent;
            if (mask) {
                const float e = 1.0f + (a - 1.0f) * maskValue(mask, image, x, y, geometry);
                if (e == 1.0f)
                    continue;
                g = contrastExponent(e);
            }
            body(p, g);
        }
    }
}

// The same on every pixel of the image, in row blocks on the parallel-for.
template <typename T, typename Body>
void forEachContrastPixel(ImageBuffer<T>& image, float a, const ImageModSelector* mask,
                          const RenderGeometry* geometry, Body&& body)
{
    forEachRowBlockOf(image.width, image.height,
                      [&](int first, int last) { contrastRows(image, first, last, a, mask, geometry, body); });
}

// ---- entry templates for the constructors ----

// A Float entry clamped at both limits; shownTo100 maps the slider onto a display of 0..100.
inline ModParameter floatEntry(const char* name, float value, float minimum, float maximum, bool shownTo100,
                               bool visible = true)
{
    ModParameter p{GrowString(name), visible};
    p.setFloat(value, minimum, maximum, true, true);
    if (shownTo100) {
        ImageModVariableDataFloat* f = p.asFloat();
        f->displayMinimum = 0.0f;
        f->displayMaximum = 100.0f;
        f->useDisplayRange = true;
    }
    return p;
}

// The "Center" entry of the contrast effects: 0..255, shown as "Contrast Origin" with 8 ticks.
inline ModParameter contrastCenterEntry(float center)
{
    ModParameter p = floatEntry("Center", center, 0.0f, 255.0f, false);
    p.setAlias(GrowString("Contrast Origin"));
    p.asFloat()->tickCount = 8;
    return p;
}

inline ModParameter choiceEntry(const char* name, const GrowStringArray& options, int selected)
{
    ModParameter p{GrowString(name), true};
    p.value = new ImageModVariableDataChoice(options, selected);
    return p;
}

// A Curve entry offering the point presets.
inline ModParameter curveEntry(const char* name, const Curve& curve, bool visible = true)
{
    ModParameter p{GrowString(name), visible};
    ImageModVariableDataCurve* value = new ImageModVariableDataCurve(curve);
    value->addPointPresets();
    p.value = value;
    return p;
}

// A hover animator of a Float entry through the keys over the given seconds.
inline void addFloatKeys(ImageMod& mod, ModParameter* target, const char* keys, double seconds)
{
    const int period = static_cast<int>(seconds / static_cast<double>(mod.frameInterval()));
    mod.animators.push(new ImageModVarAnimatorFloat(target, GrowString(keys), period));
}

} // namespace tone

// Dynamics kernels for one row: d = Amount x 0.01, blurred = the image rendered by the
// owned blur, method 1 Luminance (contrast of the pixel's luma around its blurred luma)
// or any other index Overlay. The mask of the context scales d per pixel.
void dynamicsRow8(ByteImage& image, const ByteImage& blurred, int y, float d, int method,
                  const ApplyContext* context);
void dynamicsRowFloat(FloatImage& image, const FloatImage& blurred, int y, float d, int method,
                      const ApplyContext* context);
