#pragma once
// Powers of one exponent with the C library's own bits at a fraction of its cost, for the
// legacy effects that raise every sample, or every grain value, to a power fixed per render.
//
// The library's powf rounds to float a double within (1.83 |y log2 x| ln 2 2^-33 + 1.69 2^-34)
// of x^y, relative (the error analysis it is built on); its double pow is within 0.52 of a
// double's last place. Here x^y comes from a table of 128 points per octave, made once per
// exponent, and a series of four or six terms: within 2^-44 of x^y for most exponents, within
// 2^-38.6 for the largest. It is kept where the whole band that holds the library's error
// twice over, with this one, rounds to one value; elsewhere (a few powers in a hundred), and
// wherever x is outside the table or the exponent is above 16 in size, the library itself is
// asked. So every result is the library's; the tests compare every float of the table's range
// for the exponents the effects use.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace exactpow {

// The table of one exponent. Octaves from 2^kFirstOctave up to 2^(kFirstOctave + kOctaves).
struct PowerTable {
    static constexpr int kFirstOctave = -24;
    static constexpr int kOctaves = 25;
    static constexpr int kSubBits = 7;
    static constexpr int kSub = 1 << kSubBits;
    // Within an interval of x: x^y = power (1 + u)^y with u = m inverse - 1 for the mantissa m
    // of x (|u| < 2^-8, exact for a float), and any value within v (1 -/+ band) rounds as the
    // library's result would.
    struct Entry {
        double power;
        float inverse;
        float band;
    };
    std::vector<Entry> entries; // empty where the exponent is not tabled
    double series[6];           // (1 + u)^y - 1 = u (s0 + u (s1 + ...))
    // The terms of the series the bands allow for: 4 where the table was made with
    // fewestTerms 4 and the other two are negligible, else 6. A form may take more.
    int terms = 6;

    // relativeError: what the library's own result may be off by at |y log2 x| = t, as
    // a + b t; the band is twice it, with this table's own error.
    PowerTable(double y, double a, double b, int fewestTerms = 6);
};

// std::pow(x, y) for float x and one float y, bit for bit.
class FixedPowf {
public:
    explicit FixedPowf(float y);
    // The same with another error for the library's result, a + b |y log2 x|: with none, the
    // tests see this code's own error alone, every power kept being x^y correctly rounded.
    FixedPowf(float y, double a, double b);

    float operator()(float x) const
    {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        // Negative values, zero, subnormals, infinities and NaN all fall outside the table.
        const uint32_t slot = (bits >> (23 - PowerTable::kSubBits)) - kFirstSlot;
        if (slot >= table.entries.size())
            return std::pow(x, y);
        const PowerTable::Entry& e = table.entries[slot];
        const uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
        float m;
        std::memcpy(&m, &mantissaBits, sizeof m);
        const double u = static_cast<double>(m) * static_cast<double>(e.inverse) - 1.0;
        const double* s = table.series;
        const double v = e.power + e.power * (u * (s[0] + u * (s[1] + u * (s[2] + u * (s[3] + u * (s[4] + u * s[5]))))));
        const double spread = v * static_cast<double>(e.band);
        const float low = static_cast<float>(v - spread);
        const float high = static_cast<float>(v + spread);
        return low == high ? low : std::pow(x, y);
    }

    // out[i] = std::pow(x[i], y); out may be x. The fast form: eight at a time where the
    // processor has AVX2 (one value at a time costs about what the library's call does).
    void row(const float* x, float* out, std::ptrdiff_t n) const;

    float exponent() const { return y; }

private:
    static constexpr uint32_t kFirstSlot = uint32_t(127 + PowerTable::kFirstOctave) << PowerTable::kSubBits;
    float y;
    PowerTable table;
};

// out[i] = std::pow(x[i], y[i]) * scale for float x and y, with the library's bits: a power
// whose exponent changes from value to value (the tonal grain's, one per pixel). Where the
// processor has AVX2, eight at a time: log2 x from a table of 128 points per octave and a
// series, 2^(y log2 x) from a table of 64 points and a series, within about 2^-37 of x^y,
// kept where the band of the library's error twice over, with this one, rounds to one value;
// the library answers elsewhere (a few in a hundred), and for x that is not a positive normal
// number, y not a number or above 16 in size, and results outside the normal floats.
// out may be x or y.
void powRow(const float* x, const float* y, float* out, std::ptrdiff_t n, float scale);

// Up to 256 bases known before a row (the levels of an 8-bit photo), each with its log2 to
// double precision, so that powers of them skip working out the logarithm.
class KnownBases {
public:
    // Places from count up to 256 hold +0.
    KnownBases(const float* bases, int count);
    float base(int i) const { return values[i]; }
    const float* baseData() const { return values; }
    // log2 of each base that is a positive normal number, -infinity for +0, not-a-number for
    // the others (which the library answers).
    const double* logData() const { return logs; }

private:
    float values[256];
    double logs[256];
};

// The 256 levels of an 8-bit photo over 255, k / 255 in single precision.
const KnownBases& levelBases();

// out[i] = std::pow(bases.base(which[i]), y[i]) * scale, as powRow has it. out may be y.
void powRow(const KnownBases& bases, const uint8_t* which, const float* y, float* out, std::ptrdiff_t n,
            float scale);

// static_cast<float>(scale * std::pow(x, y) + offset) for double x and one double y, with
// std::pow in double, bit for bit: the form a legacy gamma takes of each sample.
class FixedScaledPow {
public:
    FixedScaledPow(double y, double scale, double offset);

    float operator()(double x) const
    {
        // 1 to any power is 1, whose result the offset may take back to about 0.
        if (x == 1.0)
            return static_cast<float>(scale * 1.0 + offset);
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const uint64_t slot = (bits >> (52 - PowerTable::kSubBits)) - kFirstSlot;
        if (slot >= table.entries.size())
            return byLibrary(x);
        const PowerTable::Entry& e = table.entries[size_t(slot)];
        const uint64_t mantissaBits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
        double m;
        std::memcpy(&m, &mantissaBits, sizeof m);
        // Not exact for a double's mantissa, but within 2^-53 of the exact u.
        const double u = m * static_cast<double>(e.inverse) - 1.0;
        const double* s = table.series;
        const double v = e.power + e.power * (u * (s[0] + u * (s[1] + u * (s[2] + u * (s[3] + u * (s[4] + u * s[5]))))));
        const double spread = v * static_cast<double>(e.band);
        // scale * v + offset is monotonic in v: the floats at both ends of the band.
        const float low = static_cast<float>(scale * (v - spread) + offset);
        const float high = static_cast<float>(scale * (v + spread) + offset);
        return low == high ? low : byLibrary(x);
    }

    // out[i] = (*this)(x) for x = (fromTop ? 255 - v : v) / 255 in double, v the sample s[i]
    // held to 0..top (not-a-number as 0): a legacy gamma's samples, four at a time where the
    // processor has AVX2. out may be s.
    void sampleRow(const float* s, float* out, std::ptrdiff_t n, double top, bool fromTop) const;

    // The base that sampleRow takes sample s to.
    static double baseOf(float s, double top, bool fromTop)
    {
        const double v = s > 0 ? (s < top ? static_cast<double>(s) : top) : 0.0;
        return fromTop ? (255.0 - v) / 255.0 : v / 255.0;
    }

private:
    static constexpr uint64_t kFirstSlot = uint64_t(1023 + PowerTable::kFirstOctave) << PowerTable::kSubBits;
    float byLibrary(double x) const { return static_cast<float>(scale * std::pow(x, y) + offset); }
    double y, scale, offset;
    PowerTable table;
};

} // namespace exactpow
