// The files a folder batch reads and the names it writes them under.
#pragma once

#include <vector>

#include "dunmarrow_std_core/data/DMString.h"

// The photos of a folder: its regular files (no sub-folders, no hidden files) whose
// extension is a loadable image extension, ignoring case; full paths, in name order
// ignoring case (then byte order), so a batch runs in the same order every time.
std::vector<DMString> batchInputFiles(const DMString& folder);

// The output of each input: the output folder, the input's name without its extension
// (the whole name when its "." is first or last), the postfix, "." and the extension.
// A name the batch already gave, that an input of the output folder carries, that a
// reserved path has (the outputs of jobs still queued or running), or that anything in the
// output folder has now (a file, a folder, a link, a device), gets " (2)", " (3)" ...
// before the extension, so no output replaces another output, an input or a file that was
// there, nor writes through a link. Names are compared as the output folder's file system
// compares them: ignoring case where it does.
std::vector<DMString> batchOutputPaths(const std::vector<DMString>& inputs, const DMString& outputFolder,
                                       const DMString& postfix, const DMString& extension,
                                       const std::vector<DMString>& reserved = {});

// How a folder's file system compares names, probed on the folder itself: an entry looked
// up with its case changed, else the folder's flags and kind of file system (folding where
// they cannot tell).
enum class NameCase { Exact, Folded };
NameCase nameCaseOf(const DMString& folder);
// batchOutputPaths with the names compared as `names` says rather than as the folder does.
std::vector<DMString> batchOutputPaths(const std::vector<DMString>& inputs, const DMString& outputFolder,
                                       const DMString& postfix, const DMString& extension,
                                       const std::vector<DMString>& reserved, NameCase names);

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
