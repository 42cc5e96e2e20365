/*
 * Holds one colour as four floats (hue in turns, saturation, value, alpha) and edits it through
 * either a field, strip and number entries or a wheel. The press, move, wheel, entry, paste and
 * dropper handlers take a snapshot with state(), change the floats, then pass the snapshot to
 * announceIfChanged, which refreshes the markers and entries and emits the signals. Points only
 * make sense against the areas from computeAreas, so the press, wheel and paint paths run it
 * first.
 */
#include "desktop_only/ColorChooserWidget.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include "desktop_only/ControlNumbers.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMWheelGesture.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/Globals.h"

ColorRGBA* ColorChooserWidget::copiedColor = nullptr;

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

float clamp01(float v)
{
    // The negated comparison also catches NaN, which fails every comparison and so becomes 0.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

// Truncates rather than rounds, so 254.9 gives 254. The bounds are tested before the cast because
// converting an out-of-range float or a NaN to int is undefined.
int component(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : int(v);
}


}  // namespace

// Wheel mode leaves entries_ empty and caption_ null, so code that touches them has to check mode_
// first.
ColorChooserWidget::ColorChooserWidget(QWidget* parent, int mode)
    : QLabel(parent),
      mode_(mode),
      dropperButton_(new DMPushButton(this)),
      wheel_(new DMWheelGesture(this, [this](bool starts, QPoint delta) { return wheelStep(starts, delta); })),
      menu_(new QMenu(this))
{
    applyStyleSheet(menu_, floatingMenuStyleSheet());
    QAction* copy = menu_->addAction(QStringLiteral("Copy Color"));
    copy->setShortcut(QKeySequence());
    pasteAction_ = menu_->addAction(QStringLiteral("Paste Color"));
    pasteAction_->setShortcut(QKeySequence());
    connect(copy, &QAction::triggered, this, &ColorChooserWidget::copyColor);
    connect(pasteAction_, &QAction::triggered, this, &ColorChooserWidget::pasteColor);

    pen_ = QPen(QColor(255, 255, 255, 255), 1);

    if (mode_ == 0) {
        dragTarget_ = 2;
        for (int i = 0; i < 3; ++i) {
            auto* e = new QLineEdit(this);
            e->setAlignment(Qt::AlignCenter);
            applyStyleSheet(e, entryStyleSheet(""));
            e->setTextMargins(-2, -2, -2, -2);
            e->setFixedSize(36, rowHeight_);
            // editingFinished also fires when an entry merely loses focus, so textEdited has to
            // sort out the calls without typing.
            connect(e, &QLineEdit::editingFinished, this, &ColorChooserWidget::textEdited);
            entries_.push(e);
        }
        const GrowString sheet = toolFrameStyleSheet("background: none;");
        applyStyleSheet(this, sheet);
        caption_ = new QLabel(QStringLiteral("RGB"), this);
        caption_->setFixedHeight(rowHeight_);
        caption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GrowString captionSheet("border-image: none;");
        captionSheet += "border: 0px;";
        captionSheet += "color: #666666;";
        captionSheet += "font-size: 12px;";
        applyStyleSheet(caption_, captionSheet);
        caption_->adjustSize();
        caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    auto* normal = new QPixmap(QStringLiteral(":/img/dropperButton.png"));
    auto* active = new QPixmap(QStringLiteral(":/img/dropperButtonActive.png"));
    // The ratio makes the picture about two rows wide: at a row height of 18, 72 pixels give 72 /
    // 36 = 2. The lower bound of 1 covers a small picture and one that failed to load, whose width
    // is 0.
    const int ratio = std::max(1, normal->width() / (2 * rowHeight_));
    normal->setDevicePixelRatio(ratio);
    active->setDevicePixelRatio(ratio);
    dropperButton_->setPixmaps(normal, active, true, true);
    connect(dropperButton_, &QPushButton::pressed, this, &ColorChooserWidget::dropperPressed);
    updateEntries();
}

ColorChooserWidget::~ColorChooserWidget()
{
    // The entries outlive this part of the chooser while the widget base hides and
    // deletes its children; a focus leaving them then must not reach textEdited.
    for (int32_t i = 0; i < entries_.count; ++i)
        disconnect(entries_.items[i], nullptr, this, nullptr);
}

// The hue is stored in turns while setHSV takes degrees, hence the factor 360. Alpha plays no
// part.
QColor ColorChooserWidget::opaqueColor(float hueTurns, float saturation, float value) const
{
    ColorRGBA c;
    c.setHSV(hueTurns * 360.0f, saturation, value);
    return QColor(component(c.r), component(c.g), component(c.b));
}

ColorRGBA ColorChooserWidget::color() const
{
    ColorRGBA c;
    c.setHSV(hue_ * 360.0f, saturation_, value_);
    c.a = alpha_ * 255.0f;
    return c;
}

// Wheel mode keeps only the hue and alpha of the colour and pins saturation and value to 1. Picker
// mode does not move its markers here; they catch up when paintEvent runs computeAreas. Callers
// that must report the change take a snapshot before the call.
void ColorChooserWidget::setColor(const ColorRGBA& colour)
{
    float h, s, v;
    colour.toHSV(h, s, v);
    if (mode_ == 1) {
        saturation_ = 1.0f;
        value_ = 1.0f;
        alpha_ = colour.a / 255.0f;
        hue_ = h / 360.0f;
        updateIndicators();
    } else {
        saturation_ = s;
        value_ = v;
        hue_ = h / 360.0f;
        alpha_ = colour.a / 255.0f;
        updateEntries();
    }
}

void ColorChooserWidget::setControlSize(int w, int h)
{
    resize(w, h);
    // The rest places the entries and caption, which exist only in picker mode.
    if (mode_ == 1)
        return;
    previewArea_ = QRect(outerMargin_, outerMargin_, int(rowHeight_ * 1.5), rowHeight_);
    QLineEdit* r = entries_.items[0];
    QLineEdit* g = entries_.items[1];
    QLineEdit* b = entries_.items[2];
    // The entries are laid out from the right edge inwards: at w = 300, with entries 36 wide, b, g
    // and r land at x = 253, 213 and 173.
    b->move(w - 5 - outerMargin_ - (b->width() - 1), outerMargin_);
    g->move(b->x() - 5 - (g->width() - 1), outerMargin_);
    r->move(g->x() - 5 - (r->width() - 1), outerMargin_);
    caption_->move(r->x() - 4 - caption_->width(), outerMargin_);
    dropperButton_->move(previewArea_.right() + 4, outerMargin_);
    const int dropperRight = dropperButton_->x() + dropperButton_->width();
    // The caption sits left of the entries, so as the control narrows it disappears first and the
    // entries follow once r would come too close to the dropper.
    caption_->setVisible(caption_->x() > dropperRight + 3);
    const bool entriesShown = r->x() > dropperRight + 3;
    for (int i = 0; i < 3; ++i)
        entries_.items[i]->setVisible(entriesShown);
}

void ColorChooserWidget::computeAreas()
{
    const int w = width();
    const int h = height();
    if (mode_ == 0) {
        // A QRect made from two corners includes both. At 300 x 200 the field covers x 7 to 292
        // and y 28 to 175, and the strip y 179 to 192, which is 14 rows like hueStripHeight_.
        const int top = outerMargin_ + rowHeight_ + gap_;
        fieldArea_ = QRect(QPoint(outerMargin_, top), QPoint(w - 1 - outerMargin_, h - 25));
        hueArea_ = QRect(QPoint(outerMargin_, h - 21), QPoint(w - 1 - outerMargin_, h - 8));
    } else {
        const int d = std::min(w - 14, h - 14);
        // Rounds the side down to an even number, so 101 becomes 100, and gives an empty wheel
        // when the widget is smaller than its margins.
        const int m = std::max(0, d / 2 * 2);
        hueArea_ = QRect((w - m) / 2, (h - m) / 2, m, m);
    }
    // The markers are positions inside these areas and go stale whenever the areas move.
    updateIndicators();
}

void ColorChooserWidget::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    computeAreas();
}

// Inverse of the wheel branch of setFromPoint. Strength 0.125 to the power 1 / 1.5 gives 0.25, a
// quarter of the way to the rim. Hue 0 points up and 0.25 points left. A negative strength is
// raised to 0 first, since pow would return NaN for it.
QPointF ColorChooserWidget::wheelPoint(float hue, float strength) const
{
    const float half = hueArea_.width() / 2.0f;
    const float cx = hueArea_.x() + hueArea_.width() / 2.0f;
    const float cy = hueArea_.y() + hueArea_.height() / 2.0f;
    const float a = hue * kTwoPi;
    const float r = std::pow(std::max(0.0f, strength), 1.0f / wheelExponent_) * half;
    return QPointF(cx - std::sin(a) * r, cy - std::cos(a) * r);
}

void ColorChooserWidget::updateIndicators()
{
    if (mode_ == 0) {
        hueIndicator_ = QPoint(int(hueArea_.left() + (hueArea_.right() - hueArea_.left()) * hue_),
                               hueArea_.top() + hueArea_.height() / 2);
        // Value falls from left to right and saturation grows downwards; setFromPoint and the
        // field painted in paintEvent must keep the same orientation.
        colourIndicator_ = QPoint(int(fieldArea_.left() + (1.0f - value_) * fieldArea_.width()),
                                  int(fieldArea_.top() + saturation_ * fieldArea_.height()));
    } else {
        const QPointF p = wheelPoint(hue_, alpha_);
        colourIndicator_ = QPoint(int(p.x()), int(p.y()));
    }
}

void ColorChooserWidget::updateEntries()
{
    if (mode_ != 0)
        return;
    ColorRGBA c;
    c.setHSV(hue_ * 360.0f, saturation_, value_);
    const float parts[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        // The limits keep the cast to int defined, and fractions are cut off, not rounded.
        entries_.items[i]->setText(QString::number(int(std::trunc(std::max(-1e9f, std::min(1e9f, parts[i]))))));
        // A cleared flag marks the text as the chooser's own. Without it, leaving an entry
        // untouched would replace the exact colour with the whole numbers shown.
        entries_.items[i]->setModified(false);
    }
}

bool ColorChooserWidget::isInCentre(QPointF at) const
{
    const QPointF centre(hueArea_.x() + hueArea_.width() / 2.0, hueArea_.y() + hueArea_.height() / 2.0);
    const QPointF d = at - centre;
    return std::sqrt(d.x() * d.x() + d.y() * d.y()) < centreRadius_;
}

// stepOpen is both read and written. A press and its moves share dragStepOpen_, so a drag
// announces one undo step at its first real change; paste, dropper and entry edits pass a fresh
// false and open a step of their own.
bool ColorChooserWidget::announceIfChanged(const State& before, bool& stepOpen)
{
    // Below this the HSV round trip of an unchanged colour differs, not the colour.
    const auto same = [](float a, float b) { return std::fabs(a - b) <= 1e-5f || (a != a && b != b); };
    // Two NaNs count as equal, otherwise a NaN component would report a change on every call.
    const State now = state();
    if (same(now.hue, before.hue) && same(now.saturation, before.saturation) && same(now.value, before.value) &&
        same(now.alpha, before.alpha))
        return false;
    // The owner reads the colour at colorChanged, so the undo step announced here still
    // records the colour as it was.
    if (!stepOpen) {
        emit editingStarted(this);
        stepOpen = true;
    }
    updateIndicators();
    updateEntries();
    update();
    emit colorChanged(this);
    return true;
}

// Changes the floats without emitting anything. A press picks the strip or the field; moves pass
// false and keep that choice, so a drag that slides off the area goes on editing it, held at the
// edge.
void ColorChooserWidget::setFromPoint(QPointF at, bool isPress)
{
    if (mode_ == 1) {
        const float half = hueArea_.width() / 2.0f;
        const float cx = hueArea_.x() + hueArea_.width() / 2.0f;
        const float cy = hueArea_.y() + hueArea_.height() / 2.0f;
        const float dx = float(at.x()) - cx, dy = float(at.y()) - cy;
        const float d = half > 0.0f ? std::sqrt(dx * dx + dy * dy) / half : 0.0f;
        // Distances beyond the rim count as 1. A quarter of the radius gives 0.25 to the power 1.5
        // = 0.125, matching wheelPoint.
        alpha_ = std::pow(std::min(d, 1.0f), wheelExponent_);
        saturation_ = 1.0f;
        value_ = 1.0f;
        // The swapped and negated arguments put 0 at the top and let the hue grow anticlockwise.
        // The result lies between -0.5 and 0.5: a point straight right of the centre gives -0.25.
        hue_ = std::atan2(cx - float(at.x()), cy - float(at.y())) / kTwoPi;
        return;
    }
    if (isPress) {
        if (hueArea_.contains(at.toPoint()))
            dragTarget_ = 0;
        else if (fieldArea_.contains(at.toPoint()))
            dragTarget_ = 1;
    }
    if (dragTarget_ == 0) {
        // right() is the last pixel inside the strip, so dividing by right() - left() lets that
        // pixel reach exactly hue 1.
        const float x = std::max(float(hueArea_.left()), std::min(float(hueArea_.right()), float(at.x())));
        const float span = float(hueArea_.right() - hueArea_.left());
        hue_ = span > 0.0f ? (x - hueArea_.left()) / span : 0.0f;
    } else if (dragTarget_ == 1) {
        // Here the divisor is the full width, so the limit is one past right(): with left 7 and
        // width 286, x = 293 gives value 0.
        const float x = std::max(float(fieldArea_.left()), std::min(float(fieldArea_.right() + 1), float(at.x())));
        const float y = std::max(float(fieldArea_.top()), std::min(float(fieldArea_.bottom() + 1), float(at.y())));
        if (fieldArea_.height() > 0)
            saturation_ = (y - fieldArea_.top()) / float(fieldArea_.height());
        if (fieldArea_.width() > 0)
            value_ = 1.0f - (x - fieldArea_.left()) / float(fieldArea_.width());
    }
}

void ColorChooserWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // Refreshed at each opening because another chooser may have made the first copy since.
        pasteAction_->setEnabled(copiedColor != nullptr);
        menu_->popup(mapToGlobal(event->pos()));
        return;
    }
    computeAreas();
    dragStepOpen_ = false;
    const State before = state();
    if (mode_ == 1)
        startedOutsideCentre_ = !isInCentre(event->pos());
    setFromPoint(event->pos(), true);
    announceIfChanged(before, dragStepOpen_);
}

void ColorChooserWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    const State before = state();
    // A drag that enters the centre from outside snaps to strength 0, while one begun inside
    // tracks normally, so very weak strengths can still be set. Moving out again restores value 1
    // through setFromPoint.
    if (mode_ == 1 && startedOutsideCentre_ && isInCentre(event->pos())) {
        value_ = 0.0f;
        alpha_ = 0.0f;
    } else {
        setFromPoint(event->pos(), false);
    }
    announceIfChanged(before, dragStepOpen_);
}

void ColorChooserWidget::mouseReleaseEvent(QMouseEvent* event)
{
    dragStepOpen_ = false;
    event->accept();
}

void ColorChooserWidget::keyPressEvent(QKeyEvent* event)
{
    // An accepted key press does not travel on to the parent widget.
    event->accept();
}

void ColorChooserWidget::wheelEvent(QWheelEvent* event)
{
    wheel_->addWheelEvent(event);
    event->accept();
}

// Runs as the callback given to wheel_ in the constructor; the result tells the gesture whether
// the colour changed.
bool ColorChooserWidget::wheelStep(bool startsGesture, QPoint delta)
{
    computeAreas();
    const State before = state();
    const float horizontal = float(delta.x());
    const float vertical = float(delta.y());
    if (mode_ == 0) {
        const QPoint cursor = mapFromGlobal(QCursor::pos());
        if (fieldArea_.contains(cursor)) {
            // A vertical delta of 120 over a field 150 high moves saturation by 36 / 1500 = 0.024.
            saturation_ = clamp01(saturation_ - 0.3f * vertical / (fieldArea_.height() * 10.0f));
            value_ = clamp01(value_ + 0.3f * horizontal / (fieldArea_.width() * 10.0f));
        } else if (hueArea_.contains(cursor)) {
            const float w = hueArea_.width() * 10.0f;
            // The vertical part is limited before the horizontal part is applied, so excess
            // vertical travel at an end cannot cancel horizontal movement.
            hue_ = clamp01(clamp01(hue_ + 0.3f * vertical / w) - 0.3f * horizontal / w);
        }
    } else {
        // Shifts the marker's own point, 6 pixels for a delta of 120, and converts it back to hue
        // and strength.
        const QPointF p = wheelPoint(hue_, alpha_) + QPointF(-0.05 * horizontal, -0.05 * vertical);
        setFromPoint(p, false);
    }
    // A step that changes nothing is no undo step and leaves the gesture as it was.
    bool stepOpen = !startsGesture;
    return announceIfChanged(before, stepOpen);
}

void ColorChooserWidget::textEdited()
{
    if (mode_ != 0)
        return;
    bool edited = false;
    for (int i = 0; i < 3; ++i)
        edited = edited || entries_.items[i]->isModified();
    if (!edited)
        return;
    float rgb[3];
    // Typed values are forced into 0 to 255, so 300 becomes 255 and letters become 0.
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::max(0.0f, std::min(255.0f, readControlNumber(entries_.items[i]->text())));
    float h, s, v;
    ColorRGBA(rgb[0], rgb[1], rgb[2], 255.0f).toHSV(h, s, v);
    const State before = state();
    saturation_ = s;
    value_ = v;
    // A grey has no hue of its own: keep the one the user had.
    if (s > 0.0f)
        hue_ = h / 360.0f;
    bool stepOpen = false;
    // Typing 300 over 255 leaves the colour unchanged, so nothing else would put the real number
    // back into the entry.
    if (!announceIfChanged(before, stepOpen))
        updateEntries();
}

void ColorChooserWidget::copyColor()
{
    if (!copiedColor)
        copiedColor = new ColorRGBA();
    *copiedColor = color();
}

void ColorChooserWidget::pasteColor()
{
    if (!copiedColor)
        return;
    const State before = state();
    // setColor emits nothing, which is why the comparison with the earlier state follows.
    setColor(*copiedColor);
    bool stepOpen = false;
    announceIfChanged(before, stepOpen);
}

void ColorChooserWidget::dropperPressed()
{
    const ColorRGBA none(-1.0f, -1.0f, -1.0f, -1.0f);
    // The reset colour is announced as its own undo step before pickerRequested goes out.
    if (pickerResetColor != none) {
        const State before = state();
        setColor(pickerResetColor);
        bool stepOpen = false;
        announceIfChanged(before, stepOpen);
    }
    emit pickerRequested();
}

QImage ColorChooserWidget::buildWheelImage(int s, float exponent)
{
    QImage image(std::max(0, s), std::max(0, s), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const float half = s / 2;
    // The last pixel of the radius is the soft rim: for s = 100 the radius is 49, and a pixel at
    // distance 49.25 gets alpha 0.75 * 255, cut to 191.
    const float radius = half - 1.0f;
    ColorRGBA c;
    for (int y = 0; y < s; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < s; ++x) {
            const float dx = half - x, dy = half - y;
            const float d = std::sqrt(dx * dx + dy * dy);
            float saturation, alpha;
            if (d < radius) {
                // The default exponent equals wheelExponent_, so the saturation painted at a point
                // matches the strength a click there sets.
                saturation = std::pow(d / radius, exponent);
                alpha = 255.0f;
            } else if (d < radius + 1.0f) {
                saturation = 1.0f;
                alpha = (1.0f - (d - radius)) * 255.0f;
            } else {
                row[x] = 0;
                continue;
            }
            const float hue = std::atan2(dx, dy) * 360.0f / kTwoPi;
            c.setHSV(hue, saturation, 1.0f);
            row[x] = qRgba(component(c.r), component(c.g), component(c.b), component(alpha));
        }
    }
    image.setDevicePixelRatio(uiScale());
    return image;
}

void ColorChooserWidget::paintEvent(QPaintEvent* event)
{
    // setColor can have changed the colour without moving the picker's markers, so they are
    // recomputed before drawing.
    computeAreas();
    if (mode_ == 0)
        QLabel::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The grey disc is one pixel larger than the white-outlined one, leaving a rim that shows
    // against pale colours.
    const auto disc = [&](QPoint centre, const QColor& fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(127, 127, 127));
        p.drawEllipse(QPointF(centre), indicatorRadius_, indicatorRadius_);
        p.setPen(pen_);
        p.setBrush(fill);
        p.drawEllipse(QPointF(centre), indicatorRadius_ - 1, indicatorRadius_ - 1);
    };
    if (mode_ == 0) {
        p.fillRect(previewArea_, opaqueColor(hue_, saturation_, value_));
        const int fw = fieldArea_.width(), fh = fieldArea_.height();
        if (fw > 0 && fh > 0) {
            QImage field(fw, fh, QImage::Format_RGB32);
            ColorRGBA c;
            for (int j = 0; j < fh; ++j) {
                QRgb* row = reinterpret_cast<QRgb*>(field.scanLine(j));
                for (int i = 0; i < fw; ++i) {
                    c.setHSV(hue_ * 360.0f, float(j) / fh, 1.0f - float(i) / fw);
                    row[i] = qRgb(component(c.r), component(c.g), component(c.b));
                }
            }
            p.drawImage(fieldArea_.topLeft(), field);
        }
        const float scale = uiScale();
        // The strip is rendered in device pixels and then tagged with the scale, so it still
        // covers the logical size of hueArea_.
        const int sw = int(hueArea_.width() * scale), sh = int(hueStripHeight_ * scale);
        if (sw > 0 && sh > 0) {
            QImage strip(sw, sh, QImage::Format_RGB32);
            ColorRGBA c;
            for (int i = 0; i < sw; ++i) {
                c.setHSV(float(i) / sw * 360.0f, 1.0f, 1.0f);
                const QRgb px = qRgb(component(c.r), component(c.g), component(c.b));
                for (int j = 0; j < sh; ++j)
                    reinterpret_cast<QRgb*>(strip.scanLine(j))[i] = px;
            }
            strip.setDevicePixelRatio(scale);
            p.drawImage(hueArea_.topLeft(), strip);
        }
        disc(hueIndicator_, QColor(255, 255, 255));
        disc(colourIndicator_, opaqueColor(hue_, saturation_, value_));
    } else {
        const int m = hueArea_.width();
        const int pixels = int(m * uiScale());
        // The wheel is costly to compute per pixel, so it is kept until its size in device pixels
        // changes.
        if (wheelPicture_.width() != pixels || wheelPicture_.height() != pixels)
            wheelPicture_ = buildWheelImage(pixels, wheelExponent_);
        p.drawImage(hueArea_.topLeft(), wheelPicture_);
        // Strength takes the place of saturation here, so the marker shows the colour painted
        // beneath it.
        disc(colourIndicator_ + QPoint(1, 1), opaqueColor(hue_, alpha_, 1.0f));
    }
}
