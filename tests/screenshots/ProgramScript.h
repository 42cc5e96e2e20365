#pragma once
// Test helper: runs one of the whole-program scripts of this folder on an X server of its
// own, with the program and the output folder as its arguments.

#include <cstdlib>
#include <string>

#include "tests/support/TempFolder.h"

namespace testsupport {

// The start of a shell command that runs the rest of it on an X server of its own, whose
// screen 0 has the geometry `screen` (as "1600x1000x24"); any number of these run side by side.
inline std::string onOwnXServer(const std::string& screen)
{
    return "sh '" + std::string(LUMIYO_SOURCE_DIR) + "/tests/screenshots/own_x_server.sh' '" + screen + "' ";
}

// True when the script ended well; `screen` is the server's "-screen 0" geometry.
inline bool runProgramScript(const char* script, const TempFolder& folder, const char* screen = "1600x1000x24",
                             const std::string& extraArguments = "")
{
    const std::string command = onOwnXServer(screen) + "sh '" + std::string(LUMIYO_SOURCE_DIR) +
                                "/tests/screenshots/" + script + "' '" + LUMIYO_PROGRAM + "' '" + folder.path() +
                                "' " + extraArguments;
    return std::system(command.c_str()) == 0;
}

}  // namespace testsupport
