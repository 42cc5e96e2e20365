#pragma once
// Coloring Curve: one colour whose strength follows a curve over the pixel's luminance;
// below the curve's middle line the complementary colour goes in instead. The building
// block of Coloring, Color Wheels and Temperature.

#include <cstdint>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModColorizeCurve : public ImageMod, public RowStage {
public:
    // Entries "Luminance Region" (curve), "Color", hidden "Amount" 0..1 and "Color Method".
    ImageModColorizeCurve(float amount = 1.0f, Curve region = Curve("0 .5 .5 .6 1 .5"),
                          ColorRGBA colour = ColorRGBA(127.0f, 63.0f, 0.0f, 255.0f), int method = 0,
                          int version = 2);

    ImageMod* createInstance() const override;
    // The hidden "Amount" (entry 2), or null when the mod has fewer entries.
    ModParameter* amountParameter() override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // ---- after the operations of ImageMod ----
    // The "Color Method" entry (3), or null.
    virtual ModParameter* colorMethodParameter();
    // The "Color" entry (1), or null.
    virtual ModParameter* colorParameter();

    // One row of the render: strength 2 Amount (curve(L) - 0.5), times the mask strength. wide:
    // the float rows take their AVX2 build where there is one (the processor must have AVX2).
    static void colorizeRow8(int y, const ColorRGBA& colour, ByteImage& image, float amount, const Curve& region,
                             const ImageModSelector* mask, const RenderGeometry* geometry, int method);
    static void colorizeRowFloat(int y, const ColorRGBA& colour, FloatImage& image, float amount,
                                 const Curve& region, const ImageModSelector* mask, const RenderGeometry* geometry,
                                 int method, bool wide);
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
