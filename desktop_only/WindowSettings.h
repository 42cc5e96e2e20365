// The window's kept settings in the forms the preference store holds them: the
// geometry text placed on the primary screen, and the entries of the collapsed
// tool-panel sections.
#pragma once

#include <QRect>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

// "WindowGeometry" when the key is missing.
extern const char* const defaultWindowGeometryText;  // "100 100 1200 800"

// The window's rectangle, relative to the screen's origin, for a stored "x y w h" text
// on a screen of the given size: kept at least 400 x 400 inside the screen's right and
// bottom edges, never left of or above its origin. Missing numbers read as 0; an empty
// text gives (0, 0) 900 x 700 as it is.
QRect restoredWindowGeometry(const GrowString& text, int screenWidth, int screenHeight);
// The stored form of a rectangle: its four numbers joined by single blanks.
GrowString windowGeometryText(const QRect& rect);

// "CollapsedToolSections" when the key is missing: the Adjustments tab's sections
// below Basics start collapsed.
GrowStringArray defaultCollapsedToolSections();
// An entry "<tab id> <section title>": the id (0 when it is not a number) and the rest.
void splitCollapsedSectionEntry(const GrowString& entry, int& tabId, GrowString& title);
GrowString collapsedSectionEntry(int tabId, const GrowString& title);
