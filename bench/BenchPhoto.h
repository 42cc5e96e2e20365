#pragma once
// The photo the image benchmarks share: 24 megapixels (6000 x 4000) of float RGB samples
// 0..255 from a small fixed generator, made once per process.

#include <memory>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "tests/support/PatternedImage.h"

inline FloatImage& benchPhoto()
{
    static std::unique_ptr<FloatImage> image = [] {
        std::unique_ptr<FloatImage> im(new FloatImage(6000, 4000, 3));
        testsupport::fillPatterned(*im, 1);
        return im;
    }();
    return *image;
}
