#include "mods/styles/LabCubeRoot.h"

// powf is not correctly rounded, so no other method of computing t^0.33333334 may simply
// replace it. But it strays from the float nearest to the exact power only where that power
// lies within 2^-9 of a unit in the last place of the midpoint between two floats (every
// float of [2^-7, 4) was checked). cubeRoots takes t = m (1 + u) with m the middle of t's
// interval (128 per octave, so |u| <= 2^-8; t - m is exact in float), the series
// (1 + u)^0.33333334 - 1 = s0 u + s1 u^2 + s2 u^3 in float (its first dropped term is below
// 0.042 u^4 = 2^-36.6; the roundings of 1 / m, u, the products and the sums add below
// 2^-31.5), and the power P (1 + series) as high + c, P = high + low tabled to 2^-48, c =
// high series + low + low series in float (rounding below 2^-32.6 P). So high + c lies within
// 2^-31 P of the exact power, 2^-7 of a unit of the float. Their float sum and the part the
// sum dropped (exact, high being far the larger) tell where high + c lies between two
// floats: unless it is within 2^-6 of a unit of the midpoint, every value within
// 2^-6 - 2^-9 units of it rounds to the same float, the exact power and powf's working value
// among them, and that float is powf's. Otherwise powf is asked, about one call in
// thirty-two, as is any t outside [2^-7, 4) and any sum that is a power of two. A test
// compares every float of [2^-7, 4) in every lane with powf.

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
        series[k] = static_cast<float>(c);
    }
    for (int e = 0; e < kExponents; ++e)
        for (int j = 0; j < kSub; ++j) {
            const double centre = std::ldexp(1.0 + (j + 0.5) / kSub, e + kFirstExponent - 127);
            const double power = std::pow(centre, y);
            Point& p = points[e * kSub + j];
            p.inverse = static_cast<float>(1.0 / centre);
            p.high = static_cast<float>(power);
            p.low = static_cast<float>(power - p.high);
            p.unused = 0.0f;
        }
}

const CubeRootTable kCubeRootTable;

float cubeRootByPow(float t) { return std::pow(t, kExponent); }

} // namespace lab
