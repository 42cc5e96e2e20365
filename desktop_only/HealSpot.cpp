// The heal composites soft-edged copies of the surroundings over the spot: eight
// directions at a short pull, then the same eight pulled in half the way, later copies
// over earlier ones. Near the photo's edges a source block can reach past the region: the
// part outside stays transparent and adds nothing.

#include "desktop_only/HealSpot.h"

#include <cmath>
#include <cstdint>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "platform/Parallel.h"

namespace {

// White with the disc's strength as alpha: full within half the radius, falling off
// linearly to nothing at the radius.
void drawSoftDisc(IntImage& mask, float e)
{
    const int centre = int(e / 2.0f);
    const float r = e / 2.0f;
    const float inner = 0.5f * r;
    uint16_t* samples = mask.data16();
    const int width = mask.width;
    platform::parallelFor(0, mask.height, [&](int y) {
        uint16_t* row = samples + size_t(y) * size_t(width) * 4;
        const float dy = float(y - centre);
        for (int x = 0; x < width; ++x) {
            const float dx = float(x - centre);
            const float d = std::sqrt(dx * dx + dy * dy);
            float strength = 0.0f;
            if (d <= inner)
                strength = 1.0f;
            else if (d <= r)
                strength = 1.0f - (d - inner) / inner;
            uint16_t* p = row + size_t(x) * 4;
            p[0] = p[1] = p[2] = 65535;
            p[3] = uint16_t(65535.0f * strength);
        }
    });
}

} // namespace

void healSpot(IntImage& region, int centreX, int centreY, float e)
{
    const int n = int(e);
    if (n < 1 || !region.hasBuffer() || region.width < 1 || region.height < 1)
        return;
    IntImage mask(n, n, IntImage::RGBA, IntImage::Depth16);
    IntImage patch(n, n, IntImage::RGBA, IntImage::Depth16);
    if (!mask.hasBuffer() || !patch.hasBuffer())
        return;
    mask.fill(BlendColor{0, 0, 0, 0}, false);
    drawSoftDisc(mask, e);

    const float k = 0.707107f;
    const float directions[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-k, -k}, {k, -k}, {-k, k}, {k, k}};
    const uint16_t* maskSamples = mask.data16();
    for (int step = 0; step < 16; ++step) {
        const float* d = directions[step % 8];
        const float pull = step < 8 ? e / 8.0f : e / 2.0f;
        const float sourceX = float(centreX) + d[0] * e, sourceY = float(centreY) + d[1] * e;
        const float destinationX = float(centreX) + d[0] * pull, destinationY = float(centreY) + d[1] * pull;

        // The block is clipped to the region: what lies outside stays transparent.
        patch.fill(BlendColor{0, 0, 0, 0}, false);
        region.copyRegionTo(patch, int(std::trunc(sourceX - e / 2.0f)), int(std::trunc(sourceY - e / 2.0f)));
        uint16_t* patchSamples = patch.data16();
        platform::parallelFor(0, n, [&](int y) {
            uint16_t* row = patchSamples + size_t(y) * size_t(n) * 4;
            const uint16_t* maskRow = maskSamples + size_t(y) * size_t(n) * 4;
            for (int x = 0; x < n; ++x)
                row[x * 4 + 3] = uint16_t(uint32_t(row[x * 4 + 3]) * uint32_t(maskRow[x * 4 + 3]) / 65535u);
        });
        region.composite(patch, int(std::trunc(destinationX - e / 2.0f)), int(std::trunc(destinationY - e / 2.0f)),
                         BlendStandard);
    }
}
