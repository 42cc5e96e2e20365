/*
 * Turns mouse drags, wheel steps and typed numbers into one clamped value, shown as a handle on a
 * track and a number in the entry. A press, a new wheel gesture or an edited entry emits
 * editingStarted before the value moves; the clamped value is then stored, the display refreshed
 * and sliderChanged emitted. An open-ended slider also shifts its range around the new value. Call
 * setRange before setDisplayRange, since setRange turns the mapping off.
 */
#include "desktop_only/DMSlider.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include "desktop_only/ControlNumbers.h"
#include "desktop_only/DMWheelGesture.h"
#include "desktop_only/StyleSheets.h"

namespace {

// Half of a picture's drawn width, as the layout measures it.
float halfDrawnWidth(const QPixmap* picture)
{
    // The logical width is cut to whole pixels before halving: 41 pixels at ratio 2 give 20, so
    // 10.
    return float(int(picture->width() / picture->devicePixelRatio())) * 0.5f;
}

// A pixel coordinate from a float; values far off the widget are kept off it without
// an undefined conversion (a typed 1e30 or an empty range must not break painting).
int pixelFrom(double v)
{
    // The negated test also catches NaN, for which v > -1e6 is false; NaN then becomes 0.
    if (!(v > -1e6))
        return v != v ? 0 : -1000000;
    if (v > 1e6)
        return 1000000;
    return int(v);
}

}  // namespace

DMSlider::DMSlider(QWidget* parent)
    : QLabel(parent),
      entry_(new QLineEdit(this)),
      tickPicture_(new QPixmap(QStringLiteral(":/img/slider_tickmark.png"))),
      handlePicture_(new QPixmap(QStringLiteral(":/img/slider_handle.png"))),
      wheel_(new DMWheelGesture(this, [this](bool starts, QPoint delta) { return wheelStep(starts, delta); }))
{
    setMouseTracking(true);
    GrowString sheet("background:none;");
    sheet += "border-image: url(:/img/slider_bg.png) 40 100 40 100;";
    sheet += "border-top: 20px transparent;";
    sheet += "border-bottom: 20px transparent;";
    sheet += "border-right: 50px transparent;";
    sheet += "border-left: 50px transparent;";
    applyStyleSheet(this, sheet);

    // The ratios must be set before setControlSize, which derives the handle's height and the tick
    // positions from them.
    tickPicture_->setDevicePixelRatio(2.0);
    handlePicture_->setDevicePixelRatio(2.0);

    entry_->setAlignment(Qt::AlignHCenter);
    const GrowString entrySheet = entryStyleSheet("");
    applyStyleSheet(entry_, entrySheet);
    entry_->setTextMargins(-2, -2, -2, -2);
    entry_->setFocusPolicy(Qt::ClickFocus);
    connect(entry_, &QLineEdit::editingFinished, this, &DMSlider::textEdited);

    setControlSize(200, 54);
    updateDisplay();
    dragging_ = false;
}

DMSlider::~DMSlider()
{
    // The entry outlives this part of the slider while the widget base deletes its
    // children; a focus leaving it then must not reach textEdited.
    disconnect(entry_, nullptr, this, nullptr);
    // Pixmaps are not QObjects, so the widget's parent-child cleanup does not reach them.
    delete tickPicture_;
    delete handlePicture_;
}

void DMSlider::setRange(float minimum, float maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    minimumLimit_ = minimum;
    maximumLimit_ = maximum;
    minimumLimitEnabled_ = true;
    maximumLimitEnabled_ = true;
    displayMapping_ = false;
    updateDisplay();
}

void DMSlider::setMinimumLimit(bool enabled, float limit)
{
    minimumLimitEnabled_ = enabled;
    minimumLimit_ = limit;
}

void DMSlider::setMaximumLimit(bool enabled, float limit)
{
    maximumLimitEnabled_ = enabled;
    maximumLimit_ = limit;
}

void DMSlider::setDisplayRange(float displayMinimum, float displayMaximum)
{
    displayMinimum_ = displayMinimum;
    displayMaximum_ = displayMaximum;
    displayMapping_ = true;
}

void DMSlider::setValueFormat(int format)
{
    valueFormat_ = format;
}

void DMSlider::setTickCount(int count)
{
    tickCount_ = count;
}

float DMSlider::clampToLimits(float v) const
{
    // NaN would survive both clamps, because its comparisons fail, so it becomes 0 first. The
    // maximum is applied last and wins if the limits cross.
    if (v != v)
        v = 0.0f;
    if (minimumLimitEnabled_)
        v = std::max(v, minimumLimit_);
    if (maximumLimitEnabled_)
        v = std::min(v, maximumLimit_);
    return v;
}

void DMSlider::setValue(float value)
{
    value_ = clampToLimits(value);
    updateDisplay();
    recentreRange();
}

void DMSlider::setControlSize(int width, int height)
{
    setFixedSize(width, height);
    trackStart_ = kTrackInset;
    trackEnd_ = float(width - kTrackInset);

    handlePosition_.setY(int(height - handlePicture_->height() / handlePicture_->devicePixelRatio() - 4));

    tickPositions_.clear();
    const float halfTick = halfDrawnWidth(tickPicture_);
    const auto addMark = [&](float position) {
        tickPositions_.push(QPoint(int(position - halfTick + 0.5f), handlePosition_.y()));
    };
    addMark(trackStart_);
    addMark(trackEnd_);
    // Marks between the two ends: at width 200 the track runs from 18 to 182, so a count of 10
    // puts marks 16.4 apart, 11 with the ends. A count of 0 or 1 skips the loop and so never
    // divides by zero.
    for (int i = 1; i < tickCount_; ++i)
        addMark(trackStart_ + (float(i) / float(tickCount_)) * (trackEnd_ - trackStart_));

    entry_->setAlignment(Qt::AlignCenter);
    entry_->move(int(width / 2.0 - entry_->width() / 2), 5);
    entry_->setFixedSize(70, 18);
    updateDisplay();
}

void DMSlider::updateDisplay()
{
    const float span = maximum_ - minimum_;
    // An empty range puts the handle at the track's start rather than dividing by zero.
    const float fraction = span != 0.0f ? (value_ - minimum_) / span : 0.0f;
    const float halfHandle = halfDrawnWidth(handlePicture_);
    // At width 200, value 25 in 0..100 lies at 18 + 0.25 * 164 = 59. Half the handle is taken off
    // because the position is the picture's left edge; 0.5 rounds.
    handlePosition_.setX(pixelFrom(double(trackStart_ + fraction * (trackEnd_ - trackStart_) - halfHandle + 0.5f)));

    float shown = value_;
    if (displayMapping_)
        shown = span != 0.0f ? displayMinimum_ + (displayMaximum_ - displayMinimum_) * (value_ - minimum_) / span
                             : displayMinimum_;
    entry_->setText(formatControlNumber(valueFormat_ == 1 ? "%.0f" : "%.2f", shown));
    update();
}

void DMSlider::valueFromPosition(int x)
{
    const float track = trackEnd_ - trackStart_;
    float t = track > 0.0f ? (float(x) - 1.0f - trackStart_) / track : 0.0f;
    // Dragging past an end stays at that end. At width 200, x = 101 gives (101 - 1 - 18) / 164 =
    // 0.5, the middle of the range.
    t = std::min(1.0f, std::max(0.0f, t));
    value_ = clampToLimits(minimum_ + t * (maximum_ - minimum_));
    updateDisplay();
    emit sliderChanged(this);
}

void DMSlider::textEdited()
{
    // Leaving or confirming the entry without an edit applies nothing: re-reading the
    // shown, rounded text would quietly change the value and add an empty undo step.
    if (!entry_->isModified())
        return;
    // Cleared before the signal, so an editingFinished raised while a slot handles editingStarted
    // finds nothing to apply.
    entry_->setModified(false);
    emit editingStarted(this);
    const float typed = readControlNumber(entry_->text());
    float v = typed;
    if (displayMapping_) {
        const float displaySpan = displayMaximum_ - displayMinimum_;
        // The inverse of the mapping in updateDisplay: with range 0..1 and display range 0..100, a
        // typed 25 becomes 0.25. An empty display range has no inverse and gives the minimum.
        v = displaySpan != 0.0f ? minimum_ + (maximum_ - minimum_) * (typed - displayMinimum_) / displaySpan
                                : minimum_;
    }
    value_ = clampToLimits(v);
    updateDisplay();
    emit sliderChanged(this);
    recentreRange();
}

void DMSlider::recentreRange()
{
    if (!openEnded)
        return;
    const float r = maximum_ - minimum_;
    if (!(r > 0.0f) || !std::isfinite(value_))
        return;
    // Value 80 in 0..100 gives c = -0.3, so the range becomes 30..130 with 80 in its middle. A
    // display range 0..10 shifts by the same share to 3..13, which still shows 8. The limits do
    // not move, so they keep bounding the value.
    const float c = 0.5f - (value_ - minimum_) / r;
    minimum_ = minimum_ - r * c;
    maximum_ = minimum_ + r;
    if (displayMapping_) {
        const float d = displayMaximum_ - displayMinimum_;
        displayMinimum_ = displayMinimum_ - d * c;
        displayMaximum_ = displayMinimum_ + d;
    }
    updateDisplay();
}

bool DMSlider::wheelStep(bool startsGesture, QPoint delta)
{
    const float accumulated = float(delta.y() - delta.x());
    if (accumulated == 0.0f || width() <= 0)
        return false;
    if (startsGesture)
        emit editingStarted(this);
    // Ten slider widths of wheel travel cover the whole range: at width 200 and range 0..100, a
    // delta of 120 moves the value by 100 * 120 / 2000 = 6.
    value_ = clampToLimits(value_ + (maximum_ - minimum_) * accumulated / float(width() * 10));
    updateDisplay();
    emit sliderChanged(this);
    recentreRange();
    return true;
}

void DMSlider::mousePressEvent(QMouseEvent* event)
{
    emit editingStarted(this);
    dragging_ = true;
    valueFromPosition(event->pos().x());
    updateDisplay();
}

void DMSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking delivers moves without a button held; only those after a press may change the
    // value.
    if (!dragging_)
        return;
    valueFromPosition(event->pos().x());
    updateDisplay();
}

void DMSlider::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = false;
    // Recentring waits for the release: shifting the range during a drag would make the same
    // pointer position mean a different value at each move.
    recentreRange();
}

void DMSlider::wheelEvent(QWheelEvent* event)
{
    wheel_->addWheelEvent(event);
    event->accept();
}

void DMSlider::keyPressEvent(QKeyEvent* event)
{
    // Accepting the key keeps it from travelling on to the parent widget.
    event->accept();
}

void DMSlider::paintEvent(QPaintEvent* event)
{
    // The base class paints the framed track first; ticks and then the handle go over it.
    QLabel::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int32_t i = 0; i < tickPositions_.count; ++i)
        p.drawPixmap(tickPositions_.items[i], *tickPicture_);
    p.drawPixmap(handlePosition_, *handlePicture_);
}
