// The viewer's rendering: taking the mod list, requesting a render, and the render
// thread's passes over the visible region through the viewer's ProcessingPipeline.
//
// The render thread reads no widget: each pass starts from a copy of the placement and the
// widget size that the GUI thread keeps under the display lock, and it reaches the GUI only
// through calls posted to the GUI thread's queue, which emit the viewer's signals there. The render-running flag is taken by
// whoever requests a render and given back by the render thread, so it is an atomic flag;
// after giving it back the thread looks once more for a request that arrived between its
// last check and the release, which would otherwise wait for the next change.

#include "desktop_only/DMMediaWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <system_error>

#include "desktop_only/DMHistogramWindow.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "mods/utility/ImageModBorder.h"
#include "mods/utility/ImageModCrop.h"

namespace {

// Frees the mods as well as the list's slots, so it may be used only on lists of clones that the
// caller owns. Clearing afterwards makes a second call on the same list harmless, which renderPass
// relies on.
void deleteMods(GrowArray<ImageMod*>& mods)
{
    for (int i = 0; i < mods.count; ++i)
        delete mods[i];
    mods.clear();
}

// One matching tag is enough. renderPass uses this to leave crop, output size and border out of
// its list while showGeometry_ is off.
bool isGeometryMod(const ImageMod& mod)
{
    return mod.hasRoleTag(RoleCrop) || mod.hasRoleTag(RoleOutputSize) || mod.hasRoleTag(RoleBorder);
}

// The crop's edges and angle when it is enabled, else none.
void enabledCropOf(const GrowArray<ImageMod*>& mods, int width, int height, CropFractions& margins,
                   float& angle)
{
    // Both results are reset first because renderPass passes in an uninitialised angle and uses it
    // even when no crop is found or the crop is disabled.
    margins = CropFractions();
    angle = 0.0f;
    const ImageModCrop* crop = dynamic_cast<const ImageModCrop*>(findModByTag(mods, RoleCrop));
    if (crop && crop->enabled) {
        constrainedCropMargins(*crop, width, height, &margins);
        angle = crop->straightenAngle();
    }
}

} // namespace

// The viewer keeps clones only. The mods passed in are read and never deleted here, so their
// ownership does not move, and null entries are skipped.
void DMMediaWidget::setModList(GrowArray<ImageMod*> list, bool fast)
{
    int widthBefore, heightBefore;
    {
        LockUnlessHeld state(stateLock_);
        widthBefore = outputWidth_;
        heightBefore = outputHeight_;
        // Replacing the clones during a running pass is possible because renderPass works on its
        // own second set, cloned under this same lock.
        deleteMods(modClones_);
        for (int i = 0; i < list.count; ++i)
            if (list[i])
                modClones_.push(list[i]->clone());

        const ImageModColorProfile* profile =
            dynamic_cast<const ImageModColorProfile*>(findModByTag(list, RoleColorProfile));
        const DMColorManager* wanted = profile && profile->enabled ? profile->manager.get() : nullptr;
        const int kind = wanted ? wanted->getKind() : int(DMColorManager::ProfileNone);
        // A separate display transform exists only for an enabled profile whose kind is neither
        // none nor display; in every other case the old one is deleted. The state lock must cover
        // this, since the render thread uses displayTransform_ under it while copying the region.
        if (wanted && kind != DMColorManager::ProfileNone && kind != DMColorManager::ProfileDisplay) {
            // A transform that still matches the wanted kind and profile is kept, so an ordinary
            // slider change does not build a new one.
            if (displayTransform_ && !displayTransform_->matches(kind, &wanted->profile)) {
                delete displayTransform_;
                displayTransform_ = nullptr;
            }
            if (!displayTransform_)
                displayTransform_ = new DMColorManager(kind, &wanted->profile);
        } else {
            delete displayTransform_;
            displayTransform_ = nullptr;
        }
    }
    if (hasMedia_) {
        {
            LockUnlessHeld state(stateLock_);
            recomputeOutputSize();
        }
        // The state lock has been released by now. The placement is kept under the display lock,
        // and renderPass takes the state lock while holding the display lock, so nesting the two
        // the other way round here could deadlock.
        if (outputWidth_ != widthBefore || outputHeight_ != heightBefore) {
            updatePlacement();
            setRenderFlags(true, false);
        }
    }
    list.clear();
    startRender(fast, false);
}

// Records the request under the state lock, then either leaves it to the running thread or starts
// a new one. The request must be stored before the running flag is tried: a thread about to finish
// checks for it after giving the flag back, so one side or the other picks it up.
void DMMediaWidget::startRender(bool fast, bool force)
{
    {
        LockUnlessHeld state(stateLock_);
        renderRequested_ = true;
        if (force)
            sourceDirty_ = true;
        // Every request comes from the GUI thread, so it carries the graph window's state
        // to the render thread, which reads no widget.
        histogramShown_ = !histogramWindow_->isHidden();
        histogramSize_ = histogramWindow_->histogramWidget->graphSize();
        // One enabled mod that needs full resolution overrides a fast request for the whole list,
        // and the divisor becomes 1.
        bool vetoed = false;
        for (int i = 0; i < modClones_.count && !vetoed; ++i)
            vetoed = modClones_[i]->enabled && modClones_[i]->needsFullResolution();
        const float divisor = vetoed || !fast ? 1.0f : kFastDivisor;
        // A new divisor changes the pixel size of the display source, so the source must be
        // rebuilt and the pipeline's cache, made at the old size, dropped. Requests that repeat
        // the same divisor keep both.
        if (divisor != renderDivisor_) {
            sourceDirty_ = true;
            regionChanged_ = true;
            renderDivisor_ = divisor;
        }
    }
    bool idle = false;
    // Whoever turns the flag from false to true owns the thread start, so two render threads never
    // run passes at once.
    if (!renderRunning_.compare_exchange_strong(idle, true))
        return; // the running thread sees render-requested when its pass ends
    hiResTimer_.stop();
    // A thread that gave the flag back is at its end; wait for it before starting another.
    if (renderThread_.joinable())
        renderThread_.join();
    try {
        renderThread_ = std::thread(&DMMediaWidget::renderThreadMain, this);
        ++threadsStarted_;
    } catch (const std::system_error& e) {
        // The request stays pending: the next one tries again.
        std::printf("render thread not started: %s\n", e.what());
        renderRunning_.store(false);
    }
}

// Blocks until the thread has ended. The flag is tested only between passes, so a pass under way
// runs to its end first. It is lowered again after the join so that later requests can render; a
// request still pending stays recorded for the next startRender.
void DMMediaWidget::stopRendering()
{
    stopRequested_.store(true);
    if (renderThread_.joinable())
        renderThread_.join();
    stopRequested_.store(false);
}

void DMMediaWidget::setRenderProbeForTesting(std::function<void(RenderPoint)> probe)
{
    // The render thread calls the probe without taking a lock, so it must be set while no render
    // thread is running.
    renderProbe_ = std::move(probe);
}

float DMMediaWidget::renderDivisor()
{
    LockUnlessHeld state(stateLock_);
    return renderDivisor_;
}

QImage DMMediaWidget::displayImageCopy()
{
    std::lock_guard<std::mutex> display(displayLock_);
    // The deep copy is made while the lock is held because later passes write the visible region
    // into the same image in place.
    return displayImage_.copy();
}

QSize DMMediaWidget::displaySourceSize()
{
    std::lock_guard<std::mutex> display(displayLock_);
    return QSize(sourceWidth_, sourceHeight_);
}

// Repeats passes while requests keep arriving, then gives back the running flag. A pass that
// throws counts as having no follow-up, so control still reaches the release.
void DMMediaWidget::renderThreadMain()
{
    for (;;) {
        bool again = false;
        if (!stopRequested_.load()) {
            try {
                again = renderPass();
            } catch (const std::exception& e) {
                // The thread must end through the release below whatever a pass throws.
                std::printf("render pass failed: %s\n", e.what());
            }
        }
        if (again && !stopRequested_.load())
            continue;
        if (renderProbe_)
            renderProbe_(RenderPoint::BeforeRunningRelease);
        renderRunning_.store(false);
        // After a stop the pending request is not looked at: stopRendering is waiting in its join,
        // and taking the flag again would only delay it.
        if (stopRequested_.load())
            return;
        {
            LockUnlessHeld state(stateLock_);
            again = renderRequested_;
        }
        bool idle = false;
        // If the exchange fails, a requester in startRender already holds the flag and joins this
        // thread before starting its own, so the only right move is to return.
        if (!again || !renderRunning_.compare_exchange_strong(idle, true))
            return; // nothing pending, or the requester that took the flag starts a thread
    }
}

// Runs one pass: snapshot the state, rebuild the source if needed, process the visible region and
// copy it into the display image. Locks nest in the order media, display, state, and new code here
// must keep that order. Returns whether another request came in meanwhile.
bool DMMediaWidget::renderPass()
{
    float s;
    {
        std::lock_guard<std::mutex> display(displayLock_);
        passPlacement_ = placement_;
        passWidgetWidth_ = widgetWidth_;
        passWidgetHeight_ = widgetHeight_;
        s = displayScale_;
    }
    float d;
    bool rebuild, regionMoved, suppressed, graphShown;
    HistogramGraphSize graphSize;
    int Wo, Ho;
    GrowArray<ImageMod*> passList;
    // Frees the clones if the pass leaves early or throws. On the normal path deleteMods has
    // already emptied the list, so this destructor finds nothing. It must be declared after
    // passList, so that it runs while the list still exists.
    struct PassClones {
        GrowArray<ImageMod*>& mods;
        ~PassClones() { deleteMods(mods); }
    } passClones{passList};
    {
        LockUnlessHeld state(stateLock_);
        if (!hasMedia_) {
            // The request is dropped here, otherwise the thread would see it still pending and
            // loop without end. The source and region flags stay set for the first pass that has
            // media.
            renderRequested_ = false;
            return false;
        }
        d = renderDivisor_;
        // The request and the change flags are taken at the start, not at the end. A change that
        // arrives during the pass sets them again, and the check at the end then asks for another
        // pass.
        renderRequested_ = false;
        rebuild = sourceDirty_;
        sourceDirty_ = false;
        regionMoved = regionChanged_;
        regionChanged_ = false;
        Wo = outputWidth_;
        Ho = outputHeight_;
        suppressed = effectsSuppressed_;
        graphShown = histogramShown_;
        graphSize = histogramSize_;
        for (int i = 0; i < modClones_.count; ++i)
            if (showGeometry_ || !isGeometryMod(*modClones_[i]))
                passList.push(modClones_[i]->clone());
    }
    ++passesRun_;
    if (renderProbe_)
        renderProbe_(RenderPoint::PassStarted);

    // Held until the region has been copied into the display image, because photo is a bare
    // pointer to the loaded image and is used in several steps up to the analysis.
    std::unique_lock<OwnedMutex> media(mediaLock_);
    FloatImage* photo = loadedImage_;
    // A display source released by clearDisplay is rebuilt whatever the flags say.
    if (photo && !displaySource_.data)
        rebuild = true;
    // A rebuild writes the display source and its size, so it holds the display lock from here
    // through the whole render. Without a rebuild the lock is taken only for the final copy, and
    // displayImageCopy is not held up by the processing.
    std::unique_lock<std::mutex> display(displayLock_, std::defer_lock);
    if (rebuild)
        display.lock();

    bool rebuilt = false;
    if (rebuild && Wo > 0 && Ho > 0 && photo && photo->width > 0 && photo->height > 0) {
        // The source is built at the size it has on screen, divided by the divisor. A placement of
        // 800 by 600 with a display scale of 2 gives 1600 by 1200 at divisor 1, and 800 by 600 at
        // divisor 2.
        double tw = passPlacement_.width * s / d;
        double th = passPlacement_.height * s / d;
        // When either side exceeds the output, both are replaced, which keeps the output's
        // proportions: 1600 by 1200 against an output of 1200 by 900 becomes 1200 by 900.
        if (tw > Wo || th > Ho) {
            tw = Wo;
            th = Ho;
        }
        int w = 0, h = 0;
        float scale = 1.0f;
        computeOutputSize(&w, &h, nullptr, &scale, photo->width, photo->height, passList, int(tw), int(th));
        // The exact on-screen size replaces the computed one, while the computed scale is kept. If
        // a side truncates to 0, as 0.7 does, the size from computeOutputSize stands.
        if (int(tw) >= 1 && int(th) >= 1) {
            w = int(tw);
            h = int(th);
        }
        CropFractions margins;
        float angle;
        enabledCropOf(passList, photo->width, photo->height, margins, angle);
        ImageModBorder* border = dynamic_cast<ImageModBorder*>(findModByTag(passList, RoleBorder));
        if (border && border->enabled) {
            border->cropRotateResizeFloat(*photo, &displaySource_, float(w), float(h), &margins, angle, true);
        } else {
            photo->cropRotateResize(w, h, &margins, angle, nullptr, &displaySource_, false);
            // The display source is reused from pass to pass, so insets left by an earlier border
            // must be cleared when no border is drawn.
            displaySource_.borderInsets = ImageBorderInsets();
        }
        displaySource_.scale = scale * photo->scale;
        const PixelInsets band{displaySource_.borderInsets.left, displaySource_.borderInsets.right,
                               displaySource_.borderInsets.top, displaySource_.borderInsets.bottom};
        // Stored in a member because passes that do not rebuild hand the same placement to the
        // pipeline through prepareRenderRegion.
        sourcePlacement_ = cropRotatePlacement(photo->width, photo->height, photo->scale, displaySource_.width,
                                               displaySource_.height, &margins, angle, &band);
        sourceWidth_ = displaySource_.width;
        sourceHeight_ = displaySource_.height;
        rebuilt = true;
    }

    RenderGeometry geometry;
    {
        LockUnlessHeld state(stateLock_);
        prepareRenderRegion(regionImage_, geometry);
        // prepareRenderRegion multiplies by the current divisor; dividing by this pass's divisor
        // cancels that while the two agree. With a divisor of 2 and a source scale of 3, 6 becomes
        // 3 again.
        geometry.scale = geometry.scale / d;
    }

    // The lock guard must end with this block, since the same mutex is locked again below for the
    // render.
    if (regionMoved) {
        std::lock_guard<std::mutex> render(pipeline_->renderLock);
        pipeline_->dropCache();
    }

    std::unique_ptr<FloatImage> analysis;
    if (photo && modListNeedsAnalysis(passList)) {
        int aw = 0, ah = 0;
        ProcessingPipeline::analysisSize(photo->width, photo->height, aw, ah);
        analysis.reset(new FloatImage(aw, ah, photo->fPixelWidth));
        analysis->downsampleFrom(*photo);
        // Photo pixels per analysis pixel: a photo 4000 wide reduced to 1000 gives 4.
        analysis->scale = float(photo->width) / float(aw);
        geometry.analysisImage = analysis.get();
    }

    if (!suppressed && regionImage_.data) {
        pipeline_->renderLock.lock();
        pipeline_->ownGeometry = geometry;
        pipeline_->geometry = &pipeline_->ownGeometry;
        pipeline_->render(passList, &regionImage_, nullptr);
        pipeline_->geometry = nullptr;
    }
    // The geometry holds a bare pointer to this image, so it is freed only after the render has
    // returned and the pipeline's geometry pointer has been cleared.
    analysis.reset();
    // The graphs always show the processed visible region.
    if (graphShown && regionImage_.data)
        computeHistogram(histogramWindow_->histogramWidget, &regionImage_, graphSize);
    deleteMods(passList);

    if (!display.owns_lock())
        display.lock();
    if (rebuilt) {
        // The fresh image starts as the unprocessed source, without the display transform. The
        // region copied below covers only the visible part; the rest keeps what it had.
        displayImage_ = QImage(displaySource_.width, displaySource_.height, QImage::Format_ARGB32);
        if (displaySource_.fPixelWidth >= 3)
            copyFloatImageToQImage(displaySource_, displayImage_, 0, 0, nullptr);
        else
            displayImage_.fill(Qt::black); // the display conversion needs colour channels
    }
    if (regionImage_.data && regionImage_.fPixelWidth >= 3 && !displayImage_.isNull()) {
        LockUnlessHeld state(stateLock_);
        copyFloatImageToQImage(regionImage_, displayImage_, regionLeft_, regionTop_, displayTransform_);
    }
    display.unlock();
    media.unlock();
    QMetaObject::invokeMethod(this, "deliverDisplaySignals", Qt::QueuedConnection);

    bool again;
    {
        LockUnlessHeld state(stateLock_);
        again = renderRequested_;
        // Only a pass at reduced resolution posts this extra call; the divisor tested is the one
        // this pass used, not one set since.
        if (d != 1.0f)
            QMetaObject::invokeMethod(this, "deliverHiResSignal", Qt::QueuedConnection);
    }
    return again;
}

// The caller must hold the state lock, because this reads modClones_ and the divisor. It cuts the
// visible part out of the display source and fills the geometry that tells the pipeline where that
// part lies.
void DMMediaWidget::prepareRenderRegion(FloatImage& region, RenderGeometry& geometry)
{
    const PixelRect r = visibleRect(passPlacement_, passWidgetWidth_, passWidgetHeight_, displaySource_.width,
                                    displaySource_.height);
    // A negative right or bottom edge means nothing is visible. The region is emptied and the
    // geometry keeps its defaults.
    if (r.right < 0 || r.bottom < 0) {
        region.resize(0, 0);
        return;
    }
    // The rectangle's edges are inclusive, hence the added 1: left 100 and right 499 give a width
    // of 400.
    region.resize(r.right - r.left + 1, r.bottom - r.top + 1, displaySource_.fPixelWidth);
    displaySource_.copyRegionTo(region, r.left, r.top);
    regionLeft_ = r.left;
    regionTop_ = r.top;

    geometry.regionX = r.left;
    geometry.regionY = r.top;
    geometry.outputWidth = displaySource_.width;
    geometry.outputHeight = displaySource_.height;

    const ImageModCrop* crop = dynamic_cast<const ImageModCrop*>(findModByTag(modClones_, RoleCrop));
    if (crop && loadedImage_) {
        CropFractions m;
        constrainedCropMargins(*crop, loadedImage_->width, loadedImage_->height, &m);
        // Edges that meet keep one photo pixel between them, as the output geometry does,
        // so the uncropped size below stays finite.
        const float keptX = std::max(1.0f - (m.left + m.right), 1.0f / float(loadedImage_->width));
        const float keptY = std::max(1.0f - (m.top + m.bottom), 1.0f / float(loadedImage_->height));
        // The margins are fractions of the uncropped picture, so its size is worked back from the
        // cropped one. With an output width of 800 and margins of 0.25 on both sides, 0.5 is kept,
        // the uncropped width is 1600 and each side loses 400 pixels.
        const float uw = std::trunc(float(geometry.outputWidth) / keptX);
        const float uh = std::trunc(float(geometry.outputHeight) / keptY);
        geometry.cropLeft = int(std::ceil(uw * m.left));
        geometry.cropRight = int(std::ceil(uw * m.right));
        geometry.cropTop = int(std::ceil(uh * m.top));
        geometry.cropBottom = int(std::ceil(uh * m.bottom));
    }
    geometry.scale = renderDivisor_ * displaySource_.scale;
    geometry.borderInsets.left = displaySource_.borderInsets.left;
    geometry.borderInsets.right = displaySource_.borderInsets.right;
    geometry.borderInsets.top = displaySource_.borderInsets.top;
    geometry.borderInsets.bottom = displaySource_.borderInsets.bottom;
    geometry.placement = sourcePlacement_;
}

// Returns false and leaves the target untouched when it already has the right size and nothing is
// stale; true means it was redrawn. Only crop and output-size mods are cloned, so borders and
// colour changes do not appear in it.
bool DMMediaWidget::renderGeometryPreview(FloatImage& target, int maxWidth, int maxHeight)
{
    GrowArray<ImageMod*> mods;
    struct Clones {
        GrowArray<ImageMod*>& mods;
        ~Clones() { deleteMods(mods); }
    } clones{mods};
    bool stale;
    {
        LockUnlessHeld state(stateLock_);
        for (int i = 0; i < modClones_.count; ++i)
            if (modClones_[i]->hasRoleTag(RoleCrop) || modClones_[i]->hasRoleTag(RoleOutputSize))
                mods.push(modClones_[i]->clone());
        stale = geometryPreviewStale_;
    }
    LockUnlessHeld media(mediaLock_);
    // With no photo loaded the default image is previewed instead. The reference stays in use
    // until the drawing below is done, which is why the media lock is held to the end.
    const FloatImage& source = loadedImage_ ? *loadedImage_ : defaultImage_;
    int w = 0, h = 0;
    computeOutputSize(&w, &h, nullptr, nullptr, source.width, source.height, mods, maxWidth, maxHeight);
    if (w == target.width && h == target.height && !stale)
        return false;
    markGeometryPreviewStale();
    source.applyGeometryMods(target, mods, maxWidth, maxHeight, false, nullptr);
    {
        LockUnlessHeld state(stateLock_);
        geometryPreviewStale_ = false;
    }
    return true;
}
