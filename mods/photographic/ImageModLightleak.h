#pragma once
// "Lightleak" (shown as "Light Leak"): warm orange-to-purple blotches of light leaking into
// a badly sealed camera, drawn by a Discolor effect whose settings follow Amount and Remix.

#include "mods/ImageMod.h"

class ImageModLightleak : public ImageMod {
public:
    // "Amount" 0..1 (0 neutral) and "Variation" (shown as "Remix", unclamped).
    ImageModLightleak();

    ImageMod* createInstance() const override;
    // A new random leak: a whole number in -5000..4999.
    void randomizeVariation() override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // The Discolor settings for Amount a and Variation v (tests read them).
    struct Leak {
        float red, green, blue;
        float stretch;
        float strength;
        float offset;
    };
    static Leak leakFor(float amount, float variation);
};
