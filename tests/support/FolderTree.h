#pragma once
// Test helper: everything below a folder as one value a test can compare whole.

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/TempFolder.h"

namespace testsupport {

// Path below the root -> the file's bytes; a folder gives "/", a symbolic link "->".
// Empty when the root is missing.
inline std::map<std::string, std::string> folderTree(const std::string& root)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> found;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(root)))
        return found;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            found[rel] = "->";
        else if (it->is_directory())
            found[rel] = "/";
        else
            found[rel] = readFile(it->path().string());
    }
    return found;
}

}  // namespace testsupport
