#pragma once
// The frame and centre of the effects whose strength grows with the distance from a point
// (Vignette, Circular Blur), and the S-curve that strength follows.

#include <cstdint>
#include <limits>

#include "mods/ImageMod.h"
#include "mods/styles/ExactPowf.h"

struct FalloffFrame {
    int64_t width = 0;   // the output less its border band; the image without a geometry
    int64_t height = 0;
    int64_t centreX = 0; // the centre in the rendered image's pixels
    int64_t centreY = 0;
};

// The frame of an image of that size and scale in the render's context, centred on the
// frame's middle, or on the point of the "Center" entry (a Pixel value in full-resolution
// pixels) when one is placed: its first position is not (-1, -1) and is a finite number.
FalloffFrame falloffFrame(int32_t imageWidth, int32_t imageHeight, float imageScale,
                          const ApplyContext* context, const ModParameter* centreEntry);

// The curve's exponent (1 - falloff x 0.01)^-1.68 in single precision, the falloff held
// to 0..100 (a value that is not a number counts as 0): 1 at 0, +infinity at 100.
float falloffExponent(float falloffPercent);

// 0 for t not above 0, else min(powerSCurve(t x 1.05, k), 1).
float falloffWeight(float t, float k);

// falloffWeight(t[i], k) for a row of n, bit for bit, with the powers from k's table;
// scratch holds 2n floats.
void falloffWeights(const float* t, float* out, int n, const exactpow::FixedPowf& power, float* scratch);

// The reach D: the frame's half-diagonal times the factor.
float falloffReach(const FalloffFrame& frame, float factor);

// d / reach, with a reach of 0 (Radius 0) giving +infinity for d > 0 and 0 at the centre,
// as the float division does, without dividing by zero.
inline float distanceRatio(float d, float reach)
{
    if (reach > 0.0f)
        return d / reach;
    return d > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
}
