// One mutex guards every watermark's shared record; the file is decoded outside it.

#include "mods/utility/ImageModWatermark.h"

#include <cmath>
#include <mutex>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "media/EffectPictures.h"
#include "media/FileTypes.h"
#include "mods/utility/PictureComposite.h"
#include "platform/Parallel.h"

namespace {

// Draws a picture file over the rendered image at an anchor of the output frame. The constructor
// sets up the entries, parameterChanged creates the shared record or marks it stale, and both
// render entry points run one template that loads the file when needed, brings the resized picture
// to the wanted size and blends it pixel by pixel. A mod and its copies share one record holding
// the decoded and the resized picture, so code that touches its contents must hold the mutex.
// Positions are worked out in frame coordinates, which lets a render of a region show its part of
// the same watermark.
std::mutex watermarkMutex;

// These positions must match the order of the addParameter calls in the constructor, since entries
// are looked up by index alone.
constexpr int kFileIndex = 0;
constexpr int kAnchorIndex = 1;
constexpr int kOffsetIndex = 2;
constexpr int kScaleIndex = 3;
constexpr int kOpacityIndex = 4;


// A missing entry reads as 0, which for Scale selects the picture's own pixel size and for Opacity
// draws nothing.
float floatAt(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    return p ? heldFloatParameterValue(*p) : 0.0f;
}


ModParameter clampedFloat(const char* name, float value, float maximum)
{
    ModParameter p{GrowString(name), true};
    p.setFloat(value, 0.0f, maximum, true, true);
    return p;
}

}  // namespace

ImageModWatermark::ImageModWatermark() : ImageMod(GrowString("Watermark"), GrowString(""))
{
    description = GrowString("Add a watermark or other overlay to your image.");
    addParameter(picturecomposite::pictureFileEntry());
    ModParameter anchor{GrowString("Anchor"), true};
    // The order of the options is the numbering that placement() switches on: option 0, "Lower
    // Right", is its case 0. Reordering one means reordering the other.
    anchor.setChoice(GrowStringArray{"Lower Right", "Lower Left", "Upper Right", "Upper Left", "Left", "Right", "Top",
                                     "Bottom", "Center"},
                     0, -1);
    addParameter(anchor);
    // One unit is half a percent of the frame's shorter side, so the default 5 gives a margin of
    // 2.5 percent.
    addParameter(clampedFloat("Offset", 5.0f, 100.0f));
    addParameter(clampedFloat("Scale", 15.0f, 100.0f));
    addParameter(picturecomposite::opacityEntry());
}

ImageModWatermark::~ImageModWatermark() = default;

ImageMod* ImageModWatermark::createInstance() const
{
    return new ImageModWatermark();
}

// The copy points at the same record instead of duplicating pixels, so a picture loaded by one
// serves the other. render() compares the record's path with its own, so a copy whose File differs
// loads its own picture.
void ImageModWatermark::copyFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
    if (const auto* source = dynamic_cast<const ImageModWatermark*>(&other))
        info_ = source->info_;
}

void ImageModWatermark::parameterChanged(int32_t index)
{
    // Only a change of the File entry clears the loaded path; moving Scale or Opacity keeps the
    // decoded picture. The helper takes the mutex itself, so this must not be called with it held.
    picturecomposite::pictureEntryChanged(info_, reportedPath_, picturecomposite::filePathOf(parameterAt(kFileIndex)),
                                          index == kFileIndex, watermarkMutex);
}

// px and py are the corner flush with the frame, mx and my the margin, signed to point inward at
// the nine anchors and 0 along a centred axis. Anchor 0 with a 3000 x 2000 frame, a 600 x 300
// picture and m = 50 gives (2350, 1650). A picture larger than the frame can give negative
// coordinates.
void ImageModWatermark::placement(int anchor, int W, int H, int sw, int sh, int m, int* x, int* y)
{
    int px, py, mx, my;
    switch (anchor) {
    case 0: px = W - sw; py = H - sh; mx = -m; my = -m; break;
    case 1: px = 0; py = H - sh; mx = m; my = -m; break;
    case 2: px = W - sw; py = 0; mx = -m; my = m; break;
    case 3: px = 0; py = 0; mx = m; my = m; break;
    case 4: px = 0; py = (H - sh) / 2; mx = m; my = 0; break;
    case 5: px = W - sw; py = (H - sh) / 2; mx = -m; my = 0; break;
    case 6: px = (W - sw) / 2; py = 0; mx = 0; my = m; break;
    case 7: px = (W - sw) / 2; py = H - sh; mx = 0; my = -m; break;
    case 8: px = (W - sw) / 2; py = (H - sh) / 2; mx = 0; my = 0; break;
    default: px = W - sw; py = H - sh; mx = m; my = m; break;
    }
    *x = px + mx;
    *y = py + my;
}

void ImageModWatermark::render8(ByteImage& image, const ApplyContext* context)
{
    render(image, context);
}

void ImageModWatermark::renderFloat(FloatImage& image, const ApplyContext* context)
{
    render(image, context);
}

template <typename T>
void ImageModWatermark::render(ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!image.data || image.width <= 0 || image.height <= 0)
        return;
    const GrowString path = picturecomposite::filePathOf(parameterAt(kFileIndex));
    if (path.length() == 0 || !info_)
        return;
    // This local reference keeps the record alive for the whole render.
    const std::shared_ptr<SharedImageInfo> info = info_;
    const float offset = floatAt(*this, kOffsetIndex);
    // In double: Scale 15 is 0.15 of the frame exactly enough for 3000 to give 450 (the
    // single-precision product is a hair under and truncates to 449).
    const double s = double(floatAt(*this, kScaleIndex)) * 0.01;
    const ModParameter* anchorEntry = parameterAt(kAnchorIndex);
    const int anchor = anchorEntry && anchorEntry->asChoice() ? anchorEntry->asChoice()->selectedIndex : 0;
    const float o = floatAt(*this, kOpacityIndex);

    // With a geometry the image may be just a region of the frame: sizes and anchors come from the
    // full output, and the region's offset maps the image's pixels into it. Without one the image
    // is itself the frame.
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    const int W = geometry ? geometry->outputWidth : image.width;
    const int H = geometry ? geometry->outputHeight : image.height;
    const int offX = geometry ? geometry->regionX : 0;
    const int offY = geometry ? geometry->regionY : 0;
    const int visibleW = geometry ? int(std::min(float(W - offX), float(image.width))) : image.width;
    const int visibleH = geometry ? int(std::min(float(H - offY), float(image.height))) : image.height;
    const float k = geometry ? geometry->scale : image.scale;

    std::unique_lock<std::mutex> hold(watermarkMutex);
    if (!(info->originalWidth > 0 && info->originalHeight > 0 && info->loadedPath == path)) {
        hold.unlock();
        IntImage loaded(0, 0, IntImage::RGBA, IntImage::Depth16);
        const bool ok = loadEffectPicture(path, loaded, false);
        hold.lock();
        // Another render may have loaded the same file while the lock was released, so the test is
        // repeated and that result kept. After a failed load loadedPath is not set to this path,
        // and the next render tries again.
        if (!(info->originalWidth > 0 && info->originalHeight > 0 && info->loadedPath == path)) {
            info->picture.release();
            if (ok && loaded.width > 0 && loaded.height > 0) {
                info->picture = std::move(loaded);
                // The size is read from the record because loaded has just been moved from.
                info->originalWidth = info->picture.width;
                info->originalHeight = info->picture.height;
                info->loadedPath = path;
            }
            // Starting over from the new picture discards a resize of the previous one, which
            // could otherwise pass the size test below.
            info->resized = info->picture;
        }
    }
    if (visibleW <= 0 || visibleH <= 0)
        return;

    // With a 3000 x 2000 frame and Offset 5 this is 2000 * 5 * 0.005 = 50 pixels.
    const int m = picturecomposite::truncated(std::min(W, H) * offset * 0.005f);
    // A zero, negative or non-finite scale counts as 1. At scale 2 a picture 400 pixels wide is
    // drawn 200 wide when Scale is 0.
    const float inverseScale = k > 0.0f && std::isfinite(k) ? 1.0f / k : 1.0f;
    int tw, th;
    if (s > 0.0) {
        tw = picturecomposite::truncated(double(W) * s);
        th = picturecomposite::truncated(double(H) * s);
    } else {
        tw = picturecomposite::truncated(float(info->originalWidth) * inverseScale);
        th = picturecomposite::truncated(float(info->originalHeight) * inverseScale);
    }
    IntImage& resized = info->resized;
    const IntImage& picture = info->picture;
    // tw x th is a box to be covered, so a cached resize still fits when one side matches exactly
    // and the other is at least as long.
    const bool current = (resized.width == tw && resized.height >= th) || (resized.height == th && resized.width >= tw);
    if ((info->loadedPath != path || !current) && picture.width > 0 && picture.height > 0) {
        if (s > 0.0) {
            // The picture keeps its proportions and covers the box. For a 450 x 300 box (ratio
            // 1.5) and a 400 x 200 picture (ratio 2) the height is taken as 300 and the width
            // becomes 600. A box of height 0 takes the picture's own ratio, which avoids the
            // division.
            const float pa = float(picture.width) / float(picture.height);
            const float ba = th > 0 ? float(tw) / float(th) : pa;
            const int rw = pa > ba ? picturecomposite::truncated(float(th) * pa) : tw;
            const int rh = pa > ba ? th : picturecomposite::truncated(float(tw) / pa);
            if (picturecomposite::drawableSize(rw, rh))
                picture.cropRotateResize(rw, rh, nullptr, 0.0f, &resized);
        } else if (k == 1.0f) {
            resized = picture;
        } else {
            const int rw = picturecomposite::truncated(float(picture.width) * inverseScale);
            const int rh = picturecomposite::truncated(float(picture.height) * inverseScale);
            if (picturecomposite::drawableSize(rw, rh))
                picture.cropRotateResize(rw, rh, nullptr, 0.0f, &resized);
        }
    }
    const int sw = resized.width, sh = resized.height;
    // A picture that could not be loaded also ends here, with the image untouched.
    if (sw <= 0 || sh <= 0 || !resized.hasBuffer())
        return;
    int px = 0, py = 0;
    placement(anchor, W, H, sw, sh, m, &px, &py);
    // placement() gives the corner with its margin; the loops take the margin apart again.
    int mx = 0, my = 0;
    {
        int bx = 0, by = 0;
        placement(anchor, W, H, sw, sh, 0, &bx, &by);
        mx = px - bx;
        my = py - by;
        px = bx;
        py = by;
    }
    const int channels = image.fPixelWidth;
    // The mutex stays held during the loops because they read the shared resized picture, which a
    // render at another size would replace. Each row is written by one call alone, so the rows
    // need no locking among themselves.
    platform::parallelFor(0, visibleH, [&](int y) {
        const int fy = offY + y - my;
        if (fy < py || fy >= py + sh)
            return;
        T* row = image.row(y);
        for (int x = 0; x < visibleW; ++x) {
            // Taking the margin off brings the pixel back to the flush position: with a margin of
            // -50 and px = 2400, frame column 2350 becomes 2400 and reads picture column 0.
            const int fx = offX + x - mx;
            if (fx < px || fx >= px + sw)
                continue;
            const BlendColor colour = resized.pixelColor(fx - px, fy - py);
            double G = colour.a * double(o);
            // Where the picture shows nothing the pixel is left as it is (the 16-bit round
            // trip would round float samples). An opacity from a file beyond 0..1 (or not a
            // number) is held inside it, so no sample leaves the 16-bit range.
            if (!(G > 0.0))
                continue;
            if (G > 1.0)
                G = 1.0;
            T* p = row + size_t(x) * size_t(channels);
            Rgba16 buffer = picturecomposite::widen(p, channels);
            {
                if (G == 1.0) {
                    buffer.r = uint16_t(int(colour.r * 65535.0));
                    buffer.g = uint16_t(int(colour.g * 65535.0));
                    buffer.b = uint16_t(int(colour.b * 65535.0));
                    buffer.a = 65535;
                } else {
                    // Source-over blending with alpha not premultiplied: F is the alpha
                    // underneath, L the combined alpha, and dividing by L takes the weight out of
                    // the colour again. L is at least G, which is above 0 here, so the division is
                    // defined. Over an opaque pixel L is 1, and white at G = 0.25 over black gives
                    // 16383.
                    const double F = buffer.a / 65535.0;
                    const double L = G + F - G * F;
                    const auto mix = [&](double c, uint16_t sample) {
                        return uint16_t(int((c * G + (1.0 - G) * (sample / 65535.0) * F) * 65535.0 / L));
                    };
                    buffer.r = mix(colour.r, buffer.r);
                    buffer.g = mix(colour.g, buffer.g);
                    buffer.b = mix(colour.b, buffer.b);
                    buffer.a = uint16_t(int(L * 65535.0));
                }
            }
            picturecomposite::narrow(buffer, p, channels);
        }
    });
}
