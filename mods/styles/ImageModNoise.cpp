#include "mods/styles/ImageModNoise.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/LegacySupport.h"
#include "mods/styles/ValueNoise.h"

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
        : octaves(octaves), columns(N, LatticeColumns(width))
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

        // sums[x] for the row at |y| = yAbs, every column.
        void sum(float yAbs, float* sums)
        {
            const float* table = cosineTable();
            const int width = field.columns[0].width();
            for (int x = 0; x < width; ++x)
                sums[x] = 0.0f;
            for (int k = 0; k < N; ++k) {
                const float Y = yAbs * field.octaves.frequency[k];
                const int32_t j = legacy::truncToInt(Y);
                const float wy = blendWeight(table, Y - static_cast<float>(j));
                LatticeLines& line = lines[size_t(k)];
                line.hold(j);
                const float* top = line.top();
                const float* bottom = line.bottom();
                const float up = 1.0f - wy;
                const float weight = field.octaves.weight[k];
                for (int x = 0; x < width; ++x)
                    sums[x] += (up * top[x] + wy * bottom[x]) * weight;
            }
        }

    private:
        const OctaveField& field;
        std::vector<LatticeLines> lines;
    };

private:
    const Octaves<N>& octaves;
    std::vector<LatticeColumns> columns;
};

// fractalNoise2D's ending: the mean raised to the power 1.35 keeping its sign.
inline float fractalOf(float s) { return s > 0.0f ? std::pow(s, 1.35f) : -std::pow(-s, 1.35f); }

inline float nonNegative(float v) { return v > 0.0f ? v : 0.0f; }

// std::pow(x, y) remembered by its inputs, for powers whose inputs a photo repeats: the
// weight of mode 2 follows from a pixel's luma alone. One per row block.
class PowMemo {
public:
    float operator()(float x, float y)
    {
        uint32_t xb, yb;
        std::memcpy(&xb, &x, sizeof xb);
        std::memcpy(&yb, &y, sizeof yb);
        const uint64_t key = (uint64_t(yb) << 32) | xb;
        Entry& entry = entries[size_t((key * 0x9e3779b97f4a7c15ull) >> (64 - kBits))];
        if (entry.key != key) {
            entry.key = key;
            entry.value = std::pow(x, y);
        }
        return entry.value;
    }

private:
    static constexpr int kBits = 12;
    struct Entry {
        uint64_t key = ~uint64_t(0); // both NaN, which the renders never raise
        float value = 0.0f;
    };
    std::vector<Entry> entries = std::vector<Entry>(size_t(1) << kBits);
};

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
    bool flat = true;
    for (int x = 1; x < width; ++x) {
        uint32_t b;
        std::memcpy(&b, values + x, sizeof b);
        flat &= b == first;
    }
    return flat;
}

// Rows in blocks on the parallel-for: every pixel's grain follows from its place alone. The
// mask is not consulted. One grain value per pixel, applied to all its samples (additive
// modes) or its colour samples (tonal mode).
template <typename T>
void renderNoise(const ImageModNoise& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    float amount;
    if (!legacy::activeAmount(mod, 0, 0.0f, amount) || !image.data || image.width < 1)
        return;
    // Beyond 0..100 the scale factor below has no real value; a file's Scale is read inside.
    float scale = tone::floatValue(mod, 1);
    scale = scale > 0.0f ? (scale < 100.0f ? scale : 100.0f) : 0.0f;
    const float offset = tone::floatValue(mod, 2);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int frameWidth = geometry && geometry->outputWidth >= 1 ? geometry->outputWidth : image.width;
    const int64_t x0 = geometry ? geometry->regionX : 0;
    const int64_t y0 = geometry ? geometry->regionY : 0;
    const int64_t n = context ? context->contextValue : 0;

    const float inner = static_cast<float>(static_cast<double>(scale) * 0.006 + 0.4);
    const float q = std::pow(static_cast<float>(1.0 / static_cast<double>(inner) - 1.0), 2.6f);
    const float f = 1000.0f * q / static_cast<float>(frameWidth);
    const float shifted = (static_cast<float>(n * 50) * 50.0f - offset * 50.0f) * q + 10000.0f;
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    const int mode = mod.noiseMode();
    const int width = image.width;
    cosineTable(); // complete before the rows read it from several threads

    if (mode >= 2 && mode <= 4) {
        const float strength = amount * amount * 0.0001f;
        const float base = shifted + scale * 1000.0f;
        const Octaves<4> octaves(1.137f, 0.7f);
        const OctaveField<4> field(octaves, width, x0, f, base);
        const float total = octaves.total;
        legacy::forEachRowBlock(width, image.height, [&, strength, total, mode, channels, width](int first, int last) {
            typename OctaveField<4>::Rows noise(field);
            std::vector<float> grain(static_cast<size_t>(width));
            float* g = grain.data();
            PowMemo power;
            // The flat grain of a large Scale gives one mean after another.
            float lastMean = 0.0f, lastFractal = fractalOf(0.0f);
            // The grain added to every sample of a pixel, its weight from the pixel's luma.
            const auto addGrain = [&](T* p, int x, auto weightOf) {
                const float away = std::fabs((pixelLuma(p, channels) - 127.5f) * 0.007843138f);
                const float add = g[x] * weightOf(away) * strength * 255.0f;
                for (int k = 0; k < channels; ++k)
                    storeSample(p[k], clampSample(static_cast<float>(p[k]) + add));
            };
            for (int y = first; y < last; ++y) {
                const float yy = static_cast<float>(int64_t(y) + y0) * f + 10000.0f;
                noise.sum(std::fabs(yy), g);
                T* p = image.row(y);
                if (mode == 2) {
                    for (int x = 0; x < width; ++x)
                        g[x] = clampUnit(g[x] / total);
                    for (int x = 0; x < width; ++x, p += channels)
                        addGrain(p, x, [&](float away) { return power(nonNegative(1.0f - away), 0.34f); });
                    continue;
                }
                // The fractal values of the row first, so that their powers run back to back.
                for (int x = 0; x < width; ++x) {
                    const float mean = g[x] / total;
                    if (!(mean == lastMean && std::signbit(mean) == std::signbit(lastMean))) {
                        lastMean = mean;
                        lastFractal = fractalOf(mean);
                    }
                    g[x] = lastFractal;
                }
                for (int x = 0; x < width; ++x, p += channels)
                    addGrain(p, x, [](float away) { return std::sqrt(nonNegative(1.0f - away * 0.7f)); });
            }
        });
        return;
    }

    // Tonal grain: a per-pixel power, strongest in the shadows.
    const float strength = std::pow(nonNegative(amount * 0.01f), 1.4f);
    const Octaves<3> octaves(1.33f, 0.6f);
    const OctaveField<3> field(octaves, width, x0, f, shifted);
    // What the luma reads of a pixel; the memo below keys on it and holds the colour samples.
    const int read = channels >= 3 ? 3 : 1;
    legacy::forEachRowBlock(width, image.height, [&, strength, channels, colour, read](int first, int last) {
        typename OctaveField<3>::Rows noise(field);
        std::vector<float> grain(static_cast<size_t>(width));
        PixelMemo memo;
        // The colour samples of pixel p for grain g, as they are stored.
        const auto tonal = [&](const T* p, float g, float* out) {
            // The shadow weight reads the luma held to 0..255, so it stays within 0.3..1 and
            // the exponent within the curve's own range; samples above 255 stay where the
            // power lightens and count as 255 where it darkens (it would raise them without
            // bound).
            const float dark = 255.0f - clampSample(pixelLuma(p, channels));
            const float shadow = static_cast<float>(dark * dark * 1.5378702e-05f * 0.7 + 0.3);
            // Black at full strength gives a weight a rounding above 1: m is kept at 0 or
            // above, so the exponent never turns negative.
            const float m = nonNegative(shadow * (g * strength) + 1.0f);
            const float e = m >= 1.0f ? 2.0f - m : 1.0f / m;
            for (int k = 0; k < colour; ++k) {
                const float u = nonNegative(legacy::unitOf(p[k]));
                out[k] = std::pow(e > 1.0f && u > 1.0f ? 1.0f : u, e) * 255.0f;
            }
        };
        float out[4];
        for (int y = first; y < last; ++y) {
            const float yy = std::fabs(static_cast<float>(int64_t(y) + y0) * f + 10000.0f);
            noise.sum(yy, grain.data());
            T* p = image.row(y);
            // Where the grain is flat (a Scale of 100) a pixel's result follows from its samples
            // alone, and a photo's colours repeat: whole pixels are remembered.
            if (flatRow(grain.data(), width) && colour <= read) {
                const float g = clampUnit(grain[0]);
                for (int x = 0; x < width; ++x, p += channels) {
                    PixelMemo::Entry& entry = memo.find(p, read);
                    if (!entry.holds(p, read)) {
                        tonal(p, g, entry.out);
                        entry.keep(p, read);
                    }
                    for (int k = 0; k < colour; ++k)
                        storeSample(p[k], entry.out[k]);
                }
                continue;
            }
            for (int x = 0; x < width; ++x, p += channels) {
                // Three octaves, not normalised, clamped to -1..1.
                tonal(p, clampUnit(grain[size_t(x)]), out);
                for (int k = 0; k < colour; ++k)
                    storeSample(p[k], out[k]);
            }
        }
    });
}

} // namespace

void ImageModNoise::render8(ByteImage& image, const ApplyContext* context) { renderNoise(*this, image, context); }

void ImageModNoise::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderNoise(*this, image, context);
}
