#pragma once
// The spot masks: "Spot Mask 2" (a centre and a rim point as fractions of the frame) and
// the legacy "Spot Mask" (a centre in full-resolution pixels and a numeric radius).

#include "mods/ImageModSelector.h"
#include "mods/styles/ExactPowf.h"

// The centre and rim positions of a spot's "Points" entry as last seen. Dragging the centre
// alone carries the rim point along, so the radius stays.
class SpotPointsFollower {
public:
    // Called after "Points" changed: moves the rim point by the centre's offset when only the
    // centre moved, then remembers both. A list with fewer than two points is left alone.
    void follow(ModParameter* points);

private:
    float lastCenterX = 0.5f, lastCenterY = 0.5f;
    float lastRimX = 0.25f, lastRimY = 0.5f;
};

// The "Points" entry of a spot: centre (0.5, 0.5) and rim point (0.25, 0.5) as fractions of
// the picture, for the point control's radius tool.
ModParameter spotPointsEntry();

class ImageModSpotSelector : public ImageModSelector {
public:
    // amount and sharpness in percent, method 0 "Normal", 1 "Inverted".
    ImageModSpotSelector(float amount = 100.0f, float sharpness = 50.0f, int method = 0);

    ImageMod* createInstance() const override;
    void prepareMask(const MaskTarget& image, const ApplyContext* context) override;
    float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                     const RenderGeometry* geometry = nullptr) const override;
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                         const RenderGeometry* geometry = nullptr) const override;
    // Dragging the centre carries the rim point along.
    void parameterChanged(int32_t index) override;

    float maskAt(int32_t x, int32_t y) const;

    // Cached by prepareMask (pixels of the image being rendered).
    float amount = 1.0f, sharpness = 0.5f;
    float centerX = 0.0f, centerY = 0.0f, radius = 0.0f;
    bool inverted = false;

private:
    SpotPointsFollower pointsFollower;
};

class ImageModSpotSelectorLegacy : public ImageModSelector {
public:
    ImageModSpotSelectorLegacy(float amount = 100.0f, float radius = 1000.0f, float sharpness = 50.0f,
                               int method = 0);

    ImageMod* createInstance() const override;
    void prepareMask(const MaskTarget& image, const ApplyContext* context) override;
    float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                     const RenderGeometry* geometry = nullptr) const override;
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                         const RenderGeometry* geometry = nullptr) const override;

    float maskAt(int32_t x, int32_t y) const;

    float amount = 1.0f, radius = 1000.0f, sharpness = 0.5f, scale = 1.0f;
    float centerX = 0.0f, centerY = 0.0f;
    bool inverted = false;
};

// The shared spot fall-off: s = distance x distanceFactor, (1 - min(S(s, e), 1)) x amount
// with e = (1 - sharpness)^-1.68, inverted on request.
float spotMaskValue(float dx, float dy, float distanceFactor, float amount, float sharpness, bool inverted);
// The exponent e of the fall-off at a sharpness, and the fall-off with it worked out already
// (a render of many pixels computes it once; the value is the same).
float spotExponent(float sharpness);
float spotMaskValueWith(float dx, float dy, float distanceFactor, float amount, float exponent, bool inverted);
// spotMaskValueWith for the n pixels of a row, dx = x - centreX for x = 0 .. n - 1 and one dy,
// into out[x], the fall-off's powers of the row at once (power: std::pow(v, exponent)).
// scratch holds n floats.
void spotMaskRow(float centreX, float dy, int n, float distanceFactor, float amount, const exactpow::FixedPowf& power,
                 bool inverted, float* out, float* scratch);
// Where a spot's centre row lies on a row or halfway between two inside an image of the given
// height, twice it: rows y and that less y are as far above the centre as below, and their
// fall-off rows are the same to the bit. -1 elsewhere.
int spotMirrorRows(float centreY, int height);
