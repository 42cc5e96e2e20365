/*
 * Renders a source image through a list of mods on a background thread and paints the finished
 * picture centred in the widget. A start clones the mods for a worker, which runs process under
 * mutex_ and then queues a repaint. A stop raises generation_ first, so a start made before it
 * gives up, and then drops the pictures under the same mutex. The destructor waits for the count
 * of pending threads to reach zero, so a thread is counted before its launch and reports its end
 * last.
 */
#include "desktop_only/DMImageWithProcessing.h"

#include <condition_variable>
#include <utility>

#include <QMetaObject>
#include <QPainter>

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "mods/ImageMod.h"

struct DMImageWithProcessing::PendingThreads {
    std::mutex lock;
    std::condition_variable done;
    int count = 0;

    void finished()
    {
        // The destructor may go on as soon as this lock is free, so a worker calls this last and
        // touches nothing of the widget afterwards.
        std::lock_guard<std::mutex> guard(lock);
        --count;
        done.notify_all();
    }
};

namespace {

// Null entries are left out, so three mods with one null give two clones. The caller owns them and
// frees them with deleteMods.
GrowArray<ImageMod*> cloneMods(const GrowArray<ImageMod*>& mods)
{
    GrowArray<ImageMod*> clones;
    for (int i = 0; i < mods.count; ++i)
        if (mods[i])
            clones.push(mods[i]->clone());
    return clones;
}

void deleteMods(GrowArray<ImageMod*>& mods)
{
    for (int i = 0; i < mods.count; ++i)
        delete mods[i];
    mods.clear();
}

}  // namespace

DMImageWithProcessing::DMImageWithProcessing(QWidget* parent, FloatImage* source, bool ownsSource,
                                             ProcessingPipeline* pipeline, bool ownsPipeline)
    : QWidget(parent),
      source_(source),
      ownsSource_(ownsSource),
      pipeline_(pipeline),
      ownsPipeline_(ownsPipeline),
      pending_(std::make_shared<PendingThreads>())
{
    copyTargetSize();
}

DMImageWithProcessing::~DMImageWithProcessing()
{
    // Set before the wait, so a worker that has not begun rendering returns early; one already
    // rendering is waited for. The pipeline and the source go only when no thread is left.
    closing_.store(true);
    {
        std::unique_lock<std::mutex> guard(pending_->lock);
        pending_->done.wait(guard, [this] { return pending_->count == 0; });
    }
    stopProcessing();
    if (ownsPipeline_)
        delete pipeline_;
    if (ownsSource_)
        delete source_;
}

void DMImageWithProcessing::copyTargetSize()
{
    // Fractions are cut off: 101 at a scale of 1.25 gives 126.
    targetWidth_.store(int(float(width()) * uiScale()));
    targetHeight_.store(int(float(height()) * uiScale()));
}

void DMImageWithProcessing::resizeEvent(QResizeEvent* event)
{
    copyTargetSize();
    QWidget::resizeEvent(event);
}

void DMImageWithProcessing::threadStarted()
{
    std::lock_guard<std::mutex> guard(pending_->lock);
    ++pending_->count;
}

void DMImageWithProcessing::startProcessing(const GrowArray<ImageMod*>& mods)
{
    copyTargetSize();
    GrowArray<ImageMod*> clones = cloneMods(mods);
    ImageMod* profile = colorProfileMod_ ? colorProfileMod_->clone() : nullptr;
    // Marked now, on the GUI thread, so the next recheck does not start it a second time.
    state_.store(Processing);
    threadStarted();
    std::shared_ptr<PendingThreads> pending = pending_;
    // Read before the launch: a stop that comes while the worker is still waiting to run makes the
    // numbers differ, and process returns without rendering.
    const int generation = generation_.load();
    runInBackground([this, clones, profile, pending, generation]() mutable {
        process(clones, false, profile, generation);
        deleteMods(clones);
        delete profile;
        pending->finished();
    });
}

bool DMImageWithProcessing::process(const GrowArray<ImageMod*>& mods, bool cloneFirst,
                                    const ImageMod* colorProfileMod, int generation)
{
    std::unique_lock<std::mutex> guard(mutex_);
    // A stop asked for after this start came first: the picture is no longer wanted.
    if (generation >= 0 && generation != generation_.load())
        return false;
    if (!source_ || !pipeline_ || closing_.load()) {
        // Replaces the Processing set by startProcessing: Done if an earlier picture is still
        // kept, otherwise Idle.
        state_.store(display_.isNull() ? Idle : Done);
        return false;
    }
    state_.store(Processing);
    GrowArray<ImageMod*> owned;
    if (cloneFirst)
        owned = cloneMods(mods);
    // Without cloneFirst owned stays empty, so the deleteMods calls below leave the caller's mods
    // alone.
    const GrowArray<ImageMod*>& list = cloneFirst ? owned : mods;
    if (!result_)
        result_.reset(new FloatImage(10, 10, 3));

    source_->applyGeometryMods(*result_, list, targetWidth_.load(), targetHeight_.load(), false, nullptr);
    pipeline_->renderLock.lock();
    pipeline_->contextValue = 0;
    pipeline_->geometry = nullptr;
    GrowArray<ImageMod*> handed;
    for (int i = 0; i < list.count; ++i)
        handed.push(list[i]);
    // The render is synchronous: once it returns the pipeline has finished this list.
    const bool complete = pipeline_->render(handed, result_.get(), nullptr);

    if (!complete || closing_.load()) {
        // A stopped render is half made: nothing is shown, and a later recheck starts it again.
        result_.reset();
        deleteMods(owned);
        state_.store(Idle);
        return false;
    }

    // With no profile, or a mod of another type, the cast gives null and the picture is shown
    // unconverted.
    const auto* profile = dynamic_cast<const ImageModColorProfile*>(colorProfileMod ? colorProfileMod : colorProfileMod_);
    if (profile && profile->manager && profile->manager->converts())
        convertFloatImageToDisplay(*result_, *profile->manager, profile->highPrecisionDisplay);

    if (display_.isNull() || display_.width() != result_->width || display_.height() != result_->height)
        display_ = QImage(result_->width, result_->height, QImage::Format_ARGB32);
    display_.fill(Qt::black);
    copyFloatImageToQImage(*result_, display_, 0, 0, nullptr);

    result_.reset();
    deleteMods(owned);
    state_.store(Done);
    // Released before the repaint is asked for: paint does not wait for the mutex and would skip
    // the finished picture.
    guard.unlock();
    // Queued: the worker never waits for the GUI thread; dropped if the widget goes first.
    QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
    return true;
}

void DMImageWithProcessing::stopProcessing()
{
    // Raised before the mutex is taken, so a worker waiting for it finds its generation out of
    // date once it gets in. mutex_ is then taken before renderLock, the same order as in process.
    ++generation_;
    std::lock_guard<std::mutex> guard(mutex_);
    state_.store(Stopping);
    display_ = QImage();
    result_.reset();
    if (pipeline_) {
        std::lock_guard<std::mutex> render(pipeline_->renderLock);
        pipeline_->dropCache();
    }
    state_.store(Idle);
}

void DMImageWithProcessing::stopProcessingInBackground()
{
    // Raised here already, not only in stopProcessing, so earlier starts lose even if the new
    // thread runs late.
    ++generation_;
    state_.store(Stopping);
    threadStarted();
    std::shared_ptr<PendingThreads> pending = pending_;
    runInBackground([this, pending] {
        stopProcessing();
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
        pending->finished();
    });
}

QImage DMImageWithProcessing::displayImage()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return display_.copy();
}

void DMImageWithProcessing::paintEvent(QPaintEvent*)
{
    // A render in progress holds the mutex, and it has nothing to show yet: paint
    // skips rather than wait for it, so scrolling never stalls on a worker.
    std::unique_lock<std::mutex> guard(mutex_, std::try_to_lock);
    if (!guard.owns_lock() || display_.isNull())
        return;
    const float scale = uiScale();
    const int w = int(float(display_.width()) / scale);
    const int h = int(float(display_.height()) / scale);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // At a scale of 2 a 300 by 200 picture covers 150 by 100, and in a 160 by 120 widget it starts
    // at 5, 10.
    painter.drawImage(QRect((width() - w) / 2, (height() - h) / 2, w, h), display_);
}
