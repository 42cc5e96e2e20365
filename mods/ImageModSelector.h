#pragma once
// Masks: mods that leave the image alone and answer a strength 0..1 per pixel, the
// combination of several masks, a mask captured into a bitmap, and the shared falloff.

#include <cstdint>

#include "mods/ImageMod.h"

// What a mask may cache from the image about to be rendered: its size, samples per pixel
// and scale. Built implicitly from either image kind, so prepareMask(image, context) takes
// a FloatImage or a ByteImage alike.
struct MaskTarget {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 3;      // fPixelWidth of the image
    int32_t colorChannels = 3;
    float scale = 1.0f;

    MaskTarget() = default;
    MaskTarget(const FloatImage& image);
    MaskTarget(const ByteImage& image);
};

class ImageModSelector : public ImageMod {
public:
    // The "Preview Color" entry among this mask's own entries (not owned), or null.
    ModParameter* previewColorParameter = nullptr;

    ImageModSelector(const GrowString& name, const GrowString& label);

    int32_t kind() const override { return KindSelector; }
    bool hasHoverPreview() const override { return false; }
    // Paints the preview in the chosen colour while the mask's tile is selected.
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    // The 8-bit render of a mask does nothing.
    void render8(ByteImage& image, const ApplyContext* context) override;

    // ---- the mask operations, after the 35 of ImageMod ----
    // Strength 0..1 at pixel (x, y) of the image being rendered. Called from parallel
    // pixel loops after prepareMask: must only read the mask's state. The geometry is the
    // render's (context->geometry), for callers that pass it; masks cache what they need
    // from it in prepareMask. The base answers 1.
    virtual float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                             const RenderGeometry* geometry = nullptr) const;
    virtual float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                                 const RenderGeometry* geometry = nullptr) const;
    // Caches what the mask values need from the parameters, the image's size, channels and
    // scale, and the context's geometry; runs once per render before the first mask value.
    virtual void prepareMask(const MaskTarget& image, const ApplyContext* context);
    virtual void reservedSelectorHook();

    // Appends "Preview Color" (Red, Green, Blue, None; Red selected) and remembers it.
    void addPreviewColorParameter();

    // ---- Mixing an effect's result back by this mask (ImageModSelectorMix.cpp) ----
    // processed = unprocessed x (1 - m) + processed x m per pixel, m evaluated on the
    // unprocessed image; false (nothing changed) when the sizes or channel counts differ.
    bool mixByMask8(const ByteImage& unprocessed, ByteImage& processed, const RenderGeometry* geometry) const;
    bool mixByMaskFloat(const FloatImage& unprocessed, FloatImage& processed, const RenderGeometry* geometry) const;
};

// Several masks at once: the product of their strengths (1 with none). Holds, does not own.
class ImageModSelectorPointerArray : public ImageModSelector {
public:
    GrowArray<ImageModSelector*> selectors;

    ImageModSelectorPointerArray();

    ImageMod* createInstance() const override;
    float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                     const RenderGeometry* geometry = nullptr) const override;
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                         const RenderGeometry* geometry = nullptr) const override;
};

// A mask frozen into a one-channel float bitmap at capture time; 0 where nothing was captured.
class ImageModBitmapSelector : public ImageModSelector {
public:
    FloatImage* capturedMask = nullptr; // owned

    ImageModBitmapSelector();
    ~ImageModBitmapSelector() override;

    ImageMod* createInstance() const override;
    float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                     const RenderGeometry* geometry = nullptr) const override;
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                         const RenderGeometry* geometry = nullptr) const override;

    // Replaces any earlier capture by the mask's values over the whole image.
    void captureMask8(ImageModSelector& mask, const ByteImage& image, const RenderGeometry* geometry = nullptr);
    void captureMaskFloat(ImageModSelector& mask, const FloatImage& image, const RenderGeometry* geometry = nullptr);
};

// 0 at t <= 0 (or NaN), 1 at t >= 1, through (pivot, pivot) with a power curve on each side.
float selectorFalloff(float t, float pivot, float lowExponent, float highExponent);
