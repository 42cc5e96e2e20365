// The "Spot Exposure" effect.

#include "mods/tone_color/ImageModSpotExposure.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModSpotSelector.h"
#include "mods/tone_color/ImageModExposure.h"

namespace {

enum { EntryAmount = 0, EntrySharpness = 1, EntryMethod = 2, EntryPoints = 3 };
// Entry positions of the spot mask it renders through.
enum { SpotSharpness = 1, SpotPoints = 2, SpotMethod = 3 };
// Entry positions of the legacy spot mask its Sharpness and Method are copied from.
enum { LegacySharpness = 2, LegacyMethod = 4 };

template <typename Image, typename Render>
void renderThroughSpot(const ImageModSpotExposure& mod, Image& image, const ApplyContext* context, Render render)
{
    ImageModSpotSelector spot(100.0f, 50.0f, 0);
    *spot.parameterAt(SpotPoints) = *mod.pointsEntry;
    *spot.parameterAt(SpotMethod) = *mod.methodEntry;
    *spot.parameterAt(SpotSharpness) = *mod.sharpnessEntry;

    ApplyContext spotContext;
    if (context)
        spotContext = *context;
    ImageModSelectorPointerArray both;
    if (spotContext.mask) {
        both.selectors.push(spotContext.mask);
        both.selectors.push(&spot);
        spotContext.mask = &both;
    } else {
        spotContext.mask = &spot;
    }
    spot.prepareMask(image, context);

    ImageModExposure exposure(heldFloatParameterValue(*mod.amountEntry));
    render(exposure, image, &spotContext);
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
    renderThroughSpot(*this, image, context,
                      [](ImageModExposure& e, ByteImage& im, const ApplyContext* c) { e.render8(im, c); });
}

void ImageModSpotExposure::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderThroughSpot(*this, image, context,
                      [](ImageModExposure& e, FloatImage& im, const ApplyContext* c) { e.renderFloat(im, c); });
}
