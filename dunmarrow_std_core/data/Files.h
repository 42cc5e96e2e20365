#pragma once
// Files, folders and paths: tests, creation and removal, known folders, temporary
// files, opening files and streams, and folder listings. Paths are UTF-8.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowString.h"

// ---- tests (false on any error) ----
bool isFolder(const GrowString& path);
bool isFolder(const DMString& path);
bool isFolder(const char* path);
bool isFile(const GrowString& path);
// Exists and is not a folder; stores the last-modification time (seconds since
// 1970-01-01 UTC) when a pointer is given.
bool fileExists(const DMString& path, int64_t* modificationTime = nullptr);

// ---- creating, deleting, copying ----
// Creates the folder with every missing parent; whether it is a folder afterwards.
bool createFolder(const GrowString& path);
bool createFolder(const DMString& path);
bool createFolder(const char* path);
// Deletes a file; whether that succeeded.
bool deleteFileOrFolder(const GrowString& path);
// Removes a file or an empty folder, else the folder with everything in it; whether
// anything was removed.
bool removeFileOrFolder(const DMString& path);
// Copies everything inside the source folder into the destination (created when
// missing), in this process; symbolic links in the source are skipped. True when
// every entry was copied.
bool copyFolderContents(const GrowString& source, const GrowString& destination);

// ---- known folders (empty when the system cannot give the folder) ----
// The user's Documents folder, with "/" and the sub-path appended when it is not empty.
DMString documentsFolder(const DMString& subPath = DMString());
// The user's application-data folder, or the all-users data folder; sub-path as above.
DMString appDataFolder(const DMString& subPath, bool allUsers);
// The running executable's folder, no trailing "/".
DMString executableFolder();
// The per-user data folder: Documents + "com.dunmarrow.lumiyo/" (not created here).
GrowString userDataFolder();
// The system's temporary folder without a trailing "/".
DMString tempFolderPath();
// The system's temporary folder with its trailing separator.
GrowString tempFolder();

// ---- temporary files ----
// Creates a new empty file "tempFile" + ten random capital letters (+ "." + the
// extension when given) in the temporary folder, exclusively (never an existing
// name, never through a planted link), and returns its path; empty on failure.
DMString uniqueTempFilePath(const DMString& extension);
// Decodes the base64 text into a new temporary file (as above) and returns its path;
// empty, with no file left behind, when the text does not decode or the write fails.
DMString writeTempFileFromBase64(const std::string& text, const DMString& extension);

// ---- opening files ----
// The C library's fopen of the path with the mode (e.g. "wb"), or null.
std::FILE* openFile(const DMString& path, const DMString& mode);
// Opens the stream with the mode plus input (output); a failure leaves it failed.
void openInputStream(std::ifstream& stream, const GrowString& path, std::ios_base::openmode mode);
void openInputStream(std::ifstream& stream, const DMString& path, std::ios_base::openmode mode);
void openOutputStream(std::ofstream& stream, const GrowString& path, std::ios_base::openmode mode);
void openOutputStream(std::ofstream& stream, const DMString& path, std::ios_base::openmode mode);

// ---- paths ----
// The folder path ready to be joined: "\" turned into "/" and a trailing "/" when not
// empty.
DMString joinableFolderPath(DMString folder);

// ---- listing folders ----
// Full paths of the entries of a folder (files and folders, hidden ones excluded,
// sorted by name ignoring case), with exactly one "/" between folder and name.
std::vector<DMString> listFolder(const DMString& folder);
// Names of the regular files directly inside a folder, in file-system order; empty
// when the folder is missing, is not a folder or cannot be read.
std::vector<DMString> listFiles(const DMString& folder);

// ---- file dialogs ----
// The dialogs' type filter: "File Types (" + " *.ext" per extension of every
// blank-separated list + ")".
DMString fileDialogFilter(const std::vector<DMString>& extensionLists);
