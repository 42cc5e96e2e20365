/*
 * Raises pixels to an exponent read from a user-drawn curve at their own luma, so shadows and
 * highlights can be brightened or darkened separately. Both render entry points run one template,
 * which fetches the curve, then walks the rows and combines curve, Amount and mask into an
 * exponent per pixel. The version picks the operation in the render as well as the label, so a
 * version change goes through setVersion to keep the two in step.
 */
#include "mods/tone_color/ImageModExposureCurve.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"

ImageModExposureCurve::ImageModExposureCurve(float amount, Curve curve, int version)
    : ImageMod(GrowString("Exposure Curve"), GrowString(""))
{
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    ModParameter curveTemplate = tone::curveEntry("Curve", curve);
    curveTemplate.controlStyle = 8;
    ModParameter* c = addParameter(curveTemplate);
    const GrowStringArray tracks{GrowString("0 .5"), GrowString(".12 .25 .12 .75 .12 .25"),
                                 GrowString(".88 .75 .88 .25 .88 .75"), GrowString("1 .5")};
    GrowArray<float> durations;
    durations.push(1.0f);
    durations.push(2.737f);
    durations.push(2.47f);
    durations.push(1.0f);
    addCurveAnimator(c, tracks, durations);
    // The version has to be stored before updateLabels, which reads it to choose the texts.
    ImageMod::setVersion(version);
    updateLabels();
}

ImageMod* ImageModExposureCurve::createInstance() const
{
    // The new instance starts from default entries, not this one's current values; only the
    // version carries over, and setVersion refreshes the labels with it.
    ImageModExposureCurve* mod = new ImageModExposureCurve(1.0f, Curve("0 .5 1 .5"), 2);
    mod->setVersion(version);
    return mod;
}

void ImageModExposureCurve::setVersion(int32_t newVersion)
{
    ImageMod::setVersion(newVersion);
    updateLabels();
}

void ImageModExposureCurve::updateLabels()
{
    if (version == 2) {
        labelText = GrowString("Gamma Curve");
        description = GrowString("Adjust gamma using a horizontal curve editor.");
    } else {
        labelText = GrowString("Exposure Curve");
        description = GrowString("Adjust exposure using a horizontal curve editor.");
    }
}

namespace {

template <typename T>
void renderExposureCurve(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    // A null curve means there is nothing to apply, and the image stays as it is.
    const Curve* curve = tone::curveToApply(mod, image, 0.5f, 0.5f);
    if (!curve)
        return;
    const float amount = tone::floatValue(mod, 0);
    const bool gammaOnly = mod.version == 2;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int channels = image.fPixelWidth;
    tone::forEachRow(image.height, [&](int y) {
        T* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += channels) {
            const float k = mask ? amount * tone::maskValue(mask, image, x, y, geometry) : amount;
            const float l = pixelLuma(p, channels) * 0.003921569f;
            // Curve height 0.5 gives exponent 1 at any strength, and heights 0..1 span 1 - k to 1
            // + k. Height 0.75 gives 1.5 at k = 1, but 0.5 * 1.5 + 0.5 = 1.25 at k = 0.5.
            const float e = 2.0f * k * curve->valueAt(l) + (1.0f - k);
            if (gammaOnly)
                image.gamma(p, e);
            else
                image.gammaAndSaturation(p, e);
        }
    });
}

} // namespace

void ImageModExposureCurve::render8(ByteImage& image, const ApplyContext* context)
{
    renderExposureCurve(*this, image, context);
}

void ImageModExposureCurve::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderExposureCurve(*this, image, context);
}
