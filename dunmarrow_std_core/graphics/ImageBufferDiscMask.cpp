// The soft discs and ellipses that Bokeh Lights and Lens Flare colour into their lights.

#include "dunmarrow_std_core/graphics/DiscMask.h"

#include "dunmarrow_std_core/graphics/Transform4.h"
#include "platform/Parallel.h"

// Fills one row of the mask, writing only that row, so rows can run in parallel. Each pixel is
// carried back into the unscaled disc's space when a transform is set, then judged by its squared
// distance from the centre, which saves a square root.
void discMaskRow(const DiscMaskRows& rows, int y)
{
    ByteImage& image = *rows.image;
    const double* m = rows.inverse;
    uint8_t* p = image.row(y);
    const float fy = static_cast<float>(y);
    // A pixel beyond the outer radius: its truncated squared distance exceeds outer2, that is
    // the float sum is at least outer2 + 1 (compared as floats, so no huge sum is converted).
    const float beyond = static_cast<float>(rows.outer2) + 1.0f;
    for (int x = 0; x < image.width; ++x, p += 3) {
        float px = static_cast<float>(x), py = fy;
        if (rows.transformed) {
            const float w = static_cast<float>(px * m[3] + py * m[7] + m[15]);
            const double r = 1.0 / static_cast<double>(w);
            const float tx = static_cast<float>((py * m[4] + px * m[0] + m[12]) * r);
            const float ty = static_cast<float>((px * m[1] + py * m[5] + m[13]) * r);
            px = tx;
            py = ty;
        }
        const float dx = px - static_cast<float>(rows.cx), dy = py - static_cast<float>(rows.cy);
        const float sum = dx * dx + dy * dy;
        // The negated test also skips NaN. Skipped pixels keep what the image already held, so the
        // mask is drawn over existing content and nothing is cleared.
        if (!(sum < beyond))
            continue;
        const int e = static_cast<int>(sum);
        if (e <= rows.inner2) {
            p[0] = 190;
        } else {
            // The edge fades linearly in squared distance, not in distance. With radii 6 and 10,
            // inner2 is 36 and range 64, so e = 68 gives f = 0.5 and a stored 95.
            const float f = 1.0f - static_cast<float>(e - rows.inner2) / rows.range;
            p[0] = static_cast<uint8_t>(static_cast<int>((f > 0.0f ? f : 0.0f) * 190.0f));
        }
        p[1] = 0;
        p[2] = 0;
    }
}

template <>
void ImageBuffer<uint8_t>::drawDiscMask(int innerRadius, int outerRadius, float scaleX, float scaleY, float angle)
{
    if (!data || fPixelWidth != 3 || width < 1 || height < 1)
        return;
    DiscMaskRows rows;
    rows.image = this;
    const float a = static_cast<float>(innerRadius), b = static_cast<float>(outerRadius);
    rows.inner2 = static_cast<int32_t>(a * a);
    rows.outer2 = static_cast<int32_t>(b * b);
    rows.range = static_cast<float>(rows.outer2 - rows.inner2);
    rows.cx = width / 2;
    rows.cy = height / 2;
    // The angle alone does not count as a transform, because a turned circle is the same circle.
    rows.transformed = scaleX != 1.0f || scaleY != 1.0f;
    if (rows.transformed) {
        double* q = rows.inverse;
        matrix4x4Identity(q);
        double step[16];
        matrix4x4Translate(step, static_cast<float>(rows.cx), static_cast<float>(rows.cy), 0.0);
        multiplyMatrix4x4(q, step);
        rotationMatrix4x4(step, 0.0f, 0.0f, 1.0f, angle);
        multiplyMatrix4x4(q, step);
        matrix4x4Scale(step, scaleX, scaleY, 1.0);
        multiplyMatrix4x4(q, step);
        matrix4x4Translate(step, static_cast<float>(-rows.cx), static_cast<float>(-rows.cy), 0.0);
        multiplyMatrix4x4(q, step);
        // The row loop starts from image pixels and needs their place in the disc, hence the
        // inverse.
        invertMatrix4x4(q);
    }
    platform::parallelFor(0, height, [&](int y) { discMaskRow(rows, y); });
}
