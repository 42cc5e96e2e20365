// The tabled powers against the library's own calls they stand for, on one thread: a row of
// 4M grain-like values in 0..1 raised to one exponent, and a legacy gamma's double power,
// one value at a time and over a row of samples, and powers of an exponent per value.
// Counters: "ours_ms" the tabled form, "yardstick_ms" the library's calls, "ratio" the two.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/SideBySide.h"
#include "mods/styles/ExactPowf.h"

namespace {

constexpr int kValues = 1 << 22;

std::vector<float> values()
{
    std::vector<float> v(kValues);
    uint32_t state = 61;
    for (float& x : v) {
        state = state * 1664525u + 1013904223u;
        x = float(state >> 8) * 0x1p-24f; // 0..1 in steps of 2^-24
    }
    return v;
}

void BM_PowfOfOneExponent(benchmark::State& state)
{
    const std::vector<float> x = values();
    std::vector<float> out(x.size());
    const float y = 1.35f;
    const exactpow::FixedPowf power(y);
    benchside::sideBySide(
        state,
        [&] {
            power.row(x.data(), out.data(), std::ptrdiff_t(x.size()));
            benchmark::DoNotOptimize(out.data());
            return true;
        },
        [&] {
            for (size_t i = 0; i < x.size(); ++i)
                out[i] = std::pow(x[i], y);
            benchmark::DoNotOptimize(out.data());
            return true;
        });
}
BENCHMARK(BM_PowfOfOneExponent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GammaDoublePower(benchmark::State& state)
{
    const std::vector<float> v = values();
    std::vector<double> x(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        x[i] = double(v[i] * 255.0f) / 255.0;
    std::vector<float> out(x.size());
    const double e = 0.7692307692307693;
    const exactpow::FixedScaledPow power(e, 255.0, 0.0);
    benchside::sideBySide(
        state,
        [&] {
            for (size_t i = 0; i < x.size(); ++i)
                out[i] = power(x[i]);
            benchmark::DoNotOptimize(out.data());
            return true;
        },
        [&] {
            for (size_t i = 0; i < x.size(); ++i)
                out[i] = static_cast<float>(255.0 * std::pow(x[i], e) + 0.0);
            benchmark::DoNotOptimize(out.data());
            return true;
        });
}
BENCHMARK(BM_GammaDoublePower)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A legacy gamma's row of float samples, held to 0..255 and raised from the top, as the
// look's later stages hand it over (fractions of levels).
void BM_GammaSampleRow(benchmark::State& state)
{
    const std::vector<float> v = values();
    std::vector<float> s(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        s[i] = v[i] * 260.0f - 2.0f;
    std::vector<float> out(s.size());
    const double e = 1.0 / (2.0 - 1.3);
    const exactpow::FixedScaledPow power(e, -255.0, 255.0);
    benchside::sideBySide(
        state,
        [&] {
            power.sampleRow(s.data(), out.data(), std::ptrdiff_t(s.size()), 255.0, true);
            benchmark::DoNotOptimize(out.data());
            return true;
        },
        [&] {
            for (size_t i = 0; i < s.size(); ++i) {
                const double held = s[i] > 0.0f ? (s[i] < 255.0f ? double(s[i]) : 255.0) : 0.0;
                out[i] = static_cast<float>(255.0 - 255.0 * std::pow((255.0 - held) / 255.0, e));
            }
            benchmark::DoNotOptimize(out.data());
            return true;
        });
}
BENCHMARK(BM_GammaSampleRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Exponents of 0.5 up to 2.5, one per value, as the tonal grain's are.
std::vector<float> exponents()
{
    std::vector<float> y(kValues);
    uint32_t seed = 17;
    for (float& e : y) {
        seed = seed * 1664525u + 1013904223u;
        e = 0.5f + float(seed >> 8) * 0x1p-23f;
    }
    return y;
}

// Powers whose exponent changes from value to value, as the tonal grain's do: bases of 0..1
// under exponents of 0.5 up to 2.5.
void BM_PowfOfEachExponent(benchmark::State& state)
{
    const std::vector<float> x = values();
    const std::vector<float> y = exponents();
    std::vector<float> out(x.size());
    benchside::sideBySide(
        state,
        [&] {
            exactpow::powRow(x.data(), y.data(), out.data(), std::ptrdiff_t(x.size()), 255.0f);
            benchmark::DoNotOptimize(out.data());
            return true;
        },
        [&] {
            for (size_t i = 0; i < x.size(); ++i)
                out[i] = std::pow(x[i], y[i]) * 255.0f;
            benchmark::DoNotOptimize(out.data());
            return true;
        });
}
BENCHMARK(BM_PowfOfEachExponent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same powers a row at a time, as the tonal grain takes a row of 6000 pixels' samples
// from a buffer that stays in the cache: 18000 values, every row of the 4M in turn through it.
void BM_PowfOfEachExponentByRow(benchmark::State& state)
{
    const std::vector<float> x = values();
    const std::vector<float> y = exponents();
    constexpr size_t kRow = 18000;
    std::vector<float> out(kRow);
    benchside::sideBySide(
        state,
        [&] {
            for (size_t r = 0; r + kRow <= x.size(); r += kRow)
                exactpow::powRow(x.data() + r, y.data() + r, out.data(), std::ptrdiff_t(kRow), 255.0f);
            benchmark::DoNotOptimize(out.data());
            return true;
        },
        [&] {
            for (size_t r = 0; r + kRow <= x.size(); r += kRow)
                for (size_t i = 0; i < kRow; ++i)
                    out[i] = std::pow(x[r + i], y[r + i]) * 255.0f;
            benchmark::DoNotOptimize(out.data());
            return true;
        });
}
BENCHMARK(BM_PowfOfEachExponentByRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same powers of bases known ahead: the 256 levels of an 8-bit photo over 255, as the
// tonal grain takes a row of whole levels.
void BM_PowfOfKnownBases(benchmark::State& state)
{
    const size_t n = values().size();
    float levels[256];
    for (int k = 0; k < 256; ++k)
        levels[k] = float(k) / 255.0f;
    const exactpow::KnownBases bases(levels, 256);
    std::vector<uint8_t> which(n);
    std::vector<float> y(n), out(n);
    uint32_t seed = 17;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        y[i] = 0.5f + float(seed >> 8) * 0x1p-23f;
        which[i] = uint8_t((i * 7 + i / 3) % 256);
    }
    benchside::sideBySide(
        state,
        [&] {
            exactpow::powRow(bases, which.data(), y.data(), out.data(), std::ptrdiff_t(n), 255.0f);
            benchmark::DoNotOptimize(out.data());
            return true;
        },
        [&] {
            for (size_t i = 0; i < n; ++i)
                out[i] = std::pow(levels[which[i]], y[i]) * 255.0f;
            benchmark::DoNotOptimize(out.data());
            return true;
        });
}
BENCHMARK(BM_PowfOfKnownBases)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
