/*
 * Works out how crop, straighten angle, border, size mod and size limits together lay a source
 * image out in its output, and carries that out. computeOutputSize gives the size and the
 * reduction; geometryPlan adds margins, angle and border to them. applyGeometryMods draws by that
 * plan into a target, while applyGeometryModsInPlace keeps the image's own pixels if the plan
 * changes none of them. Both end in finishGeometry, which fills the RenderGeometry that the point
 * functions later read to carry positions into the output.
 */
#include "dunmarrow_std_core/graphics/RenderGeometry.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModCompound.h"
#include "mods/utility/ImageModBorder.h"
#include "mods/utility/ImageModCrop.h"
#include "mods/utility/ImageModSize2.h"

#include <algorithm>
#include <cmath>

namespace {

// A disabled mod, or one of another type under this tag, counts as absent, so callers have just
// the null case to handle.
template <typename M>
M* enabledModWithTag(const GrowArray<ImageMod*>& mods, int32_t tag)
{
    ImageMod* mod = findModByTag(mods, tag);
    if (!mod || !mod->enabled)
        return nullptr;
    return dynamic_cast<M*>(mod);
}

// The enabled crop's margins (constrained to its aspect) and straighten angle, or none.
const ImageModCrop* readCrop(const GrowArray<ImageMod*>& mods, int sourceWidth, int sourceHeight,
                             CropFractions& margins, float& angle)
{
    // Reset first: when no crop applies, the caller gets zero angle and default margins instead of
    // leftovers.
    margins = CropFractions();
    angle = 0.0f;
    const ImageModCrop* crop = enabledModWithTag<ImageModCrop>(mods, RoleCrop);
    if (crop) {
        constrainedCropMargins(*crop, sourceWidth, sourceHeight, &margins);
        angle = crop->straightenAngle();
    }
    return crop;
}

} // namespace

// Cuts towards zero, so 99.9 gives 99. Negative values and NaN give 0. The cap is the largest
// float below 2^31; converting anything larger to int would be undefined.
int truncatedPixels(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483520;
    return static_cast<int>(v);
}

// Shrinks a size in place until each side and the area are within kMaxOutputPixels, and returns
// the factor applied to the width; exactly 1 tells the caller that nothing was limited. Zero,
// negative and NaN sides pass through untouched. With L as the limit, 2L x 10 first becomes L x 5,
// then both sides are multiplied by the root of 1/5, about 0.447, which brings the area to L.
float limitOutputArea(float& width, float& height)
{
    if (!(width > 0.0f) || !(height > 0.0f))
        return 1.0f;
    const double side = kMaxOutputPixels;
    double w = width, h = height;
    if (w <= side && h <= side && w * h <= kMaxOutputPixels)
        return 1.0f;
    if (w > side) {
        // An infinite width would make the ratio zero, and zero times an infinite height is NaN;
        // the height is set to 0 instead and raised to 1 at the end.
        h = std::isfinite(w) ? h * (side / w) : 0.0;
        w = side;
    }
    if (h > side) {
        w = std::isfinite(h) ? w * (side / h) : 0.0;
        h = side;
    }
    if (w * h > kMaxOutputPixels) {
        const double f = std::sqrt(kMaxOutputPixels / (w * h));
        w *= f;
        h *= f;
    }
    // A side squeezed below one pixel (the other side was infinite) keeps one.
    w = std::max(w, 1.0);
    h = std::max(h, 1.0);
    const float factor = static_cast<float>(w / double(width));
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return factor;
}

// Applies crop, border, size mod, caller's limits and area limit in that order, each starting from
// the size the one before left. s gathers how many source pixels go into one output pixel. The
// work is done in floats and cut to whole pixels at the end. Output pointers may be null when a
// value isn't wanted.
void computeOutputSize(int* width, int* height, bool* resampled, float* scale, int sourceWidth,
                       int sourceHeight, const GrowArray<ImageMod*>& mods, int maxWidth,
                       int maxHeight)
{
    bool flag = false;
    float s = 1.0f;
    float w = static_cast<float>(sourceWidth);
    float h = static_cast<float>(sourceHeight);

    CropFractions margins;
    float angle = 0.0f;
    if (readCrop(mods, sourceWidth, sourceHeight, margins, angle)) {
        w = (1.0f - (margins.left + margins.right)) * static_cast<float>(sourceWidth);
        h = (1.0f - (margins.top + margins.bottom)) * static_cast<float>(sourceHeight);
        // Edges that meet or cross (possible from a filter file) keep one pixel, so the
        // ratios below never divide by zero.
        if (sourceWidth > 0 && !(w >= 1.0f))
            w = 1.0f;
        if (sourceHeight > 0 && !(h >= 1.0f))
            h = 1.0f;
    }

    // The border gets the source size with margins and angle, and may replace the cropped size in
    // w and h.
    if (ImageModBorder* border = enabledModWithTag<ImageModBorder>(mods, RoleBorder))
        border->outputSize(static_cast<float>(sourceWidth), static_cast<float>(sourceHeight), &margins,
                           angle, &w, &h);

    // Turning moves pixels off the grid even if the size stays. A crop or a border alone leaves
    // the flag false.
    if (angle != 0.0f)
        flag = true;
    const float framedW = w, framedH = h;

    if (ImageModSize2* size = enabledModWithTag<ImageModSize2>(mods, RoleOutputSize)) {
        float w2 = size->outputWidth(w, h);
        float h2 = size->outputHeight(w, h);
        // Written as a negated comparison so that NaN ends up at 1 as well.
        if (!(w2 >= 1.0f))
            w2 = 1.0f;
        if (!(h2 >= 1.0f))
            h2 = 1.0f;
        if (w2 != w || h2 != h)
            flag = true;
        // If the shape changes, the smaller reduction counts: 2000 x 3000 brought to 1000 x 1000
        // gives 2, not 3.
        s = std::min(w / w2, h / h2);
        w = w2;
        h = h2;
    }

    // Limits of zero or less are ignored, and an image within them isn't enlarged. Width goes
    // first, then height on the result: 1000 x 1500 limited to 500 x 600 becomes 500 x 750 with s
    // doubled, then 400 x 600 with s times 1.25, in total 2.5.
    if ((maxWidth > 0 || maxHeight > 0) && w > 0.0f && h > 0.0f) {
        if (maxWidth >= 1 && w > static_cast<float>(maxWidth)) {
            flag = true;
            s *= w / static_cast<float>(maxWidth);
            h = static_cast<float>(maxWidth) / (w / h);
            w = static_cast<float>(maxWidth);
        }
        if (maxHeight >= 1 && h > static_cast<float>(maxHeight)) {
            flag = true;
            s *= h / static_cast<float>(maxHeight);
            w = (w / h) * static_cast<float>(maxHeight);
            h = static_cast<float>(maxHeight);
        }
    }

    // A size no image could hold (from a filter file) is made the largest one allowed.
    // The scale is then the reduction from the framed size to the capped one.
    if (limitOutputArea(w, h) != 1.0f) {
        flag = true;
        s = std::min(framedW / w, framedH / h);
    }

    if (width)
        *width = truncatedPixels(w);
    if (height)
        *height = truncatedPixels(h);
    if (resampled)
        *resampled = flag;
    if (scale)
        *scale = s;
}

// Three ways, by what is known: without geometry a plain division by the image's scale, with a
// known placement its affine map, otherwise scale, crop and border in turn. In the last case x =
// 800 with scale 4, a left crop of 50 and a left band of 10 gives 200 - 50 + 10 = 160. A scale
// that is zero, negative, infinite or NaN counts as 1.
void placedPointInOutput(const RenderGeometry* geometry, float imageScale, float x, float y,
                         float* outputX, float* outputY)
{
    float px, py;
    if (!geometry) {
        const float k = imageScale > 0.0f && std::isfinite(imageScale) ? 1.0f / imageScale : 1.0f;
        px = x * k;
        py = y * k;
    } else if (geometry->placement.known) {
        const SourcePlacement& m = geometry->placement;
        px = m.xx * x + m.xy * y + m.x0;
        py = m.yx * x + m.yy * y + m.y0;
    } else {
        const float s = geometry->scale;
        const float k = s > 0.0f && std::isfinite(s) ? 1.0f / s : 1.0f;
        px = x * k - static_cast<float>(geometry->cropLeft) + static_cast<float>(geometry->borderInsets.left);
        py = y * k - static_cast<float>(geometry->cropTop) + static_cast<float>(geometry->borderInsets.top);
    }
    if (outputX)
        *outputX = px;
    if (outputY)
        *outputY = py;
}

// For an image that holds a region of the output: the region's origin is taken off, so with
// regionX at 512 an output x of 600 becomes 88. Points outside the region come out negative or
// beyond the image; nothing is clipped.
void placedPointInImage(const RenderGeometry* geometry, float imageScale, float x, float y,
                        float* imageX, float* imageY)
{
    float px = 0.0f, py = 0.0f;
    placedPointInOutput(geometry, imageScale, x, y, &px, &py);
    if (geometry) {
        px -= static_cast<float>(geometry->regionX);
        py -= static_cast<float>(geometry->regionY);
    }
    if (imageX)
        *imageX = px;
    if (imageY)
        *imageY = py;
}

namespace {

// What the geometry mods of a list do to a source: the target size, the size mod's and
// the limits' reduction, the crop margins and straighten angle, and the border (or none).
struct GeometryPlan {
    int width = 0, height = 0;
    float reduction = 1.0f;
    CropFractions margins;
    float angle = 0.0f;
    // Belongs to the mod list the plan was made from, so the plan must not outlive those mods.
    ImageModBorder* border = nullptr;
};

GeometryPlan geometryPlan(int sourceWidth, int sourceHeight, const GrowArray<ImageMod*>& mods, int width,
                          int height, bool exactSize)
{
    GeometryPlan plan;
    int w = 0, h = 0;
    computeOutputSize(&w, &h, nullptr, &plan.reduction, sourceWidth, sourceHeight, mods, width, height);
    // An exact size needs both sides and replaces the computed size, but not the reduction. A 3000
    // x 2000 source with 300 x 300 computes to 300 x 200 at reduction 10; exact makes the target
    // 300 x 300 and keeps the 10.
    plan.width = exactSize && width >= 1 && height >= 1 ? width : w;
    plan.height = exactSize && width >= 1 && height >= 1 ? height : h;
    readCrop(mods, sourceWidth, sourceHeight, plan.margins, plan.angle);
    plan.border = enabledModWithTag<ImageModBorder>(mods, RoleBorder);
    return plan;
}

// Fills geometry for a source of that size and scale laid out into target by the plan
// (target already holds its size and border band), and gives target its scale.
template <typename T>
void finishGeometry(int sourceWidth, int sourceHeight, float sourceScale, ImageBuffer<T>& target,
                    const GeometryPlan& plan, RenderGeometry* geometry)
{
    // Reductions multiply: a source already reduced by 2 and a plan that reduces by 5 give 10.
    const float totalScale = plan.reduction * sourceScale;
    if (geometry) {
        geometry->regionX = 0;
        geometry->regionY = 0;
        geometry->scale = totalScale;
        geometry->outputWidth = target.width;
        geometry->outputHeight = target.height;
        const float g = 1.0f / totalScale;
        const CropFractions& margins = plan.margins;
        geometry->cropLeft = truncatedPixels(static_cast<float>(sourceWidth) * g * margins.left);
        geometry->cropRight = truncatedPixels(static_cast<float>(sourceWidth) * g * margins.right);
        geometry->cropTop = truncatedPixels(static_cast<float>(sourceHeight) * g * margins.top);
        geometry->cropBottom = truncatedPixels(static_cast<float>(sourceHeight) * g * margins.bottom);
        geometry->borderInsets.left = target.borderInsets.left;
        geometry->borderInsets.right = target.borderInsets.right;
        geometry->borderInsets.top = target.borderInsets.top;
        geometry->borderInsets.bottom = target.borderInsets.bottom;
        // Every border lays the photo out with the band it stores in the target.
        geometry->placement = cropRotatePlacement(sourceWidth, sourceHeight, sourceScale, target.width,
                                                  target.height, &margins, plan.angle, &geometry->borderInsets);
    }
    // Set with or without a geometry. For the in-place case target is the source itself, which
    // works because its old scale was passed by value.
    target.scale = totalScale;
}

} // namespace

template <typename T>
void ImageBuffer<T>::applyGeometryMods(ImageBuffer& target, GrowArray<ImageMod*> mods, int width,
                                           int height, bool exactSize, RenderGeometry* geometry) const
{
    GeometryPlan plan = geometryPlan(this->width, this->height, mods, width, height, exactSize);
    // A border does crop, turn and resize itself, so just one of the two branches draws. Both must
    // leave the target's size and band final, as finishGeometry reads them.
    if (plan.border) {
        plan.border->cropRotateResizeFloat(*this, &target, static_cast<float>(plan.width),
                                           static_cast<float>(plan.height), &plan.margins, plan.angle, true);
    } else {
        cropRotateResize(plan.width, plan.height, &plan.margins, plan.angle, nullptr, &target, false);
        // A reused target may still carry the band of an earlier render.
        target.borderInsets = ImageBorderInsets();
    }
    finishGeometry(this->width, this->height, scale, target, plan, geometry);
    mods.clear();
}

// True means the image already is the result and its pixels were neither moved nor copied. On
// false nothing has been changed, geometry included, so the caller can go on to applyGeometryMods
// with the same arguments.
bool applyGeometryModsInPlace(FloatImage& image, const GrowArray<ImageMod*>& mods, int width, int height,
                              bool exactSize, RenderGeometry* geometry)
{
    // Beyond 2^24 pixels a side the copy's pixel steps, in single precision, no longer land
    // on every source pixel.
    constexpr int kExactSide = 1 << 24;
    // The pixels have to belong to the image itself; one that merely refers to another's data is
    // turned down.
    if (!image.data || !image.ownsData || image.width > kExactSide || image.height > kExactSide)
        return false;
    const GeometryPlan plan = geometryPlan(image.width, image.height, mods, width, height, exactSize);
    const CropFractions& m = plan.margins;
    // Compared exactly, since the smallest margin or angle means new pixels. A size mod that
    // arrives at the present size passes.
    if (plan.border || plan.angle != 0.0f || m.left != 0.0f || m.right != 0.0f || m.top != 0.0f ||
        m.bottom != 0.0f || plan.width != image.width || plan.height != image.height)
        return false;
    image.borderInsets = ImageBorderInsets();
    finishGeometry(image.width, image.height, image.scale, image, plan, geometry);
    return true;
}

// The template's body is in a source file, so other sources can link just the instantiations named
// here; a further sample type needs its own line.
template void ImageBuffer<float>::applyGeometryMods(ImageBuffer&, GrowArray<ImageMod*>, int, int, bool,
                                                    RenderGeometry*) const;
