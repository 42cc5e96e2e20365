#include "mods/styles/ImageModLabCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/Curve.h"
#include "mods/styles/LegacySupport.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

// A pixel through Lab and back written out the plain way, one sample after another, with the
// library's powf for the cube root: the form the four-pixel loop is held to bit for bit.
// A null curve is one left straight (the render skips those).
struct LabCurvesByHand {
    const Curve* curveL;
    const Curve* curveA;
    const Curve* curveB;

    static float f(float t)
    {
        return t > 0.008856f ? std::pow(t, 0.33333334f) : static_cast<float>(7.787f * t + 0.13793103448275862);
    }

    static float g(float t)
    {
        const float cube = t * t * t;
        return cube > 0.008856f ? cube : static_cast<float>((t - 0.13793103448275862) * 0.1284191601386927);
    }

    template <typename T>
    void pixel(T* px) const
    {
        const double dr = legacy::unitOf(px[0]), dg = legacy::unitOf(px[1]), db = legacy::unitOf(px[2]);
        const float X = static_cast<float>((0.412453 * dr + 0.35758 * dg + 0.180423 * db) * 1.0521265581994328);
        const float Y = static_cast<float>(0.212671 * dr + 0.71516 * dg + 0.072169 * db);
        const float Z = static_cast<float>((0.019334 * dr + 0.119193 * dg + 0.950227 * db) * 0.9184811261313391);
        const float fX = f(X), fY = f(Y), fZ = f(Z);
        float L = 116.0f * fY - 16.0f;
        float a = 500.0f * (fX - fY);
        float b = 200.0f * (fY - fZ);
        if (curveL)
            L = curveL->valueAt(L * 0.01f) * 100.0f;
        if (curveA)
            a = tonetest::chromaThroughCurveByHand(*curveA, a);
        if (curveB)
            b = tonetest::chromaThroughCurveByHand(*curveB, b);
        const float fy = L * 0.00862069f + 0.13793103f;
        const float fx = a * 0.002f + fy;
        const float fz = fy - b * 0.005f;
        const float x = g(fx) * 0.950456f;
        const float y = g(fy);
        const float z = g(fz) * 1.088754f;
        storeSample(px[0], clampSample((3.240479f * x - 1.53715f * y - 0.498535f * z) * 255.0f));
        storeSample(px[1], clampSample((-0.969256f * x + 1.875992f * y + 0.041556f * z) * 255.0f));
        storeSample(px[2], clampSample((0.055648f * x - 0.204043f * y + 1.057311f * z) * 255.0f));
    }

    template <typename T>
    void render(ImageBuffer<T>& image) const
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                pixel(image.row(y) + size_t(x) * image.fPixelWidth);
    }
};

template <typename T>
size_t differences(const ImageBuffer<T>& a, const ImageBuffer<T>& b, size_t& first)
{
    size_t n = 0;
    for (size_t i = 0; i < a.sampleCount(); ++i) {
        const bool same = std::is_same_v<T, float> ? tonetest::sameBitsOrNaN(float(a.data[i]), float(b.data[i]))
                                                   : a.data[i] == b.data[i];
        if (!same && n++ == 0)
            first = i;
    }
    return n;
}

// Every sample of float pictures with NaN, infinities, signed zeros, denormals, samples below
// 0 and above 255 and the 0..255 nodes of a curve table, and of 8-bit pictures, through
// straight and bent curves (bent far enough that a* and b* reach both ends of their tables),
// in rows whose last run of pixels is short.
TEST(ImageModLabCurves, RendersBitForBitTheWrittenArithmetic)
{
    struct Setting {
        const char* name;
        const char* l;
        const char* a;
        const char* b;
    };
    const Setting settings[] = {{"straight", nullptr, nullptr, nullptr},
                                {"L", "0 .1 .4 .6 1 .9", nullptr, nullptr},
                                {"a b", nullptr, "0 0 .5 .7 1 1", "0 .2 .5 .4 1 .8"},
                                {"all", "0 0 .3 .45 1 1", "0 .1 .6 .5 1 .9", "0 .2 .5 .4 1 .8"},
                                {"inverted", "0 1 1 0", "0 1 1 0", "0 1 1 0"}};
    for (const Setting& s : settings) {
        const Curve l = s.l ? Curve(s.l) : Curve(0), a = s.a ? Curve(s.a) : Curve(0), b = s.b ? Curve(s.b) : Curve(0);
        ImageModLabCurves mod(l, a, b);
        const LabCurvesByHand hand{s.l ? &l : nullptr, s.a ? &a : nullptr, s.b ? &b : nullptr};
        for (int channels : {3, 4}) {
            const std::string what = std::string(s.name) + ", " + std::to_string(channels) + " channels";
            const FloatImage source = tonetest::awkwardSampleImage(1021, 7, channels);
            FloatImage rendered(source), byHand(source);
            mod.renderFloat(rendered, nullptr);
            hand.render(byHand);
            size_t first = 0;
            EXPECT_EQ(differences(rendered, byHand, first), 0u)
                << what << ": first at sample " << first << " (" << source.data[first] << " gives "
                << rendered.data[first] << " instead of " << byHand.data[first] << ")";
            const ByteImage bytes = tonetest::randomByteImage(1021, 7, channels, 99);
            ByteImage rendered8(bytes), byHand8(bytes);
            mod.render8(rendered8, nullptr);
            hand.render(byHand8);
            EXPECT_EQ(differences(rendered8, byHand8, first), 0u)
                << what << ", 8-bit: first at sample " << first << " (" << int(bytes.data[first]) << " gives "
                << int(rendered8.data[first]) << " instead of " << int(byHand8.data[first]) << ")";
        }
    }
}

} // namespace
