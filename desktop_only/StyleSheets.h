// StyleSheets: the shared style sheets of the dark look, built from fixed pieces.
#pragma once

#include "dunmarrow_std_core/data/GrowString.h"

class QWidget;

// White 12-pixel text, grey (#777777) when disabled; set on message boxes and forms.
GrowString baseStyleSheet();
// The framed pop-up menu: 11-pixel items inside the 8-pixel rim of its frame picture.
GrowString floatingMenuStyleSheet();
// Rounded dialog buttons: grey (#646464) when plain, blue when highlighted.
GrowString pushButtonStyleSheet(bool highlighted);

// The framed one-line entry of the controls: lead (a background piece, or "") then the
// text-entry picture cut at 8 over 4-pixel borders, and white text.
GrowString entryStyleSheet(const char* lead);
// The controls' dark frame: lead, then the tool picture cut at 40 over 20-pixel borders.
GrowString toolFrameStyleSheet(const char* lead);

// Sets a sheet on a widget as UTF-8 text.
void applyStyleSheet(QWidget* widget, const GrowString& sheet);
