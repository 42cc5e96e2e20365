// The "Spot Exposure" effect.

#include "mods/tone_color/ImageModSpotExposure.h"

#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModSpotSelector.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ToneKernels.h"

namespace {

enum { EntryAmount = 0, EntrySharpness = 1, EntryMethod = 2, EntryPoints = 3 };
// Entry positions of the spot mask it renders through.
enum { SpotSharpness = 1, SpotPoints = 2, SpotMethod = 3 };
// Entry positions of the legacy spot mask its Sharpness and Method are copied from.
enum { LegacySharpness = 2, LegacyMethod = 4 };

// The spot's own mask, with an incoming one multiplied in as a selector pointer array does,
// hands the Exposure its strength per pixel directly: the fall-off's exponent is worked out
// once per render instead of at every pixel.
template <typename T>
void renderThroughSpot(const ImageModSpotExposure& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    ImageModSpotSelector spot(100.0f, 50.0f, 0);
    *spot.parameterAt(SpotPoints) = *mod.pointsEntry;
    *spot.parameterAt(SpotMethod) = *mod.methodEntry;
    *spot.parameterAt(SpotSharpness) = *mod.sharpnessEntry;
    spot.prepareMask(image, context);

    ImageModExposure exposure(heldFloatParameterValue(*mod.amountEntry));
    const float a = tone::floatValue(exposure, 0);
    if (a == 1.0f || !image.data)
        return;
    const ImageModSelector* incoming = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const float exponent = spotExponent(spot.sharpness);
    const float distanceFactor = 0.5f / spot.radius;
    if constexpr (std::is_same_v<T, float>) {
        if (!incoming) {
            // The spot's strengths a row at a time, with the fall-off's powers of the row at once,
            // once for each pair of rows either side of the centre.
            const exactpow::FixedPowf power(exponent);
            renderExposureMaskedRows(image, a, [&](int y, float* strengths) {
                thread_local std::vector<float> scratch;
                if (scratch.size() < size_t(image.width))
                    scratch.resize(size_t(image.width));
                spotMaskRow(spot.centerX, float(y) - spot.centerY, image.width, distanceFactor, spot.amount, power,
                            spot.inverted, strengths, scratch.data());
            }, spotMirrorRows(spot.centerY, image.height));
            return;
        }
    }
    renderExposureMasked(image, a, [&](int x, int y) {
        const float own = spotMaskValueWith(float(x) - spot.centerX, float(y) - spot.centerY, distanceFactor,
                                            spot.amount, exponent, spot.inverted);
        if (!incoming)
            return own;
        float m = 1.0f;
        m *= tone::maskValue(incoming, image, x, y, geometry);
        m *= own;
        return m;
    });
}

} // namespace

ImageModSpotExposure::ImageModSpotExposure() : ImageMod("Spot Exposure", "")
{
    ModParameter a("Amount", true);
    a.setFloat(1.5f, 0.0f, 2.0f, true, true);
    ImageModVariableDataFloat* f = a.asFloat();
    f->displayMinimum = 0.0f;
    f->displayMaximum = 100.0f;
    f->useDisplayRange = true;
    amountEntry = addParameter(a);

    {
        ImageModSpotSelectorLegacy legacy(100.0f, 1000.0f, 50.0f, 0);
        sharpnessEntry = addParameter(*legacy.parameterAt(LegacySharpness));
        methodEntry = addParameter(*legacy.parameterAt(LegacyMethod));
    }

    // Set up like the spot mask's own "Points".
    pointsEntry = addParameter(spotPointsEntry());

    description = "Adjust the exposure of only a selected portion of the image.";
}

ImageModSpotExposure::~ImageModSpotExposure() = default;

ImageMod* ImageModSpotExposure::createInstance() const
{
    return new ImageModSpotExposure();
}

void ImageModSpotExposure::parameterChanged(int32_t index)
{
    if (index == EntryPoints)
        pointsFollower.follow(pointsEntry);
}

void ImageModSpotExposure::render8(ByteImage& image, const ApplyContext* context)
{
    renderThroughSpot(*this, image, context);
}

void ImageModSpotExposure::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderThroughSpot(*this, image, context);
}
