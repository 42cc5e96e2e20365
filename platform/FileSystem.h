#pragma once
// File-system services the shell gave on the desktop: an in-process folder copy,
// exclusive creation of new files and files replaced whole by a rename.

#include <cstdio>
#include <string>
#include <vector>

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

// The file that writing `path` reaches: the path itself, or, when it names a symbolic
// link, the end of the chain of links (a relative link read from its own folder), which
// need not exist yet. Empty when the chain does not end (a loop, or too many links).
std::string resolveSymbolicLinks(const std::string& path);

// Opens `path` for reading only when it is a regular file (symbolic links followed),
// without blocking on a FIFO or a device. Returns an open file descriptor, or -1.
int openRegularFileForReading(const std::string& path);

// Reads the whole regular file into `bytes`. False, with `bytes` empty, when the file
// cannot be opened as above, is larger than maxBytes or cannot be read in full.
bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes);

// Why a save to `path` would leave what stands there as it is, as a sentence to show the
// user: the file its links end at is not a regular file (a folder, a device, a FIFO or a
// socket), is read-only (for the superuser: one nobody may write), or the links never end.
// Empty when a save may go ahead (also when nothing is there yet).
std::string replaceRefusal(const std::string& path);

// A file written under a temporary name beside its target and renamed over the
// target on commit, so an interrupted or failed save leaves the old file whole. A
// target that is a symbolic link is written through: the file the link ends at is
// replaced (the temporary file beside it) and the link stays. A target that
// replaceRefusal refuses is not replaced: file() is null then, with errno EPERM. The
// temporary file is private (0600) from its creation and has the owner and permissions
// of the file it replaces before its first byte; its name stays within the folder's name
// limit, so every name the folder takes can be saved.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& target);
    ~ReplacingFile(); // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The open temporary file (text written as is), or null when it could not be made.
    std::FILE* file() const { return file_; }

    // Flushes, syncs and closes the temporary file, gives it the permissions (and, where
    // the caller may, the owner) of the file it replaces, or those of a new file, and
    // renames it over the target. False when anything failed along the way (a write error
    // included, or a target that replaceRefusal refuses by now); the target is then
    // untouched and the temporary file removed.
    bool commit();

private:
    std::string target_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;
};

} // namespace platform
