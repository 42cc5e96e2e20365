#pragma once
// File-system services the shell gave on the desktop: an in-process folder copy,
// exclusive creation of new files and files replaced whole by a rename.

#include <cstdio>
#include <string>

namespace platform {

// Copies everything inside `source` into `destination` (created with its parents
// when missing): sub-folders including empty ones, files overwritten, permission
// bits and modification times kept, going on after an entry fails. Symbolic links
// inside the source are skipped, never followed, and an entry of the destination
// that is a symbolic link is replaced, not written through. Returns true when
// every entry was copied.
bool copyFolderTree(const std::string& source, const std::string& destination);

// Creates `path` as a new empty file for writing, failing when anything (a file,
// a folder, a symbolic link) already has that name. Returns an open file
// descriptor, or -1.
int createFileExclusive(const std::string& path);

// A file written under a temporary name beside its target and renamed over the
// target on commit, so an interrupted or failed save leaves the old file whole.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& target);
    ~ReplacingFile(); // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The open temporary file (text written as is), or null when it could not be made.
    std::FILE* file() const { return file_; }

    // Flushes, syncs and closes the temporary file and renames it over the target.
    // False when anything failed along the way (a write error included); the
    // target is then untouched and the temporary file removed.
    bool commit();

private:
    std::string target_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;
};

} // namespace platform
