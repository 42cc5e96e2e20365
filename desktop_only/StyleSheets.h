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

// Sets a sheet on a widget as UTF-8 text.
void applyStyleSheet(QWidget* widget, const GrowString& sheet);
