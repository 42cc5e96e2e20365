/*
 * Sends each colour sample through its channel's own curve and then through one curve shared by
 * the three channels, blending each step's result with its input. Preparation reads the parameters
 * once, drops the curves that equal the identity, and returns a row stage holding its own curves,
 * or null when nothing would change. Unmasked float images take a vector path, eight pixels at a
 * time where possible and then four; byte images and masked ones go through the scalar curvesRow.
 * The float paths share one formula and one order of steps, so a change to one has to be made in
 * the others.
 */
#include "mods/tone_color/ImageModRGBCurves.h"

#include <array>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/CurveLanes.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/ToneKernels.h"

// The order of the addParameter calls is relied on elsewhere: ActiveCurves reads the channel
// curves at 0 to 2 and the shared curve at 3, and prepareCurves reads the Amount at 4.
ImageModRGBCurves::ImageModRGBCurves(Curve red, Curve green, Curve blue, Curve rgb, float amount)
    : ImageMod(GrowString("RGB Curves"), GrowString("R,G,B Curves"))
{
    description = GrowString("Adjust separate curves for red, green, and blue components.");
    ModParameter* channels[3] = {addParameter(tone::curveEntry("Red", red)),
                                 addParameter(tone::curveEntry("Green", green)),
                                 addParameter(tone::curveEntry("Blue", blue))};
    addParameter(tone::curveEntry("RGB", rgb, false));
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true, false));
    for (int w = 0; w < 3; ++w) {
        const GrowStringArray tracks{GrowString("0 0 0 .1 0 0"), GrowString(".5 .7 .5 .3 .5 .7"),
                                     GrowString("1 1 1 .9 1 1")};
        // The channels share the same three tracks but not their timing, so they move out of step
        // with each other: the durations are 2.135, 2.737 and 2.464 for red, and 2.775, 2.237 and
        // 1.724 for blue.
        GrowArray<float> durations;
        durations.push(static_cast<float>(2.135 + 0.32 * w));
        durations.push(static_cast<float>(2.737 - 0.25 * w));
        durations.push(static_cast<float>(2.464 - 0.37 * w));
        addCurveAnimator(channels[w], tracks, durations);
    }
}

ImageMod* ImageModRGBCurves::createInstance() const
{
    // The new object starts from these fixed arguments and takes over none of this one's curves or
    // Amount.
    return new ImageModRGBCurves(Curve(0), Curve(0), Curve(0), Curve(0), 1.0f);
}

namespace {

// The curves a render applies: per colour channel its own curve, then the RGB curve, each
// only where it differs from the identity.
struct ActiveCurves {
    // Indexed by channel, then by step: 0 is the channel's own curve, 1 the shared one. An entry
    // whose active flag is false was never filled in and must not be evaluated.
    std::array<std::array<Curve, 2>, 3> steps;
    std::array<std::array<bool, 2>, 3> active{};

    // A parameter that yields no curve counts as inactive, just like an identity curve. The shared
    // curve is copied into each channel, so the render loops can treat both steps alike.
    ActiveCurves(const ImageMod& mod, const CurvePointArray& identity)
    {
        const Curve* rgb = tone::curveValue(mod, 3);
        const bool rgbActive = rgb && rgb->pointsDiffer(identity);
        for (int i = 0; i < 3; ++i) {
            const Curve* own = tone::curveValue(mod, i);
            if (own && own->pointsDiffer(identity)) {
                steps[i][0] = *own;
                active[i][0] = true;
            }
            if (rgbActive) {
                steps[i][1] = *rgb;
                active[i][1] = true;
            }
        }
    }

    bool any() const
    {
        for (const auto& channel : active)
            if (channel[0] || channel[1])
                return true;
        return false;
    }
};

// The tables of a render's curve steps, null for a step that is not active.
using StepTables = std::array<std::array<const float*, 2>, 3>;

// keep c + scaled curve(c x 0.003921569) on eight lanes, with the four-lane rows' products and
// sums.
__attribute__((target("avx2"))) inline __m256 curveStep8(const float* table, __m256 c, __m256 keep, __m256 scaled)
{
    // Samples run 0..255 while the curve works on 0..1; the way back, times 255, is already inside
    // scaled. With an Amount of 0.5, keep is 0.5 and scaled 127.5, so a sample of 100 whose curve
    // value is 0.6 becomes 50 + 76.5 = 126.5.
    const __m256 v = lanes::curveValues8(table, _mm256_mul_ps(c, _mm256_set1_ps(0.003921569f)));
    return _mm256_add_ps(_mm256_mul_ps(keep, c), _mm256_mul_ps(scaled, v));
}

// Every step of the three colour channels on eight pixels at a time in one walk of the row,
// built for AVX2 (which enables no FMA): each sample goes through its channel's steps in order
// with the products and sums of the four-lane rows. Returns how many pixels it did (all but
// the last width % 8).
template <int Channels>
__attribute__((target("avx2"))) int curvesRowAvx2(float* row, int width, const StepTables& tables, float keep,
                                                  float scaled)
{
    const __m256 kept = _mm256_set1_ps(keep);
    const __m256 scale = _mm256_set1_ps(scaled);
    int x = 0;
    // A width of 19 makes two rounds and returns 16, leaving three pixels to the caller.
    for (float* p = row; x + 8 <= width; x += 8, p += 8 * Channels) {
        // No curve is applied to a: it is only carried from the load to the store, and starts at
        // zero so that it has a value in either layout.
        __m256 r, g, b, a = _mm256_setzero_ps();
        lanes8::loadPixels<Channels>(p, r, g, b, a);
        // The three channels' first steps, then their second: the channels do not depend on
        // each other, and reads of one overlap those of the others.
        for (int step = 0; step < 2; ++step) {
            if (tables[0][step])
                r = curveStep8(tables[0][step], r, kept, scale);
            if (tables[1][step])
                g = curveStep8(tables[1][step], g, kept, scale);
            if (tables[2][step])
                b = curveStep8(tables[2][step], b, kept, scale);
        }
        lanes8::storePixels<Channels>(p, r, g, b, a);
    }
    return x;
}

// The scalar walk finishes one step over the whole row before the next, so the shared curve reads
// what the channel's own curve stored. Under a mask, u is the mask's value alone and the Amount is
// not multiplied in.
template <typename T>
void curvesRow(const ActiveCurves& curves, float amount, ImageBuffer<T>& image, int y, const ImageModSelector* mask,
               const RenderGeometry* geometry)
{
    const int channels = image.fPixelWidth;
    T* row = image.row(y);
    // The second bound keeps narrow pixels within their own samples: an image with one sample per
    // pixel gets only the first channel's curves.
    for (int i = 0; i < 3 && i < channels; ++i) {
        for (int step = 0; step < 2; ++step) {
            if (!curves.active[i][step])
                continue;
            const Curve& curve = curves.steps[i][step];
            T* p = row + i;
            for (int x = 0; x < image.width; ++x, p += channels) {
                const float u = mask ? tone::maskValue(mask, image, x, y, geometry) : amount;
                if constexpr (std::is_same_v<T, uint8_t>) {
                    // For a byte of 51, a curve value of 0.4 at 0.2 and u = 0.25, the mix is 38.25
                    // + 25.5 = 63.75. It is stored as a byte before the second step reads it, so
                    // the fraction does not carry over.
                    const double c = *p;
                    *p = toSample8((1.0 - u) * c + u * 255.0 * curve.valueAt(static_cast<float>(c / 255.0)));
                } else {
                    // The float result is stored as it comes, with no clamp to 0..255.
                    const float c = *p;
                    *p = (1.0f - u) * c + u * 255.0f * curve.valueAt(c * 0.003921569f);
                }
            }
        }
    }
}

// Returns null when the Amount is not a float or is 0, when the image has no data, or when no
// curve is active.
template <typename T>
std::unique_ptr<StageRows<T>> prepareCurves(const ImageMod& mod, const ImageBuffer<T>& image,
                                            const ApplyContext* context)
{
    if (!tone::holdsFloat(mod, 4))
        return nullptr;
    const float amount = tone::floatValue(mod, 4);
    if (amount == 0.0f || !image.data)
        return nullptr;
    // The straight line from corner to corner, against which each curve's points are compared.
    CurvePointArray identity;
    identity.push(CurvePoint(0.0f, 0.0f));
    identity.push(CurvePoint(1.0f, 1.0f));
    ActiveCurves curves(mod, identity);
    // Straight curves leave every sample as it is.
    if (!curves.any())
        return nullptr;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    if constexpr (std::is_same_v<T, float>) {
        if (!mask) {
            // Every pixel mixes by the Amount: eight pixels at a time through all their steps
            // where the processor can, then four pixels of a channel at a time, with the
            // products and sums of curvesRow.
            const float keep = 1.0f - amount;
            // The scalar formula groups as (u * 255) * value, so working out this product
            // beforehand keeps the rounding the same.
            const float scaled = amount * 255.0f;
            // curveStep8 gets a bare table pointer and no length, so each active table must have
            // the full size. A single one that differs sends the whole render to the four-lane
            // walk.
            bool wide = lanes8::avx2Chosen();
            for (int i = 0; i < 3; ++i)
                for (int step = 0; step < 2; ++step)
                    if (curves.active[i][step])
                        wide = wide && curves.steps[i][step].table.count == Curve::kTableSize;
            // The curves are moved into the stage, so wide has to be worked out before this point.
            return tone::blockRows<T>([curves = std::move(curves), wide, keep, scaled](FloatImage& im, int first,
                                                                                        int last) {
                const int channels = im.fPixelWidth;
                // The rows' own copies of the curves.
                StepTables tables{};
                // The pointers are taken on each call from the curves the closure holds; taken
                // before the move, they could refer to tables that are no longer there.
                for (int i = 0; i < 3; ++i)
                    for (int step = 0; step < 2; ++step)
                        if (curves.active[i][step])
                            tables[i][step] = curves.steps[i][step].table.items;
                for (int y = first; y < last; ++y) {
                    float* row = im.row(y);
                    int done = 0;
                    // Any other pixel size leaves done at 0, and the loop below then handles the
                    // full row.
                    if (wide && channels == 3)
                        done = curvesRowAvx2<3>(row, im.width, tables, keep, scaled);
                    else if (wide && channels == 4)
                        done = curvesRowAvx2<4>(row, im.width, tables, keep, scaled);
                    // With 19 pixels of three samples, 16 are done and the rest begins 48 floats
                    // in.
                    float* from = row + size_t(done) * size_t(channels);
                    for (int i = 0; i < 3 && i < channels; ++i)
                        for (int step = 0; step < 2; ++step) {
                            if (!curves.active[i][step])
                                continue;
                            const Curve& curve = curves.steps[i][step];
                            // The formula is given twice, for four lanes and for a single sample.
                            // The two must stay equal, or a pixel's result would depend on its
                            // place in the row.
                            tone::channelInLanes(
                                from, im.width - done, channels, i,
                                [&](lanes::Float4 c) {
                                    return lanes::Float4(keep) * c +
                                           lanes::Float4(scaled) * lanes::curveValues(curve, c * 0.003921569f);
                                },
                                [&](float c) { return keep * c + scaled * curve.valueAt(c * 0.003921569f); });
                        }
                }
            });
        }
    }
    // Bytes and masked floats end up here. The mask and geometry are captured as pointers, so what
    // they point to must outlive the returned stage.
    return tone::blockRows<T>([curves = std::move(curves), amount, mask, geometry](
                                  ImageBuffer<T>& im, int first, int last) {
        for (int y = first; y < last; ++y)
            curvesRow(curves, amount, im, y, mask, geometry);
    });
}

} // namespace

// Builds the active curves anew for this one row and makes none of prepareCurves' checks, so the
// image must have data and y must be a valid row. The identity passed in decides which curves are
// skipped.
void ImageModRGBCurves::curvesRow8(const ImageModRGBCurves& mod, float amount, ByteImage& image,
                                   const CurvePointArray& identity, int y, const ImageModSelector* mask,
                                   const RenderGeometry* geometry)
{
    curvesRow(ActiveCurves(mod, identity), amount, image, y, mask, geometry);
}

// Takes the scalar walk even without a mask.
void ImageModRGBCurves::curvesRowFloat(const ImageModRGBCurves& mod, float amount, FloatImage& image,
                                       const CurvePointArray& identity, int y, const ImageModSelector* mask,
                                       const RenderGeometry* geometry)
{
    curvesRow(ActiveCurves(mod, identity), amount, image, y, mask, geometry);
}

// Reads the parameters but changes no pixel; the work happens when the returned stage is run.
std::unique_ptr<StageRows<float>> ImageModRGBCurves::prepareRows(const FloatImage& image, const ApplyContext* context) const
{
    return prepareCurves(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModRGBCurves::prepareRows(const ByteImage& image, const ApplyContext* context) const
{
    return prepareCurves(*this, image, context);
}

void ImageModRGBCurves::render8(ByteImage& image, const ApplyContext* context)
{
    // The temporary stage lives until the end of this statement, so the bare pointer stays valid
    // for all of runRows.
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModRGBCurves::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
