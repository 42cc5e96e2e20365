// ShortcutOverrides: the user's shortcuts that differ from the defaults, as the items of
// the preference "shortcutOverrides": "<command>|-!-|<keys>" for another shortcut, the
// bare command for a cleared one. Keys are stored and read in Qt's portable text, so a
// saved override reads back the same on every locale.
#pragma once

#include <map>
#include <string>

#include <QKeySequence>

#include "dunmarrow_std_core/data/GrowArray.h"

class QAction;

extern const char* const kShortcutSeparator;  // "|-!-|"

// The action keeps only these keys (none when empty): Qt's setShortcut leaves a second
// shortcut of the defaults working, so a cleared or replaced command would still answer.
void setOnlyShortcut(QAction* action, const QKeySequence& keys);

// One item per command (in command-text order) whose primary shortcut differs from its
// default; commands without a default entry are left out.
GrowStringArray shortcutOverrideItems(const std::map<std::string, QAction*>& actions,
                                      const std::map<std::string, QKeySequence>& defaults);

// Sets the shortcuts the items name. An item for a command that no longer exists, one
// with an empty command, more than one separator or keys that do not read as a key
// sequence is skipped (that command keeps its shortcut); the others apply. Answers the
// number of items skipped.
int applyShortcutOverrides(const GrowStringArray& items, const std::map<std::string, QAction*>& actions);
