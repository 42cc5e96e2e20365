#pragma once
// The tray page of the gallery: where it places its trays.

#include <QRect>

namespace gallery::trays {

// A camera look, three effects and a border: five tiles of two stages. Ctrl+Z undoes its
// last change.
constexpr QRect kStackTray(40, 80, 1000, 90);
// A mask over a blur, a nested tile, a selected, a disabled and a pinned tile.
constexpr QRect kKindsTray(40, 230, 1000, 90);
// A nested tile being edited, inside its frame.
constexpr QRect kNestedTray(40, 380, 1000, 90);
// Bypass on: the ordinary effects under the overlay.
constexpr QRect kBypassTray(40, 530, 1000, 90);
// Thirty tiles: wider than the tray, with the scroll bar.
constexpr QRect kLongTray(40, 680, 1000, 90);

}  // namespace gallery::trays
