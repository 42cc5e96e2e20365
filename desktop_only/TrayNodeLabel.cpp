#include "desktop_only/TrayNodeLabel.h"

#include <QPainter>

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
    const QString text = QString::fromUtf8(captionText.c_str());
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    QRect area = rect().translated(-shift, 0);
    const QRect measured = painter.boundingRect(area, flags, text);
    // Two lines sit a little lower than one, clear of the buttons along the top.
    area.adjust(10, 16, -10, measured.height() >= 20 ? -7 : -12);
    painter.setPen(color);
    painter.drawText(area, flags, text);
}
