#pragma once
// The colour-and-curve page of the gallery: where it places its editors.

#include <QRect>

namespace gallery::colors {

constexpr QRect kPicker(40, 60, 300, 130);
constexpr QRect kWheel(400, 60, 150, 150);
constexpr QRect kHueCurve(600, 60, 250, 250);
// The hue curve's middle point, in curve units.
constexpr float kCurvePointX = 0.5f;
constexpr float kCurvePointY = 0.7f;

}  // namespace gallery::colors
