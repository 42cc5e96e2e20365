#include "mods/styles/ImageModNoise.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include <emmintrin.h>
#include <immintrin.h>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/ExactPowf.h"
#include "mods/styles/LegacySupport.h"
#include "mods/styles/RgbLanes.h"
#include "mods/styles/ValueNoise.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/LumaLanes.h"

ImageModNoise::ImageModNoise(float amount, float scale, float offset, int version)
    : ImageMod(GrowString("Noise"), GrowString("Grain"))
{
    description = GrowString("Apply film grain.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 100.0f, false));
    addParameter(tone::floatEntry("Scale", scale, 0.0f, 100.0f, false));
    addParameter(legacy::unclampedEntry("Offset", offset, 0.0f, 100.0f));
    this->version = version;
}

ImageMod* ImageModNoise::createInstance() const
{
    ImageMod* mod = new ImageModNoise(25.0f, 20.0f, 0.0f, 4);
    mod->setVersion(version);
    return mod;
}

int ImageModNoise::noiseMode() const
{
    if (parameterCount() >= 4) {
        const ModParameter* p = parameterAt(3);
        return p && p->asChoice() ? 1 + p->asChoice()->selectedIndex : 1;
    }
    return version;
}

namespace {

// Frequencies lacunarity^k and weights gain^k of an octave sum, and the weights' total,
// computed once per render.
template <int N>
struct Octaves {
    float frequency[N];
    float weight[N];
    float total = 0.0f;
    Octaves(float lacunarity, float gain)
    {
        for (int k = 0; k < N; ++k) {
            frequency[k] = std::pow(lacunarity, static_cast<float>(k));
            weight[k] = std::pow(gain, static_cast<float>(k));
            total += weight[k];
        }
    }
};

inline float clampUnit(float g) { return g < -1.0f ? -1.0f : (g > 1.0f ? 1.0f : g); }

// The octave sum over the pixels of a render: for pixel (x, y), the sum over the octaves k of
// valueNoise2D(X frequency[k], Y frequency[k]) weight[k] in order, at X = |x f + b| and
// Y = |y f + c|, computed in parts: each octave's lattice cells and blend weights along x come
// from columns made once per render, and a row block keeps each octave's blends along x of the
// two lattice rows around its row (LatticeLines), so what is left per pixel is the blend down
// and the weighted sum, in a loop the compiler vectorises. Every sum has the bits of that sum.
template <int N>
class OctaveField {
public:
    OctaveField(const Octaves<N>& octaves, int width, int64_t x0, float f, float b)
        : octaves(octaves), columns(size_t(N), LatticeColumns(width))
    {
        for (int x = 0; x < width; ++x) {
            const float c = std::fabs(static_cast<float>(int64_t(x) + x0) * f + b);
            for (int k = 0; k < N; ++k)
                columns[size_t(k)].set(x, c * octaves.frequency[k]);
        }
    }

    // The lattice lines of one row block, and its rows' sums.
    class Rows {
    public:
        explicit Rows(const OctaveField& field) : field(field)
        {
            lines.reserve(N);
            for (int k = 0; k < N; ++k)
                lines.emplace_back(field.columns[size_t(k)]);
        }

        // sums[x] for the row at |y| = yAbs, every column: every octave's lines held first,
        // then each point's sum in octave order in one pass.
        void sum(float yAbs, float* sums)
        {
            const float* table = cosineTable();
            const int width = field.columns[0].width();
            const float* top[N];
            const float* bottom[N];
            float up[N], down[N];
            for (int k = 0; k < N; ++k) {
                const float Y = yAbs * field.octaves.frequency[k];
                const int32_t j = legacy::truncToInt(Y);
                down[k] = blendWeight(table, Y - static_cast<float>(j));
                up[k] = 1.0f - down[k];
                LatticeLines& line = lines[size_t(k)];
                line.hold(j);
                top[k] = line.top();
                bottom[k] = line.bottom();
            }
            const float* weight = field.octaves.weight;
            for (int x = 0; x < width; ++x) {
                float s = 0.0f;
                for (int k = 0; k < N; ++k)
                    s += (up[k] * top[k][x] + down[k] * bottom[k][x]) * weight[k];
                sums[x] = s;
            }
        }

    private:
        const OctaveField& field;
        std::vector<LatticeLines> lines;
    };

    int width() const { return columns[0].width(); }
    float total() const { return octaves.total; }

private:
    const Octaves<N> octaves;
    std::vector<LatticeColumns> columns;
};

inline float nonNegative(float v) { return v > 0.0f ? v : 0.0f; }

// The powers of the additive grains, each tabled once for the process: std::pow(x, 1.35f) of
// the fractal grain's mean and std::pow(x, 0.34f) of the weight of mode 2, with the library's
// bits (the power's own tests compare every float of its table for both exponents).
const exactpow::FixedPowf& fractalPower()
{
    static const exactpow::FixedPowf power(1.35f);
    return power;
}

const exactpow::FixedPowf& weightPower()
{
    static const exactpow::FixedPowf power(0.34f);
    return power;
}

// The tonal grain's results of whole pixels, remembered by the bits of the samples the luma
// reads (one or three), for rows whose grain is flat. One per row block.
class PixelMemo {
public:
    struct Entry {
        uint32_t key[3];
        bool used = false;
        float out[3];
        template <typename T>
        bool holds(const T* p, int read) const
        {
            if (!used)
                return false;
            for (int k = 0; k < read; ++k)
                if (key[k] != sampleBits(p[k]))
                    return false;
            return true;
        }
        template <typename T>
        void keep(const T* p, int read)
        {
            used = true;
            for (int k = 0; k < read; ++k)
                key[k] = sampleBits(p[k]);
        }
    };

    template <typename T>
    Entry& find(const T* p, int read)
    {
        uint64_t h = 0;
        for (int k = 0; k < read; ++k)
            h = (h ^ sampleBits(p[k])) * 0x9e3779b97f4a7c15ull;
        return entries[size_t(h >> (64 - kBits))];
    }

private:
    static uint32_t sampleBits(uint8_t v) { return v; }
    static uint32_t sampleBits(float v)
    {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    static constexpr int kBits = 11;
    std::vector<Entry> entries = std::vector<Entry>(size_t(1) << kBits);
};

// True when every value of the row has the bits of the first.
inline bool flatRow(const float* values, int width)
{
    uint32_t first;
    std::memcpy(&first, values, sizeof first);
    for (int x = 1; x < width; ++x) {
        uint32_t b;
        std::memcpy(&b, values + x, sizeof b);
        if (b != first)
            return false;
    }
    return true;
}

// What a render of the grain works out once: the pattern's frequency and origin.
struct GrainSetup {
    int mode;
    float amount, scale, f, shifted;
    int64_t x0, y0;
};

// False when the render leaves the image alone.
bool setupOf(const ImageModNoise& mod, int width, const ApplyContext* context, GrainSetup& s)
{
    if (!legacy::activeAmount(mod, 0, 0.0f, s.amount) || width < 1)
        return false;
    // Beyond 0..100 the scale factor below has no real value; a file's Scale is read inside.
    float scale = tone::floatValue(mod, 1);
    s.scale = scale > 0.0f ? (scale < 100.0f ? scale : 100.0f) : 0.0f;
    const float offset = tone::floatValue(mod, 2);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int frameWidth = geometry && geometry->outputWidth >= 1 ? geometry->outputWidth : width;
    s.x0 = geometry ? geometry->regionX : 0;
    s.y0 = geometry ? geometry->regionY : 0;
    const int64_t n = context ? context->contextValue : 0;
    const float inner = static_cast<float>(static_cast<double>(s.scale) * 0.006 + 0.4);
    const float q = std::pow(static_cast<float>(1.0 / static_cast<double>(inner) - 1.0), 2.6f);
    s.f = 1000.0f * q / static_cast<float>(frameWidth);
    s.shifted = (static_cast<float>(n * 50) * 50.0f - offset * 50.0f) * q + 10000.0f;
    s.mode = mod.noiseMode();
    cosineTable(); // complete before the rows read it from several threads
    return true;
}

// |y f + 10000| of row y: where the row lies down the pattern.
inline float rowPlace(int y, int64_t y0, float f) { return std::fabs(static_cast<float>(int64_t(y) + y0) * f + 10000.0f); }

// The luma of every pixel of a row (pixelLuma): float pixels of three or more channels four at
// a time, in double as pixelLuma takes it.
template <typename T>
void lumaRowBaseline(const T* p, int width, int channels, float* luma)
{
    int x = 0;
    if constexpr (std::is_same_v<T, float>) {
        __m128 r, g, b, a;
        if (channels == 3) {
            for (; x + 4 <= width; x += 4, p += 12) {
                rgblanes::load3(p, r, g, b);
                lanes::lumaOf<false>(lanes::Float4(r), lanes::Float4(g), lanes::Float4(b)).store(luma + x);
            }
        } else if (channels == 4) {
            for (; x + 4 <= width; x += 4, p += 16) {
                rgblanes::load4(p, r, g, b, a);
                lanes::lumaOf<false>(lanes::Float4(r), lanes::Float4(g), lanes::Float4(b)).store(luma + x);
            }
        } else if (channels > 4) {
            const size_t c = size_t(channels);
            for (; x + 4 <= width; x += 4, p += 4 * c) {
                const lanes::Float4 r4(_mm_setr_ps(p[0], p[c], p[2 * c], p[3 * c]));
                const lanes::Float4 g4(_mm_setr_ps(p[1], p[c + 1], p[2 * c + 1], p[3 * c + 1]));
                const lanes::Float4 b4(_mm_setr_ps(p[2], p[c + 2], p[2 * c + 2], p[3 * c + 2]));
                lanes::lumaOf<false>(r4, g4, b4).store(luma + x);
            }
        }
    }
    for (; x < width; ++x, p += channels)
        luma[x] = pixelLuma(p, channels);
}

// The same built for AVX2, each four lumas' doubles in one register; pixels of more than four
// channels as the baseline build takes them.
__attribute__((target("avx2"))) void lumaRowAvx2(const float* p, int width, int channels, float* luma)
{
    int x = 0;
    __m128 r, g, b, a;
    if (channels == 3) {
        for (; x + 4 <= width; x += 4, p += 12) {
            rgblanes::load3(p, r, g, b);
            _mm_storeu_ps(luma + x, lanes8::lumaOfFour<false>(r, g, b));
        }
    } else if (channels == 4) {
        for (; x + 4 <= width; x += 4, p += 16) {
            rgblanes::load4(p, r, g, b, a);
            _mm_storeu_ps(luma + x, lanes8::lumaOfFour<false>(r, g, b));
        }
    }
    lumaRowBaseline(p, width - x, channels, luma + x);
}

template <typename T>
void lumaRow(const T* p, int width, int channels, float* luma)
{
    if constexpr (std::is_same_v<T, float>) {
        if (lanes8::avx2Chosen()) {
            lumaRowAvx2(p, width, channels, luma);
            return;
        }
    }
    lumaRowBaseline(p, width, channels, luma);
}

// The weight of the fractal grain from each pixel's luma, in place:
// sqrt(max(1 - |(luma - 127.5) / 127.5| 0.7, 0)), four at a time.
inline void fractalWeight(float* w, int from, int width)
{
    for (int x = from; x < width; ++x) {
        const float away = std::fabs((w[x] - 127.5f) * 0.007843138f);
        w[x] = std::sqrt(nonNegative(1.0f - away * 0.7f));
    }
}

void fractalWeights(float* w, int width)
{
    const __m128 centre = _mm_set1_ps(127.5f), unit = _mm_set1_ps(0.007843138f), share = _mm_set1_ps(0.7f);
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128 away = _mm_and_ps(_mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(w + x), centre), unit), magnitude);
        // max(v, 0) is v > 0 ? v : 0, NaN included.
        const __m128 v = _mm_max_ps(_mm_sub_ps(one, _mm_mul_ps(away, share)), zero);
        _mm_storeu_ps(w + x, _mm_sqrt_ps(v));
    }
    fractalWeight(w, x, width);
}

// The same eight at a time, for AVX2.
__attribute__((target("avx2"))) void fractalWeightsAvx2(float* w, int width)
{
    const __m256 centre = _mm256_set1_ps(127.5f), unit = _mm256_set1_ps(0.007843138f), share = _mm256_set1_ps(0.7f);
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256 away =
            _mm256_and_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(w + x), centre), unit), magnitude);
        const __m256 v = _mm256_max_ps(_mm256_sub_ps(one, _mm256_mul_ps(away, share)), zero);
        _mm256_storeu_ps(w + x, _mm256_sqrt_ps(v));
    }
    fractalWeight(w, x, width);
}

// clampSample on four lanes: max(v, 0) is v > 0 ? v : 0 (NaN to 0), min(low, 255) is
// low < 255 ? low : 255.
inline __m128 clampLanes(__m128 v) { return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)); }

// Adds add[x] to every sample of pixel x, held to 0..255; float rows of one, three or four
// channels four samples at a time.
template <typename T>
inline void addToPixels(T* p, int from, int width, int channels, const float* add)
{
    for (int x = from; x < width; ++x, p += channels)
        for (int k = 0; k < channels; ++k)
            storeSample(p[k], clampSample(static_cast<float>(p[k]) + add[x]));
}

template <typename T>
void addToRow(T* p, int width, int channels, const float* add)
{
    int x = 0;
    if constexpr (std::is_same_v<T, float>) {
        if (channels == 4) {
            for (; x < width; ++x, p += 4)
                _mm_storeu_ps(p, clampLanes(_mm_add_ps(_mm_loadu_ps(p), _mm_set1_ps(add[x]))));
        } else if (channels == 3) {
            for (; x + 4 <= width; x += 4, p += 12) {
                const __m128 a = _mm_loadu_ps(add + x);
                _mm_storeu_ps(p, clampLanes(_mm_add_ps(_mm_loadu_ps(p), _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 0, 0)))));
                _mm_storeu_ps(p + 4, clampLanes(_mm_add_ps(_mm_loadu_ps(p + 4), _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 1, 1)))));
                _mm_storeu_ps(p + 8, clampLanes(_mm_add_ps(_mm_loadu_ps(p + 8), _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 2)))));
            }
        } else if (channels == 1) {
            for (; x + 4 <= width; x += 4, p += 4)
                _mm_storeu_ps(p, clampLanes(_mm_add_ps(_mm_loadu_ps(p), _mm_loadu_ps(add + x))));
        }
    }
    addToPixels(p, x, width, channels, add);
}

// Eight samples plus a, through clampLanes on eight lanes.
__attribute__((target("avx2"))) inline void addTo(float* q, __m256 a, __m256 zero, __m256 white)
{
    _mm256_storeu_ps(q, _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(_mm256_loadu_ps(q), a), zero), white));
}

// The same built for AVX2, eight samples at a time: each sample's sum and clamp are those of
// the baseline build.
__attribute__((target("avx2"))) void addToRowAvx2(float* p, int width, int channels, const float* add)
{
    const __m256 zero = _mm256_setzero_ps(), white = _mm256_set1_ps(255.0f);
    int x = 0;
    if (channels == 3) {
        // Eight pixels' adds spread over their 24 samples.
        const __m256i first = _mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2);
        const __m256i second = _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5);
        const __m256i third = _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7);
        for (; x + 8 <= width; x += 8, p += 24) {
            const __m256 a = _mm256_loadu_ps(add + x);
            addTo(p, _mm256_permutevar8x32_ps(a, first), zero, white);
            addTo(p + 8, _mm256_permutevar8x32_ps(a, second), zero, white);
            addTo(p + 16, _mm256_permutevar8x32_ps(a, third), zero, white);
        }
    } else if (channels == 4) {
        const __m256i pair = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
        for (; x + 2 <= width; x += 2, p += 8)
            addTo(p, _mm256_permutevar8x32_ps(_mm256_castps128_ps256(_mm_loadl_pi(_mm_setzero_ps(),
                                                                                   reinterpret_cast<const __m64*>(add + x))),
                                              pair),
                  zero, white);
    } else if (channels == 1) {
        for (; x + 8 <= width; x += 8, p += 8)
            addTo(p, _mm256_loadu_ps(add + x), zero, white);
    }
    addToRow(p, width - x, channels, add + x);
}

// The additive grains (modes 2 to 4): one grain value per pixel, weighted by how far the
// pixel's luma lies from the middle and added to all its samples. The mask is not consulted.
template <typename T>
class AdditiveRows final : public StageRows<T> {
public:
    AdditiveRows(const GrainSetup& s, int width)
        : mode(s.mode), strength(s.amount * s.amount * 0.0001f), f(s.f), y0(s.y0),
          field(Octaves<4>(1.137f, 0.7f), width, s.x0, s.f, s.shifted + s.scale * 1000.0f)
    {
        // The power's table is made here rather than by the first of the parallel blocks.
        mode == 2 ? weightPower() : fractalPower();
    }

    void run(ImageBuffer<T>& image, int first, int last) override
    {
        const auto scratch = pool.borrow([&] { return std::make_unique<Scratch>(field); });
        for (int y = first; y < last; ++y)
            wide ? rowAvx2(image, y, *scratch) : rowOf<false>(image, y, *scratch);
    }

private:
    struct Scratch;

    // One row; Wide: the steps of the AVX2 build, whose plain loops the compiler widens to
    // eight lanes.
    template <bool Wide>
    void rowOf(ImageBuffer<T>& image, int y, Scratch& scratch) const
    {
        const int width = image.width, channels = image.fPixelWidth;
        const float total = field.total();
        float* g = scratch.grain.data();
        float* w = scratch.weight.data();
        scratch.noise.sum(rowPlace(y, y0, f), g);
        T* p = image.row(y);
        if constexpr (Wide)
            lumaRowAvx2(p, width, channels, w);
        else
            lumaRowBaseline(p, width, channels, w);
        if (mode == 2) {
            for (int x = 0; x < width; ++x) {
                g[x] = clampUnit(g[x] / total);
                w[x] = nonNegative(1.0f - std::fabs((w[x] - 127.5f) * 0.007843138f));
            }
            weightPower().row(w, w, width);
        } else {
            // fractalNoise2D's ending: the mean raised to the power 1.35 keeping its sign,
            // s > 0 ? s^1.35 : -(-s)^1.35, the powers of a row in one go.
            float* size = scratch.size.data();
            for (int x = 0; x < width; ++x) {
                const float mean = g[x] / total;
                g[x] = mean;
                size[x] = mean > 0.0f ? mean : -mean;
            }
            fractalPower().row(size, size, width);
            for (int x = 0; x < width; ++x)
                g[x] = g[x] > 0.0f ? size[x] : -size[x];
            if constexpr (Wide)
                fractalWeightsAvx2(w, width);
            else
                fractalWeights(w, width);
        }
        for (int x = 0; x < width; ++x)
            g[x] = g[x] * w[x] * strength * 255.0f;
        if constexpr (Wide)
            addToRowAvx2(p, width, channels, g);
        else
            addToRow(p, width, channels, g);
    }

    __attribute__((target("avx2"), flatten)) void rowAvx2(ImageBuffer<T>& image, int y, Scratch& scratch) const
    {
        if constexpr (std::is_same_v<T, float>)
            rowOf<true>(image, y, scratch);
    }

    struct Scratch {
        typename OctaveField<4>::Rows noise;
        std::vector<float> grain, weight, size;
        explicit Scratch(const OctaveField<4>& field)
            : noise(field), grain(size_t(field.width())), weight(grain.size()), size(grain.size())
        {
        }
    };
    const int mode;
    const float strength, f;
    const int64_t y0;
    const OctaveField<4> field;
    // The AVX2 build of the float rows, where the processor has it.
    const bool wide = std::is_same_v<T, float> && lanes8::avx2Chosen();
    ScratchPool<Scratch> pool;
};

// The exponent of the tonal grain for a pixel of this luma under grain g.
inline float tonalExponent(float luma, float g, float strength)
{
    // The shadow weight reads the luma held to 0..255, so it stays within 0.3..1 and the
    // exponent within the curve's own range; samples above 255 stay where the power lightens
    // and count as 255 where it darkens (it would raise them without bound).
    const float dark = 255.0f - clampSample(luma);
    const float shadow = static_cast<float>(dark * dark * 1.5378702e-05f * 0.7 + 0.3);
    // Black at full strength gives a weight a rounding above 1: m is kept at 0 or above, so
    // the exponent never turns negative.
    const float m = nonNegative(shadow * (g * strength) + 1.0f);
    return m >= 1.0f ? 2.0f - m : 1.0f / m;
}

// tonalExponents eight at a time, each lane's steps those of the four-lane form.
__attribute__((target("avx2"))) int tonalExponentsAvx2(float* e, const float* grain, int width, float strength)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), white = _mm256_set1_ps(255.0f);
    const __m256 s = _mm256_set1_ps(strength);
    const __m256d by = _mm256_set1_pd(0.7), plus = _mm256_set1_pd(0.3);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256 dark = _mm256_sub_ps(white, _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(e + x), zero), white));
        const __m256 t = _mm256_mul_ps(_mm256_mul_ps(dark, dark), _mm256_set1_ps(1.5378702e-05f));
        const __m256d low = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(t)), by), plus);
        const __m256d high = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(t, 1)), by), plus);
        const __m256 shadow = _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
        const __m256 g = _mm256_max_ps(_mm256_set1_ps(-1.0f), _mm256_min_ps(one, _mm256_loadu_ps(grain + x)));
        const __m256 m = _mm256_max_ps(_mm256_add_ps(_mm256_mul_ps(shadow, _mm256_mul_ps(g, s)), one), zero);
        const __m256 above = _mm256_cmp_ps(m, one, _CMP_GE_OQ);
        _mm256_storeu_ps(e + x, _mm256_blendv_ps(_mm256_div_ps(one, m), _mm256_sub_ps(_mm256_set1_ps(2.0f), m), above));
    }
    return x;
}

// tonalExponent of a row in place, each luma under the row's grain clamped to -1..1 (three
// octaves, not normalised), four at a time with its bits: the shadow weight in double as
// the single form takes it.
void tonalExponents(float* e, const float* grain, int width, float strength)
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), white = _mm_set1_ps(255.0f);
    const __m128 s = _mm_set1_ps(strength);
    const auto shadowOf = [](__m128d t) {
        return _mm_add_pd(_mm_mul_pd(t, _mm_set1_pd(0.7)), _mm_set1_pd(0.3));
    };
    int x = lanes8::avx2Chosen() ? tonalExponentsAvx2(e, grain, width, strength) : 0;
    for (; x + 4 <= width; x += 4) {
        // clampSample of the luma: max(v, 0) is v > 0 ? v : 0, min(low, 255) low < 255 ? low : 255.
        const __m128 dark = _mm_sub_ps(white, _mm_min_ps(_mm_max_ps(_mm_loadu_ps(e + x), zero), white));
        const __m128 t = _mm_mul_ps(_mm_mul_ps(dark, dark), _mm_set1_ps(1.5378702e-05f));
        const __m128 shadow = _mm_movelh_ps(_mm_cvtpd_ps(shadowOf(_mm_cvtps_pd(t))),
                                            _mm_cvtpd_ps(shadowOf(_mm_cvtps_pd(_mm_movehl_ps(t, t)))));
        // clampUnit: min(1, g) is 1 < g ? 1 : g and max(-1, h) is -1 > h ? -1 : h, NaN kept.
        const __m128 g = _mm_max_ps(_mm_set1_ps(-1.0f), _mm_min_ps(one, _mm_loadu_ps(grain + x)));
        const __m128 m = _mm_max_ps(_mm_add_ps(_mm_mul_ps(shadow, _mm_mul_ps(g, s)), one), zero);
        const __m128 above = _mm_cmpge_ps(m, one);
        _mm_storeu_ps(e + x, _mm_or_ps(_mm_and_ps(above, _mm_sub_ps(_mm_set1_ps(2.0f), m)),
                                       _mm_andnot_ps(above, _mm_div_ps(one, m))));
    }
    for (; x < width; ++x)
        e[x] = tonalExponent(e[x], clampUnit(grain[x]), strength);
}

// A colour sample under the tonal grain's exponent e, as it is stored.
template <typename T>
inline float tonalSample(T v, float e)
{
    const float u = nonNegative(legacy::unitOf(v));
    return std::pow(e > 1.0f && u > 1.0f ? 1.0f : u, e) * 255.0f;
}

// wholeLevels eight at a time: how far it got, or SIZE_MAX at a sample that is not a level.
__attribute__((target("avx2"))) size_t wholeLevelsAvx2(const float* s, size_t n, uint8_t* level)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 v = _mm256_loadu_ps(s + i);
        const __m256i k = _mm256_cvttps_epi32(v);
        const __m256 within = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GE_OQ),
                                            _mm256_cmp_ps(v, _mm256_set1_ps(255.0f), _CMP_LE_OQ));
        const __m256 whole = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_cvtepi32_ps(k), _CMP_EQ_OQ), within);
        if (_mm256_movemask_ps(whole) != 255)
            return SIZE_MAX;
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(k), _mm256_extracti128_si256(k, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(level + i), _mm_packus_epi16(words, words));
    }
    return i;
}

// Whether every sample of s[0, n) is a whole level 0 … 255 (a photo from an 8-bit file),
// each then written to level as a byte; stops at the first that is not.
bool wholeLevels(const float* s, size_t n, uint8_t* level)
{
    size_t i = 0;
    if (lanes8::avx2Chosen() && (i = wholeLevelsAvx2(s, n, level)) == SIZE_MAX)
        return false;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(s + i);
        const __m128i k = _mm_cvttps_epi32(v);
        const __m128 within = _mm_and_ps(_mm_cmpge_ps(v, _mm_setzero_ps()), _mm_cmple_ps(v, _mm_set1_ps(255.0f)));
        const __m128 whole = _mm_and_ps(_mm_cmpeq_ps(v, _mm_cvtepi32_ps(k)), within);
        if (_mm_movemask_ps(whole) != 15)
            return false;
        const int four = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(k, k), _mm_setzero_si128()));
        std::memcpy(level + i, &four, sizeof four);
    }
    for (; i < n; ++i) {
        if (!(s[i] >= 0.0f && s[i] <= 255.0f && s[i] == static_cast<float>(static_cast<int>(s[i]))))
            return false;
        level[i] = static_cast<uint8_t>(s[i]);
    }
    return true;
}

// greyRow on eight pixels of three samples at a time: how far it got, or -1 at eight with a
// pixel that is not grey.
__attribute__((target("avx2"))) int greyRowAvx2(const float* p, int width, float* grey)
{
    int x = 0;
    for (; x + 8 <= width; x += 8, p += 24) {
        __m256 r, g, b;
        lanes8::load3(p, r, g, b);
        const __m256i red = _mm256_castps_si256(r);
        const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(red, _mm256_castps_si256(g)),
                                              _mm256_cmpeq_epi32(red, _mm256_castps_si256(b)));
        if (_mm256_movemask_epi8(same) != -1)
            return -1;
        _mm256_storeu_ps(grey + x, r);
    }
    return x;
}

// Each pixel of three samples of a row set to its grey, eight at a time; how far it got.
__attribute__((target("avx2"))) int writeGreysAvx2(float* p, int width, const float* grey)
{
    int x = 0;
    for (; x + 8 <= width; x += 8, p += 24) {
        const __m256 v = _mm256_loadu_ps(grey + x);
        lanes8::store3(p, v, v, v);
    }
    return x;
}

// Whether every pixel of a row has its three colour samples of one value to the bit (a black
// and white picture), each pixel's value then written to grey; stops at the first that has not.
bool greyRow(const float* p, int width, int channels, float* grey)
{
    int x = 0;
    if (channels == 3 && lanes8::avx2Chosen()) {
        x = greyRowAvx2(p, width, grey);
        if (x < 0)
            return false;
        p += size_t(x) * 3;
    }
    for (; x < width; ++x, p += channels) {
        uint32_t s[3];
        std::memcpy(s, p, sizeof s);
        if (s[0] != s[1] || s[0] != s[2])
            return false;
        grey[x] = p[0];
    }
    return true;
}

// tonalBases eight at a time, each lane's steps those of the four-lane form; how far it got.
__attribute__((target("avx2"))) size_t tonalBasesAvx2(const float* s, const float* ex, float* u, size_t n)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), white = _mm256_set1_ps(255.0f);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 w = _mm256_max_ps(_mm256_div_ps(_mm256_loadu_ps(s + i), white), zero);
        const __m256 top = _mm256_and_ps(_mm256_cmp_ps(_mm256_loadu_ps(ex + i), one, _CMP_GT_OQ),
                                         _mm256_cmp_ps(w, one, _CMP_GT_OQ));
        _mm256_storeu_ps(u + i, _mm256_blendv_ps(w, one, top));
    }
    return i;
}

// The bases of tonalSample, held as it holds them, of samples s[0, n) under exponents ex.
void tonalBases(const float* s, const float* ex, float* u, size_t n)
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), white = _mm_set1_ps(255.0f);
    size_t i = lanes8::avx2Chosen() ? tonalBasesAvx2(s, ex, u, n) : 0;
    for (; i + 4 <= n; i += 4) {
        // nonNegative(v / 255): max(w, 0) is w > 0 ? w : 0; then 1 where both it and e pass 1.
        const __m128 w = _mm_max_ps(_mm_div_ps(_mm_loadu_ps(s + i), white), zero);
        const __m128 top = _mm_and_ps(_mm_cmpgt_ps(_mm_loadu_ps(ex + i), one), _mm_cmpgt_ps(w, one));
        _mm_storeu_ps(u + i, _mm_or_ps(_mm_and_ps(top, one), _mm_andnot_ps(top, w)));
    }
    for (; i < n; ++i) {
        const float w = nonNegative(legacy::unitOf(s[i]));
        u[i] = ex[i] > 1.0f && w > 1.0f ? 1.0f : w;
    }
}

// tonalSample of each colour sample of a float row, under its pixel's exponent e[x]: the bases
// and exponents of the row laid out sample by sample, held as tonalSample holds them, then the
// row's powers at once. base, exponent and level are the task's own, grown to the row's samples.
void tonalRowFloat(float* p, int width, int channels, int colour, const float* e, std::vector<float>& base,
                   std::vector<float>& exponent, std::vector<uint8_t>& level)
{
    const size_t n = size_t(width) * size_t(colour);
    if (base.size() < n) {
        base.resize(n);
        exponent.resize(n);
        level.resize(n);
    }
    float* u = base.data();
    float* ex = exponent.data();
    // A grey pixel's three samples have one power: a row of them takes a third of the powers.
    if (colour == 3 && greyRow(p, width, channels, u)) {
        const size_t w = size_t(width);
        if (wholeLevels(u, w, level.data())) {
            exactpow::powRow(exactpow::levelBases(), level.data(), e, u, std::ptrdiff_t(w), 255.0f);
        } else {
            tonalBases(u, e, u, w);
            exactpow::powRow(u, e, u, std::ptrdiff_t(w), 255.0f);
        }
        int x = channels == 3 && lanes8::avx2Chosen() ? writeGreysAvx2(p, width, u) : 0;
        for (; x < width; ++x) {
            float* s = p + size_t(x) * size_t(channels);
            s[0] = s[1] = s[2] = u[x];
        }
        return;
    }
    const bool packed = channels == colour;
    size_t i = 0;
    int x = 0;
    if (colour == 3) {
        // Four pixels' exponents as the twelve of their samples.
        for (; x + 4 <= width; x += 4, i += 12) {
            const __m128 four = _mm_loadu_ps(e + x);
            _mm_storeu_ps(ex + i, _mm_shuffle_ps(four, four, _MM_SHUFFLE(1, 0, 0, 0)));
            _mm_storeu_ps(ex + i + 4, _mm_shuffle_ps(four, four, _MM_SHUFFLE(2, 2, 1, 1)));
            _mm_storeu_ps(ex + i + 8, _mm_shuffle_ps(four, four, _MM_SHUFFLE(3, 3, 3, 2)));
        }
    }
    for (; x < width; ++x)
        for (int k = 0; k < colour; ++k)
            ex[size_t(x) * size_t(colour) + size_t(k)] = e[x];
    if (!packed)
        for (x = 0, i = 0; x < width; ++x) {
            const float* s = p + size_t(x) * size_t(channels);
            for (int k = 0; k < colour; ++k, ++i)
                u[i] = s[k];
        }
    const float* samples = packed ? p : u;
    const auto scatter = [&] {
        size_t j = 0;
        for (int x = 0; x < width; ++x) {
            float* s = p + size_t(x) * size_t(channels);
            for (int k = 0; k < colour; ++k)
                s[k] = u[j++];
        }
    };
    // A row of whole levels knows its bases' logarithms ahead.
    if (wholeLevels(samples, n, level.data())) {
        // The levels over 255 are the bases tonalSample takes them to (never held: at most 1).
        exactpow::powRow(exactpow::levelBases(), level.data(), ex, packed ? p : u, std::ptrdiff_t(n), 255.0f);
        if (!packed)
            scatter();
        return;
    }
    tonalBases(samples, ex, u, n);
    if (packed) {
        exactpow::powRow(u, ex, p, std::ptrdiff_t(n), 255.0f);
        return;
    }
    exactpow::powRow(u, ex, u, std::ptrdiff_t(n), 255.0f);
    scatter();
}

// The tonal grain (mode 1): a power per colour sample, its exponent from the pixel's luma and
// grain, strongest in the shadows. Alpha and the mask are left alone.
template <typename T>
class TonalRows final : public StageRows<T> {
public:
    TonalRows(const GrainSetup& s, int width)
        : strength(std::pow(nonNegative(s.amount * 0.01f), 1.4f)), f(s.f), y0(s.y0),
          field(Octaves<3>(1.33f, 0.6f), width, s.x0, s.f, s.shifted)
    {
    }

    void run(ImageBuffer<T>& image, int first, int last) override
    {
        const auto scratch = pool.borrow([&] { return std::make_unique<Scratch>(field); });
        const int width = image.width, channels = image.fPixelWidth, colour = image.colorChannels;
        // What the luma reads of a pixel; the memo below keys on it and holds the colour samples.
        const int read = channels >= 3 ? 3 : 1;
        float* grain = scratch->grain.data();
        float* e = scratch->exponent.data();
        for (int y = first; y < last; ++y) {
            scratch->noise.sum(rowPlace(y, y0, f), grain);
            T* p = image.row(y);
            // Where the grain is flat (a Scale of 100) a pixel's result follows from its samples
            // alone, and a photo's colours repeat: whole pixels are remembered.
            if (flatRow(grain, width) && colour <= read) {
                const float g = clampUnit(grain[0]);
                for (int x = 0; x < width; ++x, p += channels) {
                    PixelMemo::Entry& entry = scratch->memo.find(p, read);
                    if (!entry.holds(p, read)) {
                        const float ex = tonalExponent(pixelLuma(p, channels), g, strength);
                        for (int k = 0; k < colour; ++k)
                            entry.out[k] = tonalSample(p[k], ex);
                        entry.keep(p, read);
                    }
                    for (int k = 0; k < colour; ++k)
                        storeSample(p[k], entry.out[k]);
                }
                continue;
            }
            lumaRow(p, width, channels, e);
            tonalExponents(e, grain, width, strength);
            if constexpr (std::is_same_v<T, float>) {
                tonalRowFloat(p, width, channels, colour, e, scratch->base, scratch->power, scratch->level);
                continue;
            }
            for (int x = 0; x < width; ++x, p += channels)
                for (int k = 0; k < colour; ++k)
                    storeSample(p[k], tonalSample(p[k], e[x]));
        }
    }

private:
    struct Scratch {
        typename OctaveField<3>::Rows noise;
        std::vector<float> grain, exponent;
        std::vector<float> base, power; // a float row's samples, sample by sample
        std::vector<uint8_t> level;
        PixelMemo memo;
        explicit Scratch(const OctaveField<3>& field)
            : noise(field), grain(size_t(field.width())), exponent(grain.size())
        {
        }
    };
    const float strength, f;
    const int64_t y0;
    const OctaveField<3> field;
    ScratchPool<Scratch> pool;
};

template <typename T>
std::unique_ptr<StageRows<T>> prepareNoise(const ImageModNoise& mod, const ImageBuffer<T>& image,
                                           const ApplyContext* context)
{
    GrainSetup s;
    if (!image.data || !setupOf(mod, image.width, context, s))
        return nullptr;
    if (s.mode >= 2 && s.mode <= 4)
        return std::make_unique<AdditiveRows<T>>(s, image.width);
    return std::make_unique<TonalRows<T>>(s, image.width);
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModNoise::prepareRows(const FloatImage& image, const ApplyContext* context) const
{
    return prepareNoise(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModNoise::prepareRows(const ByteImage& image, const ApplyContext* context) const
{
    return prepareNoise(*this, image, context);
}

void ImageModNoise::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModNoise::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
