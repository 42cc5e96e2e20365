// The viewer's widget side: media, placement, queries and input. Everything here runs on
// the GUI thread. The locks are taken media, display, state in that order, and the display
// lock is never taken while the state lock is held: the render thread holds media and
// display while it waits for state.

#include "desktop_only/DMMediaWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "desktop_only/DMHistogramWindow.h"
#include "desktop_only/DMSubWindow.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "media/MultiImageLoaderSaver.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "mods/utility/ImageModCrop.h"
#include "platform/Parallel.h"

namespace {

// Both timers use this delay and are single-shot, so each new start() begins the wait again: a run
// of zoom or drag events leads to one render once 300 ms pass without another event.
constexpr int kTimerMilliseconds = 300;
// Displayed sizes stop here, so a zoom without upper limit never makes an infinite placement.
constexpr double kLargestDisplayedSide = 1.0e9;

// Fuzzy equality that also holds near 0 (anchor coordinates are 0..1).
bool nearlyEqual(double a, double b)
{
    // qFuzzyCompare scales its tolerance with its operands, so against 0 it would accept only an
    // exact match; adding 1 to both sides gives a small fixed tolerance instead.
    return qFuzzyCompare(1.0 + a, 1.0 + b);
}

// trunc(v) inside lo..hi; NaN gives lo.
int truncInto(double v, int lo, int hi)
{
    // The negated test is also true for NaN. Both limits are checked before the cast because
    // converting NaN or an out-of-range double to int is undefined.
    if (!(v >= double(lo)))
        return lo;
    if (v >= double(hi))
        return hi;
    return int(v);
}

// trunc(side x zoom), but a picture that has pixels keeps at least one on screen: a
// 10000 x 10 panorama fitted to a window would otherwise be 0 pixels high and vanish.
double displayedSide(float imageSide, float zoom)
{
    // A side of 4000 at zoom 0.25 gives 1000; a side of 10 at zoom 0.08 gives 0.8, truncated to 0
    // and raised to 1 by the clamp below. Only a side under 1 may end as 0.
    const double side = std::trunc(double(imageSide * zoom));
    // NaN has to be caught here, since the comparisons inside clamp would let it through.
    if (!std::isfinite(side))
        return kLargestDisplayedSide;
    return std::clamp(side, imageSide >= 1.0f ? 1.0 : 0.0, kLargestDisplayedSide);
}

} // namespace

DMMediaWidget::DMMediaWidget(QWidget* parent) : QWidget(parent), pipeline_(new ProcessingPipeline(true))
{
    registerVideoLoaderSaverTimeType();
    updateTimer_.setSingleShot(true);
    updateTimer_.setInterval(kTimerMilliseconds);
    hiResTimer_.setSingleShot(true);
    hiResTimer_.setInterval(kTimerMilliseconds);
    connect(&updateTimer_, &QTimer::timeout, this, &DMMediaWidget::updateDisplayTimerFired);
    connect(&hiResTimer_, &QTimer::timeout, this, &DMMediaWidget::hiResRefreshTimerFired);
    connect(this, &DMMediaWidget::repaintDisplaySignal, this, &DMMediaWidget::repaintDisplaySlot);
    connect(this, &DMMediaWidget::startHiResTimerSignal, this, &DMMediaWidget::startHiResTimer);

    histogramWindow_ = new DMHistogramWindow(this);
    histogramWindow_->move(0, 0);
    histogramWindow_->resize(300, 200);
    histogramWindow_->hide();
    connect(histogramWindow_, &DMSubWindow::windowResized, this, &DMMediaWidget::histogramWindowResized);

    MultiImageLoaderSaver loader;
    // A failed load leaves an empty 0 x 0 default picture rather than a partly filled one.
    if (!loader.load(GrowString(":/img/default_image_thumb.png"), defaultImage_))
        defaultImage_.resize(0, 0);
}

DMMediaWidget::~DMMediaWidget()
{
    // The render thread must have ended before anything below is freed, or a pass still running
    // could use the photo, the clones or the pipeline after their deletion.
    stopRendering();
    delete loadedImage_;
    // The list holds clones made for this viewer, so deleting them leaves the caller's mods alone.
    for (int i = 0; i < modClones_.count; ++i)
        delete modClones_[i];
    modClones_.clear();
    delete displayTransform_;
    delete pipeline_;
}

// ---- media ----

void DMMediaWidget::setMediaImage(FloatImage* image, const MediaInfo* info)
{
    // The old photo is deleted here, before the new one is stored, so the caller must not pass the
    // image the viewer already holds.
    closeMedia();
    if (image) {
        {
            // The inner block releases both locks before updatePlacement runs, because that takes
            // the display lock, which may not be requested while the state lock is held.
            LockUnlessHeld media(mediaLock_);
            LockUnlessHeld state(stateLock_);
            hasMedia_ = true;
            sourceDirty_ = true;
            regionChanged_ = true;
            geometryPreviewStale_ = true;
            loadedImage_ = image;
            ++mediaGeneration_;
            fitMode = true;
            mediaWidth_ = image->width;
            mediaHeight_ = image->height;
            recomputeOutputSize();
        }
        updatePlacement();
        // Without info, the default MediaInfo that closeMedia put in place stays.
        if (info)
            mediaInfo_ = *info;
    }
    startRender(false, false);
}

void DMMediaWidget::closeMedia()
{
    markGeometryPreviewStale();
    {
        LockUnlessHeld media(mediaLock_);
        delete loadedImage_;
        loadedImage_ = nullptr;
        {
            // hasMedia_ changes with both locks held, so a reader holding either one sees a steady
            // value. The state lock has its own block because releaseDisplay takes the display
            // lock next.
            LockUnlessHeld state(stateLock_);
            hasMedia_ = false;
        }
        releaseDisplay();
        mediaInfo_ = MediaInfo();
    }
    update();
}

// Unlike closeMedia this keeps the photo and hasMedia_: only the rendered results go, and
// paintEvent draws nothing until a pass has produced a new display image.
void DMMediaWidget::clearDisplay()
{
    markGeometryPreviewStale();
    {
        LockUnlessHeld media(mediaLock_);
        releaseDisplay();
    }
    update();
}

void DMMediaWidget::releaseDisplay()
{
    {
        // The image and the copied source size are cleared under one lock, so visibleImageRect
        // answers with its empty rectangle (right and bottom -1) as soon as the picture is gone.
        std::lock_guard<std::mutex> display(displayLock_);
        displayImage_ = QImage();
        displaySource_.resize(0, 0);
        sourceWidth_ = 0;
        sourceHeight_ = 0;
    }
    // With an empty region image, sampleRegion finds every column and row out of range and returns
    // an invalid sample.
    regionImage_.resize(0, 0);
    computeHistogram(histogramWindow_->histogramWidget, nullptr);
}

// For a photo altered in place or replaced behind loadedImage_: the size is read again, since it
// may differ, and everything derived from the pixels is marked for rebuilding before a render is
// requested.
void DMMediaWidget::mediaImageChanged()
{
    {
        LockUnlessHeld media(mediaLock_);
        LockUnlessHeld state(stateLock_);
        if (loadedImage_) {
            hasMedia_ = true;
            mediaWidth_ = loadedImage_->width;
            mediaHeight_ = loadedImage_->height;
        }
        sourceDirty_ = true;
        regionChanged_ = true;
        geometryPreviewStale_ = true;
        recomputeOutputSize();
    }
    updatePlacement();
    startRender(false, false);
}

FloatImage* DMMediaWidget::lockMediaImage()
{
    mediaLock_.lock();
    if (!loadedImage_) {
        mediaLock_.unlock();
        return nullptr;
    }
    // The caller gets a writable pointer, so the display source counts as outdated from here on,
    // whether or not pixels are changed. No render is requested; that is left to the caller.
    setRenderFlags(true, false);
    return loadedImage_;
}

void DMMediaWidget::unlockMediaImage()
{
    mediaLock_.unlock();
}

void DMMediaWidget::markAllDirty()
{
    // Only raises flags; the work is done by the next render that something else requests.
    setRenderFlags(true, true);
}

void DMMediaWidget::flipMedia(bool horizontal, bool vertical)
{
    markGeometryPreviewStale();
    {
        // The photo is changed in place, so the media lock is held for the whole flip to keep a
        // pass from reading a half-flipped picture. The video lock comes after it.
        LockUnlessHeld media(mediaLock_);
        std::lock_guard<std::mutex> video(videoLock_);
        if (FloatImage* image = loadedImage_) {
            const int w = image->width;
            const int h = image->height;
            const int channels = image->fPixelWidth;
            if (horizontal) {
                parallelFor(0, h, [&](int y) {
                    float* row = image->row(y);
                    // Swapping pixel j with its mirror needs only half the row. With w = 5 the
                    // loop runs for j = 0 and 1, swapping 0 with 4 and 1 with 3, and the middle
                    // column stays put.
                    for (int j = 0; j < int(w * 0.5); ++j)
                        std::swap_ranges(row + size_t(j) * channels, row + size_t(j + 1) * channels,
                                         row + size_t(w - 1 - j) * channels);
                });
            }
            if (vertical) {
                const size_t rowSamples = size_t(w) * size_t(channels);
                // Each step swaps row i with row h - 1 - i, so no two steps touch the same row and
                // they can run in parallel. The middle row of an odd height is left alone.
                parallelFor(0, int(h * 0.5), [&](int i) {
                    std::swap_ranges(image->row(i), image->row(i) + rowSamples, image->row(h - 1 - i));
                });
            }
        }
    }
    // A flip keeps the size, so the placement needs no update. The render itself has to be
    // requested by the caller.
    setRenderFlags(true, false);
}

void DMMediaWidget::rotateMedia(bool clockwise)
{
    markGeometryPreviewStale();
    bool rotated = false;
    {
        LockUnlessHeld media(mediaLock_);
        std::lock_guard<std::mutex> video(videoLock_);
        if (loadedImage_) {
            FloatImage* turned = nullptr;
            try {
                // The turned copy is a new image, and the old photo is deleted only once that copy
                // exists. When memory runs out the photo, its size and the placement stay as they
                // were.
                turned = loadedImage_->rotated90(clockwise);
            } catch (const std::bad_alloc&) {
                std::printf("rotate: out of memory\n");
            }
            if (turned) {
                delete loadedImage_;
                loadedImage_ = turned;
                rotated = true;
                // Taken while the media lock is held, which follows the lock order. Image and size
                // change together: a 6000 x 4000 photo becomes 4000 x 6000 before either lock is
                // released.
                LockUnlessHeld state(stateLock_);
                std::swap(mediaWidth_, mediaHeight_);
                recomputeOutputSize();
            }
        }
    }
    if (rotated) {
        // Runs after the media and state locks are released, because updatePlacement takes the
        // display lock.
        updatePlacement();
        setRenderFlags(true, false);
    }
}

// ---- queries ----

QSize DMMediaWidget::outputSize(bool includeCrop, bool includeBorder, bool includeSize, float* scaleOut)
{
    // Callers such as recomputeOutputSize and widgetToImage may already hold the state lock; it is
    // then not taken a second time.
    LockUnlessHeld state(stateLock_);
    GrowArray<ImageMod*> considered;
    for (int i = 0; i < modClones_.count; ++i) {
        ImageMod* mod = modClones_[i];
        // Each false argument leaves out the mods with that role, while mods with none of the
        // three roles stay in. For example (true, false, false) gives the size after the crop but
        // before border and resize.
        if ((!includeCrop && mod->hasRoleTag(RoleCrop)) || (!includeBorder && mod->hasRoleTag(RoleBorder))
            || (!includeSize && mod->hasRoleTag(RoleOutputSize)))
            continue;
        // Borrowed pointers: the clones still belong to modClones_, which the state lock keeps
        // unchanged during the calculation.
        considered.push(mod);
    }
    int w = 0, h = 0;
    float scale = 1.0f;
    computeOutputSize(&w, &h, nullptr, &scale, mediaWidth_, mediaHeight_, considered, 0, 0);
    if (scaleOut)
        *scaleOut = scale;
    return QSize(w, h);
}

QSize DMMediaWidget::mediaSize()
{
    LockUnlessHeld state(stateLock_);
    return hasMedia_ ? QSize(mediaWidth_, mediaHeight_) : QSize(0, 0);
}

PixelInsets DMMediaWidget::cropRectPixels(float* straightenOut)
{
    LockUnlessHeld state(stateLock_);
    PixelInsets rect;
    const ImageModCrop* crop = dynamic_cast<const ImageModCrop*>(findModByTag(modClones_, RoleCrop));
    if (!crop || !hasMedia_)
        return rect;
    CropFractions m;
    constrainedCropMargins(*crop, mediaWidth_, mediaHeight_, &m);
    const float w = float(mediaWidth_);
    const float h = float(mediaHeight_);
    // These are insets counted from each edge, not coordinates. Rounding up cuts away a pixel that
    // is only partly cropped: a width of 1001 with a left margin of 0.1 gives 100.1, so 101
    // columns go.
    rect.left = int(std::ceil(w * m.left));
    rect.right = int(std::ceil(w * m.right));
    rect.top = int(std::ceil(h * m.top));
    rect.bottom = int(std::ceil(h * m.bottom));
    if (straightenOut)
        *straightenOut = crop->straightenAngle();
    return rect;
}

int DMMediaWidget::bitDepth() const
{
    return hasMedia_ ? mediaInfo_.bitsPerSample : 0;
}

DMMediaLoader* DMMediaWidget::lockVideo()
{
    // The lock is held on return although the result is null, so unlockVideo must follow every
    // call. That differs from lockMediaImage, which returns null without a lock.
    videoLock_.lock();
    return nullptr;
}

void DMMediaWidget::unlockVideo()
{
    videoLock_.unlock();
}

PixelSample DMMediaWidget::pixelAt(int x, int y)
{
    LockUnlessHeld media(mediaLock_);
    if (!hasMedia_ || !(placement_.width > 0.0) || !(placement_.height > 0.0))
        return PixelSample();
    // Turns the widget position into a fraction of the displayed picture. The media lock stays
    // held across the call, and sampleRegion does not take it again.
    return sampleRegion(float((x - placement_.left) / placement_.width),
                        float((y - placement_.top) / placement_.height));
}

PixelSample DMMediaWidget::sampleRegion(float u, float v)
{
    LockUnlessHeld media(mediaLock_);
    PixelSample sample;
    // The upper bounds are exclusive because a fraction of exactly 1 would name the column or row
    // just past the last one. Written this way the test also rejects NaN.
    if (!hasMedia_ || !(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f))
        return sample;
    // The region image's own origin: after a pan it still holds the pixels it was cut at.
    const int column = int(float(displaySource_.width) * u - float(regionLeft_));
    const int row = int(float(displaySource_.height) * v - float(regionTop_));
    // Only the part cut out by the last pass can be sampled. With a source 2000 wide and a region
    // starting at 600, u = 0.5 is source column 1000 and region column 400; positions outside the
    // region give an invalid sample.
    if (column < 0 || row < 0 || column >= regionImage_.width || row >= regionImage_.height)
        return sample;
    const float* p = regionImage_.pixelAt(column, row);
    sample.valid = true;
    // The reported position is in output pixels, not in those of the reduced display source: with
    // an output width of 6000, u = 0.5 reports 3000.
    sample.x = int(float(outputWidth_) * u);
    sample.y = int(float(outputHeight_) * v);
    sample.red = p[0];
    // Channels the image lacks are filled from the first one, so a single-channel picture reports
    // equal red, green and blue.
    sample.green = regionImage_.fPixelWidth > 1 ? p[1] : p[0];
    sample.blue = regionImage_.fPixelWidth > 2 ? p[2] : p[0];
    if (regionImage_.fPixelWidth == 4)
        sample.alpha = p[3];
    return sample;
}

// Maps a widget position to cropped-photo pixels, or to full-photo pixels with addCropOffset. With
// the picture at left 100 and 800 wide, x = 500 is u = 0.5; a crop 4000 wide gives 2000, and a
// left inset of 200 makes it 2200.
bool DMMediaWidget::widgetToImage(float x, float y, float* outX, float* outY, bool addCropOffset, bool clamp)
{
    LockUnlessHeld state(stateLock_);
    if (!hasMedia_)
        return false;
    const QSize cropped = outputSize(true, false, false);
    const double u = placement_.width > 0.0 ? (x - placement_.left) / placement_.width : 0.0;
    const double v = placement_.height > 0.0 ? (y - placement_.top) / placement_.height : 0.0;
    float ix = float(cropped.width() * u);
    float iy = float(cropped.height() * v);
    if (clamp) {
        // The inner max keeps the upper limit at 0 or more, since clamp requires its limits in
        // order even when the size is 0.
        ix = std::clamp(ix, 0.0f, std::max(0.0f, float(cropped.width() - 1)));
        iy = std::clamp(iy, 0.0f, std::max(0.0f, float(cropped.height() - 1)));
    }
    if (addCropOffset) {
        const PixelInsets crop = cropRectPixels();
        ix += float(crop.left);
        iy += float(crop.top);
    }
    if (outX)
        *outX = ix;
    if (outY)
        *outY = iy;
    // Clamped calls succeed whenever a photo is open. Otherwise the result tells whether the point
    // lies on the picture, and the outputs are written even when it does not.
    return clamp || (u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0);
}

bool DMMediaWidget::imageToWidget(float x, float y, float* outX, float* outY, bool subtractCropOffset)
{
    // The media size is kept under the state lock too, so the state lock alone serves: a
    // caller holding it must not wait for the media lock, which a pass holds while it
    // waits for the state lock.
    LockUnlessHeld state(stateLock_);
    if (!hasMedia_)
        return false;
    PixelInsets crop;
    if (subtractCropOffset)
        crop = cropRectPixels();
    // Crop edges that meet keep one pixel between them, as the output geometry does.
    const double keptWidth = std::max(1, mediaWidth_ - (crop.left + crop.right));
    const double keptHeight = std::max(1, mediaHeight_ - (crop.top + crop.bottom));
    // The reverse of widgetToImage. For a photo 4000 wide with insets of 200 on both sides, x =
    // 2000 is 1800 of 3600 kept pixels, the middle of the placement.
    const double wx = (x - crop.left) / keptWidth * placement_.width + placement_.left;
    const double wy = (y - crop.top) / keptHeight * placement_.height + placement_.top;
    if (outX)
        *outX = float(wx);
    if (outY)
        *outY = float(wy);
    // The answer is about the widget, not the picture: false means the point is scrolled out of
    // view, yet the outputs are still set.
    return wx >= 0.0 && wx < width() && wy >= 0.0 && wy < height();
}

DMMediaWidget::PixelRect DMMediaWidget::visibleRect(const Placement& placement, int widgetWidth,
                                                    int widgetHeight, int sourceWidth, int sourceHeight)
{
    PixelRect r;
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return r;
    // Starts from the whole source, which is also the answer while the placement has no size.
    r.right = sourceWidth - 1;
    r.bottom = sourceHeight - 1;
    if (placement.width > 0.0 && placement.height > 0.0) {
        const double ws = sourceWidth;
        const double hs = sourceHeight;
        // The + 1 reaches one widget pixel beyond the left edge. With a source 1000 wide placed at
        // left -500 and 2000 wide in a widget of 800, the columns run from 499 / 2000 x 1000 = 249
        // to 1300 / 2000 x 1000 = 650.
        r.left = truncInto(-(placement.left + 1.0) / placement.width * ws, 0, sourceWidth - 1);
        r.right = truncInto((widgetWidth - placement.left) / placement.width * ws, 0, sourceWidth - 1);
        r.top = truncInto(-(placement.top + 1.0) / placement.height * hs, 0, sourceHeight - 1);
        r.bottom = truncInto((widgetHeight - placement.top) / placement.height * hs, 0, sourceHeight - 1);
    }
    return r;
}

DMMediaWidget::PixelRect DMMediaWidget::visibleImageRect()
{
    std::lock_guard<std::mutex> display(displayLock_);
    // Uses the copied source size rather than displaySource_ itself, so the media lock is not
    // needed.
    return visibleRect(placement_, widgetWidth_, widgetHeight_, sourceWidth_, sourceHeight_);
}

// ---- view ----

void DMMediaWidget::setZoom(float newZoom, float x, float y)
{
    const float s = uiScale();
    const int ow = outputWidth_;
    const int oh = outputHeight_;
    float fitZoom = 1.0f;
    // Output pixels are divided by the UI scale first: an output 4000 wide at scale 2 takes 2000
    // logical pixels, so a widget 1000 wide gives 0.5. The smaller ratio lets both sides fit.
    if (ow > 0 && oh > 0 && width() > 0 && height() > 0)
        fitZoom = std::min(float(height()) / (float(oh) / s), float(width()) / (float(ow) / s));
    if (x < 0.0f || y < 0.0f) {
        const QPoint cursor = mapFromGlobal(QCursor::pos());
        x = float(cursor.x());
        y = float(cursor.y());
    }

    const float previous = zoom;
    fitMode = false;
    // Zero or less asks for fit mode. The value set here is provisional, as updatePlacement below
    // replaces zoom with its own scale, which keeps margins and never enlarges. Other requests
    // stop at a tenth of the fit zoom.
    if (newZoom <= 0.0f) {
        fitMode = true;
        newZoom = fitZoom;
    } else if (newZoom < 0.1f * fitZoom) {
        newZoom = 0.1f * fitZoom;
    }
    zoom = newZoom;

    const double ax = width() > 0 ? double(x) / width() : 0.5;
    const double ay = height() > 0 ? double(y) / height() : 0.5;
    // When the pointer has moved, the picture point now under it becomes the focus, so zooming
    // leaves that point in place. This must read the old placement, before updatePlacement
    // replaces it. At an unmoved pointer the focus is kept, so rounding does not build up over
    // repeated steps.
    if (!(nearlyEqual(ax, anchorX) && nearlyEqual(ay, anchorY))) {
        anchorX = ax;
        anchorY = ay;
        if (placement_.width > 0.0 && placement_.height > 0.0) {
            focusX = (x - placement_.left) / placement_.width;
            focusY = (y - placement_.top) / placement_.height;
        }
    }
    // The existing display image is repainted at the new size at once, and a render at the new
    // zoom follows when the timer runs out.
    if (zoom != previous) {
        setRenderFlags(true, true);
        updateTimer_.start();
    }
    updatePlacement();
    update();
}

void DMMediaWidget::toggleZoom()
{
    if (!fitMode && zoom >= 1.0f)
        setZoom(0.0f);
    else
        setZoom(1.0f);
}

void DMMediaWidget::updatePlacement()
{
    {
        // Placement, widget size and scale are stored under one hold of the lock, so a paint or a
        // pass never sees values from two different layouts.
        std::lock_guard<std::mutex> display(displayLock_);
        const float s = uiScale();
        const int W = width();
        const int H = height();
        int iw = 0, ih = 0;
        if (outputWidth_ > 0 && outputHeight_ > 0 && s > 0.0f) {
            // From output pixels to logical widget pixels. An output size that is not yet known
            // (-1) leaves both sides at 0.
            iw = int(std::lround(double(outputWidth_) / s));
            ih = int(std::lround(double(outputHeight_) / s));
        }

        float fitScale = 1.0f;
        double fw = iw, fh = ih;
        // A widget narrower than the margins still fits the picture at some small size.
        if (iw > 0 && iw + 20 > W) {
            fitScale = float(std::max(W - 20, 1)) / float(iw);
            fw = displayedSide(float(iw), fitScale);
            fh = displayedSide(float(ih), fitScale);
        }
        // The height is tested after the width has been fitted, but the scale is taken from the
        // full size again. A 2000 x 1600 picture in an 820 x 420 widget first becomes 800 x 640
        // and then, at 400 / 1600 = 0.25, 500 x 400. The second scale is the smaller, so the width
        // still fits.
        if (ih > 0 && fh + 20 > H) {
            fitScale = float(std::max(H - 20, 1)) / float(ih);
            fw = displayedSide(float(iw), fitScale);
            fh = displayedSide(float(ih), fitScale);
        }

        Placement p;
        if (fitMode) {
            // Storing the fit scale lets a drag or wheel step that leaves fit mode continue from
            // the size on screen.
            zoom = fitScale;
            p.width = fw;
            p.height = fh;
        } else {
            p.width = displayedSide(float(iw), zoom);
            p.height = displayedSide(float(ih), zoom);
        }
        const double cx = (W - p.width) * 0.5;
        const double cy = (H - p.height) * 0.5;
        p.left = cx;
        p.top = cy;
        if (!fitMode) {
            // Shifts the centred picture until the focus lies under the anchor. With W = 800, a
            // width of 1600, anchor 0.25 and focus 0.5: cx is -400, so left is -400 + 200 - 400 =
            // -600, and the focus sits at -600 + 800 = 200, a quarter of the widget.
            p.left = cx + std::trunc(W * anchorX) - std::trunc(cx + p.width * focusX);
            p.top = cy + std::trunc(H * anchorY) - std::trunc(cy + p.height * focusY);
            // Keeps the picture from being dragged out of sight. In a widget 900 wide its left
            // edge stays at 600 or less and its right edge at 300 or more; the same holds
            // vertically.
            const int tw = W / 3;
            const int th = H / 3;
            if (p.left > W - tw)
                p.left = W - tw;
            else if (p.left + p.width < tw)
                p.left = tw - p.width;
            if (p.top > H - th)
                p.top = H - th;
            else if (p.top + p.height < th)
                p.top = th - p.height;
        }
        placement_ = p;
        widgetWidth_ = W;
        widgetHeight_ = H;
        displayScale_ = s;
    }
    // Emitted after the display lock is released: a receiver that calls placement() would
    // otherwise wait for a lock its own thread holds.
    emit imageRepositionedSignal();
}

DMMediaWidget::Placement DMMediaWidget::placement()
{
    std::lock_guard<std::mutex> display(displayLock_);
    return placement_;
}

void DMMediaWidget::setPlacement(const Placement& placement)
{
    std::lock_guard<std::mutex> display(displayLock_);
    // Zoom, focus and anchor are not touched, so the next updatePlacement works out a new
    // placement and overwrites this one.
    placement_ = placement;
}

void DMMediaWidget::setShowGeometry(bool show)
{
    {
        LockUnlessHeld state(stateLock_);
        if (showGeometry_ == show)
            return;
        showGeometry_ = show;
        // The display source is built after the geometry mods, so showing or hiding them means
        // rebuilding it as well as changing the output size.
        sourceDirty_ = true;
        recomputeOutputSize();
    }
    updatePlacement();
    startRender(false, false);
}

void DMMediaWidget::setEffectsSuppressed(bool suppressed)
{
    LockUnlessHeld state(stateLock_);
    effectsSuppressed_ = suppressed;
}

void DMMediaWidget::setPreviewRotation(float degrees)
{
    // Applied only while painting, so a repaint is enough and no render is requested.
    previewRotation = degrees;
    update();
}

// ---- small helpers ----

void DMMediaWidget::recomputeOutputSize()
{
    LockUnlessHeld state(stateLock_);
    const QSize size = outputSize(showGeometry_, showGeometry_, showGeometry_);
    outputWidth_ = size.width();
    outputHeight_ = size.height();
}

void DMMediaWidget::setRenderFlags(bool sourceDirty, bool regionChanged)
{
    LockUnlessHeld state(stateLock_);
    // False leaves a flag as it is, so a call never withdraws work that an earlier one asked for.
    if (sourceDirty)
        sourceDirty_ = true;
    if (regionChanged)
        regionChanged_ = true;
}

void DMMediaWidget::markGeometryPreviewStale()
{
    LockUnlessHeld state(stateLock_);
    geometryPreviewStale_ = true;
}

void DMMediaWidget::startHiResTimer()
{
    hiResTimer_.start();
}

// ---- slots ----

void DMMediaWidget::updateDisplayTimerFired()
{
    startRender(false, false);
}

void DMMediaWidget::hiResRefreshTimerFired()
{
    startRender(false, false);
}

void DMMediaWidget::repaintDisplaySlot()
{
    update();
}

void DMMediaWidget::deliverDisplaySignals()
{
    emit repaintDisplaySignal();
    emit displayUpdatedSignal();
}

void DMMediaWidget::deliverHiResSignal()
{
    emit startHiResTimerSignal();
}

void DMMediaWidget::histogramWindowResized(DMSubWindow*)
{
    // Goes through the timer so that dragging the window's edge does not request a render for each
    // step.
    updateTimer_.start();
}

// ---- events ----

void DMMediaWidget::paintEvent(QPaintEvent*)
{
    if (!hasMedia_)
        return;
    // Held until the drawing is done, so the render thread cannot replace the image or placement
    // halfway.
    std::lock_guard<std::mutex> display(displayLock_);
    if (displayImage_.isNull())
        return;
    QPainter painter(this);
    const QRectF target(placement_.left, placement_.top, placement_.width, placement_.height);
    if (previewRotation != 0.0f) {
        const QPointF centre = target.center();
        const float grow = straightenScale(float(target.width()), float(target.height()), previewRotation);
        // Painter transforms act on points in reverse order: the centre moves to the origin, the
        // picture is scaled and turned there, then moved back, so it turns about its own middle.
        painter.translate(centre);
        painter.rotate(previewRotation);
        painter.scale(grow, grow);
        painter.translate(-centre);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, renderDivisor_ != 1.0f);
    painter.drawImage(target, displayImage_);
}

void DMMediaWidget::mousePressEvent(QMouseEvent* event)
{
    // Remembers the picture point under the pointer. The moves that follow change only the anchor,
    // so this point follows the pointer, and that is how panning works.
    if (placement_.width > 0.0 && placement_.height > 0.0) {
        focusX = (event->localPos().x() - placement_.left) / placement_.width;
        focusY = (event->localPos().y() - placement_.top) / placement_.height;
    }
    emit emptyClickSignal();
}

void DMMediaWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    fitMode = false;
    if (width() > 0 && height() > 0) {
        anchorX = event->localPos().x() / width();
        anchorY = event->localPos().y() / height();
    }
    // Panning changes neither zoom nor output size, so only the visible region is marked, not the
    // display source.
    setRenderFlags(false, true);
    updatePlacement();
    update();
    updateTimer_.start();
}

void DMMediaWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (zoom < 1.0f)
        setZoom(1.0f, float(event->localPos().x()), float(event->localPos().y()));
    else
        setZoom(0.0f);
}

void DMMediaWidget::wheelEvent(QWheelEvent* event)
{
    // Pixel deltas come from devices that report fine scrolling; otherwise the angle is used. A
    // usual wheel notch of 120 gives the factor 1.084, taking zoom 0.5 to 0.542.
    float delta = float(event->pixelDelta().y());
    if (delta == 0.0f)
        delta = float(event->angleDelta().y());
    const float newZoom = (1.0f + 0.0007f * delta) * zoom;
    if (newZoom != zoom) {
        fitMode = false;
        setZoom(newZoom, float(event->position().x()), float(event->position().y()));
    }
    event->accept();
}

void DMMediaWidget::resizeEvent(QResizeEvent*)
{
    // In fit mode a new widget size changes the zoom, so the display source is outdated too.
    // Otherwise the picture keeps its size and only its visible part differs.
    setRenderFlags(fitMode, true);
    updatePlacement();
    updateTimer_.start();
}
