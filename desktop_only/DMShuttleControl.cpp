/*
 * Turns drags, wheel turns and typed numbers into a position on a track, shown by a handle, two
 * range markers and a time bubble. Input goes through setPosition, which applies the limits, takes
 * a dragged marker along, refreshes texts and layout, and emits sliderChanged if asked.
 * editingStarted precedes the first change of a press, wheel gesture or typed entry. fraction and
 * valueAt convert between the range and the track, and an optional display range alters only the
 * numbers shown and typed, not the stored values.
 */
#include "desktop_only/DMShuttleControl.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QWheelEvent>

#include "desktop_only/ControlNumbers.h"
#include "desktop_only/DMShuttleInfoWidget.h"
#include "desktop_only/DMWheelGesture.h"
#include "desktop_only/StyleSheets.h"

namespace {

// A marker picture stored at double resolution, shown at half its pixel size.
QLabel* makeMarker(QWidget* parent, const char* path)
{
    auto* label = new QLabel(parent);
    QPixmap picture(QString::fromLatin1(path));
    picture.setDevicePixelRatio(2.0);
    label->setPixmap(picture);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(picture.width() / 2, picture.height() / 2);
    // Presses on a marker reach the control itself, which compares the pointer with the marker's
    // geometry.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The x of a marker of the given width centred on a fraction of the track.
int trackX(float fraction, int markerWidth)
{
    // The added half makes the cut to int round to nearest for results above zero: on a track from
    // 50 to 250, fraction 0.5 and a marker 11 wide give 145.
    const float x = (DMShuttleControl::kTrackRight - DMShuttleControl::kTrackLeft) * fraction +
                    DMShuttleControl::kTrackLeft - markerWidth * 0.5f + 0.5f;
    return static_cast<int>(x);
}

}  // namespace

DMShuttleControl::DMShuttleControl(QWidget* parent)
    : QWidget(parent),
      wheel_(new DMWheelGesture(this, [this](bool starts, QPoint delta) { return wheelStep(starts, delta); })),
      hideInfoTimer_(new QTimer(this))
{
    setFixedSize(kWidth, kHeight);
    setMinimumHeight(kHeight);
    setMaximumHeight(kHeight);

    background_ = new QLabel(this);
    GrowString sheet("background:transparent;");
    sheet += "background-image:none;";
    sheet += "border-image: url(:/img/shuttle_bg.png) 16 100 16 100;";
    sheet += "border-top: 8px transparent;";
    sheet += "border-bottom: 8px transparent;";
    sheet += "border-right: 50px transparent;";
    sheet += "border-left: 50px transparent;";
    applyStyleSheet(background_, sheet);
    background_->setGeometry(0, 0, kWidth, kHeight);
    background_->setAttribute(Qt::WA_TransparentForMouseEvents);

    inMarker_ = makeMarker(this, ":/img/shuttle_handle_left.png");
    outMarker_ = makeMarker(this, ":/img/shuttle_handle_right.png");
    handle_ = makeMarker(this, ":/img/shuttle_handle.png");

    // The typed-value field over the middle of the track, the range's ends beside it;
    // nothing in a photo document shows them.
    valueField_ = new QLineEdit(this);
    applyStyleSheet(valueField_, entryStyleSheet(""));
    valueField_->setAlignment(Qt::AlignCenter);
    valueField_->setTextMargins(-2, -2, -2, -2);
    valueField_->setFocusPolicy(Qt::ClickFocus);
    valueField_->setGeometry(kWidth / 2 - 35, (kHeight - 18) / 2, 70, 18);
    valueField_->hide();
    connect(valueField_, &QLineEdit::editingFinished, this, &DMShuttleControl::textEdited);
    minimumLabel_ = new QLabel(this);
    maximumLabel_ = new QLabel(this);
    minimumLabel_->setGeometry(0, 0, kWidth / 2 - 35, kHeight);
    maximumLabel_->setGeometry(kWidth / 2 + 35, 0, kWidth / 2 - 35, kHeight);
    minimumLabel_->setAlignment(Qt::AlignCenter);
    maximumLabel_->setAlignment(Qt::AlignCenter);
    minimumLabel_->hide();
    maximumLabel_->hide();

    // Qt clips a child to its parent's area, so the bubble goes into the surrounding widget, where
    // it can stand above this control.
    bubble_ = new DMShuttleInfoWidget(parent ? parent : this);

    hideInfoTimer_->setSingleShot(true);
    hideInfoTimer_->setInterval(kHideInfoMs);
    connect(hideInfoTimer_, &QTimer::timeout, this, &DMShuttleControl::hideInfoTimerFired);
    // These come last because they write to the field, labels, markers and bubble created above.
    updateTexts();
    updateLayout(false);
}

DMShuttleControl::~DMShuttleControl()
{
    // The field outlives this part of the control while the widget base deletes its
    // children; a focus leaving it then must not reach textEdited.
    disconnect(valueField_, nullptr, this, nullptr);
    // As a child of the surrounding widget the bubble would otherwise outlive the control.
    delete bubble_.data();
}

DMShuttleInfoWidget* DMShuttleControl::timeBubble() const
{
    return bubble_.data();
}

// Puts the limits and both markers on the new ends and turns the display mapping off, so
// setDisplayRange and custom limits have to be set after it. The position is kept as it is, and
// limits act on it at the next setPosition.
void DMShuttleControl::setRange(float minimum, float maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    lowerLimit_ = minimum;
    upperLimit_ = maximum;
    lowerLimitEnabled_ = true;
    upperLimitEnabled_ = true;
    inPoint_ = minimum;
    outPoint_ = maximum;
    displayMapping_ = false;
    updateTexts();
    updateLayout(false);
}

void DMShuttleControl::setDisplayRange(float displayMinimum, float displayMaximum)
{
    displayMinimum_ = displayMinimum;
    displayMaximum_ = displayMaximum;
    displayMapping_ = true;
    updateTexts();
}

float DMShuttleControl::displayedValue(float value) const
{
    if (!displayMapping_)
        return value;
    // With a range of 0 to 10 shown as 100 to 200, the value 2.5 reads 125. Values outside the
    // range carry on along the same line.
    return displayMinimum_ + (displayMaximum_ - displayMinimum_) * fraction(value);
}

// Only stores the limit, as setUpperLimit does; the current position is not moved until the next
// setPosition.
void DMShuttleControl::setLowerLimit(bool enabled, float value)
{
    lowerLimitEnabled_ = enabled;
    lowerLimit_ = value;
}

void DMShuttleControl::setUpperLimit(bool enabled, float value)
{
    upperLimitEnabled_ = enabled;
    upperLimit_ = value;
}

void DMShuttleControl::resetPoints()
{
    position_ = minimum_;
    inPoint_ = minimum_;
    outPoint_ = maximum_;
    // With no marker marked as dragged, a later setPosition moves the position alone.
    draggedHandle_ = 0;
    updateLayout(false);
}

void DMShuttleControl::showBubble()
{
    if (bubble_ && bubble_->isHidden()) {
        bubble_->show();
        bubble_->raise();
    }
}

void DMShuttleControl::setPosition(float value, bool emitChange)
{
    // Compared before the limits apply, so dragging against a limit still keeps the bubble up,
    // while repeating the current value does not restart the timer.
    if (value != position_) {
        hideInfoTimer_->start();
        showBubble();
    }
    position_ = value;
    if (lowerLimitEnabled_ && position_ < lowerLimit_)
        position_ = lowerLimit_;
    // Checked second, so the upper limit wins if the two are ever set crosswise.
    if (upperLimitEnabled_ && position_ > upperLimit_)
        position_ = upperLimit_;
    // 1 is the in marker and 2 the out marker; either takes the position after the limits, not the
    // raw value.
    if (draggedHandle_ == 1)
        inPoint_ = position_;
    else if (draggedHandle_ == 2)
        outPoint_ = position_;
    // Crossing markers trade places, and the drag goes on with the other one.
    if (inPoint_ > outPoint_) {
        // Dragging the in marker to 6 past an out marker at 5 leaves in at 5 and out at 6, with
        // the out marker now dragged.
        std::swap(inPoint_, outPoint_);
        if (draggedHandle_ == 1)
            draggedHandle_ = 2;
        else if (draggedHandle_ == 2)
            draggedHandle_ = 1;
    }

    updateTexts();
    updateLayout(false);
    // Emitted last, so a receiver that reads the control back finds the limits, markers and texts
    // settled.
    if (emitChange)
        emit sliderChanged(this);
}

void DMShuttleControl::followPosition(float value)
{
    setPosition(value, false);
}

void DMShuttleControl::scrollToPosition(float value)
{
    // Runs first so that the range is centred on the position after the limits, not on the value
    // passed in.
    followPosition(value);
    const float span = maximum_ - minimum_;
    // The negated comparison also catches NaN; with an empty or reversed span the range stays
    // where it is.
    if (!(span > 0.0f) || !std::isfinite(span) || !std::isfinite(position_))
        return;
    // The share of a span the range moves by; the display range moves by the same share
    // of its own span, so the mapping between the two stays.
    const float shift = (position_ - minimum_) / span - 0.5f;
    // A range of 0 to 10 with the position at 7 becomes 2 to 12, a shift of 0.2. A display range
    // of 0 to 100 becomes 20 to 120, so the position still reads 70.
    minimum_ = position_ - 0.5f * span;
    maximum_ = minimum_ + span;
    if (displayMapping_) {
        const float displaySpan = displayMaximum_ - displayMinimum_;
        displayMinimum_ += shift * displaySpan;
        displayMaximum_ = displayMinimum_ + displaySpan;
    }
    // followPosition has drawn everything for the old range, so texts and markers are set again
    // for the moved one.
    updateTexts();
    updateLayout(false);
}

void DMShuttleControl::updateTexts()
{
    // The shown position read as seconds.
    const float shown = displayedValue(position_);
    // 65.25 is shown as 01:05:250. The clamps below turn the seconds and thousandths of a negative
    // value into 0.
    const float whole = std::trunc(shown);
    const int minutes = static_cast<int>(whole) / 60;
    const float seconds = std::clamp(shown - 60.0f * minutes, 0.0f, 60.0f);
    const float thousandths = std::clamp((shown - whole) * 1000.0f, 0.0f, 1000.0f);
    if (bubble_)
        bubble_->setText(QString::asprintf("%02i:%02i:%03i", minutes, static_cast<int>(seconds),
                                           static_cast<int>(thousandths)));
    valueField_->setText(formatControlNumber("%.2f", shown));
    valueField_->setModified(false);
    minimumLabel_->setText(formatControlNumber("%.2f", displayedValue(minimum_)));
    maximumLabel_->setText(formatControlNumber("%.2f", displayedValue(maximum_)));
}

void DMShuttleControl::textEdited()
{
    // Leaving or confirming the field without an edit changes nothing: re-reading the
    // rounded text would move the position and start an empty undo step.
    if (!valueField_->isModified())
        return;
    // Cleared before the signals go out, so an editingFinished arriving while they are handled
    // stops at the check above.
    valueField_->setModified(false);
    const float typed = readControlNumber(valueField_->text());
    float value = typed;
    if (displayMapping_) {
        const float displaySpan = displayMaximum_ - displayMinimum_;
        // The inverse of displayedValue: with 0 to 10 shown as 100 to 200, a typed 150 becomes 5.
        // A display span of zero cannot be inverted and gives the minimum.
        value = displaySpan != 0.0f && std::isfinite(displaySpan)
                    ? minimum_ + (maximum_ - minimum_) * ((typed - displayMinimum_) / displaySpan)
                    : minimum_;
    }
    // Goes out while position_ still holds the old value, so a receiver can record the state
    // before the edit.
    emit editingStarted(this);
    setPosition(value, true);
}

void DMShuttleControl::setInPointToPosition()
{
    inPoint_ = position_;
    updateLayout(false);
}

void DMShuttleControl::setOutPointToPosition()
{
    outPoint_ = position_;
    updateLayout(false);
}

// A span that is zero or not finite gives 0 instead of a division without meaning. The result is
// not held to 0 to 1; updateLayout does its own clamping.
float DMShuttleControl::fraction(float value) const
{
    const float span = maximum_ - minimum_;
    if (!(span != 0.0f) || !std::isfinite(span))
        return 0.0f;
    const float f = (value - minimum_) / span;
    return std::isfinite(f) ? f : 0.0f;
}

float DMShuttleControl::valueAt(int x) const
{
    // A pointer beyond the track gives the nearer end. On a track 200 pixels long with a range of
    // 0 to 10, 50 pixels from its left end give 2.5.
    const float t = std::clamp(static_cast<float>(x - kTrackLeft) / static_cast<float>(kTrackRight - kTrackLeft), 0.0f,
                               1.0f);
    return minimum_ + (maximum_ - minimum_) * t;
}

void DMShuttleControl::updateLayout(bool centreHandle)
{
    const int hy = (height() - handle_->height()) / 2;
    // Positions beyond the range (limits off) keep the handle within reach of the track.
    const float f = centreHandle ? 0.5f : std::clamp(fraction(position_), -1.0f, 2.0f);
    const int hx = trackX(f, handle_->width());
    handle_->move(hx, hy);
    if (bubble_) {
        // hx and hy are in this control's coordinates, so a bubble living in the parent needs them
        // mapped.
        const QPoint at = bubble_->parentWidget() == this ? QPoint(hx, hy) : mapToParent(QPoint(hx, hy));
        // Centres the bubble on the handle and lets its lower edge overlap the handle's top by 4
        // pixels.
        bubble_->move(at.x() + handle_->width() / 2 - bubble_->width() / 2, at.y() - (bubble_->height() - 4));
    }
    inMarker_->move(trackX(std::clamp(fraction(inPoint_), -1.0f, 2.0f), inMarker_->width()), hy);
    outMarker_->move(trackX(std::clamp(fraction(outPoint_), -1.0f, 2.0f), outMarker_->width()), hy);
    update();
}

void DMShuttleControl::mousePressEvent(QMouseEvent* event)
{
    hideInfoTimer_->stop();
    if (bubble_) {
        bubble_->show();
        bubble_->raise();
    }
    emit editingStarted(this);
    dragging_ = true;
    pressPosition_ = event->pos();
    const QPoint p = event->pos();
    // The handle wins where it covers a marker, so a marker is grabbed by the part that sticks
    // out. A grabbed marker first pulls the position to its own point; it follows the pointer from
    // the next move on. Elsewhere the position jumps to the pointer.
    if (!handle_->geometry().contains(p) && inMarker_->geometry().contains(p)) {
        draggedHandle_ = 1;
        setPosition(inPoint_, true);
    } else if (!handle_->geometry().contains(p) && outMarker_->geometry().contains(p)) {
        draggedHandle_ = 2;
        setPosition(outPoint_, true);
    } else {
        draggedHandle_ = 0;
        setPosition(valueAt(p.x()), true);
    }
    updateLayout(false);
}

void DMShuttleControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    setPosition(valueAt(event->pos().x()), true);
    updateLayout(false);
}

void DMShuttleControl::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = false;
    hideInfoTimer_->start();
}

void DMShuttleControl::wheelEvent(QWheelEvent* event)
{
    wheel_->addWheelEvent(event);
    // Accepting keeps the event from going on to the parent, which might scroll as well.
    event->accept();
}

bool DMShuttleControl::wheelStep(bool startsGesture, QPoint delta)
{
    if (startsGesture)
        emit editingStarted(this);
    // Both wheel directions count, the horizontal one with its sign turned. In a control 400 wide,
    // 120 moves the position by 120 / 4000, or 3 percent of the range.
    const int accumulated = delta.y() - delta.x();
    setPosition(position_ + (maximum_ - minimum_) * static_cast<float>(accumulated) / (10.0f * width()), true);
    // Every step keeps the gesture going, so only its first one starts an undo step.
    return true;
}

void DMShuttleControl::hideInfoTimerFired()
{
    if (bubble_)
        bubble_->hide();
}
