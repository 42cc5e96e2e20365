#pragma once
// Crop and inset records of the geometry code, and the layout record that tells
// effects where the image being rendered lies in the whole output.

#include <cstdint>

template <typename T> class ImageBuffer;
using FloatImage = ImageBuffer<float>;

// Fractions of the width (left, right) and height (top, bottom) cut off on each side.
struct CropFractions {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Four distances in pixels: a border band, or (for IntImage) the crop itself.
struct PixelInsets {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

// Where the rendered image lies in the output: crop, whole output size, region
// origin, border band and scale. Filled by FloatImage::applyGeometryMods.
struct RenderGeometry {
    int32_t cropLeft = 0;
    int32_t cropRight = 0;
    int32_t cropTop = 0;
    int32_t cropBottom = 0;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    int32_t regionX = 0;
    int32_t regionY = 0;
    PixelInsets borderInsets;
    float scale = 1.0f;               // full-resolution pixels per output pixel
    FloatImage* analysisImage = nullptr; // not owned
};
