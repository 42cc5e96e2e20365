#pragma once
// "Grain": film grain from a tile of soft dark and light dots, sized from the frame and
// Scale, built once and kept in the mod, repeated over the frame and added where tones are
// neither black nor white. Version 1 (old files) renders the legacy grain instead.

#include <cstdint>

#include "mods/ImageMod.h"

class ImageModGrainFast : public ImageMod {
public:
    // "Amount", "Scale", "Uniformity", each 0..100; versions 2 and 3 differ in the response
    // curve, version 1 is Grain Legacy.
    explicit ImageModGrainFast(float amount = 25.0f, float scale = 25.0f, float uniformity = 50.0f, int version = 3);
    ~ImageModGrainFast() override;

    ImageMod* createInstance() const override;
    bool needsFullResolution() const override;
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    // Version 1 renders in one pass; the others build the tile in pass 0 and draw in pass 1.
    int32_t passCount() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // The grain dot size in image pixels for a frame of width x height at that scale;
    // raised to 0.5 when `raised` is set.
    float grainSize(int width, int height, float scale, bool raised) const;
    // Rebuilds the tile when any of its describing values differs from the ones asked for.
    void buildNoiseTile(float grain, float amplitude, int64_t baseSize);

    FloatImage* noiseTile = nullptr; // owned; null until the first render
    float tileGrain = -1.0f;         // what the tile was built for (-1: nothing yet)
    float tileHalfAmplitude = -1.0f;
    float tileBaseSize = -1.0f;
    float tileUniformity = -1.0f;
};
