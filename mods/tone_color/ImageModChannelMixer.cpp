/*
 * Rebuilds each colour channel as a weighted sum of the red, green and blue inputs. Nine stored
 * weights, three per output channel, are what rendering reads; three sliders only show and edit
 * the weights of the output channel selected. The change handler keeps sliders and weights in
 * step, in a direction that depends on which parameter changed. Rendering turns percentages into
 * factors and mixes rows independently.
 */
#include "mods/tone_color/ImageModChannelMixer.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ColorEffectSupport.h"

namespace {

// The order must follow the entry enum: sliders, output choice, then weights in threes, one group
// per output channel. Code below finds a group as EntryRedR + 3 * channel.
const char* const kEntryNames[ImageModChannelMixer::EntryCount] = {
    "Red",  "Green",  "Blue",  "Output Channel", "RedR",  "GreenR", "BlueR",
    "RedG", "GreenG", "BlueG", "RedB",           "GreenB", "BlueB",
};
// The weights start as the identity mix. The sliders start at 100, 0, 0 because the choice opens
// on Red and they must match its weights.
const float kDefaults[ImageModChannelMixer::EntryCount] = {100, 0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 100};

// The mixer adds its hover animators through this keyed helper, which divides the duration
// by the frame interval in single precision (3.05 s gives 61 frames, not the 60 of the
// double quotient the other colour effects use).
void addFloatAnimatorWithKeys(ImageMod& mod, ModParameter* target, const char* keys, float seconds)
{
    const int period = static_cast<int>(seconds / mod.frameInterval());
    mod.animators.push(new ImageModVarAnimatorFloat(target, GrowString(keys), period));
}

} // namespace

ImageModChannelMixer::ImageModChannelMixer() : ImageMod(GrowString("Color Mixer"), GrowString(""))
{
    description = GrowString("Determine how to calculate the output values of the red, green, and blue channels.");
    for (int e = 0; e < EntryCount; ++e) {
        if (e == EntryOutputChannel) {
            ModParameter* p = addParameter(tone::choiceEntry(
                "Output Channel", GrowStringArray{GrowString("Red"), GrowString("Green"), GrowString("Blue")}, 0));
            p->controlStyle = 15;
        } else {
            addParameter(tone::floatEntry(kEntryNames[e], kDefaults[e], -200.0f, 200.0f, false, e < EntryOutputChannel));
        }
        // The actual position is recorded, so later lookups by entry do not rely on the parameter
        // list starting empty.
        entryIndex[e] = parameterCount() - 1;
    }
    addFloatAnimatorWithKeys(*this, parameterAt(entryIndex[EntryRedR]), "80 120 80", 2.376f);
    addFloatAnimatorWithKeys(*this, parameterAt(entryIndex[EntryBlueG]), "0 30 0", 2.786f);
    addFloatAnimatorWithKeys(*this, parameterAt(entryIndex[EntryGreenB]), "30 0 30", 3.05f);
}

// The new mixer has default weights; only the version is carried over.
ImageMod* ImageModChannelMixer::createInstance() const
{
    ImageMod* mod = new ImageModChannelMixer();
    mod->setVersion(version);
    return mod;
}

// Choosing an output loads its weights into the sliders, moving a slider stores them, and a
// changed weight updates its slider if that is on show. With Green selected, the group starts at
// EntryRedG, so moving the Blue slider stores into RedG, GreenG and BlueG.
void ImageModChannelMixer::parameterChanged(int32_t index)
{
    auto copyValue = [this](int fromEntry, int toEntry) {
        ModParameter* from = parameterAt(entryIndex[fromEntry]);
        ModParameter* to = parameterAt(entryIndex[toEntry]);
        if (!to)
            return;
        // A missing source counts as 0. The value is written straight into the field, so the copy
        // does not itself call this handler again.
        const float v = from ? floatParameterValue(*from) : 0.0f;
        to->ensureFloat();
        to->asFloat()->value = v;
    };
    const ModParameter* outputEntry = parameterAt(entryIndex[EntryOutputChannel]);
    const ImageModVariableDataChoice* choice = outputEntry ? outputEntry->asChoice() : nullptr;
    const int shown = choice ? choice->selectedIndex : 0;

    if (index == entryIndex[EntryOutputChannel]) {
        if (shown < 0 || shown > 2)
            return;
        // The direction matters here: the sliders still hold the previous channel's weights, and
        // storing them would overwrite those of the newly chosen one.
        const int first = EntryRedR + 3 * shown;
        for (int k = 0; k < 3; ++k)
            copyValue(first + k, EntryRed + k);
        return;
    }
    // An index beyond Blue (a file naming an option the mixer does not have) shows no
    // channel, so the sliders store into none.
    if (shown < 0 || shown > 2)
        return;
    const int first = EntryRedR + 3 * shown;
    for (int k = 0; k < 3; ++k) {
        if (index == entryIndex[EntryRed + k]) {
            // A slider edits the weights of the channel on show.
            for (int j = 0; j < 3; ++j)
                copyValue(EntryRed + j, first + j);
            return;
        }
    }
    // A stored weight changed (a filter file, undo, an animator). Writing the sliders back
    // here would overwrite weights a file has not finished loading, so the weight is kept
    // and only the slider showing it follows.
    for (int k = 0; k < 3; ++k)
        if (index == entryIndex[first + k])
            copyValue(first + k, EntryRed + k);
}

namespace {

inline float weightValue(const ImageModChannelMixer& mod, int entry)
{
    const ModParameter* p = mod.parameterAt(mod.entryIndex[entry]);
    return p ? heldFloatParameterValue(*p) : 0.0f;
}

// The three sums read the same input pixel and go to a separate output, so a new red cannot leak
// into green or blue. Factors 0.5, 0.5, 0 for red turn the pixel (200, 100, 50) into red 150.
template <typename T>
void mixRow(int y, ImageBuffer<T>& image, const ImageModSelector* mask, const RenderGeometry* geometry,
            const ColorRGBA& wR, const ColorRGBA& wG, const ColorRGBA& wB)
{
    tone::channelMixRow(y, image, mask, geometry, [=](float r, float g, float b, float out[3]) {
        out[0] = clampSample(wR.r * r + wR.g * g + wR.b * b);
        out[1] = clampSample(wG.r * r + wG.g * g + wG.b * b);
        out[2] = clampSample(wB.r * r + wB.g * g + wB.b * b);
    });
}

template <typename T>
void renderMix(ImageModChannelMixer& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    ColorRGBA w[3];
    for (int row = 0; row < 3; ++row) {
        const int first = ImageModChannelMixer::EntryRedR + 3 * row;
        // The colour type merely carries three weights. Its fourth value is the same in each row
        // and in the constants below, so the comparison depends on the weights alone.
        w[row] = ColorRGBA(weightValue(mod, first), weightValue(mod, first + 1), weightValue(mod, first + 2), 255.0f);
    }
    // The identity test comes before scaling, while the weights are still percentages. Equal input
    // and output then cost no pass over the image.
    if (w[0] == ColorRGBA(100, 0, 0, 255) && w[1] == ColorRGBA(0, 100, 0, 255) && w[2] == ColorRGBA(0, 0, 100, 255))
        return;
    if (!image.data || image.fPixelWidth < 1)
        return;
    // Weights are not normalised: a row adding up to 100 keeps a grey level, while 100, 50, 0
    // turns grey 80 into 120.
    for (ColorRGBA& row : w)
        row = ColorRGBA(static_cast<float>(row.r * 0.01), static_cast<float>(row.g * 0.01),
                        static_cast<float>(row.b * 0.01), 255.0f);
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    tone::forEachRow(image.height, [&](int y) {
        if constexpr (std::is_same_v<T, uint8_t>)
            ImageModChannelMixer::mixRow8(y, image, mask, geometry, w[0], w[1], w[2]);
        else
            ImageModChannelMixer::mixRowFloat(y, image, mask, geometry, w[0], w[1], w[2]);
    });
}

} // namespace

// The weights are factors here, with 1 for 100 percent; a caller holding percentages must divide
// them by 100 first, as renderMix does.
void ImageModChannelMixer::mixRow8(int y, ByteImage& image, const ImageModSelector* mask,
                                   const RenderGeometry* geometry, const ColorRGBA& wR, const ColorRGBA& wG,
                                   const ColorRGBA& wB)
{
    mixRow(y, image, mask, geometry, wR, wG, wB);
}

// Takes the same factors as the 8-bit version and shares its formula, so both depths mix alike.
void ImageModChannelMixer::mixRowFloat(int y, FloatImage& image, const ImageModSelector* mask,
                                       const RenderGeometry* geometry, const ColorRGBA& wR, const ColorRGBA& wG,
                                       const ColorRGBA& wB)
{
    mixRow(y, image, mask, geometry, wR, wG, wB);
}

void ImageModChannelMixer::render8(ByteImage& image, const ApplyContext* context) { renderMix(*this, image, context); }

void ImageModChannelMixer::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderMix(*this, image, context);
}
