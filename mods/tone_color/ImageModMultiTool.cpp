#include "mods/tone_color/ImageModMultiTool.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ToneKernels.h"

ImageModMultiTool::ImageModMultiTool(int version) : ImageMod(GrowString("Multi Tool"), GrowString(""))
{
    description = GrowString("Adjust exposure, contrast, and saturation simultaneously.");
    ModParameter* e = addParameter(tone::floatEntry("Exposure", 50.0f, 0.0f, 100.0f, false));
    ModParameter contrast = tone::floatEntry("Contrast", 50.0f, 0.0f, 100.0f, false);
    contrast.asFloat()->tickCount = 8;
    ModParameter* c = addParameter(contrast);
    ModParameter* s = addParameter(tone::floatEntry("Saturation", 50.0f, 0.0f, 100.0f, false));
    tone::addFloatKeys(*this, e, "20 80 20", 3.2);
    tone::addFloatKeys(*this, c, "35 65 35", 4.43);
    tone::addFloatKeys(*this, s, "0 70 0", 5.09);
    this->version = version;
}

ImageMod* ImageModMultiTool::createInstance() const { return new ImageModMultiTool(3); }

namespace {

template <typename T>
void renderMultiTool(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float e = tone::floatValue(mod, 0) * 0.02f;
    const float c = tone::floatValue(mod, 1) * 0.02f;
    const float s = tone::floatValue(mod, 2) * 0.02f;
    if (mod.version < 2) {
        // The legacy exposure applies no mask: under a mask, version 1 changes the exposure
        // of the unmasked area too (its contrast and saturation steps follow the mask).
        ImageModGammaLegacy exposure(e, 2);
        tone::renderStep(exposure, image, context);
    } else {
        ImageModExposure exposure(e);
        tone::renderStep(exposure, image, context);
    }
    ImageModContrast contrast(c, 90.0f, 2);
    tone::renderStep(contrast, image, context);
    ImageModSaturation saturation(s, 1);
    tone::renderStep(saturation, image, context);
}

} // namespace

void ImageModMultiTool::render8(ByteImage& image, const ApplyContext* context)
{
    renderMultiTool(*this, image, context);
}

void ImageModMultiTool::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderMultiTool(*this, image, context);
}
