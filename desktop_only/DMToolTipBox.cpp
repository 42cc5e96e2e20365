// The labels are placed by hand rather than by the layout, so the frame can be sized to
// exactly what the texts need.

#include "desktop_only/DMToolTipBox.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "mods/ImageMod.h"

// One preview to render: everything the worker reads is its own.
struct ToolTipPreviewRequest {
    // Shared, so a render still running keeps its picture alive when setContent replaces the box's
    // sourceCopy_.
    std::shared_ptr<const FloatImage> source;
    GrowArray<ImageMod*> mods;  // owned clones
    std::shared_ptr<DMColorManager> manager;
    bool highPrecision = false;
    int width = 0;
    int height = 0;
    bool dropCache = false;
    uint64_t number = 0;

    // Runs on the worker for a rendered job, and on the GUI thread for a pending one that is
    // replaced or dropped.
    ~ToolTipPreviewRequest()
    {
        for (int i = 0; i < mods.count; ++i)
            delete mods[i];
    }
};

// At most one render runs; a request made meanwhile waits, and a newer one replaces it,
// so a slow photo drops animation frames instead of queueing them. The pipeline is used
// by one render at a time and keeps its cache between frames.
struct ToolTipPreviewWorker {
    ProcessingPipeline pipeline{true};
    std::thread thread;
    bool running = false;                            // GUI thread only
    std::unique_ptr<ToolTipPreviewRequest> pending;  // GUI thread only
    uint64_t contentStart = 0;                       // older results are not shown

    // A running render uses the pipeline above, so it must end before the members go; destroying a
    // std::thread that is still joinable would also terminate the program.
    ~ToolTipPreviewWorker()
    {
        if (thread.joinable())
            thread.join();
    }
};

namespace {

// Fits the source to the asked size through the geometry mods, then runs the whole list over that
// in the pipeline. An empty fit gives a null image, which previewRendered does not show.
QImage renderPreviewPicture(ProcessingPipeline& pipeline, const ToolTipPreviewRequest& request)
{
    const FloatImage& source = *request.source;
    FloatImage fitted(10, 10, source.fPixelWidth);
    source.applyGeometryMods(fitted, request.mods, request.width, request.height, false, nullptr);
    if (fitted.width < 1 || fitted.height < 1)
        return QImage();
    FloatImage result(fitted.width, fitted.height, fitted.fPixelWidth);
    pipeline.renderLock.lock();
    if (request.dropCache)
        pipeline.dropCache();
    pipeline.geometry = nullptr;
    pipeline.render(request.mods, &fitted, &result);
    // Converts the finished result in place, so the mods themselves work on unconverted pixels.
    if (request.manager && request.manager->converts())
        convertFloatImageToDisplay(result, *request.manager, request.highPrecision);
    QImage picture(result.width, result.height, QImage::Format_ARGB32);
    copyFloatImageToQImage(result, picture, 0, 0, nullptr);
    return picture;
}

const char* const kPlainLabelSheet = "border-image: none;border: 0 0 0 0;background:none;;";
const char* const kFrameSheet =
    "border-image: url(:/img/generic_tool_bg.png) 24 24 24 24;"
    "border-top: 12px transparent;"
    "border-bottom: 12px transparent;"
    "border-right: 12px transparent;"
    "border-left: 12px transparent;"
    "background:none;;";

}  // namespace

DMToolTipBox::DMToolTipBox(QWidget* parent) : QWidget(parent), worker_(std::make_unique<ToolTipPreviewWorker>())
{
    setFocusPolicy(Qt::NoFocus);
    backgroundLabel_ = new QLabel(this);
    previewLabel_ = new QLabel(this);
    previewLabel_->setAlignment(Qt::AlignCenter);
    previewLabel_->setMargin(0);
    previewLabel_->setIndent(0);
    previewLabel_->setContentsMargins(0, 0, 0, 0);
    previewLabel_->hide();
    animationTimer_.setSingleShot(true);
    connect(&animationTimer_, &QTimer::timeout, this, &DMToolTipBox::animationTimerFired);
    bodyLabel_ = new QLabel(this);
    titleLabel_ = new QLabel(this);

    bodyLabel_->setWordWrap(true);
    bodyLabel_->setMargin(0);
    bodyLabel_->setIndent(10);
    bodyLabel_->hide();
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setWordWrap(true);
    titleLabel_->setMargin(0);

    for (QLabel* label : {backgroundLabel_, titleLabel_, bodyLabel_})
        label->setStyleSheet(QString::fromUtf8(kPlainLabelSheet));
    backgroundLabel_->setStyleSheet(QString::fromUtf8(kFrameSheet));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();

    move(0, 10);
    hide();
    setMinimumSize(200, 200);
}

DMToolTipBox::~DMToolTipBox()
{
    worker_.reset();  // waits for a running render before anything it reports to goes
    clearModCopies();
}

void DMToolTipBox::setText(const GrowString& title, const GrowString& body)
{
    setContent(title, body, nullptr, nullptr);
}

void DMToolTipBox::setSourceImage(FloatImage* image)
{
    sourceImage_ = image;
    sourceChanged_ = true;
}

bool DMToolTipBox::isRenderingPreview() const
{
    return worker_->running || worker_->pending;
}

// Only modCopies_ owns the clones; animatedMods_ points at some of the same objects, so both lists
// are emptied together.
void DMToolTipBox::clearModCopies()
{
    for (int i = 0; i < modCopies_.count; ++i)
        delete modCopies_[i];
    modCopies_ = GrowArray<ImageMod*>();
    animatedMods_ = GrowArray<ImageMod*>();
}

void DMToolTipBox::setContent(const GrowString& title, const GrowString& body, const GrowArray<ImageMod*>* mods,
                              ImageMod* hovered)
{
    hasPreview_ = false;
    animationTimer_.stop();
    frameIndex = 0;
    clearModCopies();
    worker_->pending.reset();
    // Results numbered below this belong to the old content. If 7 renders were asked for, the
    // start becomes 8: a late result 7 is dropped, and the next request takes number 8.
    worker_->contentStart = requestNumber_ + 1;

    title_ = title;
    body_ = body;
    hasTitle_ = title_.length() > 0;
    hasBody_ = body_.length() > 0;
    if (hasTitle_)
        titleLabel_->setText(QStringLiteral("<span style=\" font-size:15px; font-weight:bold;\">") +
                             QString::fromUtf8(title_.c_str()) + QStringLiteral("</span>"));
    else
        titleLabel_->clear();
    if (hasBody_) {
        bodyLabel_->setStyleSheet(QStringLiteral("font-size:12px;"));
        bodyLabel_->setText(QString::fromUtf8(body_.c_str()));
    } else {
        bodyLabel_->clear();
    }
    // Texts only, the way setText comes: with no copies made, nothing is rendered or animated.
    if (!sourceImage_ || !mods || sourceImage_->width < 1 || sourceImage_->height < 1) {
        layoutBox();
        return;
    }
    // The worker renders from a copy, so the owner may overwrite its picture at any time.
    sourceCopy_ = std::make_shared<const FloatImage>(*sourceImage_);
    for (int i = 0; i < mods->count; ++i) {
        ImageMod* copy = (*mods)[i]->clone();
        modCopies_.push(copy);
        // Matched by the caller's pointer, but the copy is what gets animated, so the caller's mod
        // stays untouched. A hovered mod that is not in the list leaves the picture still.
        if (hovered && (*mods)[i] == hovered)
            animatedMods_.push(copy);
    }
    // Seconds to whole milliseconds, the fraction cut off: 0.25 gives 250, 0.0625 gives 62.
    if (hovered)
        frameInterval = int(hovered->frameInterval() * 1000.0f);
    for (int i = 0; i < animatedMods_.count; ++i)
        animatedMods_[i]->applyAnimators(frameIndex);
    // From here frameIndex names the next frame to apply: frame 0 is in this render, frame 1 comes
    // with the first timer shot.
    ++frameIndex;
    renderPreview(modCopies_);
    // No picture has arrived yet, so this sizes the box to its texts; previewRendered lays it out
    // again when one does.
    layoutBox();
}

// Advances the animated copies by one frame and asks for a render. The timer is single-shot and
// previewRendered starts it again, so the interval counts from a frame's arrival and a slow render
// stretches the replay.
void DMToolTipBox::animationTimerFired()
{
    animationTimer_.stop();
    for (int i = 0; i < animatedMods_.count; ++i)
        animatedMods_[i]->applyAnimators(frameIndex);
    ++frameIndex;
    renderPreview(modCopies_);
}

void DMToolTipBox::renderPreview(const GrowArray<ImageMod*>& mods)
{
    if (!sourceCopy_)
        return;
    auto request = std::make_unique<ToolTipPreviewRequest>();
    request->source = sourceCopy_;
    // Cloned again because the GUI thread may apply the next frame to modCopies_ while the worker
    // still reads this request.
    for (int i = 0; i < mods.count; ++i)
        request->mods.push(mods[i]->clone());
    if (colorProfileMod) {
        request->manager = colorProfileMod->manager;
        request->highPrecision = colorProfileMod->highPrecisionDisplay;
    }
    // Rendered in device pixels: at scale 2 the default 350 by 300 becomes 700 by 600, which
    // previewRendered divides back.
    const float s = uiScale();
    request->width = int(float(previewWidth) * s);
    request->height = int(float(previewHeight) * s);
    request->dropCache = sourceChanged_;
    sourceChanged_ = false;
    request->number = ++requestNumber_;

    ToolTipPreviewWorker& worker = *worker_;
    if (worker.running) {
        worker.pending = std::move(request);
        return;
    }
    startPreviewRender(std::move(request));
}

// Must be called with no joinable thread left in the worker, since assigning over one terminates
// the program. renderPreview calls it only when nothing runs, and previewRendered joins first.
void DMToolTipBox::startPreviewRender(std::unique_ptr<ToolTipPreviewRequest> request)
{
    ToolTipPreviewWorker& worker = *worker_;
    worker.running = true;
    // The thread's function owns the job from here and deletes it before reporting back.
    ToolTipPreviewRequest* job = request.release();
    worker.thread = std::thread([this, &worker, job] {
        const QImage picture = renderPreviewPicture(worker.pipeline, *job);
        const uint64_t number = job->number;
        delete job;
        // Queued to the box: dropped with it should it go first (its destructor waits here).
        QMetaObject::invokeMethod(
            this, [this, picture, number] { previewRendered(picture, number); }, Qt::QueuedConnection);
    });
}

void DMToolTipBox::previewRendered(const QImage& rendered, uint64_t request)
{
    ToolTipPreviewWorker& worker = *worker_;
    // Reporting is the worker's last step, so this wait is short.
    if (worker.thread.joinable())
        worker.thread.join();
    worker.running = false;
    // Comes before the checks below, so an outdated or null result still lets the waiting request
    // start.
    if (worker.pending)
        startPreviewRender(std::move(worker.pending));
    if (request < worker.contentStart || rendered.isNull())
        return;
    QImage picture = rendered;
    const float s = uiScale();
    picture.setDevicePixelRatio(s);
    // Back to logical size: 700 pixels at scale 2 are shown 350 wide.
    const QSize shown(int(std::lround(picture.width() / s)), int(std::lround(picture.height() / s)));
    // Later frames of the same size only swap the pixmap and skip the layout.
    const bool resized = !hasPreview_ || previewLabel_->size() != shown;
    previewLabel_->setFixedSize(shown);
    previewLabel_->setPixmap(QPixmap::fromImage(picture));
    hasPreview_ = true;
    if (resized)
        layoutBox();
    // If a waiting request was just started, its own arrival starts the timer instead; while the
    // box is hidden, showEvent does.
    if (animatedMods_.count > 0 && isVisible() && !worker.running)
        animationTimer_.start(frameInterval);
    emit previewShown();
}

// Stacks picture, title and body downwards, y being the bottom of what is placed so far. With the
// default sizes, a 350 by 300 picture makes the box 370 wide and ends at 310, so the title starts
// at 320; a title 20 high puts the body at 350.
void DMToolTipBox::layoutBox()
{
    const int m = margin;
    int W = boxWidth;
    if (hasPreview_)
        W = std::max(W, previewLabel_->width() + 2 * m);
    if (hasTitle_)
        W = std::max(W, titleLabel_->width() + 2 * m);
    setFixedWidth(W);
    const int inner = W - 2 * m;
    int y = m;

    if (hasPreview_) {
        previewLabel_->move((W - previewLabel_->width()) / 2, m);
        previewLabel_->show();
        y = m + previewLabel_->height();
    } else {
        previewLabel_->hide();
    }
    if (hasTitle_) {
        y += m;
        // The width is fixed before adjustSize because the height of a word-wrapped label depends
        // on it.
        titleLabel_->setFixedWidth(inner);
        titleLabel_->adjustSize();
        titleLabel_->move(m, y);
        titleLabel_->show();
        y += titleLabel_->height();
    } else {
        titleLabel_->hide();
    }
    if (hasBody_) {
        // A body alone starts at bottomPadding, matching the space below it: with the defaults, 10
        // plus 20 - 10 gives 20.
        y += hasTitle_ || hasPreview_ ? m : bottomPadding - m;
        bodyLabel_->setFixedWidth(inner);
        bodyLabel_->adjustSize();
        bodyLabel_->move(m, y);
        bodyLabel_->show();
        y += bodyLabel_->height();
    } else {
        bodyLabel_->hide();
    }
    y += bottomPadding;

    backgroundLabel_->move(0, 0);
    backgroundLabel_->setFixedSize(W, y);
    setFixedHeight(y);
    previewLabel_->raise();
    titleLabel_->raise();
    bodyLabel_->raise();
}

void DMToolTipBox::onClicked()
{
    emit buttonPressed(this);
}

// hideEvent hid the labels, so the layout runs again to show those with content. With a render
// under way the timer is left to previewRendered.
void DMToolTipBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutBox();
    if (animatedMods_.count > 0 && !worker_->running)
        animationTimer_.start(frameInterval);
}

// Stops the replay but not a running render, whose picture is still taken over. frameIndex is
// kept, so showing the box again resumes at the next frame.
void DMToolTipBox::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    titleLabel_->hide();
    bodyLabel_->hide();
    previewLabel_->hide();
    animationTimer_.stop();
}
