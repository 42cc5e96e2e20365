#pragma once
// Test helper: runs one of the whole-program scripts of this folder on an X server of its
// own, with the program and the output folder as its arguments.

#include <cstdlib>
#include <string>

#include "tests/support/TempFolder.h"

namespace testsupport {

// True when the script ended well; `screen` is the server's "-screen 0" geometry.
inline bool runProgramScript(const char* script, const TempFolder& folder, const char* screen = "1600x1000x24",
                             const std::string& extraArguments = "")
{
    const std::string command = "xvfb-run -a -s '-screen 0 " + std::string(screen) + " -nolisten tcp' sh '" +
                                std::string(LUMIYO_SOURCE_DIR) + "/tests/screenshots/" + script + "' '" +
                                LUMIYO_PROGRAM + "' '" + folder.path() + "' " + extraArguments;
    // Two servers started at the same moment can pick the same display; try again.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (std::system(command.c_str()) == 0)
            return true;
    return false;
}

}  // namespace testsupport
