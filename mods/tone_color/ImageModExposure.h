#pragma once
// Exposure: a power curve that keeps black and white, taking colour out as it darkens.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/ToneKernels.h"

class ImageModExposure : public ImageMod {
public:
    // "Amount" 0..2, 1 neutral.
    explicit ImageModExposure(float amount = 1.0f);

    ImageMod* createInstance() const override;
    ModParameter* amountParameter() override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};

// The strength of the colour step of Exposure below Amount 1: pow(1 - |a - 1|, 0.4), and 1
// from 1 on.
inline float exposureDarkWeight(float a) { return a < 1.0f ? std::pow(1.0f - std::fabs(a - 1.0f), 0.4f) : 1.0f; }

// The curve an unmasked float render of Exposure at Amount a (not 1) takes every colour sample
// through, on an image of the given number of pixels: read from a table made once when the
// image is large, the exact power otherwise. Below 1 the render then takes colour out
// (saturateSamples with darkWeight). Effects that render through Exposure share it.
class ExposureFloatCurve {
public:
    ExposureFloatCurve(float a, int64_t pixels);

    struct Exact {
        float a, power;
        float operator()(float c) const { return gammaSampleF(c, a, power); }
    };

    float operator()(float c) const { return table ? (*table)(c, exact) : exact(c); }
    bool tabulated() const { return table != nullptr; }

    const Exact exact;
    const bool darker;
    const float darkWeight; // 1 from Amount 1 on
    std::unique_ptr<tone::SampleCurveTable> table;
};

// The render of Exposure at Amount a (not 1) under a mask whose strength at pixel (x, y) is
// strength(x, y): the Amount is drawn toward 1 by it, and a pixel at full strength reads the
// curve as the unmasked render does, so a full mask renders as no mask does. Effects that
// bring a mask of their own share it.
// renderExposureMasked of a float image whose mask hands over a row of strengths at a time:
// strengthsOfRow(y, s) sets s[x] for every x of row y. Where mirrorRows is not negative, rows y
// and mirrorRows - y have the same strengths (a spot's, about its centre): each such pair is
// rendered by one thread one after the other, and the second takes the first's strengths. Each pixel's Amount first; then the
// powers of the row's pixels that take the exact curve, laid out sample by sample and raised at
// once (their exponents differ from pixel to pixel); then the colour step of the pixels below
// 1, whose weights are powers of one exponent. Each pixel's arithmetic is the one-pixel form's.
void renderExposureMaskedRows(FloatImage& image, float a,
                              const std::function<void(int y, float* strengths)>& strengthsOfRow,
                              int mirrorRows = -1);

template <typename T, typename Strength>
void renderExposureMasked(ImageBuffer<T>& image, float a, Strength&& strength)
{
    const int channels = image.fPixelWidth;
    const int width = image.width;
    if constexpr (std::is_same_v<T, float>) {
        renderExposureMaskedRows(image, a, [&](int y, float* s) {
            for (int x = 0; x < width; ++x)
                s[x] = strength(x, y);
        });
        return;
    }
    const float plainWeight = exposureDarkWeight(a);
    tone::forEachRowBlockOf(width, image.height, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            T* p = image.row(y);
            for (int x = 0; x < width; ++x, p += channels) {
                float weight = plainWeight;
                const float e = 1.0f + (a - 1.0f) * strength(x, y);
                if (e < 1.0f)
                    weight = std::pow(1.0f - std::fabs(e - 1.0f), 0.4f);
                image.gamma(p, e);
                if (e < 1.0f)
                    image.saturatePixel(p, weight);
            }
        }
    });
}
