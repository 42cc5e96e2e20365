/*
 * Supplies mods with fixed, easily predicted geometry so that a test can work out sizes and insets
 * by hand. The band border takes part in two steps that must agree: the size query adds the band
 * to the base size, and the geometry step then fits the source inside a canvas of that size. The
 * size mods answer only the size and aspect queries, either with constants or through the base
 * class.
 */
#pragma once
// Small geometry mods for the tests: a border that adds a fixed band on every side and a
// size mod that asks for a fixed size.

#include "mods/utility/ImageModBorder.h"
#include "mods/utility/ImageModSize2.h"

class TestBandBorder : public ImageModBorder {
public:
    int band;
    explicit TestBandBorder(int band) : ImageModBorder("Test Band", ""), band(band) {}
    ImageMod* createInstance() const override { return new TestBandBorder(band); }

    // The base size is worked out first and then grown on both sides: with a band of 3, 100 x 80
    // becomes 106 x 86.
    void outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop, float angle,
                    float* width, float* height) override
    {
        ImageModBorder::outputSize(sourceWidth, sourceHeight, crop, angle, width, height);
        *width += 2.0f * band;
        *height += 2.0f * band;
    }

    FloatImage* cropRotateResizeFloat(const FloatImage& source, FloatImage* target, float width,
                                      float height, const CropFractions* crop, float angle,
                                      bool) override
    {
        PixelInsets insets{band, band, band, band};
        // Width and height are the full canvas, band included, and lose any fraction in the
        // conversion to int.
        FloatImage* out = source.cropRotateResize(int(width), int(height), crop, angle, &insets, target, false);
        out->borderInsets = {band, band, band, band};
        return out;
    }
};

// A border that keeps every base operation.
class TestPlainBorder : public ImageModBorder {
public:
    TestPlainBorder() : ImageModBorder("Test Plain", "") {}
    ImageMod* createInstance() const override { return new TestPlainBorder(); }
};

class TestFixedSize : public ImageModSize2 {
public:
    float width, height;
    TestFixedSize(float w, float h) : ImageModSize2("Test Size", ""), width(w), height(h) {}
    ImageMod* createInstance() const override { return new TestFixedSize(width, height); }
    // The source size is ignored, so the answer is the same for any photo.
    float outputWidth(float, float) override { return width; }
    float outputHeight(float, float) override { return height; }
    bool fixesAspect() const override { return true; }
    bool locksAspect() const override { return false; }
};

// Keeps the base size operations.
class TestPassSize : public ImageModSize2 {
public:
    TestPassSize() : ImageModSize2("Test Pass", "") {}
    ImageMod* createInstance() const override { return new TestPassSize(); }
    bool fixesAspect() const override { return false; }
    bool locksAspect() const override { return false; }
};
