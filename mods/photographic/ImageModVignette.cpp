// The "Vignette" effect.

#include "mods/photographic/ImageModVignette.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/PhotographicSupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/LumaLanes.h"
#include "mods/tone_color/ToneKernels.h"
#include "mods/photographic/FrameFalloff.h"
#include "platform/Parallel.h"

namespace vignette {

using lanes::Float4;

namespace {

// Eight at a time, the same square roots and divisions: the distances done.
__attribute__((target("avx2"))) size_t distanceRatiosAvx2(const float* squares, float dySquared, float reach,
                                                          float* ratios, size_t n)
{
    const __m256 dy2 = _mm256_set1_ps(dySquared), by = _mm256_set1_ps(reach);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_loadu_ps(squares + i), dy2));
        _mm256_storeu_ps(ratios + i, _mm256_div_ps(d, by));
    }
    return i;
}

// Eight samples less their changes, held to 0..255 as lanes8::clampedSample holds them.
__attribute__((target("avx2"), always_inline)) inline __m256 darker(const float* samples, __m256 by)
{
    return lanes8::clampedSample(_mm256_sub_ps(_mm256_loadu_ps(samples), by));
}

// The float walk eight pixels at a time: the pixels done.
__attribute__((target("avx2"))) int darkenRowAvx2(float* row, const float* change, int width, int channels)
{
    int x = 0;
    float* p = row;
    switch (channels) {
    case 1:
        for (; x + 8 <= width; x += 8, p += 8)
            _mm256_storeu_ps(p, darker(p, _mm256_loadu_ps(change + x)));
        break;
    case 2: {
        const __m256i low = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), high = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
        for (; x + 8 <= width; x += 8, p += 16) {
            const __m256 c = _mm256_loadu_ps(change + x);
            _mm256_storeu_ps(p, darker(p, _mm256_permutevar8x32_ps(c, low)));
            _mm256_storeu_ps(p + 8, darker(p + 8, _mm256_permutevar8x32_ps(c, high)));
        }
        break;
    }
    case 3: {
        const __m256i first = _mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2),
                      second = _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5),
                      third = _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7);
        for (; x + 8 <= width; x += 8, p += 24) {
            const __m256 c = _mm256_loadu_ps(change + x);
            _mm256_storeu_ps(p, darker(p, _mm256_permutevar8x32_ps(c, first)));
            _mm256_storeu_ps(p + 8, darker(p + 8, _mm256_permutevar8x32_ps(c, second)));
            _mm256_storeu_ps(p + 16, darker(p + 16, _mm256_permutevar8x32_ps(c, third)));
        }
        break;
    }
    case 4: {
        // Two pixels a vector; alpha (lanes 3 and 7) keeps its bits.
        const __m256i pairs[4] = {_mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3),
                                  _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5), _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7)};
        for (; x + 8 <= width; x += 8, p += 32) {
            const __m256 c = _mm256_loadu_ps(change + x);
            for (int k = 0; k < 4; ++k) {
                const __m256 done = darker(p + 8 * k, _mm256_permutevar8x32_ps(c, pairs[k]));
                _mm256_storeu_ps(p + 8 * k, _mm256_blend_ps(done, _mm256_loadu_ps(p + 8 * k), 0x88));
            }
        }
        break;
    }
    default:
        break;
    }
    return x;
}

} // namespace

void distanceRatios(const float* squares, float dySquared, float reach, float* ratios, size_t n, bool avx2)
{
    size_t i = 0;
    if (reach > 0.0f) {
        if (avx2)
            i = distanceRatiosAvx2(squares, dySquared, reach, ratios, n);
        // The square root and the division of the scalar form, correctly rounded both.
        const Float4 dy2(dySquared), by(reach);
        for (; i + 4 <= n; i += 4) {
            const Float4 d(_mm_sqrt_ps((Float4::load(squares + i) + dy2).v));
            (d / by).store(ratios + i);
        }
    }
    for (; i < n; ++i)
        ratios[i] = distanceRatio(std::sqrt(squares[i] + dySquared), reach);
}

void darkenRow(float* row, const float* change, int width, int channels, bool avx2)
{
    const int done = avx2 ? darkenRowAvx2(row, change, width, channels) : 0;
    int x = done;
    float* p = row + size_t(done) * size_t(channels);
    const auto darker = [](Float4 samples, Float4 by) { return lanes::clampedSample(samples - by); };
    // Four pixels at a time, each vector of samples less the changes of the pixels it holds.
    switch (channels) {
    case 1:
        for (; x + 4 <= width; x += 4, p += 4)
            darker(Float4::load(p), Float4::load(change + x)).store(p);
        break;
    case 2:
        for (; x + 4 <= width; x += 4, p += 8) {
            const __m128 c = _mm_loadu_ps(change + x);
            darker(Float4::load(p), Float4(_mm_unpacklo_ps(c, c))).store(p);
            darker(Float4::load(p + 4), Float4(_mm_unpackhi_ps(c, c))).store(p + 4);
        }
        break;
    case 3:
        for (; x + 4 <= width; x += 4, p += 12) {
            const __m128 c = _mm_loadu_ps(change + x);
            darker(Float4::load(p), Float4(_mm_shuffle_ps(c, c, _MM_SHUFFLE(1, 0, 0, 0)))).store(p);
            darker(Float4::load(p + 4), Float4(_mm_shuffle_ps(c, c, _MM_SHUFFLE(2, 2, 1, 1)))).store(p + 4);
            darker(Float4::load(p + 8), Float4(_mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 2)))).store(p + 8);
        }
        break;
    case 4: {
        // Alpha keeps its bits, whatever they are.
        const lanes::Mask alpha{_mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1))};
        for (; x < width; ++x, p += 4) {
            const Float4 samples = Float4::load(p);
            lanes::select(alpha, samples, darker(samples, Float4(change[x]))).store(p);
        }
        break;
    }
    default:
        break;
    }
    const int colours = std::min(channels, 3);
    for (; x < width; ++x, p += channels)
        for (int c = 0; c < colours; ++c)
            p[c] = clampSample(p[c] - change[x]);
}

void darkenRow(uint8_t* row, const float* change, int width, int channels)
{
    // Runs of pixels: their samples' changes laid out sample by sample (0 for alpha, which
    // then keeps its value: a byte less 0, held to 0..255 and truncated, is itself), then
    // sixteen samples at a time through floats and back.
    constexpr int kRun = 256;
    alignas(16) float changes[kRun * 4];
    const int colours = std::min(channels, 3);
    const __m128i zero = _mm_setzero_si128();
    for (int x0 = 0; x0 < width; x0 += kRun) {
        const int count = std::min(kRun, width - x0);
        float* to = changes;
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                *to++ = c < colours ? change[x0 + i] : 0.0f;
        const int samples = count * channels;
        uint8_t* p = row + size_t(x0) * size_t(channels);
        int s = 0;
        for (; s + 16 <= samples; s += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + s));
            const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
            const __m128i words[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                      _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
            __m128i held[4];
            for (int k = 0; k < 4; ++k) {
                const Float4 v(_mm_cvtepi32_ps(words[k]));
                held[k] = _mm_cvttps_epi32(lanes::clampedSample(v - Float4::load(changes + s + 4 * k)).v);
            }
            const __m128i packed =
                _mm_packus_epi16(_mm_packs_epi32(held[0], held[1]), _mm_packs_epi32(held[2], held[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + s), packed);
        }
        for (; s < samples; ++s)
            p[s] = toSample8(clampSample(float(p[s]) - changes[s]));
    }
}

} // namespace vignette

namespace {

using photographic::framesFor;
using photographic::valueWithin;

enum { EntryAmount = 0, EntrySharpness = 1, EntryRadius = 2, EntryCenter = 3 };

// A row's distances from the centre depend on the row only through dy x dy, so the rows as
// far above the centre row as below it have the same strengths: the first of two such rows
// to run keeps its strengths here, and the other reads them instead of working out the
// powers again. Rows run on several threads in any order: a slot is taken once, and read
// only once it is written; a row whose pair is still being written works its own out.
class MirroredStrengths {
public:
    MirroredStrengths(int64_t centreRow, int height, size_t distances) : centreRow(centreRow), distances(distances)
    {
        if (centreRow < 0 || centreRow >= height || distances == 0)
            return;
        // Kept for at most 8M strengths (32 MB); the pairs beyond work theirs out twice.
        constexpr size_t kMostKept = size_t(8) << 20;
        pairs = std::min<int64_t>(std::min<int64_t>(centreRow, int64_t(height) - 1 - centreRow),
                                  int64_t(kMostKept / distances));
        if (pairs <= 0) {
            pairs = 0;
            return;
        }
        kept.reset(new float[size_t(pairs) * distances]);
        states.reset(new std::atomic<uint8_t>[size_t(pairs)]());
    }

    // The strengths row y's pair has kept, or null.
    const float* ready(int y) const
    {
        const int64_t m = slotOf(y);
        if (m < 0 || states[size_t(m)].load(std::memory_order_acquire) != kReady)
            return nullptr;
        return kept.get() + size_t(m) * distances;
    }

    // Where row y writes its strengths for its pair, or null when there is no slot for it or
    // its pair has taken it; publish(y) once they are written.
    float* claim(int y)
    {
        const int64_t m = slotOf(y);
        uint8_t free = kFree;
        if (m < 0 || !states[size_t(m)].compare_exchange_strong(free, kWriting, std::memory_order_relaxed))
            return nullptr;
        return kept.get() + size_t(m) * distances;
    }

    void publish(int y) { states[size_t(slotOf(y))].store(kReady, std::memory_order_release); }

private:
    enum : uint8_t { kFree = 0, kWriting = 1, kReady = 2 };
    int64_t centreRow;
    size_t distances;
    int64_t pairs = 0;
    std::unique_ptr<float[]> kept;
    std::unique_ptr<std::atomic<uint8_t>[]> states;

    // The slot of the pair of rows |y - centre| from the centre row, or -1.
    int64_t slotOf(int y) const
    {
        const int64_t m = std::abs(int64_t(y) - centreRow);
        return m >= 1 && m <= pairs ? m - 1 : -1;
    }
};

template <typename T>
std::unique_ptr<StageRows<T>> prepareVignette(const ImageModVignette& mod, const ImageBuffer<T>& image,
                                              const ApplyContext* context)
{
    const ModParameter* amountEntry = mod.parameterAt(EntryAmount);
    if (!amountEntry || !amountEntry->asFloat())
        return nullptr;
    const float amount = valueWithin(mod, EntryAmount, -1.0f, 1.0f);
    if (amount == 0.0f || !image.data || image.width <= 0 || image.height <= 0)
        return nullptr;
    const float k = falloffExponent(heldFloatParameterValue(*mod.parameterAt(EntrySharpness)));
    const float radius = valueWithin(mod, EntryRadius, 0.0f, 2.0f);
    const FalloffFrame frame = falloffFrame(image.width, image.height, image.scale, context, mod.centerEntry);
    const float reach = falloffReach(frame, 2.0f * radius);
    const ImageModSelector* mask = context ? context->mask : nullptr;
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    const int width = image.width;
    const int colours = std::min(image.fPixelWidth, 3);
    const int64_t cx = frame.centreX, cy = frame.centreY;

    // Columns at the same distance from the centre column get the same strength: a row
    // works it out once per distance (half the powers when the centre is in the picture).
    const int64_t nearest = cx < 0 ? -cx : (cx >= width ? cx - (width - 1) : 0);
    const int64_t farthest = std::max<int64_t>(std::abs(cx), std::abs(int64_t(width - 1) - cx));
    const size_t distances = size_t(farthest - nearest + 1);
    // The square of each distance along the row is the same in every row.
    const auto squares = std::make_shared<std::vector<float>>(distances);
    for (size_t i = 0; i < distances; ++i) {
        const float dx = float(nearest + int64_t(i));
        (*squares)[i] = dx * dx;
    }
    // Columns [0, left) lie left of the centre column, the rest on it or right of it.
    const int left = int(std::clamp<int64_t>(cx, 0, width));
    const auto power = std::make_shared<const exactpow::FixedPowf>(k);
    const auto mirrored = std::make_shared<MirroredStrengths>(cy, image.height, distances);
    const bool avx2 = lanes8::avx2Chosen();
    return tone::blockRows<T>([=](ImageBuffer<T>& im, int first, int last) {
        thread_local std::vector<float> strengths, scratch, changes;
        if (strengths.size() < distances) {
            strengths.resize(distances);
            scratch.resize(3 * distances);
        }
        if (changes.size() < size_t(width))
            changes.resize(size_t(width));
        float* const ratios = scratch.data() + 2 * distances;
        const bool lanes = !mask && im.fPixelWidth <= 4;
        for (int y = first; y < last; ++y) {
            const float* e = mirrored->ready(y);
            if (!e) {
                float* out = mirrored->claim(y);
                const float dy = float(int64_t(y) - cy);
                vignette::distanceRatios(squares->data(), dy * dy, reach, ratios, distances, avx2);
                falloffWeights(ratios, out ? out : strengths.data(), int(distances), *power, scratch.data());
                if (out)
                    mirrored->publish(y);
                e = out ? out : strengths.data();
            }
            T* p = im.row(y);
            if (lanes) {
                // Each column's change, e x b x 255 with b the Amount, then every sample of
                // the row less its column's change.
                float* change = changes.data();
                const int64_t toLeft = cx - nearest;
                for (int x = 0; x < left; ++x)
                    change[x] = e[toLeft - x] * amount * 255.0f;
                const int64_t toRight = -cx - nearest;
                for (int x = left; x < width; ++x)
                    change[x] = e[toRight + x] * amount * 255.0f;
                if constexpr (std::is_same_v<T, float>)
                    vignette::darkenRow(p, change, width, im.fPixelWidth, avx2);
                else
                    vignette::darkenRow(p, change, width, im.fPixelWidth);
                continue;
            }
            for (int x = 0; x < width; ++x, p += im.fPixelWidth) {
                const float strength = e[size_t(std::abs(int64_t(x) - cx) - nearest)];
                float b = amount;
                if (mask)
                    b = tone::maskValue(mask, im, x, y, geometry) * amount;
                const float change = strength * b * 255.0f;
                for (int c = 0; c < colours; ++c)
                    storeSample(p[c], clampSample(float(p[c]) - change));
            }
        }
    });
}

} // namespace

ImageModVignette::ImageModVignette(float amount, float sharpness, float radius) : ImageMod("Vignette", "")
{
    ModParameter a("Amount", true);
    a.setFloat(amount, -1.0f, 1.0f, true, true);
    ImageModVariableDataFloat* af = a.asFloat();
    af->displayMinimum = -100.0f;
    af->displayMaximum = 100.0f;
    af->useDisplayRange = true;
    ModParameter* amountEntry = addParameter(a);

    ModParameter s("Sharpness", true);
    s.setFloat(sharpness, 0.0f, 100.0f, true, true);
    s.setAlias("Falloff");
    ModParameter* sharpnessEntry = addParameter(s);

    ModParameter r("Radius", true);
    r.setFloat(radius, 0.0f, 2.0f, true, true);
    ModParameter* radiusEntry = addParameter(r);

    ModParameter c("Center", true);
    c.value = new ImageModVariableDataPixel(-1.0f, -1.0f, true, true);
    c.controlStyle = 13;
    centerEntry = addParameter(c);

    description = "Simulate vignetting around the corners of the image. Falloff and Radius affect the "
                  "intensity and size of the effect.";

    animators.push(new ImageModVarAnimatorFloat(amountEntry, ".5 1 .5", framesFor(2.348f, frameInterval())));
    animators.push(new ImageModVarAnimatorFloat(sharpnessEntry, "30 70 30", framesFor(1.961f, frameInterval())));
    animators.push(new ImageModVarAnimatorFloat(radiusEntry, ".75 1.2 .75", framesFor(2.844f, frameInterval())));
}

ImageMod* ImageModVignette::createInstance() const
{
    return new ImageModVignette(1.0f, 50.0f, 1.0f);
}

std::unique_ptr<StageRows<float>> ImageModVignette::prepareRows(const FloatImage& image, const ApplyContext* context) const
{
    return prepareVignette(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModVignette::prepareRows(const ByteImage& image, const ApplyContext* context) const
{
    return prepareVignette(*this, image, context);
}

void ImageModVignette::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModVignette::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
