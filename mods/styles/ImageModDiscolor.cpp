#include "mods/styles/ImageModDiscolor.h"

#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/Blur.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/LegacySupport.h"
#include "mods/styles/ValueNoise.h"

ImageModDiscolor::ImageModDiscolor(float amount, float offset, const ColorRGBA& color, float scale, float stretch)
    : ImageMod(GrowString("Discolor"), GrowString(""))
{
    description = GrowString("Apply uneven discoloration to the image.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, false));
    addParameter(legacy::unclampedEntry("Offset", offset, 0.0f, 100.0f));
    addParameter(colorfx::colourEntry("Color", color));
    addParameter(tone::floatEntry("Scale", scale, 0.0f, 2.0f, false, false));
    addParameter(tone::floatEntry("Stretch", stretch, 0.0f, 2.0f, false, false));
}

ImageMod* ImageModDiscolor::createInstance() const
{
    return new ImageModDiscolor(1.0f, 0.0f, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f), 1.0f, 1.0f);
}

namespace {

// Scale and Stretch: up to 1 as they are, above 1 the reciprocal ramp 1 / (2 - v), with 2
// itself read as 1.9999 so the factor stays finite.
inline float rampFactor(float v)
{
    if (v == 2.0f)
        v = 1.9999f;
    return v > 1.0f ? 1.0f / (2.0f - v) : v;
}

template <typename T>
void discolorRow(int y, ImageBuffer<T>& image, const ImageModDiscolor::RowValues& rv)
{
    const int channels = image.fPixelWidth;
    const int colour = channels < 3 ? channels : 3;
    const float ny = std::fabs(static_cast<float>(int64_t(y) + rv.offsetY) * rv.frequency * rv.stretch);
    // The pattern is slow, many pixels to a lattice cell: each octave's row keeps its cell.
    ValueNoiseRow coarse(ny), fine(2.0f * ny);
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float nx = std::fabs((static_cast<float>(x) + rv.offsetX) * rv.frequency);
        const float sum = coarse.at(nx) + 0.5f * fine.at(2.0f * nx);
        float w = 0.0f;
        if (!(sum < -1.0f))
            w = powerSCurve((sum < 1.0f ? sum : 1.0f) * 0.5f + 0.5f, 3.0f);
        if (rv.mask)
            w *= tone::maskValue(rv.mask, image, x, y, rv.geometry);
        w *= rv.amount;
        if (w == 0.0f)
            continue;
        for (int k = 0; k < colour; ++k) {
            const float c = rv.colour[k];
            const float v = static_cast<float>(p[k]);
            float out;
            if (c > 127.5f) {
                const float lift = w * (c - 127.5f) * 0.007843138f;
                if constexpr (std::is_same_v<T, uint8_t>)
                    out = static_cast<float>(v + (255.0 - v) * static_cast<double>(lift));
                else
                    out = v + (255.0f - v) * lift;
            } else {
                out = v - v * w * (127.5f - c) * 0.007843138f;
            }
            storeSample(p[k], clampSample(out));
        }
    }
}

template <typename T>
void renderDiscolor(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    float amount;
    if (!legacy::activeAmount(mod, 0, 0.0f, amount) || !image.data || image.width < 1)
        return;
    const RenderGeometry* geometry = tone::geometryOf(context);
    // The pattern follows the frame without its border: its width sets the frequency, and the
    // region's place in it the origin.
    int64_t frameWidth = image.width;
    int64_t regionX = 0;
    int32_t regionY = 0;
    if (geometry) {
        const int64_t w = int64_t(geometry->outputWidth) - geometry->borderInsets.right - geometry->borderInsets.left;
        if (w >= 1)
            frameWidth = w;
        regionX = int64_t(geometry->regionX) - geometry->borderInsets.left;
        regionY = geometry->regionY - geometry->borderInsets.top;
    }
    const float W = static_cast<float>(frameWidth);
    const float offset = tone::floatValue(mod, 1);
    ImageModDiscolor::RowValues rv;
    const ColorRGBA c = legacy::colourAt(mod, 2);
    rv.colour[0] = c.r;
    rv.colour[1] = c.g;
    rv.colour[2] = c.b;
    rv.frequency = static_cast<float>(1.35 / static_cast<double>(W)) * rampFactor(tone::floatValue(mod, 3));
    const float shift = static_cast<float>(-(static_cast<double>(offset) + 144.0) * 0.03);
    rv.offsetX = static_cast<float>(legacy::truncToInt64(static_cast<double>(shift * W + static_cast<float>(regionX))));
    rv.offsetY = regionY;
    rv.stretch = rampFactor(tone::floatValue(mod, 4));
    rv.amount = amount;
    rv.mask = tone::maskOf(context);
    rv.geometry = geometry;
    cosineTable(); // complete before the rows read it from several threads
    tone::forEachRow(image.height, [&](int y) {
        if constexpr (std::is_same_v<T, uint8_t>)
            ImageModDiscolor::discolorRow8(y, image, rv);
        else
            ImageModDiscolor::discolorRowFloat(y, image, rv);
    });
}

} // namespace

void ImageModDiscolor::discolorRow8(int y, ByteImage& image, const RowValues& values) { discolorRow(y, image, values); }

void ImageModDiscolor::discolorRowFloat(int y, FloatImage& image, const RowValues& values)
{
    discolorRow(y, image, values);
}

void ImageModDiscolor::render8(ByteImage& image, const ApplyContext* context) { renderDiscolor(*this, image, context); }

void ImageModDiscolor::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderDiscolor(*this, image, context);
}
