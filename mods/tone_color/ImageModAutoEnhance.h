#pragma once
// Auto Exposure: measures the luma histogram of the pipeline's analysis image, then
// stretches the tonal range, bends a tone curve toward a balanced distribution and adds
// contrast, optionally turning the image black and white.

#include "dunmarrow_std_core/data/GrowArray.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/ImageModToneCurve.h"

class ImageModAutoEnhance : public ImageMod {
public:
    // "Amount" 0..1 and "Method" 0 Color, 1 B+W.
    ImageModAutoEnhance(float amount = 0.75f, int method = 0);
    ~ImageModAutoEnhance() override;

    ImageMod* createInstance() const override;
    bool needsAnalysis() const override { return true; }
    // Measure the given image, then render it so that later mods analyse the result.
    void analyzeFloat(FloatImage& image, const ApplyContext* context) override;
    void analyze8(ByteImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // Fill the histogram from every pixel of the image and derive the record below.
    void analyzeHistogram8(const ByteImage& image);
    void analyzeHistogramFloat(const FloatImage& image);

    // The analysis record: filled by the analysis, read by every later render of this
    // object; a new or copied object starts from these values.
    GrowArray<int> histogram;
    float black = 0.0f;       // first non-empty bin / 255
    float white = 1.0f;       // last non-empty bin / 255
    float lowQuarter = 0.0f;  // share of pixels from the black bin up to the 25 % bin
    float lowHalf = 0.0f;     // ... up to the 50 % bin
    float highQuarter = 0.0f; // share of pixels above the 75 % bin
    float aboveHalf = 0.0f;   // 1 - lowHalf

    // The owned curves, for inspection.
    const ImageModToneCurve& levelsCurve() const { return levels; }
    const ImageModToneCurve& shapeCurve() const { return shape; }

private:
    ImageModToneCurve levels;
    ImageModToneCurve shape;

    void measure();
    template <typename T> void renderAuto(ImageBuffer<T>& image, const ApplyContext* context);
};
