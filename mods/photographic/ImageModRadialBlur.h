#pragma once
// The "Circular Blur" effect (file key "Radial Blur"): keeps the area around a centre
// nearly sharp and blurs the rest of the frame with a radius that grows with the distance
// along a power S-curve, up to a largest radius set by Amount.

#include <cstdint>

#include "mods/ImageMod.h"

class ImageModRadialBlur : public ImageMod {
public:
    ModParameter* centerEntry = nullptr; // entry 4, "Center" (not owned)

    // amount 0..1, falloff 0..100, radius 0..2, method 0 Gaussian, 1 Box, 2 Circle; the
    // factory makes (0.5, 50, 1, 0).
    ImageModRadialBlur(float amount = 0.5f, float falloff = 50.0f, float radius = 1.0f, int method = 0);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    // trunc(max(width, height) x Amount x (1.5 for Gaussian) x 0.025 + 1); the scale is not used.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    bool dependsOnFraming() const override { return true; }

    // The largest blur radius M for a frame of that size.
    float largestRadius(int64_t frameWidth, int64_t frameHeight) const;
    // The "Blur Method" index (0 when the entry holds no Choice).
    int32_t method() const;

    // The Gaussian method's kernel for a local radius: 2 ceil(radius) + 1 taps into taps
    // (which must hold them); returns the tap count.
    static int softKernel(float radius, float* taps);
    // The Box method's kernel: 2 ceil(radius) + 1 taps; returns the tap count.
    static int boxKernel(float radius, float* taps);

    // Target pixel (x, y) = the 1-D kernel of count taps over the source row y (column x)
    // centred on the pixel, every channel (up to four), coordinates clamped into the
    // source; sums in single precision, the 8-bit members truncating once at the end.
    static void convolveRowAt8(const ByteImage& source, ByteImage& target, int x, int y, const float* taps, int count);
    static void convolveRowAtFloat(const FloatImage& source, FloatImage& target, int x, int y, const float* taps,
                                   int count);
    static void convolveColumnAt8(const ByteImage& source, ByteImage& target, int x, int y, const float* taps,
                                  int count);
    static void convolveColumnAtFloat(const FloatImage& source, FloatImage& target, int x, int y,
                                      const float* taps, int count);
};
