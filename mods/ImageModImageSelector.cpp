// The "Painted Mask".

#include "mods/ImageModImageSelector.h"

#include <algorithm>
#include <cmath>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/SelectorSupport.h"

using namespace selector_support;

namespace {

// Positions in the parameter list; the order of addParameter in the constructor must match.
// parameterChanged compares its index with them too.
enum { EntryTag = 0, EntryFlow = 1, EntrySharpness = 2, EntrySmoothing = 3, EntryMethod = 4 };

// The request is a string kept in the painted image, meaning that the smoothed copy is out of
// date. parameterChanged adds it and prepareMask clears it, both under the store's lock.
bool hasRefresh(const IntImage& image)
{
    return std::find(image.strings.begin(), image.strings.end(), ImageModImageSelector::refreshRequest()) !=
           image.strings.end();
}

// A sampling position, clamped into 0..size-1 before it becomes an index: a geometry that
// does not describe the rendered image (or a mask smaller than expected) stays in bounds.
inline int clampedIndex(double v, int size)
{
    // Written as a negation so that NaN gives 0 as well. Both limits are tested before the cast,
    // because converting a double that doesn't fit an int is undefined.
    if (!(v > 0.0))
        return 0;
    if (v >= double(size - 1))
        return size - 1;
    return int(v);
}

// The first sample of the pixels in columns [x0, x0 + w) and rows [y0, y0 + h) of the
// image, as 16-bit values (8-bit samples x 257).
void copyWindow(const IntImage& image, int x0, int y0, int w, int h, std::vector<uint16_t>& out)
{
    // Rows are packed without padding, the layout that maskAt's index arithmetic relies on. The
    // caller must keep the window inside the image and pass a depth of 8 or 16 bits.
    out.resize(size_t(w) * size_t(h));
    const size_t step = size_t(image.componentCount);
    for (int y = 0; y < h; ++y) {
        const size_t src = (size_t(y0 + y) * size_t(image.width) + size_t(x0)) * step;
        uint16_t* dst = out.data() + size_t(y) * size_t(w);
        if (image.depth == IntImage::Depth16) {
            const uint16_t* s = image.data16() + src;
            for (int x = 0; x < w; ++x)
                dst[x] = s[size_t(x) * step];
        } else {
            // 255 * 257 is 65535, so 8-bit white becomes 16-bit white and maskAt can divide by
            // 65535 for both depths.
            const uint8_t* s = image.data8() + src;
            for (int x = 0; x < w; ++x)
                dst[x] = uint16_t(s[size_t(x) * step] * 257);
        }
    }
}

} // namespace

// Both images start black, so an unpainted mask reads 0.
PaintedMaskStore::PaintedMaskStore()
    : paintedImage(new IntImage(kMaskSize, kMaskSize, IntImage::Grey, IntImage::Depth16)),
      smoothedImage(new IntImage(kMaskSize, kMaskSize, IntImage::Grey, IntImage::Depth16))
{
    const BlendColor black(0.0, 0.0, 0.0, 0.0);
    paintedImage->fill(black, false);
    smoothedImage->fill(black, false);
}

PaintedMaskStore::~PaintedMaskStore() = default;

ImageModImageSelector::ImageModImageSelector() : ImageModSelector("Painted Mask", "")
{
    ModParameter tag("Image Tag", true);
    tag.value = new ImageModVariableDataTag(GrowString("ImageModImageSelector Image"), nullptr);
    tag.tooltip = "Change the brush radius by scrolling while holding Control. Hold Shift to erase, or Alt to enable "
                  "panning.";
    addParameter(tag);
    addParameter(percentEntry("Brush Flow", 0.2f));
    addParameter(percentEntry("Brush Sharpness", 0.2f));
    addParameter(percentEntry("Extra Smoothing", 0.0f));
    addParameter(normalInvertedEntry(0));
    addPreviewColorParameter();
    description = "Place to the left of a tile (or nested group of tiles) to make that tile only affect painted areas "
                  "in the image mask.";
}

ImageModImageSelector::~ImageModImageSelector() = default;

ImageMod* ImageModImageSelector::createInstance() const
{
    return new ImageModImageSelector();
}

// Shares the store instead of copying its pixels. If the source has no store yet, this mod ends up
// without one too, and won't see a store that the source creates later.
void ImageModImageSelector::copyFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
    const ImageModImageSelector* source = dynamic_cast<const ImageModImageSelector*>(&other);
    // A render clone reads the very mask the user paints. The pointer itself is read
    // atomically: the tray may create the store while a clone is being made.
    if (source)
        std::atomic_store(&store, std::atomic_load(&source->store));
}

// Creates the store on first use. Threads may race here, but one store wins and every caller gets
// that one.
std::shared_ptr<PaintedMaskStore> ImageModImageSelector::maskStore()
{
    std::shared_ptr<PaintedMaskStore> current = std::atomic_load(&store);
    if (current)
        return current;
    std::shared_ptr<PaintedMaskStore> fresh = std::make_shared<PaintedMaskStore>();
    // On failure the exchange loads the winner's store into current, and the unused fresh one is
    // released on return.
    if (std::atomic_compare_exchange_strong(&store, &current, fresh))
        return fresh;
    return current;
}

std::shared_ptr<IntImage> ImageModImageSelector::maskImage()
{
    std::shared_ptr<PaintedMaskStore> s = maskStore();
    // The result points at the painted image but shares ownership of the whole store, so the store
    // lives as long as a caller holds the image.
    return std::shared_ptr<IntImage>(s, &s->painted());
}

std::unique_lock<std::mutex> ImageModImageSelector::lockMask()
{
    return maskStore()->lockForPainting();
}

// Asks for the smoothed copy to be rebuilt. The flow, sharpness and method entries don't affect
// that copy. The store is loaded directly, not through maskStore, so that a parameter change
// doesn't allocate one.
void ImageModImageSelector::parameterChanged(int32_t index)
{
    if (index != EntryTag && index != EntrySmoothing)
        return;
    std::shared_ptr<PaintedMaskStore> shared = std::atomic_load(&store);
    if (!shared)
        return;
    std::lock_guard<std::mutex> hold(shared->lock());
    IntImage& painted = shared->painted();
    // One pending request is enough; the test keeps repeated changes from piling up strings.
    if (!hasRefresh(painted))
        painted.strings.push_back(refreshRequest());
}

// Works out the mapping from render pixels to mask samples, refreshes the smoothed copy if asked
// to, and snapshots the needed window for maskAt.
void ImageModImageSelector::prepareMask(const MaskTarget& image, const ApplyContext* context)
{
    // Reset before the early returns below, so that a mod used again doesn't read the snapshot of
    // an earlier render. Without a snapshot maskAt acts like an unpainted mask: 0, or 1 when
    // inverted.
    normal = choiceAt(*this, EntryMethod) == 0;
    sx = sy = 0.0;
    offX = offY = 0;
    hasSnapshot = false;
    const RenderGeometry* g = context ? context->geometry : nullptr;
    std::shared_ptr<PaintedMaskStore> shared = std::atomic_load(&store);
    if (!shared || !g)
        return;
    const double M = double(kMaskSize);
    // Ratio of the uncropped size to the output size. Output 500 with 250 cropped on both sides
    // gives 2, which halves the mask step per pixel, since the mask spans the uncropped picture.
    const float fw = float(g->outputWidth + g->cropRight + g->cropLeft) / float(g->outputWidth);
    const float fh = float(g->outputHeight + g->cropBottom + g->cropTop) / float(g->outputHeight);
    sx = ((M - 1.0) / double(g->outputWidth - 1)) / double(fw);
    sy = ((M - 1.0) / double(g->outputHeight - 1)) / double(fh);
    // Added to a render pixel's position to get its position in the uncropped picture.
    offX = g->regionX + g->cropLeft;
    offY = g->regionY + g->cropTop;

    const float s = floatAt(*this, EntrySmoothing);
    // Held to the end of the method, so the blur, the clearing of the request and the window copy
    // see no half-painted mask. The pixel loops run after it is released.
    std::lock_guard<std::mutex> hold(shared->lock());
    IntImage& painted = shared->painted();
    IntImage& smoothed = shared->smoothed();
    // With smoothing at 0 the request stays pending, so raising the value later still picks up the
    // strokes painted meanwhile.
    if (hasRefresh(painted) && s != 0.0f) {
        smoothed.copyFrom(painted, true, true);
        // trunc(1000 s^3); a value from a file beyond 0..1 is held to the mask's size.
        const double r = double(kSmoothingScale) * double(s * (s * s));
        // The limits are applied before the cast, and NaN or negative values give 0. The cube
        // makes low settings fine: 0.5 yields one eighth of kSmoothingScale.
        const int radius = !(r > 0.0) ? 0 : (r >= double(kMaskSize) ? kMaskSize : int(r));
        smoothed.boxBlur(radius);
        // Marks the smoothed copy as current, so other mods sharing this store don't blur again.
        painted.strings.clear();
    }
    // The pixel loops read a private copy of the part of the mask this render samples, so
    // painting may go on while the render runs.
    const IntImage& source = s > 0.0f ? smoothed : painted;
    if (!source.data || source.width <= 0 || source.height <= 0 || source.componentCount <= 0 ||
        (source.depth != IntImage::Depth8 && source.depth != IntImage::Depth16))
        return;
    maskWidth = source.width;
    maskHeight = source.height;
    // The window runs from the first to the last pixel of the render. The floor of 0 keeps an
    // empty image from giving -1.
    const int lastX = std::max(image.width - 1, 0);
    const int lastY = std::max(image.height - 1, 0);
    const int c0 = clampedIndex(double(0 + offX) * sx, maskWidth);
    const int c1 = clampedIndex(double(lastX + offX) * sx, maskWidth);
    const int r0 = clampedIndex(double(0 + offY) * sy, maskHeight);
    const int r1 = clampedIndex(double(lastY + offY) * sy, maskHeight);
    windowX = std::min(c0, c1);
    windowY = std::min(r0, r1);
    // Both ends are included, hence the + 1. The window is at least one sample wide, so
    // snapshotWidth - 1 in maskAt can't go negative.
    snapshotWidth = std::max(c0, c1) - windowX + 1;
    snapshotHeight = std::max(r0, r1) - windowY + 1;
    copyWindow(source, windowX, windowY, snapshotWidth, snapshotHeight, snapshot);
    // Set last, once the fields that maskAt reads are filled.
    hasSnapshot = true;
}

// Takes the single sample that the scaled position truncates to, without blending neighbours. It
// reads the snapshot, so no lock is needed.
float ImageModImageSelector::maskAt(int32_t x, int32_t y) const
{
    if (!hasSnapshot)
        return normal ? 0.0f : 1.0f;
    // Positions are clamped to the mask, then to the window copied for this render.
    const int row = std::min(std::max(clampedIndex(double(y + offY) * sy, maskHeight) - windowY, 0), snapshotHeight - 1);
    const int col = std::min(std::max(clampedIndex(double(x + offX) * sx, maskWidth) - windowX, 0), snapshotWidth - 1);
    // Brings the sample to 0..1: 32896 gives about 0.502, or 0.498 when inverted.
    const float v = float(snapshot[size_t(row) * size_t(snapshotWidth) + size_t(col)]) / 65535.0f;
    return normal ? v : 1.0f - v;
}

// Read from the entry at call time, not cached by prepareMask; 0 if the entry is missing or of
// another type.
float ImageModImageSelector::brushFlow() const
{
    const ModParameter* p = parameterAt(EntryFlow);
    const ImageModVariableDataFloat* f = p ? p->asFloat() : nullptr;
    return f ? f->value : 0.0f;
}

float ImageModImageSelector::brushSharpness() const
{
    const ModParameter* p = parameterAt(EntrySharpness);
    const ImageModVariableDataFloat* f = p ? p->asFloat() : nullptr;
    return f ? f->value : 0.0f;
}

// The pixel's colour plays no part, so 8-bit and float renders share maskAt.
float ImageModImageSelector::maskValue8(const ByteImage&, int32_t x, int32_t y, const RenderGeometry*) const
{
    return maskAt(x, y);
}

float ImageModImageSelector::maskValueFloat(const FloatImage&, int32_t x, int32_t y, const RenderGeometry*) const
{
    return maskAt(x, y);
}
