/*
 * Keeps a scroll position within a range, shows it as a capsule handle and reports changes through
 * scrolled. Drags, wheel input, the glide and an attached view's own bar all lead to layoutHandle,
 * which turns the position into handle geometry and records the free track that later drags divide
 * by. Wheel input takes two stages: addMomentum collects deltas, then activateTimerFired applies
 * the sum directly or turns it into a velocity for glide. When attached, scrolled sets the view's
 * bar, and a change of that bar's whole-number value comes back through syncFromAttachedView.
 */
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"

#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int kMomentumMs = 30;
constexpr int kActivateMs = 5;

// A pixel place from a float, without an undefined conversion for NaN or a huge value.
int pixelFrom(float v)
{
    // The negated test also catches NaN, which fails any ordered comparison; NaN then gives 0 and
    // a hugely negative value gives -1000000.
    if (!(v > -1e6f))
        return v != v ? 0 : -1000000;
    return v > 1e6f ? 1000000 : int(v);
}

}  // namespace

qtCustomScrollBarHandle::qtCustomScrollBarHandle(QWidget* parent) : QLabel(parent) {}

void qtCustomScrollBarHandle::mousePressEvent(QMouseEvent* event)
{
    lastPoint_ = mapToParent(event->pos());
}

void qtCustomScrollBarHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    // Parent coordinates hold still while the handle moves under the pointer. The point is taken
    // before the emit, because handleDragged moves the handle and mapping afterwards would give a
    // different place.
    const QPoint now = mapToParent(event->pos());
    emit dragged(now - lastPoint_);
    lastPoint_ = now;
}

qtCustomScrollBar::qtCustomScrollBar(QWidget* parent)
    : QWidget(parent),
      momentumTimer_(new QTimer(this)),
      activateTimer_(new QTimer(this)),
      trackLabel_(new QLabel(this)),
      handleBrush_(QColor(100, 100, 100, 255)),
      handlePen_(QColor(0, 0, 0, 0)),
      handle_(new qtCustomScrollBarHandle(this))
{
    momentumTimer_->setInterval(kMomentumMs);
    connect(momentumTimer_, &QTimer::timeout, this, &qtCustomScrollBar::momentumTimerFired);
    connect(activateTimer_, &QTimer::timeout, this, &qtCustomScrollBar::activateTimerFired);
    trackLabel_->setStyleSheet(QStringLiteral("background-color:transparent; border-image: none; border: 0px;"));
    handle_->setStyleSheet(QStringLiteral("background-color: transparent; border-image: none; border: 0px;"));
    handle_->setMouseTracking(false);
    connect(handle_, &qtCustomScrollBarHandle::dragged, this, &qtCustomScrollBar::handleDragged);
    owned_.push(momentumTimer_);
    owned_.push(activateTimer_);
    owned_.push(trackLabel_);
    owned_.push(handle_);
    layoutHandle();
}

qtCustomScrollBar::~qtCustomScrollBar()
{
    // Deleting a child takes it off its parent's list, so the QWidget destructor does not delete
    // it again.
    for (int32_t i = 0; i < owned_.count; ++i)
        delete owned_.items[i];
    owned_.clear();
}

float qtCustomScrollBar::clamped(float position) const
{
    if (position != position)
        return minimum_;
    // The minimum is applied last, so it wins over a maximum that lies below it.
    return std::max(minimum_, std::min(maximum_, position));
}

// Content of 400 in a panel of 100 passes 0, 300 and 75, which gives a handle a quarter of the
// track long. The position is clamped again without emitting scrolled.
void qtCustomScrollBar::setRange(float minimum, float maximum, float page)
{
    minimum_ = minimum;
    maximum_ = maximum;
    page_ = page;
    position_ = clamped(position_);
    handle_->setVisible(!(maximum <= page));
    layoutHandle();
}

void qtCustomScrollBar::setPosition(float position, bool announce)
{
    position_ = clamped(position);
    layoutHandle();
    if (announce)
        emit scrolled(position_);
}

int qtCustomScrollBar::handlePlace() const
{
    return horizontal_ ? handle_->x() : handle_->y();
}

void qtCustomScrollBar::layoutHandle()
{
    // The view's geometry is in its parent's coordinates, which is why attachToView gives the bar
    // the same parent. setGeometry can re-enter this method through resizeEvent; the nested call
    // finds the size unchanged and goes no deeper.
    if (view_) {
        const QRect v = view_->geometry();
        if (horizontal_)
            setGeometry(v.x(), v.y() + v.height() - 7, v.width(), 7);
        else
            setGeometry(v.x() + v.width() - 7, v.y(), 7, v.height());
    }
    trackLabel_->move(0, 0);
    trackLabel_->setFixedSize(size());

    const int thickness = horizontal_ ? height() : width();
    // For a bar 7 wide and 200 long with range 0 to 100, page 30 and position 50: the inset is 5,
    // the track 190, the handle 57 and the free track 133, so the handle starts at 66.5 + 5, cut
    // to 71. At position 100 it ends at 195, one inset short of the end.
    const int inset = int(std::ceil(0.6 * thickness));
    const int length = horizontal_ ? width() : height();
    const float track = float(length - 2 * inset);
    float h = 30.0f;
    const float range = maximum_ - minimum_;
    if (range > 0.0f)
        h = std::max(page_ / range * track, 30.0f);
    freeTrack_ = track - h;
    // An empty range, or a handle as long as its track, puts the handle at the start.
    const float place =
        range > 0.0f ? position_ / range * std::max(0.0f, freeTrack_) + float(inset) : float(inset);
    const int handleLength = std::max(0, pixelFrom(h));
    if (horizontal_) {
        handle_->setFixedSize(handleLength, std::max(0, thickness));
        handle_->move(pixelFrom(place), 0);
    } else {
        handle_->setFixedSize(std::max(0, thickness), handleLength);
        handle_->move(0, pixelFrom(place));
    }
    update();
}

void qtCustomScrollBar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The handle label is transparent and only takes the mouse; the visible capsule is painted
    // here, at the label's geometry.
    if (handle_->isVisible()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(handleBrush_);
        p.setPen(Qt::NoPen);
        const QRect r = handle_->geometry();
        const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
        if (!horizontal_) {
            p.drawRect(QRect(x, y + w / 2, w, h - w));
            p.drawEllipse(QRect(x, y, w, w));
            p.drawEllipse(QRect(x, y + h - w, w, w));
        } else {
            // With a bar 7 pixels high, e is 2, so the horizontal capsule is 2 pixels thick.
            const int e = h - 5;
            p.drawRect(QRect(x + e / 2, y, w - e, e));
            p.drawEllipse(QRect(x, y, e, e));
            p.drawEllipse(QRect(x + w - e, y, e, e));
        }
    }
    event->accept();
}

void qtCustomScrollBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutHandle();
    emit scrolled(position_);
}

void qtCustomScrollBar::handleDragged(QPoint pixels)
{
    // This inverts the placement in layoutHandle, so the handle keeps up with the pointer: with a
    // range of 100 and a free track of 133, 13 pixels move the position by about 9.8.
    const float along = float(horizontal_ ? pixels.x() : pixels.y());
    // A handle that fills its track has nowhere to go.
    if (freeTrack_ > 0.0f)
        position_ = clamped(position_ + (maximum_ - minimum_) * along / freeTrack_);
    layoutHandle();
    emit scrolled(position_);
}

void qtCustomScrollBar::addMomentum(float delta, bool momentumMode)
{
    // A delta of 120 becomes 57.6, or 103.68 with the extra factor, which goes by the mode left by
    // the previous call.
    float d = float(double(float(double(delta) * 1.6)) * 0.3);
    if (momentumMode_)
        d = float(double(d) * 1.8);
    if (!(maximum_ - minimum_ > page_))
        return;
    accumulated_ += d;
    momentumMode_ = momentumMode;
    friction_ = 0.9f;
    // A running timer is not restarted, so a steady stream of wheel events cannot put off its
    // firing.
    if (!activateTimer_->isActive())
        activateTimer_->start(kActivateMs);
}

void qtCustomScrollBar::activateTimerFired()
{
    friction_ *= 0.9f;
    // The timer repeats by nature; stopping it here makes each batch fire once.
    activateTimer_->stop();
    if (!momentumMode_) {
        position_ = clamped(position_ + accumulated_);
        layoutHandle();
        emit scrolled(position_);
    } else {
        // friction_ is 0.81 by now, so 103.68 collected gives a velocity of about 84, replacing
        // any earlier one. If glide stops at an end, the timer started below ends itself on its
        // next tick.
        velocity_ = accumulated_ * friction_;
        glide();
        if (!momentumTimer_->isActive())
            momentumTimer_->start(kMomentumMs);
    }
    accumulated_ = 0.0f;
}

void qtCustomScrollBar::momentumTimerFired()
{
    glide();
}

void qtCustomScrollBar::glide()
{
    position_ = clamped(position_ + velocity_);
    const int before = handlePlace();
    layoutHandle();
    // Movement is judged in whole handle pixels, so a step too small to shift the handle ends the
    // glide even away from the ends.
    const bool moved = handlePlace() != before;
    if (moved)
        velocity_ *= 0.9f;
    emit scrolled(position_);
    if (position_ <= minimum_ || position_ >= maximum_ || !moved) {
        velocity_ = 0.0f;
        momentumTimer_->stop();
    }
}

void qtCustomScrollBar::setHorizontal(bool horizontal)
{
    horizontal_ = horizontal;
    layoutHandle();
}

void qtCustomScrollBar::attachToView(QAbstractScrollArea* view, bool horizontal)
{
    if (!view)
        return;
    view_ = view;
    // setParent hides the widget, hence the show below; raise then puts it above the view, now its
    // sibling.
    setParent(view->parentWidget());
    horizontal_ = horizontal;
    QScrollBar* own = horizontal ? view->horizontalScrollBar() : view->verticalScrollBar();
    if (horizontal) {
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    const QString orientation = horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
    const QString extent = horizontal ? QStringLiteral("height") : QStringLiteral("width");
    own->setStyleSheet(QStringLiteral("QScrollBar:%1 {    border: none;    background: transparent;    %2: %3px;    "
                                      "margin: 0px;}QScrollBar::handle:%1, QScrollBar::add-line:%1, "
                                      "QScrollBar::sub-line:%1 {    %2: 0px; background: none;}")
                           .arg(orientation, extent, QString::number(7)));
    // The loop between the two bars ends because setValue with an unchanged value emits nothing.
    // Using own as the context drops the connection when that bar is destroyed.
    connect(this, &qtCustomScrollBar::scrolled, own, [own](float position) { own->setValue(int(position)); },
            Qt::DirectConnection);
    connect(own, &QScrollBar::valueChanged, this, &qtCustomScrollBar::syncFromAttachedView);
    connect(own, &QScrollBar::rangeChanged, this, &qtCustomScrollBar::syncFromAttachedView);
    syncFromAttachedView();
    show();
    raise();
}

void qtCustomScrollBar::syncFromAttachedView()
{
    if (!view_)
        return;
    QScrollBar* own = horizontal_ ? view_->horizontalScrollBar() : view_->verticalScrollBar();
    // Qt's maximum leaves out the last page; adding it back makes the handle's share right:
    // maximum 300 and page step 100 give 100 / 400.
    maximum_ = float(own->maximum() + own->pageStep());
    page_ = float(own->pageStep());
    minimum_ = float(own->minimum());
    position_ = clamped(position_);
    handle_->setVisible(own->pageStep() < maximum_);
    layoutHandle();
    position_ = clamped(float(own->value()));
    layoutHandle();
}
