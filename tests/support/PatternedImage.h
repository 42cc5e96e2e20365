#pragma once
// Test helper: image samples from a small fixed generator, the same on every machine.

#include <cstddef>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"

namespace testsupport {

// Every sample becomes a whole value 0..255 drawn from a linear congruential sequence.
template <typename T>
void fillPatterned(ImageBuffer<T>& im, unsigned seed)
{
    unsigned s = seed;
    for (size_t i = 0; i < im.sampleCount(); ++i) {
        s = s * 1103515245u + 12345u;
        im.data[i] = T((s >> 16) % 256);
    }
}

} // namespace testsupport
