// One mutex guards every overlay's shared record. The file is decoded outside it: a
// render holds it to find out what to load, while it installs the picture, and for the
// blend, which reads the record.

#include "mods/utility/ImageModOverlayImage.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <type_traits>

#include "dunmarrow_std_core/graphics/BlendModes.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "media/EffectPictures.h"
#include "media/FileTypes.h"
#include "mods/ImageModSelector.h"
#include "mods/utility/PictureComposite.h"
#include "mods/utility/QuadMapping.h"
#include "platform/Parallel.h"

namespace {

std::mutex overlayImageMutex;

// Positions in the order the constructor adds the entries; render and parameterChanged look
// entries up by them.
constexpr int kFileIndex = 0;
constexpr int kBoundsIndex = 1;
constexpr int kOpacityIndex = 2;
constexpr int kBlendModeIndex = 3;
constexpr int kPositioningIndex = 4;
constexpr int kPointsIndex = 5;

int choiceIndex(const ModParameter* p)
{
    // A missing entry, or one that holds no choice, counts as the first option: the first blend
    // mode, or "Bounds Fill".
    const ImageModVariableDataChoice* c = p ? p->asChoice() : nullptr;
    return c ? c->selectedIndex : 0;
}


// A float truncated toward zero, kept far inside int so later sums cannot overflow.

GrowStringArray blendModeNames()
{
    // Listed in mode order, because render hands the selected index straight to blendPixel16 as
    // the mode.
    GrowStringArray names;
    for (int m = 0; m < blendModeCount; ++m)
        names.push(GrowString(blendModeName(m)));
    return names;
}

}  // namespace

ImageModOverlayImage::ImageModOverlayImage() : ImageMod(GrowString("Composite Image"), GrowString("Image Overlay"))
{
    description = GrowString("Overlay another image on top of your image using the specified blend mode and opacity.");

    addParameter(picturecomposite::pictureFileEntry());

    ModParameter bounds{GrowString("Bounds"), true};
    bounds.setBoundary(0.0f, 0.0f, 0.0f, 0.0f);
    addParameter(bounds);

    addParameter(picturecomposite::opacityEntry());

    ModParameter mode{GrowString("Blend Mode"), true};
    mode.setChoice(blendModeNames(), 0, -1);
    addParameter(mode);

    ModParameter positioning{GrowString("Positioning"), true};
    positioning.setChoice(GrowStringArray{"Bounds Fill", "Bounds Fit", "Freeform"}, 0, -1);
    addParameter(positioning);

    ModParameter points{GrowString("Points"), false};
    auto* pixel = new ImageModVariableDataPixel(0.0f, 0.0f, true, true);
    // Drops whatever points the constructor made, so the list holds exactly the four corners
    // below.
    pixel->points.clear();
    // Fractions of the output, running round the picture from the top left. render passes them to
    // quadHomography in this order, so swapping two would twist the default placement.
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        ImageModVariableDataPixel::Point p;
        p.x = c[0];
        p.y = c[1];
        pixel->points.push(p);
    }
    points.value = pixel;
    points.controlStyle = 14;
    points.hints.push(GrowString("drawpointswithline"));
    points.hints.push(GrowString("allowlineselection"));
    addParameter(points);
}

ImageModOverlayImage::~ImageModOverlayImage() = default;

ImageMod* ImageModOverlayImage::createInstance() const
{
    return new ImageModOverlayImage();
}

void ImageModOverlayImage::copyFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
    // The copy shares the source's record instead of duplicating it, so both use one decoded
    // picture and one resized picture. Another kind of mod leaves the current record in place.
    if (const auto* source = dynamic_cast<const ImageModOverlayImage*>(&other))
        info_ = source->info_;
}

void ImageModOverlayImage::parameterChanged(int32_t index)
{
    const ModParameter* entry = parameterAt(index);
    if (entry && entry->name == GrowString("Positioning")) {
        const int p = choiceIndex(entry);
        // Bounds shows for the first two choices, and also when the entry holds no choice; for the
        // rest Points takes its place.
        const bool bounds = !entry->asChoice() || p == 0 || p == 1;
        if (ModParameter* points = parameterAt(kPointsIndex))
            points->visible = !bounds;
        if (ModParameter* b = parameterAt(kBoundsIndex))
            b->visible = bounds;
        layoutChanged = true;
    }
    // Runs for a change to any entry, with a flag telling whether it was the file entry itself.
    picturecomposite::pictureEntryChanged(info_, reportedPath_, picturecomposite::filePathOf(parameterAt(kFileIndex)),
                                          index == kFileIndex, overlayImageMutex);
}

void ImageModOverlayImage::render8(ByteImage& image, const ApplyContext* context)
{
    render(image, context);
}

void ImageModOverlayImage::renderFloat(FloatImage& image, const ApplyContext* context)
{
    render(image, context);
}

// Loads the picture if the record holds another file, then draws it by one of two routes: the
// bounds modes resize it once and copy pixels across, while Freeform maps output pixels back into
// the full picture. Both end in blendInto.
template <typename T>
void ImageModOverlayImage::render(ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!info_ || !image.data || image.width <= 0 || image.height <= 0)
        return;
    // This local pointer keeps the record alive to the end of the render, even if info_ is pointed
    // elsewhere meanwhile.
    const std::shared_ptr<SharedImageInfo> info = info_;
    const GrowString path = picturecomposite::filePathOf(parameterAt(kFileIndex));
    if (path.length() == 0)
        return;

    // Held from here to the end except during decoding, so renders of different overlays take
    // turns at blending while their files can load side by side.
    std::unique_lock<std::mutex> hold(overlayImageMutex);
    if (info->loadedPath != path) {
        hold.unlock();
        IntImage loaded(0, 0, IntImage::RGB, IntImage::Depth16);
        const bool ok = loadEffectPicture(path, loaded, true);
        hold.lock();
        // A failed load records nothing: the image stays as it was and the next render tries the
        // file again.
        if (!ok || loaded.width <= 0 || loaded.height <= 0)
            return;
        // Checked again because another render may have installed the same file while the mutex
        // was free; its picture is then used and this one dropped.
        if (info->loadedPath != path) {
            // RGBA at 16 bits, whatever the file held; a picture without alpha is opaque.
            info->picture.copyFrom(loaded, false, false);
            // The reuse test further down compares sizes alone, so a resized copy of the previous
            // file would pass for the new picture if it stayed.
            info->resized.release();
            info->loadedPath = path;
        }
    }
    const IntImage& picture = info->picture;
    if (picture.width <= 0 || picture.height <= 0)
        return;

    const int mode = choiceIndex(parameterAt(kBlendModeIndex));
    const ModParameter* opacityEntry = parameterAt(kOpacityIndex);
    const float o = opacityEntry ? heldFloatParameterValue(*opacityEntry) : 0.0f;

    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    // With a geometry the image may be one region of a larger output: W and H are the whole
    // output, offX and offY the region's start. Placement is worked out on the whole so that
    // neighbouring regions line up.
    const int W = geometry ? geometry->outputWidth : image.width;
    const int H = geometry ? geometry->outputHeight : image.height;
    const int offX = geometry ? geometry->regionX : 0;
    const int offY = geometry ? geometry->regionY : 0;
    // Cuts off columns past the output's edge: W 1000, region start 900 and an image 256 wide
    // leave 100.
    const int visibleW = geometry ? int(std::min(float(W - offX), float(image.width))) : image.width;
    const int visibleH = geometry ? int(std::min(float(H - offY), float(image.height))) : image.height;
    if (visibleW <= 0 || visibleH <= 0)
        return;
    // The mean of the two sides, so equal bounds give equal margins in pixels on both axes: for
    // 3000 x 2000 it is 2500, and a bound of 0.1 is 250 pixels.
    const float E = float((double(W) + double(H)) * 0.5);
    const ImageModSelector* mask = context ? context->mask : nullptr;
    const int channels = image.fPixelWidth;

    const auto maskAt = [&](int x, int y) -> float {
        if (!mask)
            return 1.0f;
        if constexpr (std::is_same_v<T, uint8_t>)
            return mask->maskValue8(image, x, y, geometry);
        else
            return mask->maskValueFloat(image, x, y, geometry);
    };
    // Pixels the picture leaves at no opacity are not touched at all: the 16-bit round
    // trip would round float samples to 1/257 of a level even where nothing is drawn.
    const auto blendInto = [&](T* px, BlendColor colour) {
        Rgba16 buffer = picturecomposite::widen(px, channels);
        blendPixel16(buffer, colour, mode);
        picturecomposite::narrow(buffer, px, channels);
    };

    const int p = choiceIndex(parameterAt(kPositioningIndex));
    if (p == 0 || p == 1) {
        const ModParameter* boundsEntry = parameterAt(kBoundsIndex);
        const ImageModVariableDataBoundary* b = boundsEntry ? boundsEntry->asBoundary() : nullptr;
        const float b0 = b ? b->edge1 : 0.0f, b1 = b ? b->edge2 : 0.0f;
        const float b2 = b ? b->edge3 : 0.0f, b3 = b ? b->edge4 : 0.0f;
        // Edges relative to the region. On 3000 x 2000 with all four bounds at 0.1 they are 250,
        // 250, 2750 and 1750 for a region starting at 0, a box of 2500 x 1500.
        const int left = picturecomposite::truncated(E * b0) - offX;
        const int top = picturecomposite::truncated(E * b1) - offY;
        const int right = picturecomposite::truncated(float(W) - E * b2) - offX;
        const int bottom = picturecomposite::truncated(float(H) - E * b3) - offY;
        const int bw = right - left, bh = bottom - top;
        // Crossed bounds give a negative width or height; the size uses the absolute value, so the
        // picture is still drawn and not mirrored.
        int tw = picturecomposite::truncated(std::fabs(float(bw)) + 0.5f);
        int th = picturecomposite::truncated(std::fabs(float(bh)) + 0.5f);
        if (tw <= 0 || th <= 0)
            return;
        const float pa = float(picture.width) / float(picture.height);
        const float ba = float(tw) / float(th);
        // Fit shrinks the target to the picture's ratio inside the box: a square picture in 2500 x
        // 1500 gets 1500 x 1500.
        if (p == 1) {
            if (pa > ba)
                th = picturecomposite::truncated(float(tw) / pa);
            else if (pa < ba)
                tw = picturecomposite::truncated(pa * float(th));
        }
        IntImage& resized = info->resized;
        const int sw0 = resized.width, sh0 = resized.height;
        // Reusable when one side matches within a pixel and the other is at least as long, since a
        // Fill copy is longer than the box one way. The pixel of slack absorbs truncation: a 3:1
        // picture fitted in 100 x 100 has target 100 x 33 but is resized to 99 x 33.
        const bool current = resized.hasBuffer() && ((std::abs(sw0 - tw) <= 1 && sh0 >= th - 1) ||
                                                     (std::abs(sh0 - th) <= 1 && sw0 >= tw - 1));
        if (!current) {
            // Picks the scale that covers the target while keeping the ratio. For Fill, a square
            // picture in 2500 x 1500 becomes 2500 x 2500.
            const int rw = pa > ba ? picturecomposite::truncated(float(th) * pa) : tw;
            const int rh = pa > ba ? th : picturecomposite::truncated(float(tw) / pa);
            if (!picturecomposite::drawableSize(rw, rh))
                return;
            // Works from the full picture and not from the last resized copy, so repeated size
            // changes do not add up their losses.
            picture.cropRotateResize(rw, rh, nullptr, 0.0f, &resized);
        }
        const auto started = std::chrono::steady_clock::now();
        const int sw = resized.width, sh = resized.height;
        const int cx = (W - sw) / 2;
        const int cy = (H - sh) / 2;
        // The shift of the box's centre from the output's centre; adding offX undoes the
        // subtraction in left, so it is the same for each region. On a width of 3000 with a box
        // from 0 to 2750 it is 1375 - 1500 = -125.
        const int dx = picturecomposite::truncated(double(bw) * 0.5 + left - double(W) * 0.5 + offX);
        const int dy = picturecomposite::truncated(double(bh) * 0.5 + top - double(H) * 0.5 + offY);
        // The rendering thread keeps the mutex during this loop, so code run by the workers must
        // not lock it.
        platform::parallelFor(0, visibleH, [&](int y) {
            const int fy = offY + y - dy;
            // Ends this row only; the other rows go on.
            if (fy < cy || fy >= cy + sh)
                return;
            T* row = image.row(y);
            for (int x = 0; x < visibleW; ++x) {
                const int fx = offX + x - dx;
                if (fx < cx || fx >= cx + sw)
                    continue;
                BlendColor colour = resized.pixelColor(fx - cx, fy - cy);
                // Opacity, mask and the picture's own alpha multiply, so a zero in one of them
                // leaves the pixel alone.
                colour.a = double(o) * double(maskAt(x, y)) * colour.a;
                if (colour.a > 0.0)
                    blendInto(row + size_t(x) * size_t(channels), colour);
            }
        });
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        std::printf("%s: %f seconds since creation\n", "time to process constrained", double(micros) * 1e-6);
    } else if (p == 2) {
        const ModParameter* pointsEntry = parameterAt(kPointsIndex);
        const ImageModVariableDataPixel* points = pointsEntry ? pointsEntry->asPixel() : nullptr;
        // Freeform needs four points; a filter file with fewer draws nothing.
        if (!points || points->points.count < 4)
            return;
        float qx[4], qy[4];
        for (int k = 0; k < 4; ++k) {
            // Points scale with the width and height separately, unlike the bounds, which use the
            // mean side.
            qx[k] = float(W) * points->points.items[k].x;
            qy[k] = float(H) * points->points.items[k].y;
        }
        const ProjectiveTransform t = quadHomography(picture.width, picture.height, qx, qy);
        // The transform leads from picture to output; its inverse lets each output pixel look up
        // its source, which leaves no holes when the picture is enlarged.
        const ProjectiveTransform inv = invert3x3(t);
        const int pw = picture.width, ph = picture.height;
        platform::parallelFor(0, visibleH, [&](int y) {
            T* row = image.row(y);
            for (int x = 0; x < visibleW; ++x) {
                double A = 0.0, R = 0.0, G = 0.0, B = 0.0;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        // Nine samples per pixel, at -1/3, 0 and +1/3 from its position on each
                        // axis, smooth the slanted edges.
                        const double sx = x + offX - 0.5 + j / 3.0 + 1.0 / 6.0;
                        const double sy = y + offY - 0.5 + i / 3.0 + 1.0 / 6.0;
                        const double u = inv[0] * sx + inv[1] * sy + inv[2];
                        const double v = inv[3] * sx + inv[4] * sy + inv[5];
                        const double w = inv[6] * sx + inv[7] * sy + inv[8];
                        const double fu = u / w, fv = v / w;
                        // Written as a negated test so that a result that is not a number, from a
                        // w of 0, is skipped too. It has to come before the conversion to int,
                        // which is undefined for values out of range.
                        if (!(fu > -1.0 && fu < double(pw) && fv > -1.0 && fv < double(ph)))
                            continue;
                        const int pu = int(fu), pv = int(fv);
                        if (pu < 0 || pv < 0 || pu >= pw || pv >= ph)
                            continue;
                        const BlendColor c = picture.pixelColor(pu, pv);
                        // Colours are weighted by alpha, so the hidden colour of transparent
                        // pixels does not bleed into the edges.
                        A += c.a;
                        R += c.a * c.r;
                        G += c.a * c.g;
                        B += c.a * c.b;
                    }
                if (A > 0.0) {
                    // Dividing the colour sums by A undoes the weighting, while the alpha is
                    // averaged over all nine samples, misses included: six hits on opaque pixels
                    // give two thirds of their alpha.
                    BlendColor colour(R / A, G / A, B / A, double(o) * double(maskAt(x, y)) * A * 0.1111111111111111);
                    if (colour.a > 0.0)
                        blendInto(row + size_t(x) * size_t(channels), colour);
                }
            }
        });
    }
}
