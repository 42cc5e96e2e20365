#include "mods/styles/ImageModLabCurves.h"

#include <cmath>

#include "mods/styles/LabCubeRoot.h"
#include "mods/styles/LegacySupport.h"

ImageModLabCurves::ImageModLabCurves(Curve l, Curve a, Curve b, float amount)
    : ImageMod(GrowString("Lab Curves"), GrowString("L,a,b Curves"))
{
    description = GrowString("Adjust curves in the Lab color space.");
    addParameter(tone::curveEntry("L", l));
    addParameter(tone::curveEntry("a", a));
    addParameter(tone::curveEntry("b", b));
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true, false));
}

ImageMod* ImageModLabCurves::createInstance() const { return new ImageModLabCurves(Curve(0), Curve(0), Curve(0), 1.0f); }

namespace {

// The curve of an entry when it differs from the straight line, else null.
const Curve* changedCurve(const ImageMod& mod, int index)
{
    const Curve* curve = tone::curveValue(mod, index);
    if (!curve)
        return nullptr;
    CurvePointArray straight;
    straight.push(CurvePoint(0.0f, 0.0f));
    straight.push(CurvePoint(1.0f, 1.0f));
    return curve->pointsDiffer(straight) ? curve : nullptr;
}

inline float labG(float t)
{
    const float cube = t * t * t;
    return cube > 0.008856f ? cube : static_cast<float>((t - 0.13793103448275862) * 0.1284191601386927);
}

// a* and b* through a curve: the table position (x + 0.5) x 2047 of x = value / 128, the
// first entry at or below x = -0.5 and the last at or above 0.5.
inline float chromaThroughCurve(const Curve& curve, float value)
{
    const GrowArray<float>& t = curve.table;
    if (t.count < Curve::kTableSize)
        return value;
    const float x = value / 128.0f;
    float y;
    if (x >= 0.5f) {
        y = t[Curve::kTableSize - 1];
    } else if (!(x > -0.5f)) {
        y = t[0];
    } else {
        const float p = value * 15.9921875f + 1023.5f;
        int i = static_cast<int>(p);
        if (i > Curve::kTableSize - 2)
            i = Curve::kTableSize - 2;
        const float fi = static_cast<float>(i);
        y = (fi + 1.0f - p) * t[i] + (p - fi) * t[i + 1];
    }
    return (y - 0.5f) * 128.0f;
}

// Pixels go to Lab and back in runs, one step of the conversion over the whole run at a
// time, each in arrays the compiler can work on several at once: the samples as fractions,
// X, Y and Z, their f (the cube root above 0.008856, 7.787 t + 16/116 at or below it), L, a*
// and b*, the curves, and back. A pixel's arithmetic is the same as in one go; the cube roots
// of a run, independent of one another, overlap instead of waiting in one pixel's chain.
constexpr int kRun = 64;

inline void fOfRun(float* v, int count)
{
    for (int i = 0; i < count; ++i) {
        const float t = v[i];
        v[i] = t > 0.008856f ? lab::cubeRoot(t) : static_cast<float>(7.787f * t + 0.13793103448275862);
    }
}

template <typename T>
void labCurvesRun(T* p, int count, int channels, const Curve* curveL, const Curve* curveA, const Curve* curveB)
{
    float r[kRun], g[kRun], b[kRun], X[kRun], Y[kRun], Z[kRun];
    const T* in = p;
    for (int i = 0; i < count; ++i, in += channels) {
        r[i] = legacy::unitOf(in[0]);
        g[i] = legacy::unitOf(in[1]);
        b[i] = legacy::unitOf(in[2]);
    }
    for (int i = 0; i < count; ++i) {
        const double dr = r[i], dg = g[i], db = b[i];
        X[i] = static_cast<float>((0.412453 * dr + 0.35758 * dg + 0.180423 * db) * 1.0521265581994328);
        Y[i] = static_cast<float>(0.212671 * dr + 0.71516 * dg + 0.072169 * db);
        Z[i] = static_cast<float>((0.019334 * dr + 0.119193 * dg + 0.950227 * db) * 0.9184811261313391);
    }
    fOfRun(X, count);
    fOfRun(Y, count);
    fOfRun(Z, count);
    // L, a* and b* in place of f(X), f(Y), f(Z).
    for (int i = 0; i < count; ++i) {
        const float fX = X[i], fY = Y[i], fZ = Z[i];
        X[i] = 116.0f * fY - 16.0f;
        Y[i] = 500.0f * (fX - fY);
        Z[i] = 200.0f * (fY - fZ);
    }
    if (curveL)
        for (int i = 0; i < count; ++i)
            X[i] = curveL->valueAt(X[i] * 0.01f) * 100.0f;
    if (curveA)
        for (int i = 0; i < count; ++i)
            Y[i] = chromaThroughCurve(*curveA, Y[i]);
    if (curveB)
        for (int i = 0; i < count; ++i)
            Z[i] = chromaThroughCurve(*curveB, Z[i]);
    for (int i = 0; i < count; ++i) {
        const float fy = X[i] * 0.00862069f + 0.13793103f;
        const float fx = Y[i] * 0.002f + fy;
        const float fz = fy - Z[i] * 0.005f;
        const float x = labG(fx) * 0.950456f;
        const float y = labG(fy);
        const float z = labG(fz) * 1.088754f;
        r[i] = clampSample((3.240479f * x - 1.53715f * y - 0.498535f * z) * 255.0f);
        g[i] = clampSample((-0.969256f * x + 1.875992f * y + 0.041556f * z) * 255.0f);
        b[i] = clampSample((0.055648f * x - 0.204043f * y + 1.057311f * z) * 255.0f);
    }
    T* out = p;
    for (int i = 0; i < count; ++i, out += channels) {
        storeSample(out[0], r[i]);
        storeSample(out[1], g[i]);
        storeSample(out[2], b[i]);
    }
}

// The mask is not consulted. Every pixel goes to Lab and back, so out-of-range
// samples come back clamped even with three straight curves.
template <typename T>
void renderLabCurves(const ImageMod& mod, ImageBuffer<T>& image)
{
    float amount;
    if (!legacy::activeAmount(mod, 3, 0.0f, amount))
        return;
    // Three samples make a colour: images with fewer channels stay as they are.
    if (image.fPixelWidth < 3 || !image.data)
        return;
    const Curve* curveL = changedCurve(mod, 0);
    const Curve* curveA = changedCurve(mod, 1);
    const Curve* curveB = changedCurve(mod, 2);
    const int channels = image.fPixelWidth;
    const int width = image.width;
    legacy::forEachRowBlock(width, image.height, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            T* row = image.row(y);
            for (int x = 0; x < width; x += kRun)
                labCurvesRun(row + size_t(x) * channels, width - x < kRun ? width - x : kRun, channels, curveL,
                             curveA, curveB);
        }
    });
}

} // namespace

void ImageModLabCurves::render8(ByteImage& image, const ApplyContext*) { renderLabCurves(*this, image); }

void ImageModLabCurves::renderFloat(FloatImage& image, const ApplyContext*) { renderLabCurves(*this, image); }
