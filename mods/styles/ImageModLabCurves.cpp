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

// Pixels go to Lab and back in runs: one pass over a run finds X, Y and Z, one takes their
// f (the cube root above 0.008856, 7.787 t + 16/116 at or below it), one does the rest. A pixel's arithmetic is the same as in one go, but the cube
// roots of a whole run, independent of one another, overlap in the processor instead of
// waiting one after another in a single pixel's chain.
constexpr int kRun = 64;

template <typename T>
void labCurvesRun(T* p, int count, int channels, const Curve* curveL, const Curve* curveA, const Curve* curveB)
{
    // X, Y and Z of each pixel (X of pixel i at i, Y at kRun + i, Z at 2 kRun + i), then their f.
    float f[3 * kRun];
    const T* in = p;
    for (int i = 0; i < count; ++i, in += channels) {
        const double r = legacy::unitOf(in[0]);
        const double g = legacy::unitOf(in[1]);
        const double b = legacy::unitOf(in[2]);
        f[i] = static_cast<float>((0.412453 * r + 0.35758 * g + 0.180423 * b) * 1.0521265581994328);
        f[kRun + i] = static_cast<float>(0.212671 * r + 0.71516 * g + 0.072169 * b);
        f[2 * kRun + i] = static_cast<float>((0.019334 * r + 0.119193 * g + 0.950227 * b) * 0.9184811261313391);
    }
    for (int k = 0; k < 3; ++k)
        for (int i = k * kRun; i < k * kRun + count; ++i) {
            const float t = f[i];
            f[i] = t > 0.008856f ? lab::cubeRoot(t) : static_cast<float>(7.787f * t + 0.13793103448275862);
        }
    T* out = p;
    for (int i = 0; i < count; ++i, out += channels) {
        const float fX = f[i], fY = f[kRun + i], fZ = f[2 * kRun + i];
        float L = 116.0f * fY - 16.0f;
        float A = 500.0f * (fX - fY);
        float B = 200.0f * (fY - fZ);
        if (curveL)
            L = curveL->valueAt(L * 0.01f) * 100.0f;
        if (curveA)
            A = chromaThroughCurve(*curveA, A);
        if (curveB)
            B = chromaThroughCurve(*curveB, B);
        const float fy = L * 0.00862069f + 0.13793103f;
        const float fx = A * 0.002f + fy;
        const float fz = fy - B * 0.005f;
        const float x = labG(fx) * 0.950456f;
        const float y = labG(fy);
        const float z = labG(fz) * 1.088754f;
        storeSample(out[0], clampSample((3.240479f * x - 1.53715f * y - 0.498535f * z) * 255.0f));
        storeSample(out[1], clampSample((-0.969256f * x + 1.875992f * y + 0.041556f * z) * 255.0f));
        storeSample(out[2], clampSample((0.055648f * x - 0.204043f * y + 1.057311f * z) * 255.0f));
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
