#include "mods/tone_color/ImageModWhitePoint.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"

ImageModWhitePoint::ImageModWhitePoint(const ColorRGBA& neutral)
    : ImageMod(GrowString("White Point"), GrowString("White Balance")), weightCurve("0 0 1 1 1 0")
{
    description = GrowString(
        "Correct the white balance of an image by choosing a color from the image that should be a neutral white or "
        "grey.");
    ModParameter colour{GrowString("Neutral Color"), true};
    colour.setColor(neutral);
    colour.tooltip = GrowString("Use the color picker to select a pixel which ought to be a neutral color (white or grey).");
    colour.hints.push(GrowString("resetcolorpickertowhite"));
    neutralColor = addParameter(colour);
    ModParameter reset{GrowString("Reset"), true};
    reset.value = new ImageModVariableDataButton(0, GrowString());
    addParameter(reset);
    const int period = static_cast<int>(2.5 / static_cast<double>(frameInterval()));
    animators.push(new ImageModVarAnimatorColorHSVA(neutralColor, GrowString("0 .1 .9 1 360 .1 .9 1"), period));
}

ImageModWhitePoint::~ImageModWhitePoint() = default;

ImageMod* ImageModWhitePoint::createInstance() const
{
    return new ImageModWhitePoint(ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f));
}

void ImageModWhitePoint::parameterChanged(int32_t index)
{
    const ModParameter* entry = parameterAt(index);
    if (!entry || !entry->asButton() || !neutralColor)
        return;
    const ImageModVariableDataColor* value = neutralColor->asColor();
    ColorRGBA c = value ? value->color : ColorRGBA();
    c.setRGB(255.0f, 255.0f, 255.0f);
    neutralColor->setColor(c);
    layoutChanged = true;
}

namespace {

// A float sample held to 0..255, not-a-number going to 255.
inline float heldSample(float v)
{
    if (!(v <= 255.0f))
        return 255.0f;
    return v < 0.0f ? 0.0f : v;
}

// Every sample of a float image held to 0..255, in pixel blocks; a sample already in range is
// not written.
void holdSamples(FloatImage& image)
{
    const int64_t pixels = int64_t(image.width) * int64_t(image.height);
    const int channels = image.fPixelWidth;
    tone::forEachPixelBlock(pixels, [&](int64_t first, int64_t last) {
        float* p = image.data + first * channels;
        float* const end = image.data + last * channels;
        for (; p < end; ++p) {
            const float v = heldSample(*p);
            if (std::memcmp(&v, p, sizeof v) != 0)
                *p = v;
        }
    });
}

// True when every entry of the weight table is a finite number without a sign: the shift
// times such a weight is +0 whenever the shift is +0.
bool weightsUnsigned(const Curve& curve)
{
    for (int i = 0; i < curve.table.count; ++i)
        if (!std::isfinite(curve.table[i]) || std::signbit(curve.table[i]))
            return false;
    return true;
}

} // namespace

template <typename T>
void ImageModWhitePoint::renderWhite(ImageBuffer<T>& image)
{
    if (!image.data)
        return;
    const ImageModVariableDataColor* value = neutralColor ? neutralColor->asColor() : nullptr;
    const ColorRGBA neutral = value ? value->color : ColorRGBA();
    const float lc = neutral.luminance();
    float k = 1.0f;
    if (lc > 0.0f && lc < 255.0f)
        k = 1.0f / weightCurve.valueAt(lc * 0.003921569f);
    // A grey image has no colour cast to take out.
    if (image.colorChannels < 3)
        return;
    // Each sample moves by (its channel's offset from the neutral's luma) x k x (the pixel's
    // weight), multiplied in that order.
    const float shift[3] = {(neutral.r - lc) * k, (neutral.g - lc) * k, (neutral.b - lc) * k};
    const bool still = std::signbit(shift[0]) == 0 && shift[0] == 0.0f && std::signbit(shift[1]) == 0 &&
                       shift[1] == 0.0f && std::signbit(shift[2]) == 0 && shift[2] == 0.0f &&
                       weightsUnsigned(weightCurve);
    if (still) {
        // A neutral grey (white by default) moves no sample: x - (+0) is x. Float samples
        // are still held to 0..255.
        if constexpr (std::is_same_v<T, float>)
            holdSamples(image);
        return;
    }
    const int channels = image.fPixelWidth;
    const int64_t pixels = int64_t(image.width) * int64_t(image.height);
    const Curve& weights = weightCurve;
    tone::forEachPixelBlock(pixels, [&](int64_t first, int64_t last) {
        T* p = image.data + first * channels;
        for (int64_t i = first; i < last; ++i, p += channels) {
            const float w = weights.valueAt(pixelLuma(p, channels) * 0.003921569f);
            for (int c = 0; c < 3; ++c) {
                const float v = static_cast<float>(p[c]) - shift[c] * w;
                if constexpr (std::is_same_v<T, uint8_t>)
                    p[c] = toSample8(v);
                else
                    p[c] = heldSample(v);
            }
            // The samples past the colour ones are held to 0..255 as well.
            if constexpr (std::is_same_v<T, float>)
                for (int c = 3; c < channels; ++c)
                    p[c] = heldSample(p[c]);
        }
    });
}

void ImageModWhitePoint::render8(ByteImage& image, const ApplyContext*) { renderWhite(image); }

void ImageModWhitePoint::renderFloat(FloatImage& image, const ApplyContext*) { renderWhite(image); }
