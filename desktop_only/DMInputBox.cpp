/*
 * Keeps one number and shows it in a line edit laid over a styled label. Typed text comes in
 * through textEdited and a program's value through setValue; both end in applyValue, which clamps
 * to a set range, truncates to the step and rewrites the text. Only the typed path emits signals.
 */
#include "desktop_only/DMInputBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "desktop_only/ControlNumbers.h"
#include "desktop_only/StyleSheets.h"

DMInputBox::DMInputBox(QWidget* parent)
    : QWidget(parent), background_(new QLabel(this)), entry_(new QLineEdit(this))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);

    const GrowString backgroundSheet = toolFrameStyleSheet("background-color:transparent;");
    applyStyleSheet(background_, backgroundSheet);
    background_->setAlignment(Qt::AlignCenter);
    background_->setScaledContents(true);

    entry_->setText(QStringLiteral("25"));
    entry_->setAlignment(Qt::AlignHCenter);
    entry_->move(70, 0);
    entry_->setFixedSize(60, 18);
    const GrowString entrySheet = entryStyleSheet("background-color:transparent;");
    applyStyleSheet(entry_, entrySheet);
    entry_->setTextMargins(-2, -2, -2, -2);
    connect(entry_, &QLineEdit::editingFinished, this, &DMInputBox::textEdited);

    owned_.push(background_);
    owned_.push(entry_);
    layoutForWidth(100);
}

DMInputBox::~DMInputBox()
{
    // A focus leaving the entry while the children go must not reach textEdited.
    disconnect(entry_, nullptr, this, nullptr);
    // Deleting a child takes it out of its parent's list, so QWidget's destructor does not delete
    // it again.
    for (int32_t i = 0; i < owned_.count; ++i)
        delete owned_.items[i];
    owned_.clear();
}

void DMInputBox::setValueType(int kind)
{
    valueKind_ = kind;
    if (kind == 0 || kind == 4)
        stepFactor_ = 1000.0f;
    else if (kind == 1 || kind == 3)
        stepFactor_ = 1.0f;
}

void DMInputBox::setRange(float minimum, float maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    rangeSet_ = true;
}

void DMInputBox::setValue(float value)
{
    applyValue(value, false);
}

void DMInputBox::setControlSize(int width, int height)
{
    // Resized first, because layoutForWidth reads the height from the widget.
    resize(width, height);
    layoutForWidth(width);
}

void DMInputBox::layoutForWidth(int w)
{
    const int h = height();
    width_ = float(w);
    height_ = float(h);
    background_->setFixedSize(w, h);
    halfWidth_ = width_ / 2.0f;
    halfHeight_ = height_ / 2.0f;
    // At 100 by 24 the entry is 100 - 4 = 96 wide and starts at x = 2. A box narrower than the
    // difference gives a negative width, hence the max below.
    const int entryWidth = w - std::abs(20 - h);
    entry_->setAlignment(Qt::AlignHCenter);
    entry_->move(int(w / 2.0 - entryWidth / 2), int(int(h / 2.0) - entry_->height() / 2.0));
    entry_->setFixedSize(std::max(0, entryWidth), 20);
}

void DMInputBox::applyValue(float x, bool signal)
{
    // Sent before value_ changes, so a listener can still read the old value.
    if (signal)
        emit editingStarted(this);
    if (x != x)
        x = 0.0f;
    // A typed 1e9 or a negative size must not reach the effect once a range is known.
    if (rangeSet_ && minimum_ <= maximum_)
        x = std::min(maximum_, std::max(minimum_, x));
    // With a factor of 1000, 1.2345 becomes 1234.5, is cut to 1234 and stored as 1.234.
    float scaled = stepFactor_ * x;
    // Truncation toward zero; past the float's exact integers it is the value itself.
    if (std::fabs(scaled) < 8388608.0f)
        scaled = float(int64_t(scaled));
    float v = scaled / stepFactor_;
    if (v == 0.0f)
        v = 0.0f;  // a truncated -0.4 is zero, not negative zero
    value_ = v;
    if (signal)
        emit sliderChanged(this);
    entry_->setText(formatControlNumber(stepFactor_ != 1.0f ? "%.3f" : "%.0f", value_));
}

void DMInputBox::textEdited()
{
    // Leaving or confirming the entry without an edit applies nothing.
    if (!entry_->isModified())
        return;
    // Cleared before the signals go out: a listener that moves the focus ends the editing a second
    // time, and that call must find nothing to apply.
    entry_->setModified(false);
    applyValue(readControlNumber(entry_->text()), true);
}

void DMInputBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void DMInputBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void DMInputBox::mouseMoveEvent(QMouseEvent*) {}

void DMInputBox::paintEvent(QPaintEvent*) {}

void DMInputBox::keyPressEvent(QKeyEvent* event)
{
    // Keys that the entry leaves unhandled come up to this widget and stop here instead of
    // reaching its parents.
    event->accept();
}
