#pragma once
// The cube with the bits of std::pow(v, 3) at a fraction of its cost, for the S-curve that
// Discolor takes at every pixel.

#include <cmath>
#include <cstdint>
#include <cstring>

// std::pow(v, 3.0f), bit for bit. The cube in double precision is within 2^-52 of the exact
// power; glibc's powf rounds to float a double within about (1.3 |3 log2 v| 2^-33 + 2^-34)
// of it. Where the whole interval around the cube of (|3 log2 v| + 1) 2^-31, well above both
// errors, rounds to one float, that is powf's float too; elsewhere (about one value in ten
// of 0..1, and v below 2^-40, above 2^40, negative or not a number) std::pow is asked. On
// this library the band holds with ten times less room; a test compares every float up to 2.
inline float exactCube(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if (bits < 0x2b800000u || bits >= 0x53800000u) // 2^-40, 2^40; negative values are above
        return std::pow(v, 3.0f);
    const double d = v;
    const double cube = d * d * d;
    // |log2 v| < |e| + 1 for the unbiased exponent e.
    const int e = int(bits >> 23) - 127;
    const double band = (3.0 * ((e < 0 ? -e : e) + 1) + 1.0) * 4.656612873077392578125e-10; // 2^-31
    const float low = static_cast<float>(cube - cube * band);
    const float high = static_cast<float>(cube + cube * band);
    return low == high ? low : std::pow(v, 3.0f);
}
