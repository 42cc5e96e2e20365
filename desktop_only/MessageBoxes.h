// MessageBoxes: the styled message and progress box, the plain centred question box and
// the titled form dialog, built from Qt's stock widgets in the dark look.
#pragma once

#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class MultiData;
class QDialog;
class QMessageBox;
class QWidget;

// A new box, owned by the caller, neither shown nor run: centred text, one button per
// entry ("OK" when there are none) and the base and button sheets. Its result becomes
// the index of the pressed button; with one button, Escape and closing press it.
QMessageBox* createMessageBox(QWidget* parent, const GrowString& text, const GrowString& title,
                              GrowStringArray buttons);

// Replaces a box's text, centred as createMessageBox sets it (a progress box's count).
void setMessageBoxText(QMessageBox* box, const GrowString& text);

// Runs a plain box with centred text and the buttons ("OK" when none); answers the
// index of the pressed one.
int runCenteredMessageBox(QWidget* parent, const DMString& text, std::vector<DMString> buttons);

// The dialog runMultiDataDialog runs, built and centred but not shown, for callers
// that show it themselves. The caller deletes it.
QDialog* createMultiDataDialog(QWidget* parent, const GrowString& title, std::vector<MultiData*> fields,
                               const GrowString& okText, const GrowString& cancelText);
// Runs a titled modal form over the caller's records (which it edits in place): 1 OK,
// 0 cancelled. An empty cancelText leaves out the Cancel button; OK is the default.
int runMultiDataDialog(QWidget* parent, const GrowString& title, std::vector<MultiData*> fields,
                       const GrowString& okText, const GrowString& cancelText);
