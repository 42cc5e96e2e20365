#pragma once
// The dialog page of the gallery: where it places its windows.

#include <QPoint>
#include <QRect>

namespace gallery::dialogs {

constexpr QRect kPlainButton(40, 900, 120, 40);
constexpr QRect kHighlightedButton(200, 900, 120, 40);
constexpr QPoint kPictureButtonAt(360, 900);

}  // namespace gallery::dialogs
