#include "mods/styles/ImageModGrainLegacy.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/LegacySupport.h"

ImageModGrainLegacy::ImageModGrainLegacy(float amount, float scale, float uniformity)
    : ImageMod(GrowString("Grain Legacy"), GrowString(""))
{
    description = GrowString("Apply film grain to the image.");
    legacy::addGrainEntries(*this, amount, scale, uniformity);
}

ImageMod* ImageModGrainLegacy::createInstance() const
{
    ImageMod* mod = new ImageModGrainLegacy(25.0f, 25.0f, 50.0f);
    mod->setVersion(version);
    return mod;
}

namespace {

using legacy::usableScale;
inline float entryInRange(const ImageMod& mod, int index) { return legacy::grainEntry(mod, index); }

// Kernels larger than this are never reached by pictures of real sizes; the bound keeps a
// damaged geometry (a scale of almost 0) from asking for a huge kernel.
constexpr float kLargestRadius = 256.0f;

} // namespace

float ImageModGrainLegacy::grainRadius(int width, int height, float scale, float* unclamped) const
{
    scale = usableScale(scale);
    const int m = width > height ? width : height;
    const float size = static_cast<float>(static_cast<double>(m) * static_cast<double>(scale));
    const float r = ((size * 0.0000125f - 0.005f) * entryInRange(*this, 1) + 0.5f) / scale;
    if (unclamped)
        *unclamped = r;
    return static_cast<double>(r) > 0.5 ? r : 0.5f;
}

int32_t ImageModGrainLegacy::tileMargin(int32_t width, int32_t height, float scale) const
{
    const float r = grainRadius(width, height, scale);
    const double margin = std::ceil(2.0 * static_cast<double>(r < kLargestRadius ? r : kLargestRadius)) + 1.0;
    return static_cast<int32_t>(margin);
}

namespace {

// The fall-off of a kernel cell at relative depth t inside the grain (continuous at 0.3).
inline float falloff(float t)
{
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    if (t < 0.3f)
        return 3.3333333f * t * t;
    return 1.0f - 1.4285713f * (1.0f - t) * (1.0f - t);
}

template <typename T>
void renderGrainLegacy(const ImageModGrainLegacy& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!image.data || image.width < 1 || image.height < 1)
        return;
    float A = entryInRange(mod, 0) * 0.01f;
    const float U = entryInRange(mod, 2) * 0.01f;
    const float S = entryInRange(mod, 1);

    const RenderGeometry* geometry = tone::geometryOf(context);
    int frameWidth = image.width, frameHeight = image.height;
    float m = 1.0f;
    int64_t xo = 0, yo = 0;
    if (geometry) {
        if (geometry->outputWidth >= 1 && geometry->outputHeight >= 1) {
            frameWidth = geometry->outputWidth;
            frameHeight = geometry->outputHeight;
        }
        m = usableScale(geometry->scale);
        xo = geometry->regionX;
        yo = geometry->regionY;
    }

    float r = 0.0f;
    float R = mod.grainRadius(frameWidth, frameHeight, m, &r);
    if (R > kLargestRadius)
        R = kLargestRadius;
    const int n = static_cast<int>(std::ceil(R - 0.5f));
    const int k = 2 * n + 1;
    // A grain held at the smallest radius is made fainter instead.
    if (r < R)
        A = A * r / R;

    std::vector<float> kernels(size_t(3) * size_t(k) * size_t(k));
    for (int i = 0; i < 3; ++i) {
        const float rr = (R + 0.5f) * (1.0f - 0.15f * static_cast<float>(i));
        float* kernel = kernels.data() + size_t(i) * size_t(k) * size_t(k);
        for (int dy = -n; dy <= n; ++dy)
            for (int dx = -n; dx <= n; ++dx) {
                const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                const float depth = (rr - d) / rr;
                kernel[size_t(dy + n) * size_t(k) + size_t(dx + n)] = A * falloff(depth > 0.0f ? depth : 0.0f);
            }
    }

    const float strengthScale = 200.0f * A;
    const ImageBuffer<T> copy(image);
    const float jitter = 0.4f * R;
    const float band = static_cast<float>(mod.tileMargin(frameWidth, frameHeight, m)) * 1.05f;
    const int channels = image.fPixelWidth;
    const int width = image.width, height = image.height;
    const GrowArray<float>& table = grainNoiseTable;
    const int64_t tableSize = table.count;
    std::vector<float> grain(static_cast<size_t>(channels));

    const float startY = static_cast<float>(-std::fmod(static_cast<double>(yo), static_cast<double>(R))) - R;
    const float startX = static_cast<float>(-std::fmod(static_cast<double>(xo), static_cast<double>(R))) - R;
    for (float y = startY; y < static_cast<float>(height); y += R) {
        for (float x = startX; x < static_cast<float>(width); x += R) {
            const int ix = static_cast<int>(x + 0.5f);
            const int iy = static_cast<int>(y + 0.5f);
            const int64_t position = (int64_t(iy) + yo) * int64_t(frameWidth) + int64_t(ix) + xo;
            int64_t seed = legacy::truncToInt64(
                static_cast<double>(static_cast<float>(position) + 200.0f * U + 2.0f * S + strengthScale));
            if (seed < 0)
                seed = 0;

            // Grains in the band along the buffer's edges draw from the fixed table keyed by
            // their place in the whole picture, so neighbouring tiles agree where they meet;
            // the others from the thread's own generator (never the C library's shared one).
            const bool inBand = R > 1.0f && tableSize > 0 &&
                                (static_cast<float>(iy) < band || static_cast<float>(iy) > height - band - k ||
                                 static_cast<float>(ix) < band || static_cast<float>(ix) > width - band - k);
            float d[5];
            for (int i = 0; i < 5; ++i) {
                if (inBand)
                    d[i] = table[static_cast<int32_t>((seed + 1 + i) % tableSize)];
                else
                    d[i] = static_cast<float>(threadRand15() % 10000) * 0.0001f;
            }

            const int gx = static_cast<int>(static_cast<float>(ix) - jitter + 2.0f * jitter * d[0]);
            const int gy = static_cast<int>(static_cast<float>(iy) - jitter + 2.0f * jitter * d[1]);
            int cx = gx + n, cy = gy + n;
            cx = cx < 0 ? 0 : (cx >= width ? width - 1 : cx);
            cy = cy < 0 ? 0 : (cy >= height ? height - 1 : cy);
            const T* centre = copy.pixelAt(cx, cy);
            const float L = legacy::unitFor<T>(pixelLuma(centre, channels));
            float w = 1.0f;
            if (L < 0.14f) {
                const float t = 7.142857f * L - 1.0f;
                w = 1.0f - t * t;
            } else if (L > 0.86f) {
                const float t = 7.142857f * (L - 0.72f) - 1.0f;
                w = 1.0f - t * t;
            }
            float s;
            if (U <= 0.5f) {
                s = (std::pow(d[2], 3.0f - 4.0f * U) * 0.85f + 0.15f) * strengthScale;
            } else {
                const float u = 2.0f * U - 1.0f;
                s = (d[2] * 0.85f + 0.15f) * strengthScale * (1.0f - u) + 0.5f * strengthScale * u;
            }
            s *= w;
            if (d[3] > 0.5f)
                s = -s;
            for (int c = 0; c < channels; ++c)
                grain[size_t(c)] = static_cast<float>(centre[c]) + s;

            const float* kernel =
                kernels.data() + size_t(static_cast<int>(d[4] * 3.0f * 0.999f)) * size_t(k) * size_t(k);
            for (int b = 0; b < k; ++b) {
                const int py = gy + b;
                if (py < 0 || py >= height)
                    continue;
                for (int a = 0; a < k; ++a) {
                    const int px = gx + a;
                    if (px < 0 || px >= width)
                        continue;
                    const float kv = kernel[size_t(b) * size_t(k) + size_t(a)];
                    T* p = image.pixelAt(px, py);
                    for (int c = 0; c < channels; ++c) {
                        const float v = (1.0f - kv) * static_cast<float>(p[c]) + kv * grain[size_t(c)];
                        if constexpr (std::is_same_v<T, uint8_t>)
                            p[c] = toSample8(v);
                        else
                            p[c] = v;
                    }
                }
            }
        }
    }
    if constexpr (!std::is_same_v<T, uint8_t>)
        image.clamp(0.0f, 255.0f);
}

} // namespace

void ImageModGrainLegacy::render8(ByteImage& image, const ApplyContext* context)
{
    renderGrainLegacy(*this, image, context);
}

void ImageModGrainLegacy::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderGrainLegacy(*this, image, context);
}
