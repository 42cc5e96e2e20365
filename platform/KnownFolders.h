#pragma once
// The known folders of the desktop session: Documents, application data, the
// executable's folder, the temporary folder and the font folders.

#include <string>
#include <vector>

namespace platform {

// The user's Documents folder ("/" separators, no trailing "/"); empty when unknown.
std::string documentsFolder();

// The user's application-data folder, or the shared data folder of all users when
// allUsers is set ("/" separators, no trailing "/"); empty when unknown.
std::string appDataFolder(bool allUsers);

// Full path of the running executable; empty when it cannot be read.
std::string executablePath();

// The system's temporary folder as the system names it, without a trailing "/".
std::string tempFolder();

// The font folders fontconfig scans, the configured ones and every folder below
// them, split into the system's and the current user's (those inside the home
// folder or the user's data folder). Each list is in fontconfig's order.
std::vector<std::string> systemFontFolders();
std::vector<std::string> userFontFolders();
// Both lists from one reading of the configuration.
void fontFolders(std::vector<std::string>& system, std::vector<std::string>& user);

} // namespace platform
