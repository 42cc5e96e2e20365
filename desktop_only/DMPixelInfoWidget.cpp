/*
 * Turns two stored values, the current sample and the recent list, into label texts and painted
 * swatches. updateText writes the texts and sizes the labels, while paintEvent reads the same two
 * values and takes each small swatch's height from its row label. Storing a current pixel
 * refreshes both; storing recent values refreshes neither, so they show after the next
 * setCurrentPixel or an updateText with a repaint.
 */
#include "desktop_only/DMPixelInfoWidget.h"

#include <cmath>

#include <QLabel>
#include <QPainter>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"

namespace {

const char* const kCaptions[4] = {"Red:", "Green:", "Blue:", "Alpha:"};

// A value as its whole part and its thousandths. The value is rounded to thousandths once
// and then split, so 12.9996 reads 13 and 000 (rounding the fraction alone would carry
// into a fourth digit).
void splitThousandths(float value, QString& whole, QString& thousandths)
{
    // NaN and infinity have no digits to split, and casting them to int below would be undefined,
    // so their text goes into whole alone.
    if (!std::isfinite(value)) {
        whole = QString::number(static_cast<double>(value));
        thousandths.clear();
        return;
    }
    // For -0.25, t becomes -250, so the parts read -0 and 250. The sign is kept apart because a
    // whole part of 0 would lose it. -0.0004 rounds to negative zero, which is not below 0, and so
    // shows no minus.
    double t = std::round(static_cast<double>(value) * 1000.0);
    const bool negative = t < 0.0;
    t = std::fabs(t);
    const double w = std::floor(t / 1000.0);
    const int f = static_cast<int>(t - w * 1000.0);
    whole = (negative ? QStringLiteral("-") : QString()) + QString::number(w, 'f', 0);
    // Padding to three digits keeps the place value: 1.007 would otherwise read 1.7.
    thousandths = QStringLiteral("%1").arg(f, 3, 10, QLatin1Char('0'));
}

QLabel* makeLabel(QWidget* parent, const char* style)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (style)
        label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

QColor swatchColor(float red, float green, float blue)
{
    // Without an alpha argument QColor is opaque, so a transparent pixel still shows its colour.
    return QColor(toSample8(red), toSample8(green), toSample8(blue));
}

}  // namespace

DMPixelInfoWidget::DMPixelInfoWidget(QWidget* parent) : QWidget(parent)
{
    for (int i = 0; i < 4; ++i) {
        captionLabels[i] = makeLabel(this, nullptr);
        captionLabels[i]->move(kTextColumn, kMargin + i * kRowHeight);
        // Value labels get no place here: updateText puts each one after its caption, whose width
        // changes with the number.
        valueLabels[i] = makeLabel(this, "color:#444444;");
    }
    positionLabel = makeLabel(this, nullptr);
    positionLabel->move(kTextColumn, kMargin + 4 * kRowHeight);
    recentCaptionLabel = makeLabel(this, nullptr);
    recentCaptionLabel->setText(QStringLiteral("Recent Pixels:"));
    recentCaptionLabel->adjustSize();
    recentCaptionLabel->move(kTextColumn, kMargin + 5 * kRowHeight);
    for (int i = 0; i < kRecentRows; ++i) {
        recentRowLabels[i] = makeLabel(this, "color:#444444;");
        // The indent of 18 leaves room for the 12 pixel swatch painted at kTextColumn. Rows 0 to 3
        // are the channels, 4 the position, 5 the heading, so the first recent row is row 6, at y
        // 118.
        recentRowLabels[i]->move(kTextColumn + kRecentIndent, kMargin + (6 + i) * kRowHeight);
        recentRowLabels[i]->hide();
    }
    updateText();
}

DMPixelInfoWidget::~DMPixelInfoWidget() = default;

void DMPixelInfoWidget::setCurrentPixel(const PixelSample& pixel)
{
    current_ = pixel;
    updateText();
    update();
}

void DMPixelInfoWidget::setRecentPixels(const GrowArray<RecentPixelValue>& values)
{
    recent_ = values;
}

void DMPixelInfoWidget::updateText()
{
    for (int i = 0; i < kRecentRows; ++i) {
        QLabel* row = recentRowLabels[i];
        if (i >= recent_.count) {
            row->hide();
            continue;
        }
        const RecentPixelValue& v = recent_[i];
        QString text;
        for (float c : {v.red, v.green, v.blue, v.alpha}) {
            if (!text.isEmpty())
                text += QStringLiteral(", ");
            text += QString::number(static_cast<double>(c), 'f', 1);
        }
        row->setText(text);
        row->setFixedWidth(row->sizeHint().width());
        row->adjustSize();
        row->show();
    }

    const float values[4] = {current_.red, current_.green, current_.blue, current_.alpha};
    for (int i = 0; i < 4; ++i) {
        QString caption = QString::fromLatin1(kCaptions[i]);
        QString thousandths;
        // Without a valid pixel the caption stands alone and the empty thousandths blank the value
        // label.
        if (current_.valid) {
            QString whole;
            splitThousandths(values[i], whole, thousandths);
            caption += QLatin1Char(' ') + whole + QLatin1Char('.');
        }
        captionLabels[i]->setText(caption);
        captionLabels[i]->adjustSize();
        valueLabels[i]->setText(thousandths);
        valueLabels[i]->adjustSize();
        // Needs the caption's adjustSize above. right() is x + width - 1, so adding 2 leaves a gap
        // of one pixel between the point and the thousandths.
        valueLabels[i]->move(captionLabels[i]->geometry().right() + 2, captionLabels[i]->y());
    }
    // Stored coordinates count from 0 and shown ones from 1: pixel 0, 0 reads 1, 1.
    positionLabel->setText(current_.valid ? QStringLiteral("Position: %1, %2").arg(current_.x + 1).arg(current_.y + 1)
                                          : QStringLiteral("Position:"));
    positionLabel->adjustSize();
}

void DMPixelInfoWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    if (current_.valid) {
        p.setBrush(swatchColor(current_.red, current_.green, current_.blue));
        p.drawEllipse(QRect(kMargin, kMargin, kLargeSwatch, kLargeSwatch));
    }
    // The list may be longer than the label array, so both bounds are needed before
    // recentRowLabels is indexed.
    for (int i = 0; i < recent_.count && i < kRecentRows; ++i) {
        const RecentPixelValue& v = recent_[i];
        p.setBrush(swatchColor(v.red, v.green, v.blue));
        p.drawEllipse(QRect(kTextColumn, recentRowLabels[i]->y(), kSmallSwatch, kSmallSwatch));
    }
}
