#include "mods/tone_color/ImageModContrast.h"

#include <memory>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/ToneKernels.h"

ImageModContrast::ImageModContrast(float amount, float center, int version)
    : ImageMod(GrowString("Contrast"), GrowString("Contrast"))
{
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    ModParameter* c = addParameter(tone::contrastCenterEntry(center));
    tone::addFloatKeys(*this, a, "1.7 .5 1.7", 3.0);
    tone::addFloatKeys(*this, c, "90 165 90", 4.513);
    ImageModContrast::setVersion(version);
}

ImageMod* ImageModContrast::createInstance() const
{
    ImageModContrast* mod = new ImageModContrast(1.0f, 90.0f, 2);
    mod->setVersion(version);
    return mod;
}

void ImageModContrast::setVersion(int32_t newVersion)
{
    ImageMod::setVersion(newVersion);
    ModParameter* center = parameterAt(1);
    if (newVersion == 2) {
        if (center)
            center->visible = false;
        description = GrowString("Adjust contrast between the light and dark regions of your image.");
    } else {
        if (center)
            center->visible = true;
        description = GrowString(
            "Adjust contrast. The Contrast Origin slider determines the brightness value from which the contrast "
            "emanates.");
    }
}

namespace {

// The three colour samples of eight pixels at a time through the render's table, built for
// AVX2 (which enables no FMA), each sample with the bits of the four-lane rows. Returns how
// many pixels it did (all but the last width % 8).
template <int Channels, typename F>
__attribute__((target("avx2"))) int contrastRowAvx2(float* row, int width, const tone::SampleCurveTable& table,
                                                    float center, const F& exact)
{
    int x = 0;
    for (float* p = row; x + 8 <= width; x += 8, p += 8 * Channels) {
        __m256 r, g, b, a = _mm256_setzero_ps();
        lanes8::loadPixels<Channels>(p, r, g, b, a);
        r = table.lanesAround8(r, center, exact);
        g = table.lanesAround8(g, center, exact);
        b = table.lanesAround8(b, center, exact);
        lanes8::storePixels<Channels>(p, r, g, b, a);
    }
    return x;
}

template <typename T>
std::unique_ptr<StageRows<T>> prepareContrast(const ImageMod& mod, const ImageBuffer<T>& image,
                                              const ApplyContext* context)
{
    const float a = tone::floatValue(mod, 0);
    if (a == 1.0f || !image.data)
        return nullptr;
    const float center = mod.version > 1 ? 90.0f : tone::floatValue(mod, 1);
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    const float plainExponent = tone::contrastExponent(a);
    const auto exact = [center, plainExponent](T sample) {
        const float v = static_cast<float>(sample);
        if (v == center)
            return sample;
        T out;
        storeSample(out, tone::contrastMap(v, center, plainExponent, 255.0f));
        return out;
    };
    // A large float image reads the curve from a table built once for the render; 8-bit
    // and small images keep the exact power (remembered per sample value). A sample at the
    // centre is kept as it is either way. The image's size decides, not the rows': a block
    // of a look renders as the whole image does.
    std::shared_ptr<const tone::SampleCurveTable> table;
    if constexpr (std::is_same_v<T, float>)
        table = ContrastFloatCurve(a, center, int64_t(image.width) * image.height).table;
    const auto fromTable = [table, center, exact](float v) { return v == center ? v : (*table)(v, exact); };
    const bool wide = lanes8::avx2Chosen();
    // The table's results for the 256 whole levels: a photo from an 8-bit file, before any stage
    // has changed it, reads them eight pixels at a time.
    using Levels = tone::LevelTable<decltype(fromTable)>;
    std::shared_ptr<const Levels> levels;
    if constexpr (std::is_same_v<T, float>) {
        if (table && wide && channels == 3 && colour == 3)
            levels = std::make_shared<const Levels>(fromTable);
    }
    if (!mask) {
        // Every pixel has the same exponent: a sample's result depends on its value alone.
        return tone::blockRows<T>([=](ImageBuffer<T>& im, int first, int last) {
            const auto run = [&](auto&& map) {
                const size_t pixels = size_t(last - first) * size_t(im.width);
                T* p = im.row(first);
                for (size_t i = 0; i < pixels; ++i, p += channels)
                    for (int c = 0; c < colour; ++c)
                        p[c] = map(p[c]);
            };
            if constexpr (std::is_same_v<T, float>) {
                if (table) {
                    // Four samples of a channel at a time, each with the bits of fromTable.
                    const auto lanes = [&](lanes::Float4 v) { return table->lanesAround(v, center, exact); };
                    if (colour == 3 && channels >= 3) {
                        // The three colour channels of eight pixels at once where the
                        // processor can, then of four.
                        for (int y = first; y < last; ++y) {
                            float* row = im.row(y);
                            // Whole levels from the row's start through their table.
                            int done = levels ? int(levels->template leadingLevelsAvx2<3>(
                                                        row, row, std::ptrdiff_t(im.width) * 3) /
                                                    3)
                                              : 0;
                            float* rest = row + size_t(done) * size_t(channels);
                            if (wide && channels == 3)
                                done += contrastRowAvx2<3>(rest, im.width - done, *table, center, exact);
                            else if (wide && channels == 4)
                                done += contrastRowAvx2<4>(rest, im.width - done, *table, center, exact);
                            tone::colourSamplesInLanes(
                                row + size_t(done) * size_t(channels), im.width - done, channels,
                                [&](int, lanes::Float4 v) { return lanes(v); },
                                [&](int, float v) { return fromTable(v); });
                        }
                        return;
                    }
                    for (int y = first; y < last; ++y)
                        for (int c = 0; c < colour && c < channels; ++c)
                            tone::channelInLanes(im.row(y), im.width, channels, c, lanes, fromTable);
                    return;
                }
            }
            run(tone::makeSampleMemo<T>(exact));
        });
    }
    return tone::blockRows<T>([=](ImageBuffer<T>& im, int first, int last) {
        tone::contrastRows(im, first, last, a, mask, geometry, [&](T* p, float g) {
            // Where the mask gives the full amount the pixel reads the render's table, so a full
            // mask renders as no mask does.
            if constexpr (std::is_same_v<T, float>) {
                if (table && g == plainExponent) {
                    for (int c = 0; c < colour; ++c)
                        p[c] = fromTable(p[c]);
                    return;
                }
            }
            tone::contrastSamples(p, colour, center, g);
        });
    });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModContrast::prepareRows(const FloatImage& image, const ApplyContext* context) const
{
    return prepareContrast(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModContrast::prepareRows(const ByteImage& image, const ApplyContext* context) const
{
    return prepareContrast(*this, image, context);
}

void ImageModContrast::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModContrast::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

ContrastFloatCurve::ContrastFloatCurve(float a, float center, int64_t pixels)
    : exact{center, tone::contrastExponent(a)}
{
    if (pixels >= tone::SampleCurveTable::kMinPixels)
        table = std::make_shared<const tone::SampleCurveTable>(exact);
}
