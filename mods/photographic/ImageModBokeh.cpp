/*
 * Scatters soft coloured lights over an image and adds them to its pixels. An analysis pass first
 * stores an 8-bit copy of the picture and its scale; rendering reads that copy to judge where
 * lights fit, and leaves the image alone if the copy is empty. Rendering derives the traits all
 * lights share, tries positions until the target count is met, then builds one shape that is
 * tinted and added once per light in parallel. Random values are keyed by the Variation seed plus
 * a fixed offset or the attempt number, so no draw depends on how many came before it.
 */
#include "mods/photographic/ImageModBokeh.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/photographic/LightDrawing.h"
#include "mods/styles/LegacySupport.h"
#include "platform/Parallel.h"

// The order of the addParameter calls is a contract: rendering reads the entries by index, Amount
// 0, Density 1, Custom Coloring 2, Positioning 3, Variation 4. The Positioning options must
// likewise stay in the order of kBlurredAreas, kHighlights and kWholeImage.
ImageModBokeh::ImageModBokeh(float amount, float density) : ImageMod(GrowString("Bokeh Lights"), GrowString("Bokeh Lights"))
{
    description = GrowString("Draw blurred points of light across your image, simulating camera bokeh.");
    frameIntervalSeconds = 1.0f;
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    addParameter(tone::floatEntry("Density", density, 0.0f, 1.0f, true));
    addParameter(colorfx::colourEntry("Custom Coloring", ColorRGBA(0.0f, 0.0f, 0.0f, 255.0f)));
    GrowStringArray options;
    options.push(GrowString("Blurred Areas"));
    options.push(GrowString("Highlights"));
    options.push(GrowString("Whole Image"));
    ModParameter* positioning = addParameter(tone::choiceEntry("Positioning", options, 0));
    positioning->controlStyle = 15;
    ModParameter variation = legacy::unclampedEntry("Variation", 0.0f, 0.0f, 100.0f);
    variation.setAlias(variationLabel);
    ModParameter* v = addParameter(variation);
    // The keys run to 310.739, past the 100 given as the entry's upper limit, which is why
    // Variation is an unclamped entry.
    tone::addFloatKeys(*this, v, "0 310.739", 30.0);
    tone::addFloatKeys(*this, positioning, "0 1 2", 3.0);
    // analysisRgb reads bytes, and renderBokeh returns without drawing for any other depth.
    analysis.depth = IntImage::Depth8;
    analysis.format = IntImage::RGB;
}

ImageMod* ImageModBokeh::createInstance() const
{
    // Only the version is carried over; the new instance has an empty analysis and draws nothing
    // until it has been analysed itself.
    ImageMod* mod = new ImageModBokeh(0.5f, 0.5f);
    mod->setVersion(version);
    return mod;
}

bool ImageModBokeh::needsAnalysis() const { return true; }

void ImageModBokeh::analyzeFloat(FloatImage& image, const ApplyContext* context)
{
    image.toIntImage(analysis, true);
    analysisScale = context && context->geometry ? context->geometry->scale : image.scale;
}

void ImageModBokeh::analyze8(ByteImage& image, const ApplyContext* context)
{
    image.toIntImage(analysis, true);
    analysisScale = context && context->geometry ? context->geometry->scale : image.scale;
}

namespace {

using light::draw;
using light::k2to30;
using light::k2to31;
using light::seed;

// One light, built per render and never stored: its colour, and where and how strongly its
// shape is added (the cat's-eye clip disc included).
struct BokehLight {
    float hue = 0.0f, drift = 0.0f, saturation = 0.0f;
    light::LightPlacement at;
};

// The first three samples of an analysis pixel (a grey copy lends its one sample).
inline void analysisRgb(const IntImage& a, int x, int y, int rgb[3])
{
    const uint8_t* p = a.data8() + a.pixelIndex(x, y) * size_t(a.componentCount);
    rgb[0] = p[0];
    rgb[1] = a.componentCount >= 3 ? p[1] : p[0];
    rgb[2] = a.componentCount >= 3 ? p[2] : p[0];
}

// Needs n >= 1; renderBokeh has already returned for an empty copy.
inline int clampIndex(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

template <typename T>
void renderBokeh(ImageModBokeh& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    float A;
    if (!legacy::activeAmount(mod, 0, 0.0f, A) || !image.data || image.width < 1 || image.height < 1)
        return;
    const IntImage& copy = mod.analysis;
    const int aw = copy.width, ah = copy.height;
    // Without an analysis there is nowhere known to place lights.
    if (aw < 1 || ah < 1 || !copy.data || copy.depth != IntImage::Depth8)
        return;
    // A Variation or Density that is not a number (a damaged file) places no light.
    const float variation = tone::floatValue(mod, 4);
    if (std::isnan(variation) || std::isnan(tone::floatValue(mod, 1)))
        return;
    int32_t S;
    float F;
    light::splitVariation(variation, S, F);
    // A negative Variation can leave a negative fraction, which would shrink the size factor below
    // to zero or less. With F = -0.25 the factor would be 0; lifted to 0.75 it is 0.8.
    if (F < 0.0f)
        F += 1.0f;

    // The frame: its full-resolution width (crop included, border band left out) sets the
    // light size; positions go through the placed-point map, so a light keeps its place on
    // the photo at every scale, crop and region.
    const RenderGeometry* geometry = tone::geometryOf(context);
    float s, cx, cy;
    light::frameCentre(geometry, image.width, image.height, image.scale, s, cx, cy);
    float sourceWidth, sourceHeight;
    light::sourceFrameSize(geometry, image.width, image.height, s, sourceWidth, sourceHeight);
    const float W = sourceWidth / s, H = sourceHeight / s; // the frame in image pixels
    const float ratio = sourceWidth / float(aw);           // full-resolution pixels per analysis pixel
    const float D = static_cast<float>((aw + ah) * 0.5);
    // R0 is the light's diameter in analysis pixels, 20% to 100% of 0.3 D as F goes from 0 to 1;
    // Dsize is the same diameter in image pixels. A 300 x 200 copy of a 3000 pixel wide frame has
    // D = 250 and ratio 10, so F = 0 gives R0 = 15, and at s = 2 Dsize is 75.
    const float R0 = static_cast<float>(double(static_cast<float>(double(D) * 0.3)) * (double(F) * 0.8 + 0.2));
    const int Dsize = legacy::truncToInt(R0 * ratio / s);
    // A frame too small for a light of one pixel shows none.
    if (!(Dsize >= 1) || !(W >= 1.0f) || !(H >= 1.0f))
        return;

    const float u0 = draw(seed(S, -1414), k2to31);
    float blurRadius = (std::pow(u0, 0.75f) * 0.75f + 0.25f) * static_cast<float>(double(D) * 0.03 * (ratio / s));
    // The soft rim takes at most a quarter of the diameter, so innerFrac never drops below 0.75.
    if (double(blurRadius) >= Dsize * 0.25)
        blurRadius = static_cast<float>(Dsize * 0.25);
    const float innerFrac = (float(Dsize) - blurRadius) / float(Dsize);

    // Twice the number of Dsize squares that cover the frame. For 1500 x 1000 and Dsize 75 that is
    // 533; Density counts squared, so 0.5 asks for 133 lights. N0 ignores Density, so raising
    // Density keeps the lights already placed and appends more.
    const int64_t N0 = legacy::truncToInt64(double(2.0f * W * H / float(int64_t(Dsize) * Dsize)));
    float density = tone::floatValue(mod, 1);
    density = density > 0.0f ? (density < 1.0f ? density : 1.0f) : 0.0f;
    const int64_t target = legacy::truncToInt64(double(density * density * float(N0)));

    const float hueBase = draw(seed(S, -453671), 360.0f * k2to31);
    const float spread = float(placementHash(seed(S, -46639)));
    // Squaring the draw favours narrow hue ranges: a draw halfway up its range gives 36 degrees,
    // not 72. The result is the half-width around hueBase.
    float hueSpread = spread * spread * 2.168404344971009e-19f * 144.0f; // 2^-62
    if (hueSpread < 0.05f)
        hueSpread = 0.05f;
    const light::CustomColouring custom(legacy::colourAt(mod, 2));
    const int shape = legacy::truncToInt(draw(light::seedOf(double(S) * 1.41 + 1527.0), k2to30));
    const bool sharedDrift = draw(light::seedOf(double(S) * 56.56 - 9009.0), k2to30) != 0.0f;
    const bool catsEye = draw(light::seedTimes(S, 23513, -410), k2to30) != 0.0f;
    const float k = draw(light::seedTimes(S, 34, 5429), 5.0f * k2to31) + 3.0f;

    // Probe offsets of "Blurred Areas": at least 20 full-resolution pixels out.
    const float probeStep = 2.0f / (mod.analysisScale > 0.0f ? mod.analysisScale : 1.0f);
    // For an analysisScale of 8 this is ceil(2.5) = 3 analysis pixels.
    const int reach = static_cast<int>(std::ceil(10.0f * probeStep));
    const int probes[5][2] = {{0, 0}, {0, reach}, {reach, 0}, {0, -reach}, {-reach, 0}};
    const int positioning = tone::choiceIndex(mod, 3);

    std::vector<BokehLight> lights;
    float threshold = 250.0f;
    double colourLimit = 5.0;
    // The field of candidate centres reaches R0 beyond the copy on each side, so lights can also
    // hang over the frame's edge.
    const int64_t AW2 = legacy::truncToInt64(double(float(aw) + 2.0f * R0));
    const int64_t AH2 = legacy::truncToInt64(double(float(ah) + 2.0f * R0));
    const float corner = std::sqrt((H - cy) * (H - cy) + (W - cx) * (W - cx));
    // The thresholds loosen every N0 attempts, so every photo places its lights in time;
    // the bound only guards against a damaged analysis.
    const int64_t maxAttempts = N0 * 64 + 64;
    for (int64_t i = 0; int64_t(lights.size()) < target && i < maxAttempts; ++i) {
        if (i > 0 && N0 > 0 && i % N0 == 0) {
            // After 25 rounds the threshold is 0 and any brightness passes; after 16 the colour
            // limit is 327680, above the largest possible squared distance of 195075. Both come
            // well before maxAttempts.
            threshold -= 10.0f;
            colourLimit *= 2.0;
        }
        // One draw picks a cell of the widened field, and its column and row become the position.
        // With AW2 = 330 and R0 = 15, cell 10000 gives ax = 100 - 15 = 85 and ay = 30.3 - 15, cut
        // to 15.
        const int64_t idx = legacy::truncToInt64(
            double(draw(seed(S, 435267 + 10 * i), 1.0f) * float(AW2 * AH2) * k2to31));
        const int ax = legacy::truncToInt(float(idx % (AW2 > 0 ? AW2 : 1)) - R0);
        const int ay = legacy::truncToInt(float(idx) / float(AW2 > 0 ? AW2 : 1) - R0);
        const float hue =
            std::fmod(draw(seed(S, 2425 + 17 * i), hueSpread * k2to30) - hueSpread + hueBase, 360.0f);
        // Only the sampling point is pulled inside; the light itself keeps ax and ay, so one
        // outside the frame is judged by pixels near the edge. A copy one pixel wide still yields
        // 1 here, hence the clampIndex calls below.
        const int px0 = ax < 1 ? 1 : (ax < aw - 1 ? ax : aw - 1);
        const int py0 = ay < 1 ? 1 : (ay < ah - 1 ? ay : ah - 1);
        bool accepted = true;
        if (positioning == ImageModBokeh::kBlurredAreas) {
            int ref[3];
            analysisRgb(copy, clampIndex(px0, aw), clampIndex(py0, ah), ref);
            for (int p = 1; p < 5 && accepted; ++p) {
                int rgb[3];
                analysisRgb(copy, clampIndex(px0 + probes[p][0], aw), clampIndex(py0 + probes[p][1], ah), rgb);
                const double d = double(rgb[1] - ref[1]) * (rgb[1] - ref[1]) + double(rgb[0] - ref[0]) * (rgb[0] - ref[0]) +
                                 double(rgb[2] - ref[2]) * (rgb[2] - ref[2]);
                // One probe that differs too much rejects the spot. At the first limit of 5,
                // channel differences of 2, 1, 0 pass (4 + 1) and 2, 1, 1 do not.
                accepted = !(d > colourLimit);
            }
        } else if (positioning == ImageModBokeh::kHighlights) {
            int rgb[3];
            analysisRgb(copy, clampIndex(px0, aw), clampIndex(py0, ah), rgb);
            const float luma = static_cast<float>(0.587 * rgb[1] + 0.299 * rgb[0] + 0.114 * rgb[2]);
            accepted = !(luma < threshold);
        }
        if (!accepted)
            continue;
        BokehLight placed;
        light::LightPlacement& at = placed.at;
        // The position goes in as full-resolution pixels, hence the ratio, and comes back in
        // pixels of this image.
        placedPointInImage(geometry, s, float(ax) * ratio, float(ay) * ratio, &at.x, &at.y);
        placed.hue = custom.pull(hue);
        placed.drift = sharedDrift ? draw(seed(S, 999), 240.0f * k2to31) - 120.0f
                                  : draw(seed(S, 999 + 424 * i), 240.0f * k2to31) - 120.0f;
        const float ub = draw(seed(S, 13 - 8 * i), k2to31);
        at.brightness = static_cast<float>(ub * 0.9 + 0.1) * A;
        const float us = draw(seed(S, -6711 + 5 * i), k2to31);
        float saturation = static_cast<float>(std::pow(us, 0.9f) * 0.8 + 0.2);
        if (custom.on)
            saturation = (1.0f - custom.value) * saturation + custom.value * custom.saturation;
        placed.saturation = saturation;
        at.clipped = catsEye;
        const float dx = at.x - cx, dy = at.y - cy;
        const float dist = std::sqrt(dx * dx + dy * dy);
        // A light at the frame's centre is not shifted.
        const float shift = dist > 0.0f ? float(Dsize) / corner * dist / k : 0.0f;
        at.clipX = dist > 0.0f ? dx / dist * shift + at.x : at.x;
        at.clipY = dist > 0.0f ? dy / dist * shift + at.y : at.y;
        at.outerRadius = static_cast<float>(Dsize * 0.5);
        at.innerRadius = at.outerRadius * innerFrac;
        lights.push_back(placed);
    }

    // One shape for all lights.
    ByteImage* made = nullptr;
    if (shape == 0) {
        const ByteImage& texture = bokehLightTexture();
        made = texture.cropRotateResize(Dsize, Dsize, nullptr, 0.0f, nullptr, nullptr, true);
        // The texture is blurred only by the part of blurRadius above a tenth of Dsize: for Dsize
        // 75, a radius of 10 blurs by 2.5.
        if (made && blurRadius > static_cast<float>(Dsize * 0.1))
            made->blur(0, blurRadius - static_cast<float>(Dsize * 0.1), 1.0f);
    } else {
        made = new ByteImage(Dsize, Dsize, 3);
        made->fill(0.0f, 0.0f, 0.0f, 255.0f);
        made->drawDiscMask(legacy::truncToInt(innerFrac * float(Dsize * 0.5)), legacy::truncToInt(float(Dsize * 0.5)),
                           1.0f, 1.0f, 0.0f);
    }
    // Takes ownership from either branch, so the early return below frees the shape too.
    std::unique_ptr<ByteImage> shapeImage(made);
    if (!shapeImage || lights.empty())
        return;
    // Has to come before the loop, since the lights are added into image itself.
    const auto maskCopy = light::maskSourceCopy(image, context);
    const ImageBuffer<T>& maskSource = maskCopy ? *maskCopy : image;
    std::mutex addLock;
    platform::parallelFor(0, static_cast<int>(lights.size()), [&](int n) {
        const BokehLight& one = lights[size_t(n)];
        // Each task tints its own buffer from the shared shape, which is only read; the image is
        // the shared target, so the lock is handed on with it.
        ByteImage lit;
        light::colourLight(*shapeImage, lit, Dsize, one.hue, one.drift, one.saturation);
        light::weightAndAdd(lit, image, maskSource, one.at, context, addLock);
    });
    // Added lights can push float samples past 255; 8-bit samples cannot hold such values.
    if constexpr (std::is_same_v<T, float>)
        image.clamp(0.0f, 255.0f);
}

} // namespace

void ImageModBokeh::render8(ByteImage& image, const ApplyContext* context) { renderBokeh(*this, image, context); }

void ImageModBokeh::renderFloat(FloatImage& image, const ApplyContext* context) { renderBokeh(*this, image, context); }
