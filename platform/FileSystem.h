#pragma once
// File-system services the shell gave on the desktop: an in-process folder copy,
// exclusive creation of new files and files replaced whole by a rename (or put in place
// only as new files).

#include <cstdio>
#include <functional>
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

// The names a file made only as a new one may take (see ReplacingFile): given a name that
// something stood at, the next to try in the same folder; "" when there is none.
using NextNewName = std::function<std::string(const std::string& taken)>;

// Makes the exclusive rename and the hard link that put a new-file-only file in place answer
// as on a file system without them: refused with these errnos (0: the real call answers).
// For tests.
void refuseExclusiveRenamesForTesting(int renameError, int linkError);

// A file written under a temporary name beside its target and renamed over the
// target on commit, so an interrupted or failed save leaves the old file whole. A
// target that is a symbolic link is written through: the file the link ends at is
// replaced (the temporary file beside it) and the link stays. A target that
// replaceRefusal refuses is not replaced: file() is null then, with errno EPERM. The
// temporary file is private (0600) from its creation and has the owner and permissions
// of the file it replaces before its first byte; its name stays within the folder's name
// limit, so every name the folder takes can be saved.
//
// Made with NewFileOnly (a batch's outputs, whose names were chosen before they are
// written), the file replaces nothing and writes through nothing: the target is taken as
// it is, a link there not followed, and the file is put in place only where nothing at
// all stands at that moment (the rename itself refuses an existing name). Where something
// does, the name `next` gives after it is tried, and so on; when the names run out the
// commit fails with errno EEXIST. Whatever stood at a name is left as it was.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& target);
    struct NewFileOnly {
        NextNewName next;  // may be empty: the target's name or nothing
    };
    ReplacingFile(const std::string& target, NewFileOnly asNewFile);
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

    // Where the committed file now is: the target (its links resolved), or the name a
    // NewFileOnly commit found free. Empty until a commit succeeded.
    const std::string& committedPath() const { return committed_; }

private:
    // Puts the closed temporary file in place under the first free name.
    bool commitAsNewFile();

    std::string target_;
    std::string tempPath_;
    std::string committed_;
    std::FILE* file_ = nullptr;
    bool newFileOnly_ = false;
    NextNewName next_;
};

} // namespace platform
