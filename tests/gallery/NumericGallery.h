#pragma once
// The numeric-controls page of the gallery: where it places its controls.

#include <QColor>
#include <QRect>

namespace gallery::numeric {

constexpr QRect kSlider(40, 60, 600, 48);
// Over 0..100: the handle sits left of the entry, which covers the middle of its row.
constexpr float kSliderValue = 10.0f;
constexpr QRect kInputBox(700, 60, 100, 48);
constexpr QRect kStringBox(40, 160, 400, 40);
constexpr QRect kSwatchRow(40, 240, 100, 48);
// The swatch row's colours, left to right; the middle one is selected.
constexpr QRgb kSwatchColors[3] = {0xffc83228, 0xff32a050, 0xff2850c8};

}  // namespace gallery::numeric
