#pragma once
// The folder chooser the commands share: folders only, Qt's own dialog (the same on every
// desktop, and one the tests and scripted runs can drive).

#include <QString>

#include "dunmarrow_std_core/data/GrowString.h"

class QWidget;

// The chosen folder, as the dialog gives it (no trailing "/"); "" when cancelled.
GrowString chooseFolder(QWidget* parent, const QString& caption, const GrowString& start);
