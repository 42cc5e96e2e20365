// The "Hue Mask".

#include "mods/ImageModHueSelector.h"

#include "dunmarrow_std_core/graphics/Blur.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/SelectorSupport.h"

namespace {

// Degrees, rising within a row. A negative start lets a band reach across 0: -60 stands for hue
// 300. The order must match kBandNames, because a selected option's index is used to pick the
// band.
const ImageModHueSelector::HueBand kBands[ImageModHueSelector::kBandCount] = {
    {-60.0f, -10.0f, 0.0f, 50.0f},   {-25.0f, 30.0f, 40.0f, 80.0f},   {20.0f, 45.0f, 65.0f, 110.0f},
    {50.0f, 75.0f, 150.0f, 205.0f},  {135.0f, 175.0f, 195.0f, 220.0f}, {180.0f, 205.0f, 260.0f, 300.0f},
    {250.0f, 290.0f, 310.0f, 350.0f},
};

const char* const kBandNames[ImageModHueSelector::kBandCount] = {
    "255 0 0", "255 127 0", "255 255 0", "0 255 0", "0 255 255", "0 0 255", "255 0 255",
};

inline float S(float a) { return powerSCurve(a, 2.0f); }
inline float E(float a) { return selectorFalloff(a, 0.0f, 2.0f, 2.0f); }

// A plateau of 1 with a ramp on both sides, shaped by S. For the first band, x = 25 lies on the
// falling side and gives S((50 - 25) / 50) = S(0.5). The range test comes first, so the ramp
// fractions stay within 0..1.
float bandWeight(const ImageModHueSelector::HueBand& b, float x)
{
    if (x < b.start || x > b.end)
        return 0.0f;
    if (x < b.fullStart)
        return S((x - b.start) / (b.fullStart - b.start));
    if (x <= b.fullEnd)
        return 1.0f;
    return S((b.end - x) / (b.end - b.fullEnd));
}

} // namespace

ImageModHueSelector::ImageModHueSelector() : ImageModSelector("Hue Mask", "")
{
    for (const HueBand& b : kBands)
        bands.push(b);
    GrowStringArray options;
    for (const char* name : kBandNames)
        options.push(GrowString(name));
    ModParameter hue("Hue", true);
    hue.value = new ImageModVariableDataMultiChoice(options, 0);
    hue.controlStyle = 11;
    addParameter(hue);
    addPreviewColorParameter();
    description = "Place to the left of a tile (or nested group of tiles) to make that tile only affect selected hues.";
}

ImageMod* ImageModHueSelector::createInstance() const
{
    return new ImageModHueSelector();
}

// Copies the selection for maskForHsv to read. If the entry holds another type, the list is
// emptied so that a selection from an earlier render doesn't linger.
void ImageModHueSelector::prepareMask(const MaskTarget&, const ApplyContext*)
{
    const ModParameter* p = parameterAt(0);
    const ImageModVariableDataMultiChoice* mc = p ? p->asMultiChoice() : nullptr;
    if (mc)
        selectedBands = mc->selection;
    else
        selectedBands.clear();
}

// Adds up the weights of the selected bands at this hue, then fades the result for pale or dark
// pixels. With nothing selected the sum stays 0.
float ImageModHueSelector::maskForHsv(float h, float s, float v) const
{
    float sum = 0.0f;
    for (int i = 0; i < selectedBands.count; ++i) {
        const int k = selectedBands.items[i];
        // Indices outside the table (only an edited filter file has them) select nothing.
        if (k < 0 || k >= bands.count)
            continue;
        const HueBand& band = bands.items[k];
        sum += bandWeight(band, h);
        // Tries the hue again one turn lower for the bands that begin below 0. Hue 330 misses the
        // first band directly, but -30 gives S(30 / 50) = S(0.6). The threshold lies below 300,
        // where the earliest such band begins, so none of its range is missed.
        if (h >= kWrapThreshold)
            sum += bandWeight(band, h - 360.0f);
    }
    // Neighbouring bands overlap, so the sum can pass 1. At hue 35 the second band gives 1 and the
    // third adds S(15 / 25), and the cap brings the total back to 1.
    float m = sum < 1.0f ? sum : 1.0f;
    // Hue means little in near-grey or very dark pixels. Doubling maps the lower half of the range
    // onto 0..1, so s = 0.2 uses E(0.4). The two fades multiply, so a pixel that is both pale and
    // dark is reduced twice.
    if (s < 0.5f)
        m *= E(2.0f * s);
    if (v < 0.5f)
        m *= E(2.0f * v);
    return m;
}

float ImageModHueSelector::maskValue8(const ByteImage& image, int32_t x, int32_t y, const RenderGeometry*) const
{
    float h, s, v;
    selector_support::hsvOf(image.pixelAt(x, y), image.fPixelWidth, h, s, v);
    return maskForHsv(h, s, v);
}

float ImageModHueSelector::maskValueFloat(const FloatImage& image, int32_t x, int32_t y, const RenderGeometry*) const
{
    float h, s, v;
    selector_support::hsvOf(image.pixelAt(x, y), image.fPixelWidth, h, s, v);
    return maskForHsv(h, s, v);
}
