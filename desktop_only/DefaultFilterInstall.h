// Installing the built-in presets into the user's Presets folder: on the first start,
// and once after an update that brings a newer set, with the old folder backed up.
#pragma once

#include <QString>

#include "dunmarrow_std_core/data/GrowString.h"

class PreferenceStore;

// The set of built-in presets this program brings, as "DefaultFiltersVersion" holds it.
constexpr float currentDefaultFiltersVersion = 4.4f;
// The built-in archive of the presets.
extern const char* const defaultFiltersResource;  // ":/prefs/default_favorite_filters.dux"

// Installs the archive into dataFolder + "Presets/" when that folder is missing or the
// stored version is older than the current one; an existing folder is first copied to
// the first free "Presets Archive/Archive n". installed says the installation ran,
// upgraded that the stored version was older. When the backup cannot be made, the
// user's files are kept: the built-in ones arrive beside them under free names.
// dataFolder ends in "/".
void installDefaultFilterArchive(const GrowString& dataFolder, const QString& archive, PreferenceStore& preferences,
                                 bool& installed, bool& upgraded);
