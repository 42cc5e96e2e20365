#pragma once
// The legacy "Dye": gives the image the picked colour's hue while keeping its detail.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModDye : public ImageMod, public RowStage {
public:
    // The version comes first: 2 dyes through HSV (the pixel's value times the colour's),
    // any other through luminance. "Amount" 0..1 (0 neutral) and "Color".
    explicit ImageModDye(int version = 2, float amount = 0.0f,
                         const ColorRGBA& color = ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));

    ImageMod* createInstance() const override;
    // Also called directly by the Saloon look.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;

    // Version 2's dye of one pixel, prepared once for a colour and an Amount: the colour's hue
    // and saturation at the pixel's HSV value times the colour's, drawn in by the Amount. The
    // same bits as colorizePixel8 / colorizePixelF, which work all of it out at every pixel.
    class HsvDye {
    public:
        HsvDye(const float colour[3], float amount);
        // A pixel of the image.
        void apply(const FloatImage& image, float* pixel) const;
        void apply(const ByteImage& image, uint8_t* pixel) const;
        // Rows [first, last) of a float image, four pixels at a time where it has three colour
        // samples, with the bits of apply.
        void applyRows(FloatImage& image, int first, int last) const;

    private:
        float colour[3];
        float amount;
        float value;     // the colour's HSV value
        bool grey;       // no saturation: every channel takes the new value
        bool plain[3];   // the channel takes the new value itself
        float factor[3]; // else the new value times this
        uint8_t tint8[256][3]; // 8-bit tints by the pixel's largest sample
        void unitTint(float v, float out[3]) const;
    };
};
