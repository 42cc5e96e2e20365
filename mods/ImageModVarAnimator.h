#pragma once
// Hover-preview animators: each drives one parameter entry of its mod through a loop of
// key values counted in frames.

#include <cstdint>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class ModParameter;

class ImageModVarAnimator {
public:
    virtual ~ImageModVarAnimator() = default;
    // Writes the value for the frame into the target entry.
    virtual void apply(int32_t frame) = 0;
    virtual ModParameter* target() const = 0;

protected:
    ImageModVarAnimator() = default;
    ImageModVarAnimator(const ImageModVarAnimator&) = default;
    ImageModVarAnimator& operator=(const ImageModVarAnimator&) = default;
};

// Drives a Float value, a Curve's hue offset, or a Choice's selected index.
class ImageModVarAnimatorFloat : public ImageModVarAnimator {
public:
    GrowArray<float> keys;
    ModParameter* targetParameter = nullptr; // not owned
    int32_t period = 0;                      // frames per loop

    // Keys are the text's numbers; on a Choice the last key is repeated once.
    ImageModVarAnimatorFloat(ModParameter* target, const GrowString& keyText, int32_t period);

    void apply(int32_t frame) override;
    ModParameter* target() const override { return targetParameter; }
};

// Drives a Color through hue, saturation, value and alpha keys (read four at a time).
class ImageModVarAnimatorColorHSVA : public ImageModVarAnimator {
public:
    GrowArray<float> hueKeys;        // degrees
    GrowArray<float> saturationKeys; // 0..1
    GrowArray<float> valueKeys;      // 0..1
    GrowArray<float> alphaKeys;      // 0..1
    ModParameter* targetParameter = nullptr;
    int32_t period = 0;

    ImageModVarAnimatorColorHSVA(ModParameter* target, const GrowString& keyText, int32_t period);

    void apply(int32_t frame) override;
    ModParameter* target() const override { return targetParameter; }
};

// Moves the leading points of a Curve, one track of key positions per point.
class ImageModVarAnimatorCurve : public ImageModVarAnimator {
public:
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };

    GrowArray<GrowArray<Point>> tracks;
    ModParameter* targetParameter = nullptr;
    GrowArray<int32_t> periods; // track i loops over periods[i] frames

    // Text i gives track i as x y pairs; a text without a pair adds no track.
    ImageModVarAnimatorCurve(ModParameter* target, const GrowStringArray& texts, const GrowArray<int32_t>& periods);

    void apply(int32_t frame) override;
    ModParameter* target() const override { return targetParameter; }
};
