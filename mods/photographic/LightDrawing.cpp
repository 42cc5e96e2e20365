/*
 * Works out where lights go in a frame, tints them and adds them onto an image. sourceFrameSize
 * and frameCentre turn render geometry into a frame size and a centre, and CustomColouring shifts
 * a hue toward a chosen colour. For a light itself, colourLight makes a tinted copy of a shape,
 * then weightAndAdd dims that copy by brightness, mask and clip circle and adds it to the image.
 * When there is a mask, maskSourceCopy has to run before the first add, so that the mask is judged
 * on the picture without its lights.
 */
#include "mods/photographic/LightDrawing.h"

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModSelector.h"
#include "mods/styles/LegacySupport.h"

namespace light {

// Saturates instead of wrapping: 3000000000 gives 2147483647.
int32_t seedOf(double v)
{
    const int64_t t = legacy::truncToInt64(v);
    return t > INT32_MAX ? INT32_MAX : (t < INT32_MIN ? INT32_MIN : static_cast<int32_t>(t));
}

// For example, 2.75 splits into 2 and 0.75. A NaN fails the range comparison, so its fraction is 0
// too.
void splitVariation(float v, int32_t& whole, float& fraction)
{
    whole = legacy::truncToInt(v);
    // Floats beyond the int range are whole numbers: their fraction is 0 (not the distance
    // to the saturated integer part, which would make a light or flare of any size).
    fraction = std::fabs(v) < 2147483520.0f ? v - static_cast<float>(whole) : 0.0f;
}

void sourceFrameSize(const RenderGeometry* geometry, int imageWidth, int imageHeight, float s, float& width,
                     float& height)
{
    if (!geometry) {
        width = float(imageWidth) * s;
        height = float(imageHeight) * s;
        return;
    }
    const PixelInsets& b = geometry->borderInsets;
    // Crops are added unscaled, while the output inside its borders is multiplied by s. With crops
    // of 100 and 50, an output 420 wide, borders of 10 on each side and s = 2, the width is 150 +
    // 400 x 2 = 950.
    width = float(geometry->cropLeft + geometry->cropRight) + float(geometry->outputWidth - b.left - b.right) * s;
    height = float(geometry->cropTop + geometry->cropBottom) + float(geometry->outputHeight - b.top - b.bottom) * s;
}

void frameCentre(const RenderGeometry* geometry, int imageWidth, int imageHeight, float imageScale, float& scale,
                 float& cx, float& cy)
{
    // The returned scale is positive and finite on both paths, so callers can divide by it.
    scale = imageScale > 0.0f && std::isfinite(imageScale) ? imageScale : 1.0f;
    cx = float(imageWidth / 2);
    cy = float(imageHeight / 2);
    if (!geometry)
        return;
    const PixelInsets& b = geometry->borderInsets;
    scale = geometry->scale > 0.0f && std::isfinite(geometry->scale) ? geometry->scale : 1.0f;
    // The centre of the area inside the borders, in the region's own coordinates, so it may lie
    // outside the image. An output 420 wide with borders of 10 and a region starting at 100 gives
    // 200 - 100 + 10 = 110.
    cx = static_cast<float>((geometry->outputWidth - b.left - b.right) * 0.5 - geometry->regionX + b.left);
    cy = static_cast<float>((geometry->outputHeight - b.top - b.bottom) * 0.5 - geometry->regionY + b.top);
}

CustomColouring::CustomColouring(const ColorRGBA& c)
{
    // Black means no custom colour, and pull then returns its hue unchanged.
    on = c.r > 0.0f || c.g > 0.0f || c.b > 0.0f;
    hue = c.hue();
    saturation = c.saturation();
    value = c.value();
}

// Moves h toward the custom hue by the fraction value, so a darker custom colour pulls less.
float CustomColouring::pull(float h) const
{
    if (!on)
        return h;
    if (std::fabs(hue - h) < 180.0f)
        return h + (hue - h) * value;
    // The direct way is half a turn or more, so the smaller hue goes up a turn and the path
    // crosses 360. From 350 toward 20 at value 0.5: 350 + (380 - 350) x 0.5 = 365, which wraps to
    // 5.
    float a = h, b = hue;
    if (a < b)
        a += 360.0f;
    else
        b += 360.0f;
    return std::fmod(a + (b - a) * value, 360.0f);
}

void colourLight(const ByteImage& shape, ByteImage& light, int size, float hue, float drift, float saturation)
{
    light.copyFrom(shape);
    const int f = size / 2;
    const float area = static_cast<float>(size) * static_cast<float>(size);
    for (int i = 0; i < light.height; ++i) {
        uint8_t* p = light.row(i);
        for (int j = 0; j < light.width; ++j, p += light.fPixelWidth) {
            // Only the largest channel of the shape counts, as the brightness; its own hue is
            // discarded.
            const uint8_t top = p[0] > p[1] ? (p[0] > p[2] ? p[0] : p[2]) : (p[1] > p[2] ? p[1] : p[2]);
            const float v = static_cast<float>(top * 0.00392156862745098);
            uint8_t out[3];
            if (saturation == 0.0f) {
                out[0] = out[1] = out[2] = toSample8(v * 255.0f);
            } else if (v == 0.0f) {
                out[0] = out[1] = out[2] = 0;
            } else {
                const float d2 = static_cast<float>((j - f) * (j - f) + (i - f) * (i - f));
                // The hue drifts with the squared distance from the middle: at size 100 a corner
                // has d2 = 5000, so it gets half of drift. The extra 360 keeps moderately negative
                // hues positive, because fmod keeps the sign of its input.
                const float h = hue + 360.0f + d2 / area * drift;
                const float h6 = std::fmod(h, 360.0f) * (1.0f / 60.0f);
                const float n = std::floor(h6);
                const float fr = h6 - n;
                const float pp = (1.0f - saturation) * v;
                const float q = (1.0f - fr * saturation) * v;
                const float t = (1.0f - (1.0f - fr) * saturation) * v;
                float rgb[3];
                // A NaN hue is sent to the default sector, since converting NaN to int is
                // undefined. Hue 90 at full saturation and brightness has h6 = 1.5, so case 1
                // gives (0.5, 1, 0).
                switch (static_cast<int>(n == n ? n : 5.0f)) {
                case 0: rgb[0] = v; rgb[1] = t; rgb[2] = pp; break;
                case 1: rgb[0] = q; rgb[1] = v; rgb[2] = pp; break;
                case 2: rgb[0] = pp; rgb[1] = v; rgb[2] = t; break;
                case 3: rgb[0] = pp; rgb[1] = q; rgb[2] = v; break;
                case 4: rgb[0] = t; rgb[1] = pp; rgb[2] = v; break;
                default: rgb[0] = v; rgb[1] = pp; rgb[2] = q; break;
                }
                for (int k = 0; k < 3; ++k)
                    out[k] = toSample8(rgb[k] * 255.0f);
            }
            p[0] = out[0];
            p[1] = out[1];
            p[2] = out[2];
        }
    }
}

// Overwrites light with its weighted samples, so each call needs a freshly coloured one. The
// weighting runs outside the lock and reads the mask from maskSource, not from the image that
// other lights may be changing.
template <typename T>
void weightAndAdd(ByteImage& light, ImageBuffer<T>& image, const ImageBuffer<T>& maskSource, const LightPlacement& at,
                  const ApplyContext* context, std::mutex& addLock)
{
    const ImageModSelector* mask = context ? context->mask : nullptr;
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    const int f = light.width / 2;
    // The light's corner, rounded down rather than toward zero: a light that starts left of
    // or above a region of the viewer then lands on the same pixels as in the whole picture.
    const int x0 = legacy::truncToInt(std::floor(at.x - static_cast<float>(f)));
    const int y0 = legacy::truncToInt(std::floor(at.y - static_cast<float>(f)));
    const int E = static_cast<int>(at.outerRadius * at.outerRadius);
    const int Dn = static_cast<int>(at.innerRadius * at.innerRadius);
    for (int i = 0; i < light.height; ++i) {
        uint8_t* p = light.row(i);
        for (int j = 0; j < light.width; ++j, p += light.fPixelWidth) {
            float o = at.brightness;
            if (mask) {
                // The mask at the pixel this sample is added to.
                const int64_t px = int64_t(x0) + j, py = int64_t(y0) + i;
                if (px >= 0 && py >= 0 && px < image.width && py < image.height) {
                    if constexpr (std::is_same_v<T, uint8_t>)
                        o = mask->maskValue8(maskSource, int(px), int(py), geometry) * at.brightness;
                    else
                        o = mask->maskValueFloat(maskSource, int(px), int(py), geometry) * at.brightness;
                }
            }
            // Full strength up to the inner radius, nothing beyond the outer, and between them a
            // fade linear in squared distance. With radii 10 and 20, d2 = 250 gives 1 - 150 / 300
            // = 0.5. The divisor cannot be 0, as this branch needs Dn < d2 <= E.
            if (at.clipped) {
                const int64_t dx = legacy::truncToInt(at.x - static_cast<float>(f) + static_cast<float>(j) - at.clipX);
                const int64_t dy = legacy::truncToInt(at.y - static_cast<float>(f) + static_cast<float>(i) - at.clipY);
                const int64_t d2 = dx * dx + dy * dy;
                if (d2 > E)
                    o = 0.0f;
                else if (d2 > Dn)
                    o = o * (1.0f - static_cast<float>(d2 - Dn) / static_cast<float>(E - Dn));
            }
            for (int k = 0; k < 3; ++k)
                p[k] = toSample8(static_cast<float>(p[k]) * o);
        }
    }
    // The add of paste's add mode, written out serially: the image's paste runs its rows on
    // the parallel-for, and a task that waits for this lock inside another task's nested
    // loop would never be run again.
    const int channels = image.fPixelWidth < 3 ? image.fPixelWidth : 3;
    // Adding reads and rewrites image samples, so overlapping lights must take turns or lose each
    // other's contribution.
    std::lock_guard<std::mutex> hold(addLock);
    for (int i = 0; i < light.height; ++i) {
        const int64_t y = int64_t(y0) + i;
        if (y < 0 || y >= image.height)
            continue;
        for (int j = 0; j < light.width; ++j) {
            const int64_t x = int64_t(x0) + j;
            if (x < 0 || x >= image.width)
                continue;
            const uint8_t* src = light.pixelAt(j, i);
            T* dst = image.pixelAt(static_cast<int>(x), static_cast<int>(y));
            for (int k = 0; k < channels; ++k) {
                if constexpr (std::is_same_v<T, uint8_t>) {
                    const int sum = int(dst[k]) + int(src[k]);
                    dst[k] = static_cast<uint8_t>(sum < 255 ? sum : 255);
                } else {
                    // Float sums are not held to 255, unlike the 8-bit ones, so overlapping lights
                    // keep their full brightness.
                    dst[k] = dst[k] + static_cast<float>(src[k]);
                }
            }
        }
    }
}

// The template bodies live in this source file, so other files can link only these two sample
// types.
template void weightAndAdd(ByteImage&, ByteImage&, const ByteImage&, const LightPlacement&, const ApplyContext*,
                           std::mutex&);
template void weightAndAdd(ByteImage&, FloatImage&, const FloatImage&, const LightPlacement&, const ApplyContext*,
                           std::mutex&);

// Returns null without a mask, in which case weightAndAdd does not read its maskSource.
template <typename T>
std::unique_ptr<ImageBuffer<T>> maskSourceCopy(const ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!context || !context->mask)
        return nullptr;
    return std::make_unique<ImageBuffer<T>>(image);
}

template std::unique_ptr<ByteImage> maskSourceCopy(const ByteImage&, const ApplyContext*);
template std::unique_ptr<FloatImage> maskSourceCopy(const FloatImage&, const ApplyContext*);

} // namespace light
