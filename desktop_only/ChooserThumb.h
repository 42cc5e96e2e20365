// ChooserThumb: one cell of the Files Quicklook grid: a picture centred in its box with
// the file's name under it.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>

class ChooserThumb : public QLabel {
    Q_OBJECT
public:
    // A cell of box width x box height logical pixels for pictures at the pixel ratio.
    ChooserThumb(QWidget* parent, int boxWidth, int boxHeight, float devicePixelRatio);

    // The file name the caption shows.
    void setCaptionText(const QString& text);
    // The caption right under the picture, as wide as the cell, its text elided at the right.
    void placeCaption();
    // GUI thread: the picture becomes the image (its pixels at the cell's ratio, at most the
    // box), centred in the box; a null image clears it.
    void setPicture(const QImage& image);
    void clearPicture();

    float devicePixelRatio;
    int boxWidth;
    int boxHeight;
    QLabel* caption = nullptr;  // the file name
    QString captionText;        // in full; the caption shows it elided
    QPixmap picture;
    int drawnWidth;             // the picture in logical pixels; the box until one arrives
    int drawnHeight;
    int xOffset = 0;            // where the picture is drawn in the cell
    int yOffset = 0;
    bool hasPicture = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};
