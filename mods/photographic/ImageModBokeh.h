#pragma once
// "Bokeh Lights": out-of-focus points of light scattered over the photo where a small
// analysis copy says they fit (smooth areas, highlights or anywhere), each a coloured copy of
// one light shape, dimmed into a cat's eye toward the frame's edges. One Variation value
// always gives the same lights.

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "mods/ImageMod.h"

class ImageModBokeh : public ImageMod {
public:
    // "Amount" and "Density" 0..1, "Custom Coloring", "Positioning" (Blurred Areas,
    // Highlights, Whole Image) and "Variation" (shown as "Remix").
    explicit ImageModBokeh(float amount = 0.5f, float density = 0.5f);

    ImageMod* createInstance() const override;
    bool needsAnalysis() const override;
    void analyzeFloat(FloatImage& image, const ApplyContext* context) override;
    void analyze8(ByteImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    static constexpr int kBlurredAreas = 0;
    static constexpr int kWholeImage = 2;
    static constexpr int kHighlights = 1;

    IntImage analysis;          // the last analysis copy, 8-bit (empty until analysed)
    float analysisScale = 1.0f; // full-resolution pixels per pixel of the analysed image
};
