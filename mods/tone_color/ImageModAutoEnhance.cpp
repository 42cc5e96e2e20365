/*
 * Corrects exposure in two phases: an analysis turns a luma histogram into a few numbers, and
 * later renders build their settings from them. Rendering stretches the range with one owned
 * curve, bends the midtones with a second, optionally removes colour, and ends with contrast. The
 * measured numbers stay in the object between the phases, so analysis has to come before a render
 * that should fit the image. Rendering also rewrites the owned curves, so one object must not
 * render two images at the same time.
 */
#include "mods/tone_color/ImageModAutoEnhance.h"

#include <algorithm>
#include <cstddef>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ImageModAdvancedContrast.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ToneKernels.h"
#include "platform/Parallel.h"

// The number of curve points matters: renderAuto moves points 0 and 1 of the levels curve and
// points 1 to 3 of the shape curve. Both start as a straight line, which changes no tone.
ImageModAutoEnhance::ImageModAutoEnhance(float amount, int method)
    : ImageMod(GrowString("Auto Exposure"), GrowString("")), levels(1.0f, Curve(0), 0), shape(1.0f, Curve(0), 0)
{
    description = GrowString(
        "Automatically detect and fix exposure issues. The Amount slider increases or decreases the strength of the "
        "effect.");
    ModParameter amountEntry = tone::floatEntry("Amount", amount, 0.0f, 1.0f, true);
    amountEntry.asFloat()->tickCount = 4;
    ModParameter* a = addParameter(amountEntry);
    addParameter(tone::choiceEntry("Method", GrowStringArray{GrowString("Color"), GrowString("B+W")}, method));
    tone::addFloatKeys(*this, a, "0.0 1.0 0.0", 3.0);
    levels.setInternalCurve(Curve("0 0 1 1"));
    shape.setInternalCurve(Curve("0 0 .25 .25 .5 .5 .75 .75 1 1"));
    tone::setChoiceIndex(shape, 2, 2);
}

ImageModAutoEnhance::~ImageModAutoEnhance() { histogram.clear(); }

ImageMod* ImageModAutoEnhance::createInstance() const { return new ImageModAutoEnhance(0.75f, 0); }

void ImageModAutoEnhance::analyzeHistogram8(const ByteImage& image)
{
    image.lumaHistogram(histogram);
    measure();
}

void ImageModAutoEnhance::analyzeHistogramFloat(const FloatImage& image)
{
    image.lumaHistogram(histogram);
    measure();
}

// Finds the occupied range and the shares of pixels in its parts. The quarter marks divide the
// stretch from the darkest used bin up to 255, not up to the brightest used one. With bins 20 to
// 235 in use, black is 20/255, white is 235/255, and the marks are 79, 138 and 196.
void ImageModAutoEnhance::measure()
{
    int64_t total = 0;
    int first = -1;
    int last = -1;
    for (int i = 0; i < histogram.count && i < 256; ++i) {
        const int n = histogram.items[i];
        if (n > 0) {
            total += n;
            if (first < 0)
                first = i;
            last = i;
        }
    }
    const int b = first < 0 ? 0 : first;
    black = static_cast<float>(b) * 0.003921569f;
    white = last < 0 ? 1.0f : static_cast<float>(last) * 0.003921569f;
    const double span = 255 - b;
    const int q25 = static_cast<int>(0.25 * span + b + 0.5);
    const int q50 = static_cast<int>(0.5 * span + b + 0.5);
    const int q75 = static_cast<int>(0.75 * span + b + 0.5);
    lowQuarter = lowHalf = highQuarter = 0.0f;
    if (total > 0) {
        for (int i = b; i < 256 && i < histogram.count; ++i) {
            const float f = static_cast<float>(histogram.items[i]) / static_cast<float>(total);
            // The low shares are cumulative: 40 % of the pixels in the first quarter and 30 % in
            // the second give lowQuarter 0.4 and lowHalf 0.7.
            if (i <= q25)
                lowQuarter += f;
            if (i <= q50)
                lowHalf += f;
            if (i > q75)
                highQuarter += f;
        }
    }
    aboveHalf = 1.0f - lowHalf;
}

// Measuring comes first because rendering reads the fresh numbers and overwrites the pixels they
// are taken from.
void ImageModAutoEnhance::analyzeFloat(FloatImage& image, const ApplyContext* context)
{
    analyzeHistogramFloat(image);
    renderFloat(image, context);
}

void ImageModAutoEnhance::analyze8(ByteImage& image, const ApplyContext* context)
{
    analyzeHistogram8(image);
    render8(image, context);
}

namespace {

// About the bytes of a band of rows that stays in a core's L2 cache while every step runs
// over it.
constexpr size_t kBandBytes = size_t(256) << 10;

// Runs the steps one after another over each band of rows of the image, the bands in
// parallel, so that the image is read from memory once rather than once per step. Only for
// steps whose every pixel depends on that pixel alone (no mask: a mask reads positions,
// which a band would shift).
template <typename T>
void renderStepsInBands(ImageBuffer<T>& image, ImageMod* const* steps, int count, const ApplyContext* context)
{
    const size_t rowBytes = size_t(image.width) * size_t(image.fPixelWidth) * sizeof(T);
    // A float RGBA row 4000 pixels wide takes 64000 bytes, so four rows fit in a band. A row
    // larger than the band still gets a band of its own.
    const size_t fit = rowBytes > 0 ? kBandBytes / rowBytes : 1;
    const int rows = fit < 1 ? 1 : (fit > size_t(image.height) ? image.height : int(fit));
    const int bands = (image.height + rows - 1) / rows;
    platform::parallelFor(0, bands, [&](int k) {
        const int first = k * rows;
        // The last band may be short: 10 rows in bands of 4 give 0..4, 4..8 and 8..10.
        const int last = image.height - first > rows ? first + rows : image.height;
        // A view of the band's rows: it borrows the image's samples and frees nothing.
        ImageBuffer<T> band;
        band.data = image.row(first);
        band.width = image.width;
        band.height = last - first;
        band.fPixelWidth = image.fPixelWidth;
        band.colorChannels = image.colorChannels;
        band.scale = image.scale;
        band.ownsData = false;
        // Bands on different threads share the same step objects, so their settings must be final
        // before this point and a step's render must not change them.
        for (int s = 0; s < count; ++s)
            tone::renderStep(*steps[s], band, context);
        band.data = nullptr;
    });
}

} // namespace

template <typename T>
void ImageModAutoEnhance::renderAuto(ImageBuffer<T>& image, const ApplyContext* context)
{
    const float amount = tone::floatValue(*this, 0);
    const int method = tone::choiceIndex(*this, 1);
    // At amount 0 the B+W method still has to turn the image grey, so only Color can stop here.
    if (amount == 0.0f && method == 0)
        return;

    // Levels: the curve's two points move to the measured black and white.
    if (Curve* curve = tone::curveValue(levels, 1)) {
        CurvePoint* p0 = curve->pointAt(0);
        CurvePoint* p1 = curve->pointAt(1);
        // Only x needs comparing, since the two points keep y at 0 and 1. The test saves a curve
        // update when the measurement has not changed.
        if (p0 && p1 && (p0->x != black || p1->x != white)) {
            *p0 = CurvePoint(black, 0.0f);
            *p1 = CurvePoint(white, 1.0f);
            curve->update();
        }
    }
    tone::setFloatValue(levels, 0, amount);

    // Shape: lift a dark image, lower a bright one, open shadows, hold back highlights.
    CurvePoint p1(0.25f, 0.25f), p2(0.5f, 0.5f), p3(0.75f, 0.75f);
    float k = 0.0f;
    // A share of 0.6 to 1 becomes a strength r of 0 to 1. With lowHalf 0.8, r is 0.5, the middle
    // point moves to (0.44, 0.56), the outer two shift by 0.042, and k is 0.075. The two halves
    // add up to 1, so at most one branch applies.
    if (lowHalf > 0.6f) {
        const float r = (lowHalf - 0.6f) * 2.5000002f;
        const float v = 0.12f * r;
        const float u = 0.7f * v;
        p1 = CurvePoint(0.25f - u, 0.25f + u);
        p2 = CurvePoint(0.5f - v, 0.5f + v);
        p3 = CurvePoint(0.75f - u, 0.75f + u);
        k = 0.15f * r;
    } else if (aboveHalf > 0.6f) {
        const float r = (aboveHalf - 0.6f) * 2.5000002f;
        const float v = 0.12f * r;
        const float u = 0.7f * v;
        p1 = CurvePoint(0.25f + u, 0.25f - u);
        p2 = CurvePoint(0.5f + v, 0.5f - v);
        p3 = CurvePoint(0.75f + u, 0.75f - u);
        k = 0.15f * r;
    }
    // This shift adds to the one above and reaches 0.08 at a share of 1; a share of 0.55 gives
    // 0.032. At the extremes p1.x is 0.086 and p3.x is 0.914, so the points keep their order
    // between the fixed ends.
    if (lowQuarter > 0.25f) {
        const float t = static_cast<float>((std::min(lowQuarter, 1.0f) - 0.25) * 1.3333333333333333 * 0.08);
        p1.x -= t;
        p1.y += t;
    }
    if (highQuarter > 0.25f) {
        const float t = static_cast<float>((std::min(highQuarter, 1.0f) - 0.25) * 1.3333333333333333 * 0.08);
        p3.x += t;
        p3.y -= t;
    }
    if (Curve* curve = tone::curveValue(shape, 1)) {
        CurvePoint* q1 = curve->pointAt(1);
        CurvePoint* q2 = curve->pointAt(2);
        CurvePoint* q3 = curve->pointAt(3);
        if (q1 && q2 && q3 &&
            (q1->x != p1.x || q1->y != p1.y || q2->x != p2.x || q2->y != p2.y || q3->x != p3.x || q3->y != p3.y)) {
            *q1 = p1;
            *q2 = p2;
            *q3 = p3;
            curve->update();
        }
    }
    tone::setFloatValue(shape, 0, amount);

    // Contrast, by method; B+W turns the image grey before it.
    ImageModAdvancedContrast contrast(1.0f, 90.0f, 0);
    ImageModSaturation grey(0.0f, 2);
    ImageMod* steps[4] = {&levels, &shape, nullptr, nullptr};
    int count = 2;
    // With k 0.075 and amount 0.75, Color gets a luma contrast of about 1.056 and B+W an RGB
    // contrast of about 1.169. When k is 0 the contrast is 1 and that step returns at once.
    if (method == 0) {
        tone::setFloatValue(contrast, 1, 90.0f);
        tone::setChoiceIndex(contrast, 2, 1);
        tone::setFloatValue(contrast, 0, 1.0f + k * amount);
    } else {
        if (method == 1)
            steps[count++] = &grey;
        tone::setFloatValue(contrast, 1, 127.5f);
        tone::setFloatValue(contrast, 0, 1.0f + 3.0f * k * amount);
    }
    // Contrast goes last in both methods; with the grey step present it fills the fourth and final
    // slot.
    steps[count++] = &contrast;
    // Every step is per pixel: without a mask they run band by band.
    if (!tone::maskOf(context) && image.data && image.width > 0 && image.height > 0) {
        renderStepsInBands(image, steps, count, context);
        return;
    }
    for (int s = 0; s < count; ++s)
        tone::renderStep(*steps[s], image, context);
}

void ImageModAutoEnhance::render8(ByteImage& image, const ApplyContext* context) { renderAuto(image, context); }

void ImageModAutoEnhance::renderFloat(FloatImage& image, const ApplyContext* context) { renderAuto(image, context); }
