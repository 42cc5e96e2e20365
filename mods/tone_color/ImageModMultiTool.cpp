#include "mods/tone_color/ImageModMultiTool.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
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

// The three steps on an unmasked float image of three colour channels, row by row: each row
// goes through the exposure and contrast curves and then through saturation while it is in
// the cache, so the image is read from memory once instead of three times. The curves are
// those the steps' own renders make for this image, and a sample's way through both depends
// on its value alone: the 256 levels of an 8-bit photo are worked out once per render, other
// repeated samples remembered per task. Below Exposure 1 the exposure takes colour out
// between the two curves, which then run one after the other.
void renderFused(FloatImage& image, int version, float e, float c, float s)
{
    const int64_t pixels = int64_t(image.width) * image.height;
    // The steps as the three-step render builds them, for the Amounts they hold.
    std::unique_ptr<LegacyExposureFloatCurve> legacyCurve;
    std::unique_ptr<ExposureFloatCurve> exposure;
    if (version < 2) {
        ImageModGammaLegacy step(e, 2);
        const float a = tone::floatValue(step, 0);
        if (!(tone::holdsFloat(step, 0) && a == 1.0f) && !std::isnan(a))
            legacyCurve = std::make_unique<LegacyExposureFloatCurve>(double(a));
    } else {
        ImageModExposure step(e);
        const float a = tone::floatValue(step, 0);
        if (a != 1.0f)
            exposure = std::make_unique<ExposureFloatCurve>(a, pixels);
    }
    ImageModContrast contrastStep(c, 90.0f, 2);
    const float contrastAmount = tone::floatValue(contrastStep, 0);
    std::unique_ptr<ContrastFloatCurve> contrast;
    if (contrastAmount != 1.0f)
        contrast = std::make_unique<ContrastFloatCurve>(contrastAmount, 90.0f, pixels);
    const std::unique_ptr<StageRows<float>> saturation = ImageModSaturation(s, 1).prepareRows(image, nullptr);

    const bool apart = exposure && exposure->darker;
    const auto exposed = [&](float v) { return legacyCurve ? (*legacyCurve)(v) : exposure ? (*exposure)(v) : v; };
    const auto contrasted = [&](float v) { return contrast ? (*contrast)(v) : v; };
    const auto both = [&](float v) { return contrasted(exposed(v)); };
    const bool curves = legacyCurve || exposure || contrast;
    // Built only where used: the table of both curves, or of each apart.
    const auto bothLevels = tone::makeLevelTable([&](float v) { return curves && !apart ? both(v) : v; });
    const auto exposedLevels = tone::makeLevelTable([&](float v) { return apart ? exposed(v) : v; });
    const auto contrastedLevels = tone::makeLevelTable([&](float v) { return apart ? contrasted(v) : v; });

    const int channels = image.fPixelWidth;
    const int width = image.width;
    tone::forEachRowBlockOf(width, image.height, [&](int first, int last) {
        auto bothMemo = tone::makeSampleMemo<float>(both);
        auto exposedMemo = tone::makeSampleMemo<float>(exposed);
        auto contrastedMemo = tone::makeSampleMemo<float>(contrasted);
        for (int y = first; y < last; ++y) {
            float* p = image.row(y);
            if (apart) {
                for (int x = 0; x < width; ++x, p += channels) {
                    for (int k = 0; k < 3; ++k)
                        p[k] = exposedLevels(p[k], exposedMemo);
                    saturateSamples(p, 3, 3, exposure->darkWeight);
                    if (contrast)
                        for (int k = 0; k < 3; ++k)
                            p[k] = contrastedLevels(p[k], contrastedMemo);
                }
            } else if (curves && channels == 3) {
                bothLevels.apply(p, int64_t(width) * 3, bothMemo);
            } else if (curves) {
                for (int x = 0; x < width; ++x, p += channels)
                    for (int k = 0; k < 3; ++k)
                        p[k] = bothLevels(p[k], bothMemo);
            }
            if (saturation)
                saturation->run(image, y, y + 1);
        }
    });
}

template <typename T>
void renderMultiTool(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float e = tone::floatValue(mod, 0) * 0.02f;
    const float c = tone::floatValue(mod, 1) * 0.02f;
    const float s = tone::floatValue(mod, 2) * 0.02f;
    if constexpr (std::is_same_v<T, float>) {
        if (!tone::maskOf(context) && image.data && image.colorChannels == 3) {
            renderFused(image, mod.version, e, c, s);
            return;
        }
    }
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
