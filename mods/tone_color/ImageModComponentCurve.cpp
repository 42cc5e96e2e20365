/*
 * Runs chosen colour channels through one curve and blends the result with the old samples. The
 * render methods share a template that reads the entries, turns the Components choice into three
 * channel flags and walks the image once per chosen channel. Each row goes through the public row
 * function for its sample type, and both of those end in the same curveRow template. Amount,
 * scaled by the mask where there is one, sets the blend.
 */
#include "mods/tone_color/ImageModComponentCurve.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"

ImageModComponentCurve::ImageModComponentCurve(float amount, Curve curve)
    : ImageMod(GrowString("Component Curve"), GrowString(""))
{
    description = GrowString("Adjust a single curve for individual or combined red, green, and blue components.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    ModParameter* c = addParameter(tone::curveEntry("Curve", curve));
    GrowArray<GrowStringArray> groups;
    groups.push(GrowStringArray{GrowString("Red"), GrowString("Green"), GrowString("Blue"), GrowString("Red+Green"),
                                GrowString("Green+Blue"), GrowString("Blue+Red")});
    groups.push(GrowStringArray{GrowString("R"), GrowString("G"), GrowString("B"), GrowString("RG"), GrowString("GB"),
                                GrowString("BR")});
    ModParameter components{GrowString("Components"), true};
    components.value = new ImageModVariableDataChoice(groups, 0);
    ModParameter* m = addParameter(components);
    // Three curve tracks pair with the three durations below: the first lasts 1, the middle one 3,
    // the last 1.
    const GrowStringArray tracks{GrowString("0 0"), GrowString(".3 .15 .15 .3 .65 .85 .85 .65 .3 .15"),
                                 GrowString("1 1")};
    GrowArray<float> durations;
    durations.push(1.0f);
    durations.push(3.0f);
    durations.push(1.0f);
    addCurveAnimator(c, tracks, durations);
    // Six options at 2.33 each give a cycle of 13.98, so a change to the number of options needs
    // the factor 6 changed too.
    addFloatAnimator(m, groups[0], 6 * 2.33f);
}

ImageMod* ImageModComponentCurve::createInstance() const { return new ImageModComponentCurve(1.0f, Curve(0)); }

namespace {

template <typename T>
void curveRow(float amount, ImageBuffer<T>& image, int channel, int y, const ImageModSelector* mask,
              const RenderGeometry* geometry, const Curve& curve)
{
    const int channels = image.fPixelWidth;
    // Starts at the wanted channel of the first pixel and steps a whole pixel at a time, so the
    // other channels are not written.
    T* p = image.row(y) + channel;
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float b = mask ? amount * tone::maskValue(mask, image, x, y, geometry) : amount;
        if constexpr (std::is_same_v<T, uint8_t>) {
            // Samples run 0..255 but the curve takes and gives 0..1, hence the division and the
            // factor 255. With b 0.5, sample 100 and a curve value of 0.6, the mix is 50 + 76.5 =
            // 126.5 before toSample8.
            const double c = *p;
            *p = toSample8((1.0 - b) * c + b * 255.0 * curve.valueAt(static_cast<float>(c / 255.0)));
        } else {
            // The same mix in single precision; the result is stored with no rounding or clamping
            // here.
            const float c = *p;
            *p = (1.0f - b) * c + b * 255.0f * curve.valueAt(c * 0.003921569f);
        }
    }
}

template <typename T>
void renderComponentCurve(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    // A null curve means there is nothing to apply, and the image is left untouched.
    const Curve* curve = tone::curveToApply(mod, image, 0.0f, 1.0f);
    if (!curve)
        return;
    const float amount = tone::floatValue(mod, 0);
    const ModParameter* entry = mod.parameterAt(2);
    const int components = entry && entry->asChoice() ? entry->asChoice()->selectedIndex : 0;
    // Each row lists the choices that include that channel: 3 (Red+Green) sets the first two
    // flags, 5 (Blue+Red) the first and last. An index outside 0..5 sets none, so nothing is
    // drawn.
    const bool selected[3] = {components == 0 || components == 3 || components == 5,
                              components == 1 || components == 3 || components == 4,
                              components == 2 || components == 4 || components == 5};
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    for (int i = 0; i < 3; ++i) {
        // Images with fewer than three samples per pixel skip the channels they lack; otherwise
        // curveRow would step into the next pixel.
        if (!selected[i] || i >= image.fPixelWidth)
            continue;
        tone::forEachRow(image.height, [&](int y) {
            if constexpr (std::is_same_v<T, uint8_t>)
                ImageModComponentCurve::curveRow8(amount, image, i, y, mask, geometry, *curve);
            else
                ImageModComponentCurve::curveRowFloat(amount, image, i, y, mask, geometry, *curve);
        });
    }
}

} // namespace

void ImageModComponentCurve::curveRow8(float amount, ByteImage& image, int channel, int y,
                                       const ImageModSelector* mask, const RenderGeometry* geometry,
                                       const Curve& curve)
{
    curveRow(amount, image, channel, y, mask, geometry, curve);
}

void ImageModComponentCurve::curveRowFloat(float amount, FloatImage& image, int channel, int y,
                                           const ImageModSelector* mask, const RenderGeometry* geometry,
                                           const Curve& curve)
{
    curveRow(amount, image, channel, y, mask, geometry, curve);
}

void ImageModComponentCurve::render8(ByteImage& image, const ApplyContext* context)
{
    renderComponentCurve(*this, image, context);
}

void ImageModComponentCurve::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderComponentCurve(*this, image, context);
}
