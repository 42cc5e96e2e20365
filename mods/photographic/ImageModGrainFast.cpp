#include "mods/photographic/ImageModGrainFast.h"

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/Curve.h"
#include "mods/ImageModSelector.h"
#include "mods/styles/ImageModGrainLegacy.h"
#include "mods/styles/LegacySupport.h"
#include "platform/Parallel.h"

ImageModGrainFast::ImageModGrainFast(float amount, float scale, float uniformity, int version)
    : ImageMod(GrowString("Grain"), GrowString("Grain"))
{
    description = GrowString("Apply film grain to the image.");
    legacy::addGrainEntries(*this, amount, scale, uniformity);
    this->version = version;
}

ImageModGrainFast::~ImageModGrainFast() { delete noiseTile; }

ImageMod* ImageModGrainFast::createInstance() const
{
    ImageMod* mod = new ImageModGrainFast(25.0f, 25.0f, 50.0f, 3);
    mod->setVersion(version);
    return mod;
}

bool ImageModGrainFast::needsFullResolution() const { return true; }

int32_t ImageModGrainFast::passCount() const { return version == 1 ? 1 : 2; }

namespace {

using legacy::usableScale;
inline float entryInRange(const ImageMod& mod, int index) { return legacy::grainEntry(mod, index); }

// The C runtime's 15-bit generator with a state of the tile's own, started at 1 for every
// tile: the same describing values give the same tile in every clone, so the viewer's
// regions, a preview of the same size and the output render show the same grain.
class TileRandom {
public:
    int operator()()
    {
        state = state * kMultiplier + kIncrement;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
    // Moves on by n draws at once, in steps of the draws' binary powers: the state n draws
    // on is A s + C for an A and C of the generator's own, built by squaring.
    void skip(uint64_t n)
    {
        uint32_t a = 1u, c = 0u;
        uint32_t stepMultiplier = kMultiplier, stepIncrement = kIncrement;
        for (; n; n >>= 1) {
            if (n & 1u) {
                a *= stepMultiplier;
                c = c * stepMultiplier + stepIncrement;
            }
            stepIncrement *= stepMultiplier + 1u;
            stepMultiplier *= stepMultiplier;
        }
        state = a * state + c;
    }

private:
    static constexpr uint32_t kMultiplier = 214013u;
    static constexpr uint32_t kIncrement = 2531011u;
    uint32_t state = 1u;
};

// Each grain of the tile takes five draws.
constexpr uint64_t kDrawsPerGrain = 5;


// The smooth S-shaped profile of a grain dot at relative depth D (continuous at 0.36).
inline float dotProfile(float D)
{
    if (D <= 0.0f)
        return 0.0f;
    if (D >= 1.0f)
        return 1.0f;
    if (D < 0.36f)
        return 0.36f * std::pow(D * 2.7777777f, 1.7f);
    return 1.0f - 0.64f * std::pow((1.0f - D) * 1.5625f, 1.7f);
}

// A non-negative remainder, so offsets from a negative context integer still index the tile.
inline int64_t wrap(int64_t v, int64_t n)
{
    const int64_t r = v % n;
    return r < 0 ? r + n : r;
}

// Whether the rows lo..hi, wrapped into a tile of n rows, meet the band [first, last).
inline bool rowsMeetBand(int64_t lo, int64_t hi, int64_t first, int64_t last, int64_t n)
{
    if (hi - lo + 1 >= n)
        return true;
    const int64_t a = wrap(lo, n);
    const int64_t b = a + (hi - lo);
    if (a < last && b >= first)
        return true;
    return b >= n && b - n >= first; // the part wrapped to the top, rows 0..b - n
}

} // namespace

float ImageModGrainFast::grainSize(int width, int height, float scale, bool raised) const
{
    scale = usableScale(scale);
    const float ws = static_cast<float>(width) * scale, hs = static_cast<float>(height) * scale;
    const float size = ((ws > hs ? ws : hs) * entryInRange(*this, 1) * 1.25e-5f + 0.5f) / scale;
    return raised && size < 0.5f ? 0.5f : size;
}

int32_t ImageModGrainFast::tileMargin(int32_t width, int32_t height, float scale) const
{
    if (version == 1) {
        ImageModGrainLegacy legacy(tone::floatValue(*this, 0), tone::floatValue(*this, 1), tone::floatValue(*this, 2));
        return legacy.tileMargin(width, height, scale);
    }
    const float c = grainSize(width, height, scale, true);
    if (!(c > 1.0f))
        return 0;
    return static_cast<int32_t>(std::ceil((static_cast<double>(c) - 1.0) * 0.43 + 0.5));
}

void ImageModGrainFast::buildNoiseTile(float grain, float amplitude, int64_t baseSize)
{
    const float W = 1.0f - entryInRange(*this, 2) * 0.01f;
    const float t = amplitude * 0.5f;
    if (noiseTile && grain == tileGrain && t == tileHalfAmplitude && static_cast<float>(baseSize) == tileBaseSize &&
        W == tileUniformity)
        return;
    const int R = static_cast<int>(std::ceil(grain));
    const int side = 2 * R + 1;
    int64_t tileSize = legacy::truncToInt64(static_cast<double>(baseSize) -
                                            std::fmod(static_cast<double>(baseSize), static_cast<double>(grain)));
    // A buffer smaller than one grain still gets a tile of one grain (the remainder would
    // otherwise leave none and the lookups would divide by zero).
    if (tileSize < side)
        tileSize = side;
    delete noiseTile;
    noiseTile = new FloatImage(static_cast<int>(tileSize), static_cast<int>(tileSize), 1);
    tileGrain = grain;
    tileHalfAmplitude = t;
    tileBaseSize = static_cast<float>(baseSize);
    tileUniformity = W;

    TileRandom rand;
    const size_t stampSamples = size_t(side) * size_t(side);
    std::vector<FloatImage> stamps;
    stamps.reserve(17);
    const float gp = grain + 0.5f;
    const float w0 = static_cast<float>(static_cast<double>(gp) * 0.7);
    for (int i = 0; i < 17; ++i) {
        stamps.emplace_back(side, side, 1);
        FloatImage& stamp = stamps.back();
        stamp.setAllSamples(0.0f);
        const float w = i == 0 ? w0 : static_cast<float>(w0 - (i * 0.0625) * w0 * 0.3);
        const float d = gp - w;
        for (int dot = 0; dot < 2; ++dot) {
            const float cx = static_cast<float>((rand() % 10000) * 0.0001 * 2.0 * d - d);
            const float cy = static_cast<float>((rand() % 10000) * 0.0002 * d - d);
            for (int j = 0; j < side; ++j)
                for (int q = 0; q < side; ++q) {
                    const float ex = static_cast<float>(q - R) + cx, ey = static_cast<float>(j - R) + cy;
                    const float dist = std::sqrt(ex * ex + ey * ey);
                    const float depth = (w - dist) / w;
                    stamp.data[size_t(j) * size_t(side) + size_t(q)] += dotProfile(depth > 0.0f ? depth : 0.0f) * t;
                }
        }
        for (size_t k = 0; k < stampSamples; ++k)
            stamp.data[k] = stamp.data[k] < 0.0f ? 0.0f : (stamp.data[k] > t ? t : stamp.data[k]);
    }

    CurvePointArray points;
    points.push(CurvePoint(0.0f, 0.0f));
    points.push(CurvePoint(0.125f, 0.125f));
    points.push(CurvePoint(W * 0.5f * 0.875f + 0.5625f, (0.5f - W * 0.5f) * 0.875f + 0.125f));
    points.push(CurvePoint(1.0f, 1.0f));
    Curve weights;
    weights.setPoints(points);

    FloatImage& tile = *noiseTile;
    tile.setAllSamples(0.0f);
    const float an = grain > 1.5f ? grain : 1.5f;
    float step = grain;
    int64_t cells = legacy::truncToInt64(static_cast<double>(static_cast<float>(tileSize) / step + 1.0f));
    if (cells > tileSize) {
        step = 1.0f;
        cells = tileSize;
    }
    const float size = static_cast<float>(tileSize);
    // One grain (pass, E, K) of the tile, drawing its five values from rand: stamp rows that
    // fall inside [firstRow, lastRow) are added, the others left to the band that holds them.
    const auto grainInto = [&](int pass, int64_t E, int64_t K, TileRandom& random, int64_t firstRow, int64_t lastRow) {
        (void)random();
        const float jy = static_cast<float>((random() % 10000) * 0.0001 * 2.0 * an - an);
        const float jx = static_cast<float>((random() % 10000) * 0.0001 * 2.0 * an - an);
        const FloatImage& stamp = stamps[size_t(random() % 17)];
        const float G = weights.valueAt(static_cast<float>(random() % 1000) * 0.001f);
        for (int l = 0; l < side; ++l) {
            const int64_t row =
                wrap(legacy::truncToInt64((static_cast<float>(E) * step + size) + (jy + static_cast<float>(l))), tileSize);
            if (row < firstRow || row >= lastRow)
                continue;
            float* out = tile.row(static_cast<int>(row));
            for (int q = 0; q < side; ++q) {
                const int64_t col =
                    wrap(legacy::truncToInt64(static_cast<float>(q) + ((size + static_cast<float>(K) * step) + jx)),
                         tileSize);
                const float v = G * stamp.data[size_t(l) * size_t(side) + size_t(q)];
                out[col] += pass == 0 ? -v : v;
            }
        }
    };
    if (platform::hardwareConcurrency() <= 1 || platform::serialForced() || tileSize < 2) {
        for (int pass = 0; pass < 2; ++pass)
            for (int64_t E = 0; E < cells; ++E)
                for (int64_t K = 0; K < cells; ++K)
                    grainInto(pass, E, K, rand, 0, tileSize);
    } else {
        // Bands of tile rows side by side: each walks the grains in the serial order and adds
        // only its own rows, so every tile sample takes the same additions in the same order.
        // A row of grains whose stamps cannot reach the band is passed over, and the generator
        // jumps to the first grain of each row it does take.
        const TileRandom afterStamps = rand;
        legacy::forEachRowBlock(static_cast<int>(tileSize), static_cast<int>(tileSize), [&](int first, int last) {
            for (int pass = 0; pass < 2; ++pass)
                for (int64_t E = 0; E < cells; ++E) {
                    const float top = static_cast<float>(E) * step + size;
                    const int64_t lo = legacy::truncToInt64(static_cast<double>(top) - an) - 2;
                    const int64_t hi = legacy::truncToInt64(static_cast<double>(top) + an) + side + 2;
                    if (!rowsMeetBand(lo, hi, first, last, tileSize))
                        continue;
                    TileRandom grainRand = afterStamps;
                    grainRand.skip(uint64_t((int64_t(pass) * cells + E) * cells) * kDrawsPerGrain);
                    for (int64_t K = 0; K < cells; ++K)
                        grainInto(pass, E, K, grainRand, first, last);
                }
        });
    }
    const size_t n = tile.sampleCount();
    for (size_t k = 0; k < n; ++k)
        tile.data[k] = tile.data[k] < -t ? -t : (tile.data[k] > t ? t : tile.data[k]);
}

namespace {

template <typename T>
void renderGrain(ImageModGrainFast& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (mod.version == 1) {
        ImageModGrainLegacy legacyGrain(tone::floatValue(mod, 0), tone::floatValue(mod, 1), tone::floatValue(mod, 2));
        tone::renderStep(legacyGrain, image, context);
        return;
    }
    if (!image.data || image.width < 1 || image.height < 1)
        return;
    const RenderGeometry* geometry = tone::geometryOf(context);
    const ImageModSelector* mask = tone::maskOf(context);
    const int64_t k = context ? context->contextValue : 0;
    const int pass = context ? context->passIndex : -1;

    float s = usableScale(image.scale);
    int W = image.width, H = image.height;
    int64_t regionX = 0, regionY = 0;
    if (geometry) {
        s = usableScale(geometry->scale);
        if (geometry->outputWidth >= 1 && geometry->outputHeight >= 1) {
            W = geometry->outputWidth;
            H = geometry->outputHeight;
        }
        regionX = geometry->regionX;
        regionY = geometry->regionY;
    }
    const float a = entryInRange(mod, 0) * 0.01f;
    float amp = a * std::sqrt(a);
    const int64_t ox = wrap(legacy::truncToInt64(double(W) * 0.679 * double(k)), W);
    const int64_t oy = wrap(legacy::truncToInt64(double(H) * 0.433 * double(k)), H);
    if (s > 1.0f) {
        const float ws = float(W) * s, hs = float(H) * s;
        const float o = ((ws > hs ? ws : hs) * entryInRange(mod, 1) * 1.25e-5f + 0.5f) / s;
        float f = static_cast<float>(1.0 - (0.5 - 0.5 / ((static_cast<double>(s) - 1.0) * 1.5 + 1.0)));
        if (o < 1.0f)
            f *= std::sqrt(o);
        amp *= f;
    }
    const float size = mod.grainSize(W, H, s, true);
    // The tile follows the frame, not the buffer, so every region of a render repeats one
    // tile at the frame's own positions.
    const int64_t U = legacy::truncToInt64(double(W > H ? W : H) * 0.397);
    if (pass == -1 || pass == 0 || !mod.noiseTile)
        mod.buildNoiseTile(size, amp, U);
    if (pass != -1 && pass != 1)
        return;

    std::unique_ptr<ImageBuffer<T>> kept;
    if (mask)
        kept.reset(new ImageBuffer<T>(image));
    const Curve& response = mod.version >= 3 ? grainCurve2() : grainCurve1();
    const FloatImage& tile = *mod.noiseTile;
    const int64_t tw = tile.width, th = tile.height;
    const int channels = image.fPixelWidth;
    const int colour = channels < 3 ? channels : 3;
    tone::forEachRow(image.height, [&](int r) {
        const float* tileRow = tile.row(static_cast<int>(wrap(r + oy + regionY, th)));
        T* p = image.row(r);
        int64_t tc = wrap(regionX + ox, tw);
        for (int c = 0; c < image.width; ++c, p += channels) {
            const float n = tileRow[tc];
            if (++tc == tw)
                tc = 0;
            const float l = static_cast<float>(
                                channels < 3 ? static_cast<double>(p[0])
                                             : 0.587 * double(p[1]) + 0.299 * double(p[0]) + 0.114 * double(p[2])) *
                            0.003921568859368563f;
            const float e = response.valueAt(l);
            for (int q = 0; q < colour; ++q) {
                if constexpr (std::is_same_v<T, uint8_t>)
                    p[q] = toSample8(static_cast<double>(p[q]) + static_cast<double>(n * 255.0f * e));
                else
                    p[q] = p[q] + n * 255.0f * e;
            }
        }
    });
    if constexpr (std::is_same_v<T, float>)
        image.clamp(0.0f, 255.0f);
    if (size > 1.0f) {
        float C = static_cast<float>((static_cast<double>(size) - 1.0) * 0.43 + 0.5);
        if (amp < 0.25f)
            C *= amp * 4.0f;
        if (C > 0.0f)
            image.blur(1, C, 1.0f);
    }
    if (mask) {
        if constexpr (std::is_same_v<T, uint8_t>)
            mask->mixByMask8(*kept, image, geometry);
        else
            mask->mixByMaskFloat(*kept, image, geometry);
    }
}

} // namespace

void ImageModGrainFast::render8(ByteImage& image, const ApplyContext* context) { renderGrain(*this, image, context); }

void ImageModGrainFast::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderGrain(*this, image, context);
}
