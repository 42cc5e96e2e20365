/*
 * Holds the crop as edge fractions plus a straighten angle and turns them into margins that obey
 * the chosen aspect ratio. constrainedCropMargins reads the four edges through cropEdgeFraction,
 * which bounds each one, and then adds equal margins to one pair of opposite edges until the ratio
 * fits. The free functions minimumCropShare and keepMinimumCropFrame work on plain numbers: the
 * first gives the smallest share to keep, the second moves two opposite edges apart until that
 * share is left.
 */
#include "mods/utility/ImageModCrop.h"

#include <algorithm>
#include <cmath>

ImageModCrop::ImageModCrop() : ImageMod("Crop", "")
{
    ModParameter straighten("Straighten", true);
    straighten.setFloat(0.0f, -180.0f, 180.0f, true, true);
    // The slider covers -15 to 15 degrees, while the entry itself accepts -180 to 180.
    if (ImageModVariableDataFloat* f = straighten.asFloat()) {
        f->sliderMinimum = -15.0f;
        f->sliderMaximum = 15.0f;
    }
    straightenEntry = addParameter(straighten);

    // Added straight after "Straighten", these take positions 1 to 4, which constrainedCropMargins
    // reads as left, right, top and bottom.
    const char* const edges[] = {"cp0", "cp1", "cp2", "cp3"};
    for (const char* edge : edges) {
        ModParameter p(edge, false);
        p.setFloat(0.0f, 0.0f, 1.0f, true, true);
        addParameter(p);
    }

    // The embedded mod's entries are listed here by pointer, not copied, so both mods work on the
    // same two entries.
    aspectEntry = aspectRatio.aspectEntry;
    customAspectEntry = aspectRatio.customAspectEntry;
    parameters.push(aspectEntry);
    linkedParameters.push(aspectEntry);
    parameters.push(customAspectEntry);
    linkedParameters.push(customAspectEntry);

    ModParameter apply("Apply", true);
    apply.value = new ImageModVariableDataButton(0);
    addParameter(apply);
    ModParameter cancel("Cancel", true);
    cancel.value = new ImageModVariableDataButton(1);
    addParameter(cancel);

    description = "Crop the image by dragging the edges and corners of the crop indicator. Apply minor "
                  "rotation/straightening using the rotation slider. Cropping will always be applied "
                  "before any image adjustments or styles.";
    roleTags.push(RoleCrop);
}

ImageModCrop::~ImageModCrop() = default;

ImageMod* ImageModCrop::createInstance() const
{
    return new ImageModCrop();
}

void ImageModCrop::assignFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
}

float ImageModCrop::straightenAngle() const
{
    // No angle at all when the entry holds no number; a finite one beyond the limits is held.
    const float a = straightenEntry ? floatParameterValue(*straightenEntry) : 0.0f;
    return std::isfinite(a) ? heldFloatParameterValue(*straightenEntry) : 0.0f;
}

float cropEdgeFraction(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    const float v = p ? heldFloatParameterValue(*p) : 0.0f;
    // Finiteness is tested first, so an infinite value gives 0 and not 1.
    if (!std::isfinite(v) || v < 0.0f)
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

float minimumCropShare(int pixels)
{
    if (pixels <= 0)
        return 1.0f;
    // Rounded up so that share x pixels, truncated as the crop in pixels is, keeps one.
    const float n = static_cast<float>(pixels);
    // The division can round down, leaving share x pixels just under 1, which would truncate to no
    // pixel. For 50 pixels the result is about 0.02; for 1000 the 1 % floor wins.
    float share = 1.0f / n;
    while (share * n < 1.0f)
        share = std::nextafter(share, 2.0f);
    return std::max(0.01f, share);
}

void keepMinimumCropFrame(float& nearEdge, float& farEdge, float minimum, bool nearGives)
{
    // Near 0.6 and far 0.5 leave -0.1, so with a minimum of 0.01 the missing share is 0.11 and a
    // giving far edge moves to 0.39.
    const float missing = minimum - (1.0f - (nearEdge + farEdge));
    if (!(missing > 0.0f))
        return;
    float& gives = nearGives ? nearEdge : farEdge;
    float& other = nearGives ? farEdge : nearEdge;
    gives -= missing;
    if (gives < 0.0f) {
        // The giving edge is negative here, so adding it lowers the other. Near 1.0 and far 0.05
        // with minimum 0.01: far drops to -0.01, near becomes 0.99 and far 0.
        other += gives;
        gives = 0.0f;
        if (other < 0.0f)
            other = 0.0f;
    }
    // The sums round: the giving edge steps back until the frame really is that wide.
    for (int step = 0; step < 64 && 1.0f - (nearEdge + farEdge) < minimum; ++step) {
        float& edge = gives > 0.0f ? gives : other;
        if (!(edge > 0.0f))
            break;
        edge = std::max(0.0f, std::nextafter(edge, -1.0f));
    }
}

void constrainedCropMargins(const ImageModCrop& crop, int width, int height, CropFractions* out)
{
    CropFractions m;
    m.left = cropEdgeFraction(crop, 1);
    m.right = cropEdgeFraction(crop, 2);
    m.top = cropEdgeFraction(crop, 3);
    m.bottom = cropEdgeFraction(crop, 4);

    float d = crop.aspectRatio.ratio();
    const float e = 1.0f - (m.left + m.right);
    const float f = 1.0f - (m.top + m.bottom);
    // A crop that keeps no area (edges meeting or crossing) has no ratio to widen to.
    if (d > 0.0f && std::isfinite(d) && e > 0.0f && f > 0.0f && width > 0 && height > 0) {
        // The crop's ratio in pixels, since the fractions alone ignore the source's shape.
        const float g = static_cast<float>(static_cast<double>(e) * width)
                        / static_cast<float>(static_cast<double>(f) * height);
        // A landscape ratio is turned upright for a portrait crop, so 1.5 becomes about 0.667. A
        // ratio below 1 on a landscape crop is not turned.
        if (g < 1.0f && d > 1.0f)
            d = 1.0f / d;
        if (d > g) {
            // Too tall for the ratio: a full 4000 x 3000 source at 1.5 loses about 0.056 at top
            // and bottom, leaving about 2667 rows.
            const float add = (f - f * g / d) * 0.5f;
            m.top += add;
            m.bottom += add;
        } else if (d < g) {
            // Too wide: the same source at ratio 1 loses 0.125 at left and right, leaving 3000
            // columns.
            const float add = (e - e / g * d) * 0.5f;
            m.left += add;
            m.right += add;
        }
    }
    if (out)
        *out = m;
}
