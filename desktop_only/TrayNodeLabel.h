// TrayNodeLabel: the caption of a tray tile, drawn word-wrapped and centred on the
// tile's face, faded while the tile's effect is disabled.
#pragma once

#include <QColor>
#include <QLabel>

#include "dunmarrow_std_core/data/GrowString.h"

class TrayNodeLabel : public QLabel {
    Q_OBJECT
public:
    explicit TrayNodeLabel(QWidget* parent = nullptr);

    void setCaption(const GrowString& text);
    // 1.0 while the effect is enabled, 0.2 while it is disabled.
    void setCaptionOpacity(float value);
    // Half the tile's extra width, so the text centres on the face and not on the tab.
    void setXShift(int pixels);
    // Follows the tile's frame: white on a selected face, black otherwise.
    void setTextColor(const QColor& color);

    const GrowString& caption() const { return captionText; }
    float captionOpacity() const { return opacity; }
    int xShift() const { return shift; }
    QColor textColor() const { return color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GrowString captionText; // the mod's label
    float opacity = 1.0f;
    int shift = 0;
    QColor color = Qt::black;
};
