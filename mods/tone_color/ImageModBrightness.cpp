/*
 * Brightens or darkens by sending every colour sample through a two-point tone line and blending
 * by the mask. The setup builds the line once and returns a row worker holding its own copy, which
 * the render methods run over the image and other callers can get through prepareRows. Unmasked
 * float images take a path of four pixels at a time; the rest use a plain loop.
 */
#include "mods/tone_color/ImageModBrightness.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/Curve.h"
#include "mods/CurveLanes.h"
#include "mods/tone_color/ToneKernels.h"

ImageModBrightness::ImageModBrightness(float amount) : ImageMod(GrowString("Brightness"), GrowString(""))
{
    description = GrowString("Adjust overall image brightness.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    tone::addFloatKeys(*this, a, ".7 1.3 .7", 3.0);
}

ImageMod* ImageModBrightness::createInstance() const { return new ImageModBrightness(1.0f); }

namespace {

// Returns null when there is nothing to do, at amount 1 or without samples, so callers must accept
// that. The worker keeps the channel layout of this image and bare pointers to the mask and
// geometry: it must run on images of the same layout, and the context's objects must outlive it.
template <typename T>
std::unique_ptr<StageRows<T>> prepareBrightness(const ImageMod& mod, const ImageBuffer<T>& image,
                                                const ApplyContext* context)
{
    const float a = tone::floatValue(mod, 0);
    if (a == 1.0f || !image.data)
        return nullptr;
    Curve curve("0 0 1 1");
    // Amount 1.3 raises the black end to 0.3, so 0 becomes 76.5 while 255 stays. Amount 0.7 lowers
    // the white end, so 255 becomes 178.5 while 0 stays.
    if (a >= 1.0f)
        curve.setPoint(0, CurvePoint(0.0f, a - 1.0f));
    else
        curve.setPoint(1, CurvePoint(1.0f, a));
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    if constexpr (std::is_same_v<T, float>) {
        if (!mask) {
            // Every sample at full strength: four pixels of a channel at a time, with the
            // products and sums of the loop below at a mask of 1.
            const float m = 1.0f;
            const float keep = 1.0f - m;
            const float scaled = m * 255.0f;
            return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
                const auto lane = [&](lanes::Float4 v) {
                    return v * lanes::Float4(keep) + lanes::Float4(scaled) * lanes::curveValues(curve, v / 255.0f);
                };
                // The single-sample twin of the lane above; both must keep the same formula, or
                // neighbouring pixels could differ.
                const auto one = [&](float v) { return v * keep + scaled * curve.valueAt(v / 255.0f); };
                if (colour == 3 && channels >= 3) {
                    // The three colour channels of four pixels at once.
                    for (int y = first; y < last; ++y)
                        tone::colourSamplesInLanes(
                            im.row(y), im.width, channels, [&](int, lanes::Float4 v) { return lane(v); },
                            [&](int, float v) { return one(v); });
                    return;
                }
                // Other layouts go one channel at a time, and channels past the colour ones are
                // not touched.
                for (int y = first; y < last; ++y)
                    for (int c = 0; c < colour && c < channels; ++c)
                        tone::channelInLanes(im.row(y), im.width, channels, c, lane, one);
            });
        }
    }
    return tone::blockRows<T>([=](ImageBuffer<T>& im, int first, int last) {
        for (int y = first; y < last; ++y) {
            T* p = im.row(y);
            for (int x = 0; x < im.width; ++x, p += channels) {
                // The mask value blends old and new: at 0.5 and amount 1.3, a sample of 100 maps
                // to 146.5 and ends at 123.25.
                const float m = mask ? tone::maskValue(mask, im, x, y, geometry) : 1.0f;
                for (int c = 0; c < colour; ++c) {
                    if constexpr (std::is_same_v<T, uint8_t>) {
                        // The 8-bit sum is carried in double and converted once at the end; the
                        // float branch stores its result without a clamp of its own.
                        const double v = p[c];
                        const double out = v * (1.0 - m) + m * 255.0 * curve.valueAt(static_cast<float>(v / 255.0));
                        p[c] = toSample8(out);
                    } else {
                        const float v = p[c];
                        p[c] = v * (1.0f - m) + m * 255.0f * curve.valueAt(v / 255.0f);
                    }
                }
            }
        }
    });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModBrightness::prepareRows(const FloatImage& image, const ApplyContext* context) const
{
    return prepareBrightness(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModBrightness::prepareRows(const ByteImage& image, const ApplyContext* context) const
{
    return prepareBrightness(*this, image, context);
}

void ImageModBrightness::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModBrightness::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
