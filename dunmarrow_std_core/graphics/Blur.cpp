// Shared ramps and the box blurs of integer images.

#include "dunmarrow_std_core/graphics/Blur.h"

#include <cmath>

float powerSCurve(float a, float b)
{
    if (!(a > 0.0f))
        return 0.0f;
    if (a < 0.5f)
        return 0.5f * std::pow(2.0f * a, b);
    if (a >= 1.0f)
        return 1.0f;
    return 1.0f - 0.5f * std::pow(2.0f - 2.0f * a, b);
}
