/*
 * Turns an image grey by weighting its channels with the colour of a chosen hue, after first
 * scaling its saturation. It does no pixel work itself: each render builds a saturation mod and a
 * channel mixer from the current entries and runs them in place, one after the other, with the
 * same context.
 */
#include "mods/tone_color/ImageModFilteredBW.h"

#include <type_traits>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/styles/ImageModChannelMixerGreyscale.h"
#include "mods/tone_color/ColorEffectSupport.h"
#include "mods/tone_color/ImageModSaturation.h"

ImageModFilteredBW::ImageModFilteredBW() : ImageMod(GrowString("Filtered B+W"), GrowString(""))
{
    description = GrowString("Create a greyscale image while filtering for selected hues.");
    addParameter(tone::floatEntry("Amount", 100.0f, 0.0f, 100.0f, false));
    ModParameter hue = tone::floatEntry("Hue", 180.0f, 0.0f, 360.0f, false);
    hue.setAlias(GrowString("Filter Hue"));
    ModParameter* hueEntry = addParameter(hue);
    tone::addFloatKeys(*this, hueEntry, "0 360", 3.0);
}

ImageMod* ImageModFilteredBW::createInstance() const
{
    ImageMod* mod = new ImageModFilteredBW();
    mod->setVersion(version);
    return mod;
}

GrowString ImageModFilteredBW::label() const { return GrowString("Filtered\n B+W"); }

namespace {

template <typename T>
void renderFiltered(const ImageModFilteredBW& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    ColorRGBA filter(0.0f, 0.0f, 0.0f, 255.0f);
    filter.setHSV(tone::floatValue(mod, 1), 1.0f, 1.0f);
    // Dividing by the sum makes the three mixer percentages add up to 100, so a neutral grey keeps
    // its level whatever the hue. Hue 180 is cyan, with red 0 and green equal to blue, which gives
    // 0, 50 and 50.
    const float k = 1.0f / (filter.r + filter.g + filter.b);
    ImageModSaturation saturation(tone::floatValue(mod, 0) * 0.01f, 2);
    ImageModChannelMixerGreyscale mixer(100.0f * k * filter.r, 100.0f * k * filter.g, 100.0f * k * filter.b);
    if constexpr (std::is_same_v<T, uint8_t>) {
        // Saturation must run first: once the mixer has made the pixels grey, there is no colour
        // left for it to scale.
        saturation.render8(image, context);
        mixer.render8(image, context);
    } else {
        saturation.renderFloat(image, context);
        mixer.renderFloat(image, context);
    }
}

} // namespace

void ImageModFilteredBW::render8(ByteImage& image, const ApplyContext* context)
{
    renderFiltered(*this, image, context);
}

void ImageModFilteredBW::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderFiltered(*this, image, context);
}
