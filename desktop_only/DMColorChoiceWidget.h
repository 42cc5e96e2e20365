// DMColorChoiceWidget: a row of colour swatches on the dark frame, one or several of
// them selected; reports a changed selection as editingStarted then selectionChanged.
#pragma once

#include <QLabel>
#include <QRect>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class DMColorChoiceWidget : public QLabel {
    Q_OBJECT
public:
    explicit DMColorChoiceWidget(QWidget* parent = nullptr);

    // Colour texts are "r g b"; indices naming no swatch are dropped, and with none left
    // the first swatch is selected. Neither lays out nor repaints.
    void setChoices(const GrowStringArray& texts, const GrowArray<int>& selected);
    int preferredWidth() const;

    // Selected swatch indices, in the order they were added.
    GrowArray<int> selection;

    const GrowArray<QRect>& swatchRects() const { return swatchRects_; }
    const GrowArray<ColorRGBA>& colors() const { return colors_; }

signals:
    void editingStarted(QWidget* widget);
    void selectionChanged(QWidget* widget);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSwatches();

    int margin_ = 12;
    int spacing_ = 5;
    GrowArray<QRect> swatchRects_;
    GrowArray<ColorRGBA> colors_;
    int swatchSize_ = 22;
};
