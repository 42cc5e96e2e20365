// The files a folder batch reads and the names it writes them under.
#pragma once

#include <vector>

#include "dunmarrow_std_core/data/DMString.h"

// The photos of a folder: its regular files (no sub-folders, no hidden files) whose
// extension is a loadable image extension, ignoring case; full paths, in name order
// ignoring case (then byte order), so a batch runs in the same order every time.
std::vector<DMString> batchInputFiles(const DMString& folder);

// An output whose name the file system could not be asked about: it answered neither that
// something stands there nor that nothing does (an output folder that is a file or cannot be
// searched, a name over the folder's limit, a failing network folder), or every numbered
// name up to kMostBatchNameTries was taken.
struct UncheckedOutput {
    size_t input = 0;  // its index among the inputs
    DMString path;     // the name that was being looked up
    int error = 0;     // what the look-up answered (an errno); EEXIST when the numbers ran out
};
// The numbered names an output tries, its plain one included, before it counts as unchecked.
constexpr int kMostBatchNameTries = 10000;

// The output of each input: the output folder, the input's name without its extension
// (the whole name when its "." is first or last), the postfix, "." and the extension.
// A name the batch already gave, that an input of the output folder carries, that a
// reserved path has (the outputs of jobs still queued or running), or that anything in the
// output folder has now (a file, a folder, a link, a device), gets " (2)", " (3)" ...
// before the extension, so no output replaces another output, an input or a file that was
// there, nor writes through a link. Names are compared as the output folder's file system
// compares them: ignoring case where it does.
// An output whose name could not be checked keeps the name being looked up (taken from the
// others) and is listed in `unchecked` (may be null): the batch is not to write it.
std::vector<DMString> batchOutputPaths(const std::vector<DMString>& inputs, const DMString& outputFolder,
                                       const DMString& postfix, const DMString& extension,
                                       const std::vector<DMString>& reserved = {},
                                       std::vector<UncheckedOutput>* unchecked = nullptr);

// How a folder's file system compares names, probed on the folder itself: an entry looked
// up with its case changed, else the folder's flags and kind of file system (folding where
// they cannot tell).
enum class NameCase { Exact, Folded };
NameCase nameCaseOf(const DMString& folder);
// batchOutputPaths with the names compared as `names` says rather than as the folder does.
std::vector<DMString> batchOutputPaths(const std::vector<DMString>& inputs, const DMString& outputFolder,
                                       const DMString& postfix, const DMString& extension,
                                       const std::vector<DMString>& reserved, NameCase names,
                                       std::vector<UncheckedOutput>* unchecked = nullptr);

// How batchOutputPaths looks a name up in the output folder: 0 when something stands there,
// else the errno lstat gives. A test stands in a file system that fails; null puts lstat back.
using BatchNameLookup = int (*)(const char* path);
void setBatchNameLookupForTesting(BatchNameLookup lookup);

// An output's path before its number and extension: the output folder, the input's name
// without its extension, and the postfix. The batch's names of an input are this stem,
// " (n)" when n is 2 or more, "." and the extension.
DMString batchOutputStem(const DMString& input, const DMString& outputFolder, const DMString& postfix);
// After `taken`, one of the stem's names, the next numbered one that no reserved path has
// (compared as the folder compares names); "" when `taken` is not one of the stem's names.
// A batch output whose name was taken by the time it is written moves on to this one.
DMString nextBatchOutputPath(const DMString& taken, const DMString& stem, const std::vector<DMString>& reserved);

// Whether the two paths name one folder (spelled alike, or through links).
bool isSameFolder(const DMString& a, const DMString& b);
