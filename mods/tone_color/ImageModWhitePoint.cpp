#include "mods/tone_color/ImageModWhitePoint.h"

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
    const float offset[3] = {neutral.r - lc, neutral.g - lc, neutral.b - lc};
    // A grey image has no colour cast to take out.
    if (image.colorChannels < 3)
        return;
    const int channels = image.fPixelWidth;
    const int colour = 3;
    tone::forEachRow(image.height, [&](int y) {
        T* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += channels) {
            const float w = weightCurve.valueAt(pixelLuma(p, channels) * 0.003921569f);
            for (int c = 0; c < colour; ++c) {
                const float v = static_cast<float>(p[c]) - offset[c] * k * w;
                if constexpr (std::is_same_v<T, uint8_t>)
                    p[c] = toSample8(v);
                else
                    p[c] = v;
            }
        }
    });
    if constexpr (std::is_same_v<T, float>)
        image.clamp(0.0f, 255.0f);
}

void ImageModWhitePoint::render8(ByteImage& image, const ApplyContext*) { renderWhite(image); }

void ImageModWhitePoint::renderFloat(FloatImage& image, const ApplyContext*) { renderWhite(image); }
