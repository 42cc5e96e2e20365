#pragma once
// What Bokeh Lights and Lens Flare share: the seeds of their random draws, the custom
// colour, the colouring of one light from its shape, and its weighted, clipped add onto the
// photo under the render's mutex.

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageMod.h"
#include "mods/photographic/LightTexture.h"

struct RenderGeometry;

namespace light {

// A seed formed with 32-bit wrap-around (a Variation from a file may be any number).
inline int32_t seed(int32_t base, int64_t offset)
{
    return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(offset));
}
inline int32_t seedTimes(int32_t base, int32_t factor, int64_t offset)
{
    return static_cast<int32_t>(static_cast<uint32_t>(base) * static_cast<uint32_t>(factor) +
                                static_cast<uint32_t>(offset));
}
// A seed computed in double and truncated to an int (saturating at the int range).
int32_t seedOf(double v);

// placementHash(s) x k in single precision.
inline float draw(int32_t s, float k) { return static_cast<float>(placementHash(s)) * k; }
constexpr float k2to31 = 4.656612873077393e-10f; // 2^-31
constexpr float k2to30 = 9.313225746154785e-10f; // 2^-30

// The integer part of Variation (saturating) and its fraction.
void splitVariation(float v, int32_t& whole, float& fraction);

// The frame's size in full-resolution source pixels: the crop cut away included, the
// border band left out (without a geometry: the image at its scale s).
void sourceFrameSize(const RenderGeometry* geometry, int imageWidth, int imageHeight, float s, float& width,
                     float& height);

// The render's scale (full-resolution pixels per image pixel) and the frame's centre in
// image pixels (the border band left out).
void frameCentre(const RenderGeometry* geometry, int imageWidth, int imageHeight, float imageScale, float& scale,
                 float& cx, float& cy);

// The custom colour: on when any of red, green, blue is above 0.
struct CustomColouring {
    bool on = false;
    float hue = 0.0f, saturation = 0.0f, value = 0.0f;
    explicit CustomColouring(const ColorRGBA& c);
    // A light's hue moved toward the custom hue by its value (the shorter way round).
    float pull(float lightHue) const;
};

// One light on the photo: where its shape image goes and how it is weighted.
struct LightPlacement {
    float x = 0.0f, y = 0.0f; // centre, image pixels
    float brightness = 0.0f;
    bool clipped = false;      // the cat's eye / clip disc applies
    float clipX = 0.0f, clipY = 0.0f;
    float innerRadius = 0.0f, outerRadius = 0.0f;
};

// Colours the shape (size x size, 3 channels) into light: each pixel's largest sample v
// becomes a colour of that value with the hue drifting by the squared distance from the
// middle, and the saturation given.
void colourLight(const ByteImage& shape, ByteImage& light, int size, float hue, float drift, float saturation);

// Weights the light by its brightness, the mask under it and the clip disc, then adds it onto
// the image at its corner under the mutex (8-bit sums stop at 255). The mask reads
// `maskSource`, the picture as it was before any light was added: other tasks add into
// the image meanwhile, and a mask that looks at colours must not see their lights.
template <typename T>
void weightAndAdd(ByteImage& light, ImageBuffer<T>& image, const ImageBuffer<T>& maskSource,
                  const LightPlacement& placement, const ApplyContext* context, std::mutex& addLock);

// A copy of the image for the masks of weightAndAdd when a mask is set, else null (then
// nothing reads the image outside the add's lock).
template <typename T>
std::unique_ptr<ImageBuffer<T>> maskSourceCopy(const ImageBuffer<T>& image, const ApplyContext* context);

} // namespace light
