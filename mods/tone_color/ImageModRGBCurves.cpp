#include "mods/tone_color/ImageModRGBCurves.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"

ImageModRGBCurves::ImageModRGBCurves(Curve red, Curve green, Curve blue, Curve rgb, float amount)
    : ImageMod(GrowString("RGB Curves"), GrowString("R,G,B Curves"))
{
    description = GrowString("Adjust separate curves for red, green, and blue components.");
    ModParameter* channels[3] = {addParameter(tone::curveEntry("Red", red)),
                                 addParameter(tone::curveEntry("Green", green)),
                                 addParameter(tone::curveEntry("Blue", blue))};
    addParameter(tone::curveEntry("RGB", rgb, false));
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true, false));
    for (int w = 0; w < 3; ++w) {
        const GrowStringArray tracks{GrowString("0 0 0 .1 0 0"), GrowString(".5 .7 .5 .3 .5 .7"),
                                     GrowString("1 1 1 .9 1 1")};
        GrowArray<float> durations;
        durations.push(static_cast<float>(2.135 + 0.32 * w));
        durations.push(static_cast<float>(2.737 - 0.25 * w));
        durations.push(static_cast<float>(2.464 - 0.37 * w));
        addCurveAnimator(channels[w], tracks, durations);
    }
}

ImageMod* ImageModRGBCurves::createInstance() const
{
    return new ImageModRGBCurves(Curve(0), Curve(0), Curve(0), Curve(0), 1.0f);
}

namespace {

template <typename T>
void curvesRow(const ImageMod& mod, float amount, ImageBuffer<T>& image, const CurvePointArray& identity, int y,
               const ImageModSelector* mask, const RenderGeometry* geometry)
{
    const int channels = image.fPixelWidth;
    const Curve* rgb = tone::curveValue(mod, 3);
    const bool rgbActive = rgb && rgb->pointsDiffer(identity);
    T* row = image.row(y);
    for (int i = 0; i < 3 && i < channels; ++i) {
        const Curve* own = tone::curveValue(mod, i);
        const Curve* steps[2] = {own && own->pointsDiffer(identity) ? own : nullptr, rgbActive ? rgb : nullptr};
        for (const Curve* curve : steps) {
            if (!curve)
                continue;
            T* p = row + i;
            for (int x = 0; x < image.width; ++x, p += channels) {
                const float u = mask ? tone::maskValue(mask, image, x, y, geometry) : amount;
                if constexpr (std::is_same_v<T, uint8_t>) {
                    const double c = *p;
                    *p = toSample8((1.0 - u) * c + u * 255.0 * curve->valueAt(static_cast<float>(c / 255.0)));
                } else {
                    const float c = *p;
                    *p = (1.0f - u) * c + u * 255.0f * curve->valueAt(c * 0.003921569f);
                }
            }
        }
    }
}

template <typename T>
void renderCurves(const ImageModRGBCurves& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!tone::holdsFloat(mod, 4))
        return;
    const float amount = tone::floatValue(mod, 4);
    if (amount == 0.0f || !image.data)
        return;
    CurvePointArray identity;
    identity.push(CurvePoint(0.0f, 0.0f));
    identity.push(CurvePoint(1.0f, 1.0f));
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    tone::forEachRow(image.height, [&](int y) {
        if constexpr (std::is_same_v<T, uint8_t>)
            ImageModRGBCurves::curvesRow8(mod, amount, image, identity, y, mask, geometry);
        else
            ImageModRGBCurves::curvesRowFloat(mod, amount, image, identity, y, mask, geometry);
    });
}

} // namespace

void ImageModRGBCurves::curvesRow8(const ImageModRGBCurves& mod, float amount, ByteImage& image,
                                   const CurvePointArray& identity, int y, const ImageModSelector* mask,
                                   const RenderGeometry* geometry)
{
    curvesRow(mod, amount, image, identity, y, mask, geometry);
}

void ImageModRGBCurves::curvesRowFloat(const ImageModRGBCurves& mod, float amount, FloatImage& image,
                                       const CurvePointArray& identity, int y, const ImageModSelector* mask,
                                       const RenderGeometry* geometry)
{
    curvesRow(mod, amount, image, identity, y, mask, geometry);
}

void ImageModRGBCurves::render8(ByteImage& image, const ApplyContext* context) { renderCurves(*this, image, context); }

void ImageModRGBCurves::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderCurves(*this, image, context);
}
