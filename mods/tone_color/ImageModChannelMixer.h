#pragma once
// Color Mixer: each output channel a weighted sum of the input red, green and blue. Three
// sliders edit the weights of the output channel on show; nine hidden entries hold them all.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"

class ImageModChannelMixer : public ImageMod {
public:
    enum Entry {
        EntryRed = 0,
        EntryGreen,
        EntryBlue,
        EntryOutputChannel,
        EntryRedR,
        EntryGreenR,
        EntryBlueR,
        EntryRedG,
        EntryGreenG,
        EntryBlueG,
        EntryRedB,
        EntryGreenB,
        EntryBlueB,
        EntryCount
    };

    ImageModChannelMixer();

    ImageMod* createInstance() const override;
    // Output Channel loads its weights into the sliders; a slider stores into the weights of
    // the channel on show; a hidden weight of that channel refreshes its slider.
    void parameterChanged(int32_t index) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // One row; the weight rows are fractions (r, g, b of each colour = red, green, blue input).
    static void mixRow8(int y, ByteImage& image, const ImageModSelector* mask, const RenderGeometry* geometry,
                        const ColorRGBA& wR, const ColorRGBA& wG, const ColorRGBA& wB);
    static void mixRowFloat(int y, FloatImage& image, const ImageModSelector* mask, const RenderGeometry* geometry,
                            const ColorRGBA& wR, const ColorRGBA& wG, const ColorRGBA& wB);

    // List index of each entry, in Entry order.
    int32_t entryIndex[EntryCount];
};
