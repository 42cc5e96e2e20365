#include "mods/styles/LabCubeRoot.h"

// powf is not correctly rounded, so no other method of computing t^0.33333334 may simply
// replace it. But it strays from the float nearest to the exact power only where that power
// lies within 2^-9 of a unit in the last place of the midpoint between two floats (every
// float of [2^-7, 4) was checked). cubeRoot computes the power v in double precision to
// within 2^-36 of itself (the tabled power at the interval's middle times a three-term
// binomial series in |u| <= 2^-8, whose first dropped term is below 0.042 u^4), about 2^-12 of
// a unit of the float. When v - 2^-30 v and v + 2^-30 v round to the same float, so does
// every value between them (2^-30 v is 2^-7 to 2^-6 of a unit), the exact power and powf's
// working value among them, and that float is powf's; otherwise powf is asked, about one
// call in thirty, as is any t outside [2^-7, 4). A test compares every float of [2^-7, 4)
// with powf.

namespace lab {

namespace {
constexpr float kExponent = 0.33333334f;
}

CubeRootTable::CubeRootTable()
{
    const double y = kExponent;
    double c = 1.0;
    for (int k = 0; k < 3; ++k) {
        c *= (y - k) / (k + 1);
        series[k] = c;
    }
    for (int e = 0; e < kExponents; ++e)
        for (int j = 0; j < kSub; ++j) {
            Point& p = points[e * kSub + j];
            p.centre = std::ldexp(1.0 + (j + 0.5) / kSub, e + kFirstExponent - 127);
            p.inverse = 1.0 / p.centre;
            p.power = std::pow(p.centre, y);
        }
}

const CubeRootTable kCubeRootTable;

float cubeRootByPow(float t) { return std::pow(t, kExponent); }

} // namespace lab
