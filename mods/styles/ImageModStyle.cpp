/*
 * Gives the camera looks their two entries, reads these back for the recipes, and limits each
 * stage's values before a sink runs it. It also sizes the blocks in which fused stages are
 * rendered, and holds small hue helpers that work on a copy of the colour.
 */
#include "mods/styles/ImageModStyle.h"

#include "dunmarrow_std_core/data/Globals.h"
#include "mods/tone_color/ToneKernels.h"

ImageModStyle::ImageModStyle(const char* name, const char* description, int32_t version, float amount, float remix)
    : ImageMod(GrowString(name), GrowString(name) + GrowString(" Camera"))
{
    // Amount has to be added before Remix, since readValues finds them by position, 0 and 1.
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    ModParameter variation{variationParameterName, true};
    variation.setFloat(remix, 0.0f, 0.0f, false, false);
    ImageModVariableDataFloat* v = variation.asFloat();
    v->sliderMinimum = 0.0f;
    v->sliderMaximum = 100.0f;
    addParameter(variation)->setAlias(GrowString("Remix"));
    this->version = version;
    this->description = GrowString(description);
}

int32_t ImageModStyle::kind() const { return KindStyle; }

void StageSink::operator()(ImageMod& stage, const ApplyContext* context)
{
    for (int32_t i = 0; limitsValues && i < stage.parameterCount(); ++i) {
        ImageModVariableDataFloat* f = stage.parameterAt(i)->asFloat();
        if (!f)
            continue;
        const float v = f->value;
        // The negated comparison is also true for NaN, which therefore becomes the minimum; a
        // plain less-than would let it through.
        if (f->clampMinimum && !(f->value >= f->minimum))
            f->value = f->minimum;
        if (f->clampMaximum && !(f->value <= f->maximum))
            f->value = f->maximum;
        // The stage is told only after both limits are applied, and a value that was NaN counts as
        // changed.
        if (!(f->value == v))
            stage.parameterChanged(i);
    }
    run(stage, context);
}

namespace style {

int fusedBlockRows(int width, int channels, size_t sampleSize)
{
    constexpr size_t kBlockBytes = size_t(256) * 1024;
    const size_t row = size_t(width > 1 ? width : 1) * size_t(channels > 1 ? channels : 1) * sampleSize;
    // A float image 4000 wide with 4 channels has rows of 64000 bytes, so a block gets 4 rows. The
    // result is at least 1, which the block count divides by.
    return row >= kBlockBytes ? 1 : int(kBlockBytes / row);
}

bool readValues(const ImageMod& look, float& amount, float& remix)
{
    amount = tone::floatValue(look, 0);
    const float r = tone::floatValue(look, 1);
    remix = std::isfinite(r) ? r : 0.0f;
    return amount != 0.0f && !std::isnan(amount);
}

ColorRGBA withHue(ColorRGBA colour, float hue)
{
    colour.setHue(hue);
    return colour;
}

ColorRGBA withHueShift(ColorRGBA colour, float degrees)
{
    colour.setHue(colour.hue() + degrees);
    return colour;
}

} // namespace style
