#pragma once
// The dialog page of the gallery: where it places its windows.

#include <QPoint>
#include <QRect>

namespace gallery::dialogs {

// A standard dialog with a name prompt, a two-button message box, a form dialog and the
// multi-line text dialog, side by side.
constexpr QPoint kDialogWindowAt(40, 40);
constexpr QPoint kMessageBoxAt(600, 40);
constexpr QPoint kFormDialogAt(1060, 40);
constexpr QPoint kTextFieldAt(40, 420);
// Dialog buttons in the plain and the highlighted sheet, and a picture button.
constexpr QRect kPlainButton(40, 900, 120, 40);
constexpr QRect kHighlightedButton(200, 900, 120, 40);
constexpr QPoint kPictureButtonAt(360, 900);  // with its help label shown above it
// A pop-up menu in the floating-menu sheet.
constexpr QPoint kMenuAt(700, 500);

}  // namespace gallery::dialogs
