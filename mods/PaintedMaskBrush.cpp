// The Painted Mask's brush. The stamp's falloff, the truncations and the clamping follow
// the numbers the mask files were always painted with, so a stroke painted again gives
// the same 16-bit values.

#include "mods/PaintedMaskBrush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "mods/ImageModImageSelector.h"
#include "platform/Parallel.h"

namespace {

// Gate for applyBrushStamp: past it, data16() can be indexed with one sample per pixel and the
// width as row stride.
bool isGrey16(const IntImage& image)
{
    return image.hasBuffer() && image.depth == IntImage::Depth16 && image.componentCount == 1 && image.width > 0 &&
           image.height > 0;
}

// The eased falloff of the brush's soft ring: t runs from 0 at the rim to 1 inside.
float falloff(float t)
{
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    // The two halves mirror each other about t = 0.5, where both give 0.5: t = 0.25 gives about
    // 0.203 and t = 0.75 about 0.797.
    if (t >= 0.5f)
        return 1.0f - std::pow(2.0f * (1.0f - t), 1.3f) / 2.0f;
    return std::pow(2.0f * t, 1.3f) / 2.0f;
}

}  // namespace

void buildBrushStamp(IntImage& stamp, int halfWidth, int halfHeight, float sharpness)
{
    halfWidth = std::max(halfWidth, 0);
    halfHeight = std::max(halfHeight, 0);
    const float s = std::isnan(sharpness) ? 0.0f : std::clamp(sharpness, 0.0f, 1.0f);
    // Odd sizes leave a single centre pixel: halves of 2 and 1 give a 5 x 3 stamp.
    const int width = 2 * halfWidth + 1, height = 2 * halfHeight + 1;
    stamp.reallocate(width, height, IntImage::Grey, IntImage::Depth16);
    const float A = float(halfWidth);
    const float a = s * A;
    // Stretches vertical distances into horizontal units, so one radius serves both axes. Halves
    // of 10 and 5 give k = 21 / 11, about 1.91, and the top row lies about 9.55 from the centre,
    // still inside A = 10.
    const float k = float(width) / float(height);
    uint16_t* data = stamp.data16();
    parallelFor(0, height, [&](int j) {
        uint16_t* row = data + size_t(j) * size_t(width);
        const float dy = float(halfHeight - j) * k;
        for (int i = 0; i < width; ++i) {
            const float dx = float(halfWidth - i);
            const float d = std::sqrt(dy * dy + dx * dx);
            float v;
            // The order guards the division below: at sharpness 1, or with a half-width of 0, a
            // equals A, so every distance is settled by the first two tests and A - a is never a
            // zero divisor.
            if (d <= a)
                v = 1.0f;
            else if (d > A)
                v = 0.0f;
            else
                v = falloff(1.0f - (d - a) / (A - a));
            // Truncates rather than rounds: 0.5 becomes 32767.
            row[i] = uint16_t(v * 65535.0f);
        }
    });
}

void applyBrushStamp(IntImage& mask, const IntImage& stamp, int left, int top, float strength)
{
    if (!isGrey16(mask) || !isGrey16(stamp) || std::isnan(strength))
        return;
    // The part of the stamp that lies on the mask, in 64 bits so far-off corners cannot wrap.
    const long long x0 = std::max<long long>(0, left), y0 = std::max<long long>(0, top);
    // The right and bottom ends are exclusive. A 21-wide stamp at left = -5 on a 100-wide mask
    // covers mask columns 0 to 15, read from stamp columns 5 to 20.
    const long long x1 = std::min<long long>(mask.width, (long long)left + stamp.width);
    const long long y1 = std::min<long long>(mask.height, (long long)top + stamp.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    uint16_t* m = mask.data16();
    const uint16_t* st = stamp.data16();
    parallelFor(int(y0), int(y1), [&](int y) {
        uint16_t* row = m + size_t(y) * size_t(mask.width);
        const uint16_t* tip = st + size_t(y - top) * size_t(stamp.width);
        for (long long x = x0; x < x1; ++x) {
            // A negative strength takes paint away. With a full tip, 65000 at strength 0.1 passes
            // the top and is held to 65535, while 100 at -0.5 is held to 0.
            const float v = float(row[x]) + float(tip[x - left]) * strength;
            // Truncated toward zero, then held to the sample's range.
            const float held = std::clamp(std::trunc(v), 0.0f, 65535.0f);
            row[x] = uint16_t(held);
        }
    });
}

// Compares raw bytes, with rows taken as packed without padding. On false the box is left as it
// was.
bool differingBox(const IntImage& before, const IntImage& after, PixelRect& box)
{
    if (!before.hasBuffer() || !after.hasBuffer() || before.width != after.width || before.height != after.height ||
        before.format != after.format || before.depth != after.depth || before.componentCount != after.componentCount)
        return false;
    const size_t pixelBytes = before.bytesPerPixel();
    const size_t rowBytes = pixelBytes * size_t(before.width);
    if (pixelBytes == 0)
        return false;
    const uint8_t* a = static_cast<const uint8_t*>(before.data);
    const uint8_t* b = static_cast<const uint8_t*>(after.data);
    int left = before.width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < before.height; ++y) {
        const uint8_t* ra = a + size_t(y) * rowBytes;
        const uint8_t* rb = b + size_t(y) * rowBytes;
        if (std::memcmp(ra, rb, rowBytes) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int first = 0;
        // Needs no bounds test: the row comparison has already found a difference, so this scan
        // and the one from the right both stop inside the row.
        while (std::memcmp(ra + size_t(first) * pixelBytes, rb + size_t(first) * pixelBytes, pixelBytes) == 0)
            ++first;
        int last = before.width - 1;
        while (std::memcmp(ra + size_t(last) * pixelBytes, rb + size_t(last) * pixelBytes, pixelBytes) == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0)
        return false;
    // The edges are inclusive, hence the + 1 in the sizes: changes at (3, 5) and (7, 6) give x 3,
    // y 5, width 5, height 2.
    box.x = left;
    box.y = top;
    box.width = right - left + 1;
    box.height = bottom - top + 1;
    return true;
}

void paintMaskDab(PaintedMaskStore& store, const IntImage& stamp, float fractionX, float fractionY, float strength)
{
    const int halfWidth = (stamp.width - 1) / 2, halfHeight = (stamp.height - 1) / 2;
    // Taken before the mask is fetched and held until return, because applyBrushStamp does no
    // locking itself.
    std::unique_lock<std::mutex> hold = store.lockForPainting();
    IntImage& mask = store.painted();
    // Truncated toward zero, as the corner has always been placed.
    const float left = fractionX * float(mask.width) - float(halfWidth) + 1.0f;
    // On a mask 100 high, fraction 0.5 with a half-height of 10 gives top 41.
    const float top = fractionY * float(mask.height) - float(halfHeight) + 1.0f;
    // Written as negated comparisons so that NaN is turned away too; the bound keeps the
    // conversions to int within range.
    if (!(std::fabs(left) < 1e9f) || !(std::fabs(top) < 1e9f))
        return;
    applyBrushStamp(mask, stamp, int(left), int(top), strength);
}

// Calling it again with the same box and corner puts the earlier pixels back, so one saved box
// serves to undo and then redo a stroke.
void exchangeMaskBox(PaintedMaskStore& store, IntImage& box, int left, int top)
{
    if (!box.hasBuffer())
        return;
    std::unique_lock<std::mutex> hold = store.lockForPainting();
    IntImage& live = store.painted();
    IntImage current(box.width, box.height, box.format, box.depth);
    // The live pixels must be copied out before the paste overwrites them.
    live.copyRegionTo(current, left, top);
    live.pasteAt(box, left, top);
    const std::string refresh = ImageModImageSelector::refreshRequest();
    if (std::find(live.strings.begin(), live.strings.end(), refresh) == live.strings.end())
        live.strings.push_back(refresh);
    // The caller's box now holds what the mask had before the call.
    box = std::move(current);
}
