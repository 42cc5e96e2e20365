/*
 * Sends each colour sample through a tone curve of its channel and blends the result with the
 * original by Amount. channelCurve derives the three curves from Remix, prepareColorcross makes
 * them once per render and copies them into the row closure, and both render methods run those
 * rows. Float images with three colour samples use vector code, eight pixels at a time where
 * possible and then four; other images go sample by sample. The same blend is written out
 * separately for each path, so a change to one has to be made in all of them.
 */
#include "mods/styles/ImageModColorcross.h"

#include <array>
#include <type_traits>

#include "mods/CurveLanes.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"

ImageModColorcross::ImageModColorcross(float amount, float remix, int version)
    : ImageModStyle("Colorcross", "Chemical color-swapping straight from the darkroom. ", version, amount, remix)
{
}

ImageMod* ImageModColorcross::createInstance() const
{
    // Amount and Remix start again at 1 and 0, but the version is taken over from this object,
    // replacing the 2 given here.
    ImageMod* look = new ImageModColorcross(1.0f, 0.0f, 2);
    look->setVersion(version);
    return look;
}

Curve ImageModColorcross::channelCurve(int channel, float remix)
{
    // Each unit of Remix moves g by 0.5. Remix 0 does not give straight curves: g is then
    // -1667.67, and the first inner point of channel 0 lands near (0.367, 0.304) instead of (0.25,
    // 0.25). The casts to float round at fixed places, and removing one can shift the cosines
    // slightly.
    const double g = static_cast<double>(static_cast<float>(static_cast<double>(0.5f * remix) - 1667.67));
    const double i = channel;
    CurvePointArray points;
    for (int j = 0; j <= 4; ++j)
        points.push(CurvePoint(float(j) * 0.25f, float(j) * 0.25f));
    // Only points 1 to 3 move, so the curve keeps its ends at (0, 0) and (1, 1). The loop has to
    // run upward, because each point is held at or above the one before it as already moved.
    for (int l = 1; l <= 3; ++l) {
        const double dl = l;
        const double ty = std::cos(static_cast<double>(static_cast<float>(dl * 1.59 + 1.0 + i * 0.376)) * 0.0628318531 * g +
                                   static_cast<double>(static_cast<float>(40.0 * dl + i * 1.2)));
        const double tx = std::cos(static_cast<double>(static_cast<float>(dl * 0.956 + i * 0.79 + 2.0)) * 0.0628318531 * g +
                                   static_cast<double>(static_cast<float>(dl * 1.89 + i * 2.2)));
        CurvePoint& p = points.items[l];
        const CurvePoint& before = points.items[l - 1];
        // A cosine moves a coordinate by at most 0.1175, less than half the 0.25 spacing, so the
        // order survives: 0.25 reaches 0.3675 at most and 0.5 falls to 0.3825 at least. A larger
        // factor would make the floor matter, and points could then share an x.
        auto move = [](float v, double t, float floor) {
            v += static_cast<float>(t * static_cast<double>(0.1175f));
            v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            return v > floor ? v : floor;
        };
        p.x = move(p.x, tx, before.x);
        p.y = move(p.y, ty, before.y);
    }
    Curve curve;
    curve.setPoints(points);
    return curve;
}

namespace {

// The float rows on eight pixels at a time, built for AVX2 (which enables no FMA): each colour
// sample through its channel's curve table with the four-lane form's products and sums.
// Returns how many pixels it did (all but the last width % 8).
template <int Channels>
__attribute__((target("avx2"))) int crossRowAvx2(float* row, int width, const float* const tables[3], float scaled,
                                                 float keep)
{
    const __m256 scale = _mm256_set1_ps(scaled), kept = _mm256_set1_ps(keep), unit = _mm256_set1_ps(1.0f / 255.0f);
    int x = 0;
    for (float* p = row; x + 8 <= width; x += 8, p += 8 * Channels) {
        __m256 c[3], a = _mm256_setzero_ps();
        lanes8::loadPixels<Channels>(p, c[0], c[1], c[2], a);
        for (int k = 0; k < 3; ++k)
            c[k] = _mm256_add_ps(_mm256_mul_ps(scale, lanes::curveValues8(tables[k], _mm256_mul_ps(c[k], unit))),
                                 _mm256_mul_ps(kept, c[k]));
        lanes8::storePixels<Channels>(p, c[0], c[1], c[2], a);
    }
    return x;
}

// The mask is not consulted. The rows hold their own curves.
template <typename T>
std::unique_ptr<StageRows<T>> prepareColorcross(const ImageMod& look, const ImageBuffer<T>& image)
{
    float a, r;
    if (!style::readValues(look, a, r) || !image.data)
        return nullptr;
    const std::array<Curve, 3> curves = {ImageModColorcross::channelCurve(0, r), ImageModColorcross::channelCurve(1, r),
                                         ImageModColorcross::channelCurve(2, r)};
    // An image with fewer than three colour samples uses only the first curves: a single-channel
    // image goes through curve 0.
    const int colour = image.colorChannels < 3 ? image.colorChannels : 3;
    // The curve answers on a 0..1 scale, so one factor carries both the amount and the return to
    // 0..255. At amount 0.5 a sample of 102 enters as 0.4; if the curve gives 0.5, the result is
    // 127.5 x 0.5 + 0.5 x 102 = 114.75.
    const float scaled = a * 255.0f;
    const float keep = 1.0f - a;
    if constexpr (std::is_same_v<T, float>) {
        if (colour == 3 && image.fPixelWidth >= 3) {
            // Eight pixels at a time where the processor can (the eight-lane read wants the
            // curves' whole tables), then four, each channel through its curve with the pixel
            // loop's products and sums.
            bool wide = lanes8::avx2Chosen();
            // One curve with another table size turns the eight-lane path off for all three, since
            // a pass handles the channels together.
            for (const Curve& curve : curves)
                wide = wide && curve.table.count == Curve::kTableSize;
            return tone::blockRows<T>([curves, scaled, keep, wide](FloatImage& im, int first, int last) {
                const auto one = [&](int k, float v) { return scaled * curves[k].valueAt(v * (1.0f / 255.0f)) + keep * v; };
                const auto lane = [&](int k, lanes::Float4 v) {
                    return lanes::Float4(scaled) * lanes::curveValues(curves[k], v * (1.0f / 255.0f)) +
                           lanes::Float4(keep) * v;
                };
                // The pointers are taken from the closure's own copies of the curves. Taken
                // outside, they would refer to locals that are gone by the time the rows run.
                const float* const tables[3] = {curves[0].table.items, curves[1].table.items, curves[2].table.items};
                const int channels = im.fPixelWidth;
                for (int y = first; y < last; ++y) {
                    float* row = im.row(y);
                    int done = 0;
                    if (wide && channels == 3)
                        done = crossRowAvx2<3>(row, im.width, tables, scaled, keep);
                    else if (wide && channels == 4)
                        done = crossRowAvx2<4>(row, im.width, tables, scaled, keep);
                    // The four-lane call starts at the first pixel not yet done: with a width of
                    // 22, 16 are finished and the last 6 go here.
                    tone::colourSamplesInLanes(row + size_t(done) * size_t(channels), im.width - done, channels, lane,
                                               one);
                }
            });
        }
    }
    return tone::pixelRows<T>([curves, colour, scaled, keep](ImageBuffer<T>&, T* p, int, int) {
        for (int k = 0; k < colour; ++k) {
            if constexpr (std::is_same_v<T, uint8_t>) {
                const float v = curves[k].valueAt(legacy::unitOf(p[k]));
                // The byte form adds the two parts in double before converting, unlike the float
                // form below, so the two are not interchangeable bit for bit.
                p[k] = toSample8(static_cast<double>(scaled * v) + static_cast<double>(p[k]) * static_cast<double>(keep));
            } else {
                const float v = curves[k].valueAt(p[k] * (1.0f / 255.0f));
                p[k] = scaled * v + keep * p[k];
            }
        }
    });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModColorcross::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return prepareColorcross(*this, image);
}

std::unique_ptr<StageRows<uint8_t>> ImageModColorcross::prepareRows(const ByteImage& image, const ApplyContext*) const
{
    return prepareColorcross(*this, image);
}

void ImageModColorcross::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModColorcross::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
