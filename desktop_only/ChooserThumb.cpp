/*
 * Shows one picture centred in a box of fixed size, with a one-line caption under it. Setting a
 * picture works out its drawn size and offsets in logical pixels, and both the caption's placement
 * and the painting read these. New caption text is shown in full at first and is elided and moved
 * only when the next non-null picture arrives.
 */
#include "desktop_only/ChooserThumb.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>

ChooserThumb::ChooserThumb(QWidget* parent, int boxWidth, int boxHeight, float devicePixelRatio)
    : QLabel(parent), devicePixelRatio(devicePixelRatio), boxWidth(boxWidth), boxHeight(boxHeight),
      drawnWidth(boxWidth), drawnHeight(boxHeight)
{
    setStyleSheet(QStringLiteral("color:#ffffff;"
                                 "background-color: #000000;"));
    caption = new QLabel(this);
    // The widget's own style sheet also reaches its children, so the caption overrides the colour
    // and background here.
    caption->setStyleSheet(QStringLiteral("font-size: 14px;"
                                          "color: rgba(255, 255, 255, 75%);"
                                          "border-image: none;"
                                          "border: 0 0 0 0;"
                                          "background:none;"
                                          "font-weight: normal;"));
    caption->setAlignment(Qt::AlignCenter);
}

void ChooserThumb::setCaptionText(const QString& text)
{
    captionText = text;
    caption->ensurePolished();
    caption->setText(text);
    caption->adjustSize();
}

void ChooserThumb::placeCaption()
{
    caption->ensurePolished();  // the style sheet's font size counts in the elision
    caption->setText(captionText);
    caption->adjustSize();
    caption->move(0, yOffset + drawnHeight + 7);
    caption->setFixedWidth(width());
    // Elides from the stored full text, since the label may already hold a shortened one.
    caption->setText(QFontMetrics(caption->font()).elidedText(captionText, Qt::ElideRight, width()));
}

void ChooserThumb::setPicture(const QImage& image)
{
    if (image.isNull()) {
        clearPicture();
        return;
    }
    picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(devicePixelRatio);
    // Device pixels become logical ones: 300 pixels at ratio 2 draw 150 wide, and a box of 200
    // then gives an xOffset of 25.
    drawnWidth = int(std::floor(float(picture.width()) / devicePixelRatio));
    drawnHeight = int(std::floor(float(picture.height()) / devicePixelRatio));
    xOffset = int(float(boxWidth - drawnWidth) * 0.5f);
    yOffset = int(float(boxHeight - drawnHeight) * 0.5f);
    // Needs the new yOffset and drawnHeight, so it comes after them.
    placeCaption();
    hasPicture = true;
    update();
}

void ChooserThumb::clearPicture()
{
    // The caption and the last offsets stay as they were.
    picture = QPixmap();
    hasPicture = false;
    update();
}

void ChooserThumb::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasPicture)
        return;
    // The picture's pixels at the cell's ratio fill exactly its drawn rectangle.
    QPainter painter(this);
    painter.drawPixmap(QRect(xOffset, yOffset, drawnWidth, drawnHeight), picture);
}
