// The Files Quicklook grid. The renderer thread reads no widget and touches none: it works
// from a copy of the cells' places made on the GUI thread, makes QImages, and hands each
// to the GUI thread with a queued call that it never waits for. The GUI thread waits for
// the renderer only after asking it to stop, and the renderer never waits for the GUI
// thread, so the two cannot block each other.

#include "desktop_only/DMPreviewChooserNew.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QWheelEvent>

#include "desktop_only/ChooserThumb.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/QuicklookModel.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"
#include "mods/ImageMod.h"

DMPreviewChooserNew::DMPreviewChooserNew(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    backgroundLabel = new QLabel(this);
    backgroundLabel->setStyleSheet(QStringLiteral("background-color: #000000;"));
    contentWidget = new QWidget(backgroundLabel);
    scrollBar = new qtCustomScrollBar(backgroundLabel);
    connect(scrollBar, &qtCustomScrollBar::scrolled, this, &DMPreviewChooserNew::scrollTo);
    closeButton = new DMPushButton(backgroundLabel);
    closeButton->setPixmaps(new QPixmap(QStringLiteral(":/img/mini_icon_close.png")), nullptr, true, false);
    closeButton->setFixedSize(18, 18);
    closeButton->move(7, 7);
    connect(closeButton, &QPushButton::released, this, &DMPreviewChooserNew::close);
    restartTimer = new QTimer(this);
    restartTimer->setSingleShot(true);
    connect(restartTimer, &QTimer::timeout, this, [this] { restartFlag = true; });
    pipeline = std::make_unique<ProcessingPipeline>(false);
}

DMPreviewChooserNew::~DMPreviewChooserNew()
{
    stopRenderer();
    clearMods();
}

void DMPreviewChooserNew::clearMods()
{
    for (int32_t i = 0; i < mods.count; ++i)
        delete mods.items[i];
    mods.clear();
}

void DMPreviewChooserNew::populate(QuicklookModel* newModel, const GrowArray<ImageMod*>& newMods)
{
    // The renderer ends first; it reads the cells, the paths and the mods.
    stopRenderer();
    {
        std::lock_guard<std::mutex> hold(mutex);

        // The old cells go once the event loop turns; no picture reaches them after.
        for (ChooserThumb* cell : cells) {
            cell->hide();
            cell->deleteLater();
        }
        cells.clear();
        paths.clear();
        ++population_;

        // The renderer works from copies: the tray may change while the grid shows.
        model = newModel;
        clearMods();
        for (int32_t i = 0; i < newMods.count; ++i)
            if (newMods.items[i])
                mods.push(newMods.items[i]->clone());
        if (model)
            paths = model->entryPaths();
        cellState_.assign(paths.size(), 0);

        // One cell per file, captioned with its name.
        for (const DMString& path : paths) {
            auto* cell = new ChooserThumb(contentWidget, boxWidth, boxHeight, uiScale());
            cell->setCaptionText(QString::fromStdString(path.fileName()));
            cell->resize(boxWidth, boxHeight + cell->caption->height() + 7);
            cell->placeCaption();
            cell->show();
            cells.push_back(cell);
        }

        layoutThumbnails();
    }
    // A chooser already shown gets no show event to start the renderer again.
    if (isVisible())
        startRenderer();
}

void DMPreviewChooserNew::layoutThumbnails()
{
    const int W = width(), H = height();
    backgroundLabel->setGeometry(0, 0, W, H);
    contentWidget->setFixedWidth(std::max(W, 1));

    int x = 30, y = 30, right = 0;
    for (ChooserThumb* cell : cells) {
        cell->move(x, y);
        right = std::max(right, x + cell->width());
        x += cell->width() + 24;
        if (x + cell->width() > W - 30) {
            x = 30;
            y += cell->height() + 22;
        }
    }
    const int contentHeight = cells.empty() ? 30 : cells.back()->geometry().bottom() + 1 + 30;
    contentWidget->setFixedHeight(contentHeight);

    // The occupied width is centred.
    const int shift = int(float(W - right + 30) * 0.5f - 30.0f);
    for (ChooserThumb* cell : cells)
        cell->move(cell->x() + shift, cell->y());

    if (H < contentHeight) {
        const float maximum = float(contentHeight - H);
        scrollBar->setRange(0.0f, maximum, float(H) / float(contentHeight) * maximum);
        scrollBar->resize(7, H);
        scrollBar->move(W - 9, 0);
        scrollBar->show();
        contentWidget->move(0, -int(scrollBar->position()));
    } else {
        scrollBar->hide();
        contentWidget->move(0, 0);
    }
    scrollBar->raise();
    closeButton->raise();
    publishGeometry();
}

void DMPreviewChooserNew::scrollTo(float position)
{
    contentWidget->move(0, -int(position));
    publishGeometry();
}

void DMPreviewChooserNew::publishGeometry()
{
    std::lock_guard<std::mutex> lock(geometryLock_);
    places_.resize(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        places_[i].y = cells[i]->y();
        places_[i].height = cells[i]->height();
    }
    viewHeight_ = height();
    contentY_ = contentWidget->y();
}

void DMPreviewChooserNew::startRenderer()
{
    {
        std::lock_guard<std::mutex> count(rendererCountLock_);
        // One renderer at a time: a window shown again after being minimised sends its
        // children another show event.
        if (runningRenderers_ > 0)
            return;
        ++runningRenderers_;
    }
    const float scale = uiScale();
    runInBackground([this, scale] {
        renderPreviews(scale);
        // Notified under the lock: once stopRenderer sees no renderer this thread no
        // longer touches the chooser.
        std::lock_guard<std::mutex> count(rendererCountLock_);
        --runningRenderers_;
        rendererCountChanged_.notify_all();
    });
}

void DMPreviewChooserNew::stopRenderer()
{
    stopFlag = true;
    {
        std::unique_lock<std::mutex> count(rendererCountLock_);
        rendererCountChanged_.wait(count, [this] { return runningRenderers_ == 0; });
    }
    // The mutex too, for a renderer body run directly rather than through startRenderer.
    { std::lock_guard<std::mutex> hold(mutex); }
    stopFlag = false;
}

bool DMPreviewChooserNew::isRendering()
{
    std::lock_guard<std::mutex> count(rendererCountLock_);
    return runningRenderers_ > 0;
}

void DMPreviewChooserNew::renderPreviews(float scale)
{
    std::lock_guard<std::mutex> hold(mutex);
    IntImage thumbnail;
    ThumbnailInfo info;
    FloatImage converted, framed;
    const int population = population_;
    const int boxPixelsWide = int(float(boxWidth) * scale);
    const int boxPixelsHigh = int(float(boxHeight) * scale);

    while (!stopFlag) {
        // A restart (a wheel step) begins the passes again.
        restartFlag = false;
        std::vector<CellPlace> places;
        int H, cy;
        {
            std::lock_guard<std::mutex> lock(geometryLock_);
            places = places_;
            H = viewHeight_;
            cy = contentY_;
        }
        const size_t count = std::min(places.size(), paths.size());
        for (int pass = 0; pass < 2 && !restartFlag; ++pass) {
            const int m = pass == 0 ? 0 : H;
            for (size_t i = 0; i < count && !stopFlag; ++i) {
                const CellPlace& p = places[i];
                const bool near = p.y + cy + p.height > -m && p.y + cy < H + m;
                if (near && cellState_[i] == 0) {
                    if (!model || !model->hoverThumbnail(paths[i], thumbnail, &info) || thumbnail.width <= 0 ||
                        thumbnail.height <= 0) {
                        // An undecodable file keeps its empty cell; asking again every pass
                        // would decode it ten times a second.
                        cellState_[i] = 2;
                        continue;
                    }
                    if (mods.count > 0) {
                        converted.fromIntImage(thumbnail, true);
                        converted.applyGeometryMods(framed, mods, boxPixelsWide, boxPixelsHigh, false, nullptr);
                        framed.scale = float(info.width) / float(thumbnail.width);
                        pipeline->renderLock.lock();
                        pipeline->render(mods, &framed, nullptr);
                        framed.toIntImage(thumbnail, true);
                    }
                    QImage picture(thumbnail.width, thumbnail.height, QImage::Format_ARGB32);
                    intImageToQImage(picture, thumbnail);
                    const float wide = float(boxWidth) * scale, high = float(boxHeight) * scale;
                    if (float(picture.width()) > wide || float(picture.height()) > high)
                        picture = picture.scaled(QSize(int(wide), int(high)), Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation);
                    cellState_[i] = 1;
                    QMetaObject::invokeMethod(
                        this, [this, population, i, picture] { receivePicture(population, int(i), picture); },
                        Qt::QueuedConnection);
                } else if (pass == 1 && !near && cellState_[i] == 1) {
                    // Far from the view: the picture goes, so memory stays at about three screens.
                    cellState_[i] = 0;
                    QMetaObject::invokeMethod(
                        this, [this, population, i] { dropPicture(population, int(i)); }, Qt::QueuedConnection);
                }
                if (restartFlag)
                    break;
            }
        }
        // 0.1 s, in steps, so a stop or a restart is seen soon.
        for (int step = 0; step < 10 && !stopFlag && !restartFlag; ++step)
            sleepSeconds(0.01f);
    }
}

void DMPreviewChooserNew::receivePicture(int population, int index, QImage picture)
{
    if (population != population_ || index < 0 || size_t(index) >= cells.size())
        return;
    cells[size_t(index)]->setPicture(picture);
}

void DMPreviewChooserNew::dropPicture(int population, int index)
{
    if (population != population_ || index < 0 || size_t(index) >= cells.size())
        return;
    cells[size_t(index)]->clearPicture();
}

void DMPreviewChooserNew::close()
{
    if (parentWidget())
        parentWidget()->setFocus();
    hide();
}

void DMPreviewChooserNew::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    publishGeometry();
    startRenderer();
}

void DMPreviewChooserNew::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopRenderer();
}

void DMPreviewChooserNew::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DMPreviewChooserNew::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = contentWidget->mapFrom(this, event->pos());
    for (size_t i = 0; i < cells.size(); ++i) {
        ChooserThumb* cell = cells[i];
        if (!cell->isVisible() || !cell->geometry().contains(at))
            continue;
        if (!chosenFileCallback)
            return;
        const DMString path = paths[i];
        // The callback may populate the chooser again: it gets its own copy.
        const auto callback = chosenFileCallback;
        close();
        callback(path);
        return;
    }
}

void DMPreviewChooserNew::wheelEvent(QWheelEvent* event)
{
    if (!scrollBar->isVisible())
        return;
    scrollBar->addMomentum(-float(event->angleDelta().y()), false);
    event->accept();
    restartTimer->start(100);
}

void DMPreviewChooserNew::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutThumbnails();
}
