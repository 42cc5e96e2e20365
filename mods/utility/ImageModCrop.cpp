#include "mods/utility/ImageModCrop.h"

#include <cmath>

ImageModCrop::ImageModCrop() : ImageMod("Crop", "")
{
    ModParameter straighten("Straighten", true);
    straighten.setFloat(0.0f, -180.0f, 180.0f, true, true);
    if (ImageModVariableDataFloat* f = straighten.asFloat()) {
        f->sliderMinimum = -15.0f;
        f->sliderMaximum = 15.0f;
    }
    straightenEntry = addParameter(straighten);

    const char* const edges[] = {"cp0", "cp1", "cp2", "cp3"};
    for (const char* edge : edges) {
        ModParameter p(edge, false);
        p.setFloat(0.0f, 0.0f, 1.0f, true, true);
        addParameter(p);
    }

    aspectEntry = aspectRatio.aspectEntry;
    customAspectEntry = aspectRatio.customAspectEntry;
    parameters.push(aspectEntry);
    linkedParameters.push(aspectEntry);
    parameters.push(customAspectEntry);
    linkedParameters.push(customAspectEntry);

    ModParameter apply("Apply", true);
    apply.value = new ImageModVariableDataButton(0);
    addParameter(apply);
    ModParameter cancel("Cancel", true);
    cancel.value = new ImageModVariableDataButton(1);
    addParameter(cancel);

    description = "Crop the image by dragging the edges and corners of the crop indicator. Apply minor "
                  "rotation/straightening using the rotation slider. Cropping will always be applied "
                  "before any image adjustments or styles.";
    roleTags.push(RoleCrop);
}

ImageModCrop::~ImageModCrop() = default;

ImageMod* ImageModCrop::createInstance() const
{
    return new ImageModCrop();
}

void ImageModCrop::assignFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
}

float ImageModCrop::straightenAngle() const
{
    const float a = straightenEntry ? floatParameterValue(*straightenEntry) : 0.0f;
    return std::isfinite(a) ? a : 0.0f;
}

namespace {

// A fraction from a filter file: finite and within 0..1, else 0.
float edgeFraction(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    const float v = p ? floatParameterValue(*p) : 0.0f;
    if (!std::isfinite(v) || v < 0.0f)
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

} // namespace

void constrainedCropMargins(const ImageModCrop& crop, int width, int height, CropFractions* out)
{
    CropFractions m;
    m.left = edgeFraction(crop, 1);
    m.right = edgeFraction(crop, 2);
    m.top = edgeFraction(crop, 3);
    m.bottom = edgeFraction(crop, 4);

    float d = crop.aspectRatio.ratio();
    const float e = 1.0f - (m.left + m.right);
    const float f = 1.0f - (m.top + m.bottom);
    // A crop that keeps no area (edges meeting or crossing) has no ratio to widen to.
    if (d > 0.0f && std::isfinite(d) && e > 0.0f && f > 0.0f && width > 0 && height > 0) {
        const float g = static_cast<float>(static_cast<double>(e) * width)
                        / static_cast<float>(static_cast<double>(f) * height);
        if (g < 1.0f && d > 1.0f)
            d = 1.0f / d;
        if (d > g) {
            const float add = (f - f * g / d) * 0.5f;
            m.top += add;
            m.bottom += add;
        } else if (d < g) {
            const float add = (e - e / g * d) * 0.5f;
            m.left += add;
            m.right += add;
        }
    }
    if (out)
        *out = m;
}
