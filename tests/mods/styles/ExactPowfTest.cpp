#include "mods/styles/ExactPowf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "mods/tone_color/ColourLanesAvx2.h"
#include "platform/Parallel.h"
#include "tests/mods/tone_color/ToneTestSupport.h"
#include "tests/support/SanitizedBuild.h"

// The sanitizers make every power some ten times slower: their builds check every 16th float.
constexpr uint32_t kEveryFloat = SANITIZED_BUILD ? 16 : 1;

namespace {

using tonetest::bitsOf;
using tonetest::fromBits;

// Mismatches of the row form and the one-value form against std::pow over every stride-th
// float from `from` up to below `to`, with the first one found.
struct Count {
    std::atomic<uint64_t> wrong{0};
    std::atomic<uint32_t> first{0};
    void add(uint32_t b)
    {
        if (wrong.fetch_add(1) == 0)
            first = b;
    }
};

void compareOver(const exactpow::FixedPowf& power, uint32_t from, uint32_t to, uint32_t stride, Count& count)
{
    constexpr uint32_t chunk = 1u << 16;
    const uint32_t chunks = (to - from + chunk * stride - 1) / (chunk * stride);
    const float y = power.exponent();
    platform::parallelFor(0, int(chunks), [&](int c) {
        std::vector<float> x, out;
        x.reserve(chunk);
        for (uint64_t b = from + uint64_t(c) * chunk * stride; b < to && x.size() < chunk; b += stride)
            x.push_back(fromBits(uint32_t(b)));
        out.resize(x.size());
        power.row(x.data(), out.data(), std::ptrdiff_t(x.size()));
        for (size_t i = 0; i < x.size(); ++i) {
            const uint32_t expected = bitsOf(std::pow(x[i], y));
            if (bitsOf(out[i]) != expected || bitsOf(power(x[i])) != expected)
                count.add(bitsOf(x[i]));
        }
    });
}

// The exponents the grain, contrast, fall-off and gamma powers take, 2 (whose exact squares of
// 13-bit values sit on rounding midpoints) and the largest tabled: every float of the table.
TEST(FixedPowf, EveryFloatOfTheTableGivesThePowerFunctionsBits)
{
    const uint32_t from = bitsOf(0x1p-24f), to = bitsOf(2.0f);
    for (const float y : {1.35f, 0.34f, 2.0f, -1.68f, 0.45454547f, 16.0f}) {
        Count count;
        compareOver(exactpow::FixedPowf(y), from, to, kEveryFloat, count);
        EXPECT_EQ(count.wrong.load(), 0u) << "y " << y << ", first at x " << fromBits(count.first.load());
    }
}

// Exponents of every size up to the largest tabled, over a spread of the table and beyond it.
TEST(FixedPowf, AnyExponentGivesThePowerFunctionsBits)
{
    std::mt19937 random(61);
    std::uniform_real_distribution<float> exponent(-16.0f, 16.0f);
    const uint32_t from = bitsOf(0x1p-30f), to = bitsOf(8.0f);
    for (int k = 0; k < 48; ++k) {
        const float y = k < 8 ? float(k) * 0.25f + 0.125f : exponent(random);
        Count count;
        compareOver(exactpow::FixedPowf(y), from, to, 97 * kEveryFloat, count);
        EXPECT_EQ(count.wrong.load(), 0u) << "y " << y << ", first at x " << fromBits(count.first.load());
    }
}

// The largest float exponent from `from` towards `to` whose table takes four terms of its
// series, by halving the float range between them (from takes four, to six).
float lastOfFourTerms(float from, float to)
{
    uint32_t in = bitsOf(from), out = bitsOf(to); // both the same sign
    while (in + 1 != out && out + 1 != in) {
        const uint32_t mid = in / 2 + out / 2 + (in & out & 1);
        (exactpow::PowerTable(fromBits(mid), 0.0, 0.0, 4).terms == 4 ? in : out) = mid;
    }
    return fromBits(in);
}

// The table's own error as its bands allow for it, alone: with no error taken for the
// library's result, every power the table keeps must be x^y correctly rounded (long double's
// power to float), the others the library's. Bases at and beside every edge between the
// table's intervals, where the terms the series leaves out are largest, under the exponents
// at the ends of the range that takes four terms, the largest tabled and a few between.
TEST(FixedPowf, TheTablesOwnErrorIsWithinItsBands)
{
    const float up = lastOfFourTerms(4.0f, 5.0f), down = lastOfFourTerms(-0.1f, -1.0f);
    EXPECT_GT(up, 4.1f);
    EXPECT_LT(up, 4.3f);
    EXPECT_LT(down, -0.15f);
    EXPECT_GT(down, -0.3f);
    EXPECT_EQ(exactpow::PowerTable(std::nextafter(up, 5.0f), 0.0, 0.0, 4).terms, 6);
    EXPECT_EQ(exactpow::PowerTable(1.35f, 0.0, 0.0, 4).terms, 4);
    EXPECT_EQ(exactpow::PowerTable(1.35f, 0.0, 0.0).terms, 6);
    std::vector<float> x;
    for (int e = exactpow::PowerTable::kFirstOctave; e < exactpow::PowerTable::kFirstOctave + exactpow::PowerTable::kOctaves; ++e)
        for (int i = 0; i <= exactpow::PowerTable::kSub; ++i) {
            // Widest about the first edges, whose intervals' |u| is the largest.
            const uint32_t edge = bitsOf(std::ldexp(1.0f + float(i) / exactpow::PowerTable::kSub, e));
            const uint32_t beside = i <= 16 ? 2048 : 48;
            for (uint32_t b = edge - beside; b <= edge + beside; ++b)
                x.push_back(fromBits(b));
        }
    for (const float y : {up, down, 16.0f, -16.0f, 15.5f, -11.0f, 1.35f, -1.68f, 3.0f}) {
        for (const bool library : {false, true}) {
            const exactpow::FixedPowf power = library ? exactpow::FixedPowf(y) : exactpow::FixedPowf(y, 0.0, 0.0);
            std::vector<float> out(x.size());
            power.row(x.data(), out.data(), std::ptrdiff_t(x.size()));
            Count count;
            platform::parallelFor(0, int(x.size() / 4096 + 1), [&](int c) {
                for (size_t k = size_t(c) * 4096; k < std::min(x.size(), size_t(c + 1) * 4096); ++k) {
                    const uint32_t ours = bitsOf(out[k]), alone = bitsOf(power(x[k]));
                    const uint32_t theirs = bitsOf(std::pow(x[k], y));
                    const uint32_t exact = bitsOf(static_cast<float>(std::pow(static_cast<long double>(x[k]), static_cast<long double>(y))));
                    if (library ? (ours != theirs || alone != theirs)
                                : ((ours != exact && ours != theirs) || (alone != exact && alone != theirs)))
                        count.add(bitsOf(x[k]));
                }
            });
            EXPECT_EQ(count.wrong.load(), 0u) << "y " << y << (library ? "" : " with no error for the library")
                                              << ", first at x " << fromBits(count.first.load());
        }
    }
}

TEST(FixedPowf, AwkwardValuesAndRowsOfEveryLengthAreThePowerFunctions)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f,  -0.0f, 1e-45f,  1e-40f, 0x1p-126f,  0x1p-24f, 0x1.fffffep-25f, 0.5f,
                            1.0f,  0x1.fffffep0f, 2.0f, 3e38f, inf,  -inf, nan, -0.25f, -1.0f, 0x1.000002p0f};
    const float exponents[] = {0.0f, -0.0f, 1.0f, 0.5f, 2.0f, -1.0f, 1e-9f, 16.0f, 16.5f, -40.0f, inf, -inf, nan};
    for (const bool baseline : {false, true}) {
        for (const float y : exponents) {
            std::optional<lanes8::BaselineForced> forced;
            if (baseline)
                forced.emplace();
            const exactpow::FixedPowf power(y);
            for (const float x : values) {
                const float expected = std::pow(x, y);
                EXPECT_EQ(bitsOf(power(x)), bitsOf(expected)) << x << " ^ " << y;
            }
            // Rows of each length up to past a stretch, written over their own input.
            const size_t count = sizeof values / sizeof values[0];
            for (size_t n = 0; n <= 300; n += n < 12 ? 1 : 41) {
                std::vector<float> row(n);
                for (size_t i = 0; i < n; ++i)
                    row[i] = values[i % count];
                power.row(row.data(), row.data(), std::ptrdiff_t(n));
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(bitsOf(row[i]), bitsOf(std::pow(values[i % count], y))) << "row of " << n << " at " << i;
            }
        }
    }
}

// The two forms of a legacy gamma: 255 v^e, and 255 - 255 (1 - v)^e on the other side; with
// the largest exponents tabled, whose series leave out the largest terms.
TEST(FixedScaledPow, GammaFormsGiveTheBitsOfTheDoublePower)
{
    const uint32_t from = bitsOf(1e-6f), to = bitsOf(255.0f);
    constexpr uint32_t stride = 29 * kEveryFloat;
    for (const double e : {0.7692307692307693, 1.3, 2.2, 1.0 / 2.2, 0.1, 10.0, 1.0, 16.0, 12.5, -12.0, -16.0}) {
        for (const bool dark : {false, true}) {
            const double scale = dark ? -255.0 : 255.0, offset = dark ? 255.0 : 0.0;
            const exactpow::FixedScaledPow power(e, scale, offset);
            std::atomic<uint64_t> wrong{0};
            std::atomic<uint32_t> first{0};
            constexpr uint32_t chunk = 1u << 16;
            platform::parallelFor(0, int((to - from) / (chunk * stride) + 1), [&](int c) {
                for (uint64_t b = from + uint64_t(c) * chunk * stride, end = b + uint64_t(chunk) * stride; b <= to && b < end;
                     b += stride) {
                    const double v = static_cast<double>(fromBits(uint32_t(b)));
                    const double x = dark ? (255.0 - v) / 255.0 : v / 255.0;
                    const float expected = static_cast<float>(scale * std::pow(x, e) + offset);
                    if (bitsOf(power(x)) != bitsOf(expected) && wrong.fetch_add(1) == 0)
                        first = uint32_t(b);
                }
            });
            EXPECT_EQ(wrong.load(), 0u) << "e " << e << (dark ? " dark" : "") << ", first at " << fromBits(first.load());
        }
    }
    const double awkward[] = {0.0, -0.0, 1e-310, 1.0, 1.0000000000000002, 2.0, -0.5,
                              std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    const exactpow::FixedScaledPow power(2.2, 255.0, 0.0);
    for (const double x : awkward) {
        const float expected = static_cast<float>(255.0 * std::pow(x, 2.2) + 0.0);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(power(x))) << x;
        else
            EXPECT_EQ(bitsOf(power(x)), bitsOf(expected)) << x;
    }
}

// A legacy gamma's samples, held and scaled as it writes them, through the row form, in place:
// every 29th float of 0 up to past 255 in rows of 4096, then awkward samples in rows of every
// length up to past a stretch.
TEST(FixedScaledPow, SampleRowsGiveTheBitsOfTheWrittenGamma)
{
    struct Form {
        double top;
        bool fromTop;
        double scale, offset;
    };
    const Form forms[] = {{255.0, false, 255.0, 0.0}, {HUGE_VAL, false, 255.0, 0.0}, {255.0, true, -255.0, 255.0}};
    const auto written = [](float s, const Form& f, double e) {
        const double v = s > 0 ? (s < f.top ? static_cast<double>(s) : f.top) : 0.0;
        const double x = f.fromTop ? (255.0 - v) / 255.0 : v / 255.0;
        return static_cast<float>(f.scale * std::pow(x, e) + f.offset);
    };
    const uint32_t to = bitsOf(300.0f);
    constexpr uint32_t stride = 29 * kEveryFloat;
    constexpr int kRow = 4096;
    // The four-lane form where the processor has it, and the plain one.
    for (const bool baseline : {false, true}) {
        for (const double e : {0.7692307692307693, 1.3, 2.2, 1.0 / 2.2, 0.1, 10.0, 1.0, 1.0 / 1.05, 16.0, -16.0}) {
            for (const Form& f : forms) {
                std::optional<lanes8::BaselineForced> forced;
                if (baseline)
                    forced.emplace();
                const exactpow::FixedScaledPow power(e, f.scale, f.offset);
                Count count;
                platform::parallelFor(0, int(to / (uint64_t(kRow) * stride) + 1), [&](int r) {
                    std::vector<float> row(kRow);
                    const uint64_t start = uint64_t(r) * kRow * stride;
                    for (int i = 0; i < kRow; ++i)
                        row[size_t(i)] = fromBits(uint32_t(std::min<uint64_t>(start + uint64_t(i) * stride, to)));
                    const std::vector<float> samples = row;
                    power.sampleRow(row.data(), row.data(), kRow, f.top, f.fromTop);
                    for (int i = 0; i < kRow; ++i)
                        if (bitsOf(row[size_t(i)]) != bitsOf(written(samples[size_t(i)], f, e)))
                            count.add(bitsOf(samples[size_t(i)]));
                });
                EXPECT_EQ(count.wrong.load(), 0u) << "e " << e << " top " << f.top << (f.fromTop ? " from the top" : "")
                                                  << (baseline ? ", plain form" : "") << ", first at "
                                                  << fromBits(count.first.load());
            }
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float awkward[] = {0.0f, -0.0f, 1e-45f, 1e-40f, 0x1p-126f, 1e-6f, 0.5f, 1.0f, 254.99998f, 255.0f, 255.00002f,
                             300.0f, 3e38f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), -0.25f, -300.0f, 128.0f};
    const size_t count = sizeof awkward / sizeof awkward[0];
    for (const bool baseline : {false, true}) {
        for (const double e : {2.2, 1.0 / 2.2, 0.0, -1.5}) {
            for (const Form& f : forms) {
                std::optional<lanes8::BaselineForced> forced;
                if (baseline)
                    forced.emplace();
                const exactpow::FixedScaledPow power(e, f.scale, f.offset);
                for (size_t n = 0; n <= 300; n += n < 12 ? 1 : 41) {
                    std::vector<float> row(n);
                    for (size_t i = 0; i < n; ++i)
                        row[i] = awkward[i % count];
                    power.sampleRow(row.data(), row.data(), std::ptrdiff_t(n), f.top, f.fromTop);
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_EQ(bitsOf(row[i]), bitsOf(written(awkward[i % count], f, e)))
                            << "row of " << n << " at " << i << ", sample " << awkward[i % count] << ", e " << e;
                }
            }
        }
    }
}

// powRow against the library's own calls, times the scale, in rows of `chunk` values.
template <typename Fill>
void comparePowRows(int rows, float scale, Fill fill, Count& count)
{
    constexpr size_t chunk = 1u << 14;
    platform::parallelFor(0, rows, [&](int r) {
        std::vector<float> x(chunk), y(chunk), out(chunk);
        fill(r, x, y);
        exactpow::powRow(x.data(), y.data(), out.data(), std::ptrdiff_t(chunk), scale);
        for (size_t i = 0; i < chunk; ++i)
            if (bitsOf(out[i]) != bitsOf(std::pow(x[i], y[i]) * scale))
                count.add(bitsOf(x[i]));
    });
}

// One exponent per row and every 13th float of 2^-30 up to 8 under it; then pairs as the tonal
// grain makes them, a base up to a little past 1 under an exponent of 0 up to 4, and pairs of
// any size.
TEST(PowRow, ExponentsThatChangeFromValueToValueGiveThePowerFunctionsBits)
{
    const uint32_t from = bitsOf(0x1p-30f), to = bitsOf(8.0f);
    const uint32_t stride = 13 * kEveryFloat;
    const float exponents[] = {1.35f, 0.34f, 2.0f, 1.0f, 0.5f, 3.0f, -1.68f, 0.45454547f, 16.0f, -16.0f, 1e-9f,
                               0.999999f, 1.000001f, 2.4f, 0.1f, 7.77f, -0.3f, 12.5f};
    for (const float y : exponents) {
        Count count;
        const int rows = int((to - from) / (uint64_t(1u << 14) * stride) + 1);
        comparePowRows(rows, 255.0f, [&](int r, std::vector<float>& x, std::vector<float>& e) {
            for (size_t i = 0; i < x.size(); ++i) {
                x[i] = fromBits(uint32_t(std::min<uint64_t>(from + (uint64_t(r) * x.size() + i) * stride, to)));
                e[i] = y;
            }
        }, count);
        EXPECT_EQ(count.wrong.load(), 0u) << "y " << y << ", first at x " << fromBits(count.first.load());
    }
    Count tonal, any;
    const int rows = SANITIZED_BUILD ? 256 : 4096;
    comparePowRows(rows, 255.0f, [](int r, std::vector<float>& x, std::vector<float>& e) {
        std::mt19937 random(uint32_t(r) + 1);
        std::uniform_real_distribution<float> base(0.0f, 1.05f), power(0.0f, 4.0f);
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = base(random);
            e[i] = power(random);
        }
    }, tonal);
    EXPECT_EQ(tonal.wrong.load(), 0u) << "tonal pairs, first at x " << fromBits(tonal.first.load());
    comparePowRows(rows, 1.0f, [](int r, std::vector<float>& x, std::vector<float>& e) {
        std::mt19937 random(uint32_t(r) + 7);
        std::uniform_real_distribution<float> octave(-40.0f, 40.0f), power(-20.0f, 20.0f);
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = std::exp2(octave(random));
            e[i] = power(random);
        }
    }, any);
    EXPECT_EQ(any.wrong.load(), 0u) << "pairs of any size, first at x " << fromBits(any.first.load());
}

// Bases and exponents the table cannot take, each beside every other, in rows of every length
// up to past a stretch, written over the bases and over the exponents.
TEST(PowRow, AwkwardPairsAndRowsOfEveryLengthAreThePowerFunctions)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 1e-45f, 1e-40f, 0x1p-126f, 0.5f, 1.0f, 0x1.fffffep0f, 2.0f, 3e38f, inf, -inf,
                            nan, -0.25f, -1.0f, 0x1.000002p0f, 255.0f, 1e-30f};
    const float exponents[] = {0.0f, -0.0f, 1.0f, 0.5f, 2.0f, -1.0f, 1e-9f, 16.0f, 16.5f, -40.0f, inf, -inf, nan, 200.0f};
    const size_t nx = sizeof values / sizeof values[0], ny = sizeof exponents / sizeof exponents[0];
    for (const bool baseline : {false, true}) {
        for (size_t n = 0; n <= 300; n += n < 12 ? 1 : 41) {
            std::optional<lanes8::BaselineForced> forced;
            if (baseline)
                forced.emplace();
            for (const int target : {0, 1, 2}) {
                std::vector<float> x(n), y(n), out(n);
                for (size_t i = 0; i < n; ++i) {
                    x[i] = values[i % nx];
                    y[i] = exponents[(i / nx + i) % ny];
                }
                float* into = target == 0 ? out.data() : (target == 1 ? x.data() : y.data());
                const std::vector<float> bases = x, powers = y;
                exactpow::powRow(x.data(), y.data(), into, std::ptrdiff_t(n), 255.0f);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(bitsOf(into[i]), bitsOf(std::pow(bases[i], powers[i]) * 255.0f))
                        << "row of " << n << " at " << i << ": " << bases[i] << " ^ " << powers[i];
            }
        }
    }
}

// Bases known ahead: the 256 levels of an 8-bit photo as the tonal grain takes them (level /
// 255), and a table with awkward bases among them, each under every exponent of the tonal
// grain's range and awkward ones, in rows of every length, written elsewhere and over the
// exponents; both forms.
TEST(PowRow, KnownBasesGiveThePowerFunctionsBits)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float levels[256], awkward[256];
    for (int k = 0; k < 256; ++k)
        levels[k] = float(k) / 255.0f;
    const float odd[] = {0.0f, -0.0f, 1e-45f, 1e-40f, 0x1p-126f, 1.0f, 3e38f, inf, -inf, nan, -0.25f, 1e-30f, 7.5f};
    for (int k = 0; k < 256; ++k)
        awkward[k] = k < int(sizeof odd / sizeof odd[0]) ? odd[k]
                                                         : std::exp2(float(k % 60) - 30.0f) * (1.0f + float(k) / 512.0f);
    const exactpow::KnownBases tables[] = {exactpow::KnownBases(levels, 256), exactpow::KnownBases(awkward, 256),
                                           exactpow::KnownBases(levels, 3)};
    const float exponents[] = {0.0f, -0.0f, 1.0f,  0.5f,   2.0f, -1.0f, -1.5f,
                               1e-9f, 16.0f, 16.5f, -16.0f, inf,  -inf,  nan};
    const size_t ny = sizeof exponents / sizeof exponents[0];
    for (const bool baseline : {false, true}) {
        std::optional<lanes8::BaselineForced> forced;
        if (baseline)
            forced.emplace();
        for (size_t t = 0; t < 3; ++t) {
            const exactpow::KnownBases& bases = tables[t];
            // Every level under a spread of the grain's exponents, 0 up to 4.
            std::mt19937 random(uint32_t(t) + 11);
            std::uniform_real_distribution<float> power(0.0f, 4.0f);
            const size_t n = SANITIZED_BUILD ? 1u << 16 : 1u << 22;
            std::vector<uint8_t> which(n);
            std::vector<float> y(n), out(n);
            for (size_t i = 0; i < n; ++i) {
                which[i] = uint8_t(i * 7 + i / 256);
                y[i] = power(random);
            }
            exactpow::powRow(bases, which.data(), y.data(), out.data(), std::ptrdiff_t(n), 255.0f);
            size_t wrong = 0;
            for (size_t i = 0; i < n; ++i)
                wrong += bitsOf(out[i]) != bitsOf(std::pow(bases.base(which[i]), y[i]) * 255.0f);
            EXPECT_EQ(wrong, 0u) << "table " << t << (baseline ? ", baseline" : "");
            // Awkward exponents, rows of every length, out over the exponents or not.
            for (size_t m = 0; m <= 300; m += m < 12 ? 1 : 41)
                for (const bool over : {false, true}) {
                    std::vector<uint8_t> w(m);
                    std::vector<float> e(m), into(m);
                    for (size_t i = 0; i < m; ++i) {
                        w[i] = uint8_t(i * 37 % 256);
                        e[i] = exponents[(i / 7 + i) % ny];
                    }
                    const std::vector<float> powers = e;
                    float* target = over ? e.data() : into.data();
                    exactpow::powRow(bases, w.data(), e.data(), target, std::ptrdiff_t(m), 255.0f);
                    for (size_t i = 0; i < m; ++i)
                        ASSERT_EQ(bitsOf(target[i]), bitsOf(std::pow(bases.base(w[i]), powers[i]) * 255.0f))
                            << "table " << t << ", row of " << m << " at " << i << ": " << bases.base(w[i]) << " ^ "
                            << powers[i];
                }
        }
    }
}

// Values that are levels over 255 (a photo from an 8-bit file, or 255 less one, over 255):
// stretches of them only, stretches with one value a float beside a level, with -0 for +0, or
// not a number, under the tonal grain's exponents and awkward ones; written elsewhere, over
// the bases and over the exponents; both forms.
TEST(PowRow, LevelsOver255AmongTheValuesGiveThePowerFunctionsBits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float awkward[] = {0.0f, -0.0f, 1.0f, 0.5f, 2.0f, -1.0f, 1e-9f, 16.0f, 16.5f, -16.0f, nan};
    for (const bool baseline : {false, true}) {
        std::optional<lanes8::BaselineForced> forced;
        if (baseline)
            forced.emplace();
        for (const int odd : {0, 1, 2, 3}) {
            for (const int target : {0, 1, 2}) {
                const size_t n = 2003;
                std::mt19937 random(uint32_t(odd * 3 + target) + 5);
                std::uniform_real_distribution<float> power(0.0f, 4.0f);
                std::vector<float> x(n), y(n), out(n);
                for (size_t i = 0; i < n; ++i) {
                    x[i] = float((i * 7 + i / 256) % 256) / 255.0f;
                    y[i] = i % 13 == 0 ? awkward[(i / 13) % (sizeof awkward / sizeof awkward[0])] : power(random);
                }
                // One value in some stretches is not a level over 255, under an odd power (of
                // which -0 and +0 have powers of opposite signs).
                for (size_t i = 100; i < n; i += 700) {
                    y[i] = (i / 700) % 2 ? 1.0f : -1.0f;
                    if (odd == 1)
                        x[i] = std::nextafter(x[i], 2.0f);
                    else if (odd == 2)
                        x[i] = -0.0f;
                    else if (odd == 3)
                        x[i] = nan;
                }
                float* into = target == 0 ? out.data() : (target == 1 ? x.data() : y.data());
                const std::vector<float> bases = x, powers = y;
                exactpow::powRow(x.data(), y.data(), into, std::ptrdiff_t(n), 255.0f);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(bitsOf(into[i]), bitsOf(std::pow(bases[i], powers[i]) * 255.0f))
                        << "case " << odd << ", target " << target << (baseline ? ", baseline" : "") << " at " << i
                        << ": " << bases[i] << " ^ " << powers[i];
            }
        }
    }
}

} // namespace
