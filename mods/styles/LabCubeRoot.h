#pragma once
// The cube root of the Lab conversion, std::pow(t, 0.33333334f), with the very bits the
// library's powf gives, at a fraction of its cost.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lab {

// The tabled range [2^-7, 4) in 128 intervals per octave: each interval's middle c, 1 / c and
// c^0.33333334 in double precision, then the series of (1 + u)^0.33333334 - 1 in u.
struct CubeRootTable {
    static constexpr int kFirstExponent = 120; // the float exponent field of 2^-7
    static constexpr int kExponents = 9;
    static constexpr int kSubBits = 7;
    static constexpr int kSub = 1 << kSubBits;
    struct Point {
        double centre, inverse, power;
    };
    Point points[kExponents * kSub];
    double series[3];
    CubeRootTable();
};

extern const CubeRootTable kCubeRootTable;

// The library's powf, the form cubeRoot must match.
float cubeRootByPow(float t);

// std::pow(t, 0.33333334f) for every float t, bit for bit. See LabCubeRoot.cpp for why the
// result of the series can stand for powf's.
inline float cubeRoot(float t)
{
    using T = CubeRootTable;
    uint32_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    // The sign bit set, or an exponent outside the table: the library's own.
    const uint32_t octave = (bits >> 23) - uint32_t(T::kFirstExponent);
    if (octave >= uint32_t(T::kExponents))
        return cubeRootByPow(t);
    const T::Point& p = kCubeRootTable.points[octave * T::kSub + ((bits >> (23 - T::kSubBits)) & (T::kSub - 1))];
    const double* s = kCubeRootTable.series;
    const double u = (double(t) - p.centre) * p.inverse;
    const double v = p.power + p.power * (u * (s[0] + u * (s[1] + u * s[2])));
    // Every value within 2^-30 of v, which takes in the exact power and powf's own working
    // value, rounds to one float: that one. Otherwise v is near a midpoint: the library decides.
    const double margin = v * 0x1p-30;
    const float low = static_cast<float>(v - margin);
    const float high = static_cast<float>(v + margin);
    return low == high ? low : cubeRootByPow(t);
}

} // namespace lab
