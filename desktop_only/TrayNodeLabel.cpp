#include "desktop_only/TrayNodeLabel.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

TrayNodeLabel::TrayNodeLabel(QWidget* parent) : QLabel(parent) {}

void TrayNodeLabel::setCaption(const GrowString& text)
{
    captionText = text;
    update();
}

void TrayNodeLabel::setCaptionOpacity(float value)
{
    opacity = value;
    update();
}

void TrayNodeLabel::setXShift(int pixels)
{
    shift = pixels;
    update();
}

void TrayNodeLabel::setTextColor(const QColor& value)
{
    color = value;
    update();
}

void TrayNodeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.setFont(font());
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    QRect area = rect().translated(-shift, 0);
    // A word that wrapping cannot break (as it breaks "Shadows/Highlights" after the
    // slash) and that is wider than the caption's room would be cut at both sides: it ends
    // in an ellipsis instead.
    const int room = std::max(0, area.width() - 20);
    const QFontMetrics metrics = painter.fontMetrics();
    QStringList words = QString::fromUtf8(captionText.c_str()).split(QLatin1Char(' '));
    for (QString& word : words)
        if (metrics.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, word).width() > room)
            word = metrics.elidedText(word, Qt::ElideRight, room);
    const QString text = words.join(QLatin1Char(' '));
    const QRect measured = painter.boundingRect(area, flags, text);
    // Two lines sit a little lower than one, clear of the buttons along the top.
    area.adjust(10, 16, -10, measured.height() >= 20 ? -7 : -12);
    painter.setPen(color);
    painter.drawText(area, flags, text);
}
