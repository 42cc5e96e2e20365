#pragma once
// Disc averages in time linear in the radius. A disc of cells is 2l + 1 horizontal spans:
// each row's running sums (in double) give a span's sum in one subtraction, and only the
// soft cells of the rim are added one by one with their weights. The cells and weights are
// those of the direct sum (the same single-precision distances and comparisons), so the
// results differ from it only by the rounding of a different order of addition.

#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"

// The weight profile of a disc over the square of half-width `half` around its centre: a
// cell at distance q (sqrt of i² + j² in single precision) weighs 1 when q < inner,
// outer - q when q < outer, else 0.
struct DiscProfile {
    float inner = 0.0f;
    float outer = 1.0f;
    int half = 0;
};

// The profile ImageBuffer::discAverageAt uses for a radius (radius + 1 - q on the rim).
DiscProfile discAverageProfile(float radius);

// Running sums of an image's colour samples (the first min(channels, 3)) for disc averages
// at any pixel and radius. The source must stay unchanged while this object lives.
template <typename T>
class DiscAverage {
public:
    // Sums the source's rows (in parallel) and tabulates cell distances up to maxRadius.
    DiscAverage(const ImageBuffer<T>& source, float maxRadius);

    // What source.discAverageAt(x, y, radius, target) writes, up to rounding: within 0.01
    // of a level for float samples, one level for 8-bit ones. Safe from several threads.
    void at(int x, int y, float radius, T* target) const;

private:
    template <int N>
    void averageAt(int x, int y, const DiscProfile& disc, T* target) const;
    float distance(int i, int j) const;

    const ImageBuffer<T>& source;
    int channels = 0;       // colour samples summed per pixel, 1..3 (0: nothing to do)
    size_t prefixStride = 0; // doubles per row of running sums: (width + 1) * channels
    // Row y's running sums: prefix[y * prefixStride + c * channels + k] is the sum of
    // sample k over the columns before c.
    ImageBuffer<double> prefix{0, 0, 1}; // (width + 1) * channels x height, one channel
    int tableHalf = -1; // distances tabulated for 0 <= i, j <= tableHalf
    std::vector<float> distances;
};

// The disc blur of ImageBuffer::blur method 2 (Box profile on the distance, radius - q on the
// rim, half-width ceil(radius - 1)) of every channel of the image, in place:
// image = clamp(disc × amount + image × (1 - amount), 0, 255), the 8-bit disc result stored
// (truncated) before the mix, as the direct convolution into a new image does.
template <typename T>
void discBlur(ImageBuffer<T>& image, float radius, int half, float amount);
