#pragma once
// R,G,B Curves: one curve per colour channel, then a combined (hidden) curve on each.

#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModRGBCurves : public ImageMod, public RowStage {
public:
    // Entries "Red", "Green", "Blue", hidden "RGB" and hidden "Amount" 0..1.
    ImageModRGBCurves(Curve red = Curve(0), Curve green = Curve(0), Curve blue = Curve(0), Curve rgb = Curve(0),
                      float amount = 1.0f);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // One row: each channel through its own curve, then through the combined one, each step
    // mixed by the Amount (or by the mask strength when there is a mask).
    static void curvesRow8(const ImageModRGBCurves& mod, float amount, ByteImage& image, const CurvePointArray& identity,
                           int y, const ImageModSelector* mask, const RenderGeometry* geometry);
    static void curvesRowFloat(const ImageModRGBCurves& mod, float amount, FloatImage& image,
                               const CurvePointArray& identity, int y, const ImageModSelector* mask,
                               const RenderGeometry* geometry);
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
