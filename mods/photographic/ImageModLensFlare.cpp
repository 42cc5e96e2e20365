/*
 * Adds a chain of coloured shapes to the picture along a straight line from the Handle through the
 * frame's centre. Parameters are read by position, so their order in the constructor is shared
 * with setVersion and renderLensFlare. Both render methods go to that one template, which places
 * the light, derives the elements from Variation on the calling thread, then shapes and colours
 * them in parallel before adding them to the image. The version has to agree with the units of the
 * stored Handle, or the light lands elsewhere.
 */
#include "mods/photographic/ImageModLensFlare.h"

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

ImageModLensFlare::ImageModLensFlare(float amount, int version) : ImageMod(GrowString("Lens Flare"), GrowString("Lens Flare"))
{
    description = GrowString("Draw an adjustable lens flare on the image, as appears when a camera is pointed at a "
                             "bright point of light.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    ModParameter variation = legacy::unclampedEntry("Variation", 0.0f, 0.0f, 100.0f);
    variation.setAlias(variationLabel);
    ModParameter* v = addParameter(variation);
    ModParameter handle{GrowString("Handle"), true};
    handle.value = new ImageModVariableDataPixel(0.0f, 0.0f, true, true);
    addParameter(handle);
    addParameter(colorfx::colourEntry("Custom Coloring", ColorRGBA(0.0f, 0.0f, 0.0f, 255.0f)));
    tone::addFloatKeys(*this, v, "-2444.999 -2440.0", 7.5);
    tone::addFloatKeys(*this, a, ".50 .25 .50", 1.3);
    // Comes last because it looks up the Handle at index 2, which must have been added by then.
    ImageModLensFlare::setVersion(version);
}

ImageMod* ImageModLensFlare::createInstance() const
{
    ImageModLensFlare* mod = new ImageModLensFlare(0.5f, 2);
    // The new mod has default settings, not this one's values; only the version is carried over,
    // and with it the Handle's units.
    mod->setVersion(version);
    return mod;
}

void ImageModLensFlare::setVersion(int32_t v)
{
    version = v;
    if (ModParameter* handle = parameterAt(2))
        handle->controlStyle = v == 1 ? 13 : 14;
}

bool ImageModLensFlare::dependsOnFraming() const { return true; }

namespace {

using light::draw;
using light::k2to30;
using light::k2to31;
using light::seed;

// What a worker needs to know about one ghost. The list is filled before the parallel loop and
// only read inside it.
struct FlareElement {
    int size = 0;
    float hue = 0.0f, drift = 0.0f, saturation = 0.0f, squash = 1.0f;
    light::LightPlacement at;
};

template <typename T>
void renderLensFlare(ImageModLensFlare& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    float A;
    if (!legacy::activeAmount(mod, 0, 0.0f, A) || !image.data || image.width < 1 || image.height < 1)
        return;
    // A Variation that is not a number (a damaged file) draws no flare.
    const float variation = tone::floatValue(mod, 1);
    if (std::isnan(variation))
        return;
    int32_t S;
    float F;
    light::splitVariation(variation, S, F);

    const RenderGeometry* geometry = tone::geometryOf(context);
    float w = float(image.width), h = float(image.height);
    // With a geometry, sizes follow the output frame less its borders instead of the buffer being
    // rendered.
    if (geometry) {
        const PixelInsets& b = geometry->borderInsets;
        w = float(geometry->outputWidth - b.left - b.right);
        h = float(geometry->outputHeight - b.top - b.bottom);
    }
    float s, cx, cy;
    light::frameCentre(geometry, image.width, image.height, image.scale, s, cx, cy);
    const light::CustomColouring custom(legacy::colourAt(mod, 3));

    // The light source, in full-resolution source pixels, placed through the one map of
    // source pixels to the rendered image.
    float hx = 0.0f, hy = 0.0f;
    if (const ModParameter* p = mod.parameterAt(2))
        if (const ImageModVariableDataPixel* handle = p->asPixel())
            if (handle->points.count > 0) {
                hx = handle->points.items[0].x;
                hy = handle->points.items[0].y;
            }
    // From version 2 on the Handle holds fractions: 0.25 on a frame 4000 wide becomes 1000 here,
    // before placement.
    if (mod.version >= 2) {
        float fullWidth, fullHeight;
        light::sourceFrameSize(geometry, image.width, image.height, s, fullWidth, fullHeight);
        hx *= fullWidth;
        hy *= fullHeight;
    }
    float hxi, hyi;
    placedPointInImage(geometry, s, hx, hy, &hxi, &hyi);
    if (!std::isfinite(hxi) || !std::isfinite(hyi))
        return;

    const float dx = cx - hxi, dy = cy - hyi;
    // Twice the step from Handle to centre, so a fraction t runs from the Handle (0) through the
    // centre (0.5) to the mirror point (1). With the Handle at x 100 and the centre at 400, ax is
    // 600 and the far end 700.
    const float ax = (cx + dx) - hxi, ay = (cy + dy) - hyi;
    double ratio = double(dx) / std::sqrt(double(dy) * dy + double(dx) * dx);
    // A Handle exactly on the centre gives 0/0; written this way the test also catches that NaN
    // and the angle becomes 180. Both limits keep acos within its domain after rounding.
    if (!(ratio >= -1.0))
        ratio = -1.0;
    if (ratio > 1.0)
        ratio = 1.0;
    float angle = static_cast<float>(std::acos(ratio) * 57.295779513082195);
    // acos cannot tell up from down, so the sign comes from dy: a Handle straight above the centre
    // gives -90, one straight below it 90.
    if (dy > 0.0f)
        angle = -angle;
    mod.lastAngle = angle;

    const int count = legacy::truncToInt(draw(S, 7.0f * k2to31) + 4.0f);
    const float um = draw(seed(S, 43672), k2to31);
    // The upper limit for element sizes, a share of half the shorter side. On 1200 x 800 with um
    // 0.5 it is 0.55 * 400 = 220.
    const int maxSize =
        legacy::truncToInt(static_cast<float>((um * 0.9 + 0.1) * legacy::truncToInt((w < h ? w : h) * 0.5f)));
    const float sizeSpread = static_cast<float>(draw(seed(S, 546), k2to31) * 0.7 + 0.3);
    // The only use of F, so moving Variation within one whole number turns the hues and leaves the
    // layout alone. F 0.5 gives 300 degrees.
    const float hueBase = std::fmod(F * 240.0f + 180.0f, 360.0f);
    const float spread = float(placementHash(seed(S, -46639)));
    // Squaring the hash favours narrow hue ranges: a hash of 2^30 gives 0.25 * 144 = 36 degrees.
    float hueSpread = spread * spread * 2.168404344971009e-19f * 144.0f; // 2^-62
    if (hueSpread < 0.05f)
        hueSpread = 0.05f;
    const float innerFactor = static_cast<float>(draw(seed(S, -1414), k2to31) * 0.09 + 0.85);
    const int shape = legacy::truncToInt(draw(light::seedOf(double(S) * 1.41 + 1527.0), k2to30));
    const bool sharedDrift = draw(light::seedOf(double(S) * 56.56 - 9009.0), k2to30) != 0.0f;
    const float V0 = std::sqrt(cy * cy + cx * cx);
    const double span = 2.0 / (double(w) + double(h));

    std::vector<FlareElement> elements;
    // Each draw is keyed by S and its own offset, not taken from a running sequence, so skipping
    // an element does not shift the others. Changing an offset or multiplier alters the flare that
    // saved Variations give.
    for (int i = 0; i < count; ++i) {
        FlareElement e;
        e.size = legacy::truncToInt(float(maxSize) -
                                    draw(seed(S, 16509 + 3 * i), k2to31) * (float(maxSize) * sizeSpread));
        const float t = draw(seed(S, 435267 + 10 * i), k2to31);
        e.at.x = ax * t + hxi;
        e.at.y = ay * t + hyi;
        e.hue = custom.pull(
            std::fmod(draw(seed(S, 2425 + 17 * i), hueSpread * k2to30) - hueSpread + hueBase, 360.0f));
        // A shared drift reuses offset 999 for each element; otherwise the offset moves with i.
        // Element 0 gets the same drift either way.
        e.drift = sharedDrift ? draw(seed(S, 999), 200.0f * k2to31) - 100.0f
                              : draw(seed(S, 999 + 424 * i), 200.0f * k2to31) - 100.0f;
        e.at.brightness = static_cast<float>(draw(seed(S, 13 - 8 * i), k2to31) * 0.9 + 0.1) * A;
        e.saturation = static_cast<float>(std::pow(draw(seed(S, -6711 + 5 * i), k2to31), 0.9f) * 0.8 + 0.2);
        if (custom.on)
            e.saturation = (1.0f - custom.value) * e.saturation + custom.value * custom.saturation;
        const float dist = std::sqrt((e.at.x - cx) * (e.at.x - cx) + (e.at.y - cy) * (e.at.y - cy));
        const float ug = draw(light::seedOf(i * 4.67 + (double(S) + 206.0)), k2to31);
        const float g = static_cast<float>(ug * 0.65 + 0.55);
        // Equals 1 - dist * (1 - min(g, 1)) / V0, so it is 1 at the centre and falls outwards.
        // With g 0.6 and dist half of V0 it is 0.8.
        e.squash = 1.0f - ((1.0f / V0) * dist - (g < 1.0f ? g : 1.0f) / V0 * dist);
        e.at.clipped = draw(seed(S, -3 + 5400 * int64_t(i)), k2to30) != 0.0f;
        const float ur = draw(light::seedOf((double(S) + 98644.0) - i * 33.34), k2to31);
        e.at.outerRadius = static_cast<float>((ur + 1.0) * e.size * 0.5);
        e.at.innerRadius = e.at.outerRadius * innerFactor;
        const float z = static_cast<float>(e.at.outerRadius * 1.5 * span);
        // Puts the clip centre on the same axis, near the element's own t. How far it may stray
        // grows with the radius against the mean frame side: radius 100 on 1200 x 800 gives z =
        // 0.15.
        const float t2 = (draw(seed(S, 644 + 207 * i), z * k2to30) + (1.0f - z)) * t;
        e.at.clipX = t2 * ax + hxi;
        e.at.clipY = t2 * ay + hyi;
        // An element that rounds to no pixel on a small picture is left out; so is one whose
        // squash is 0 (its disc transform would be singular) or not a number.
        if (e.size < 1 || (shape == 1 && !(e.squash != 0.0f && std::isfinite(e.squash))))
            continue;
        elements.push_back(e);
    }
    const ByteImage* texture = shape == 0 ? &lensFlareLightTexture() : nullptr;
    const auto maskCopy = light::maskSourceCopy(image, context);
    // When there is a copy, the mask reads it and not the picture that the workers are adding to.
    const ImageBuffer<T>& maskSource = maskCopy ? *maskCopy : image;
    // All workers add into the same image, so they share this lock; shapes are built and coloured
    // without it.
    std::mutex addLock;
    platform::parallelFor(0, static_cast<int>(elements.size()), [&](int n) {
        const FlareElement& e = elements[size_t(n)];
        std::unique_ptr<ByteImage> shapeImage;
        if (texture) {
            shapeImage.reset(texture->cropRotateResize(e.size, e.size, nullptr, 0.0f, nullptr, nullptr, true));
        } else {
            shapeImage.reset(new ByteImage(e.size, e.size, 3));
            shapeImage->fill(0.0f, 0.0f, 0.0f, 255.0f);
            shapeImage->drawDiscMask(legacy::truncToInt(innerFactor * float(e.size * 0.5)),
                                     legacy::truncToInt(float(e.size * 0.5)), 1.0f, e.squash, angle);
        }
        // colourLight is told e.size, so a shape that is missing or of another width is dropped.
        if (!shapeImage || shapeImage->width != e.size)
            return;
        ByteImage lit;
        light::colourLight(*shapeImage, lit, e.size, e.hue, e.drift, e.saturation);
        light::weightAndAdd(lit, image, maskSource, e.at, context, addLock);
    });
    // Overlapping ghosts can push float samples above 255, so the range is restored once, after
    // the last addition.
    if constexpr (std::is_same_v<T, float>)
        image.clamp(0.0f, 255.0f);
}

} // namespace

void ImageModLensFlare::render8(ByteImage& image, const ApplyContext* context) { renderLensFlare(*this, image, context); }

void ImageModLensFlare::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderLensFlare(*this, image, context);
}
