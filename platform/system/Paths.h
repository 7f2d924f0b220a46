// Path helpers: joining data-folder paths with '/', finding files whose names differ only in letter case, and file
// names as the programs' text shows them.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Joins two path pieces with one '/' (the data files' "folder\name" forms). Backslashes in either piece become '/'.
std::string JoinPath(const std::string& folder, const std::string& name);

// Turns every backslash into '/'.
std::string NormalizeSeparators(const std::string& path);

// The existing path that matches `path` when letter case is ignored component by component
// (data made on a case-blind system still loads); names are compared as FileNameText shows them, so an older
// Windows-1252 name is found by its UTF-8 form. Of several names alike but for case, the first in byte order is
// taken ("MAPS" before "Maps" before "maps"). Returns `path` itself, normalised, when it exists as given or when no
// match is found.
std::string ResolvePathCase(const std::string& path);

// The path a write of `path` goes to: an existing file of the same name in other case, else the name as
// given in its folder found in any case.
std::string ResolveWritePath(const std::string& path);

// What a write of `path` would replace: the existing file or folder ResolveWritePath finds, or empty when the write
// makes a new file. Every "does it exist?" before a write asks this.
std::string ExistingWriteTarget(const std::string& path);

// Whether a regular file of that name exists, its name in any case.
bool FileExists(const std::string& path);

// A file name (or path) as the programs' Windows-1252 text shows it: each UTF-8 sequence becomes its character, and
// a byte that begins none (a name written in Windows-1252 by an earlier version) stands for itself. False when the
// name holds a character the text cannot show (outside the code page, or a control character); `text` then holds
// '?' in its place.
bool FileNameText(const std::string& name, std::string* text);

// Whether two file names name one file on a case-blind system: the same text as FileNameText shows it, letter case
// aside (names the text cannot show: the same bytes, ASCII letters folded).
bool SameFileName(const std::string& a, const std::string& b);
// The key SameFileName compares: two names name one file exactly when their keys are equal (for sets and sorting).
std::string FileNameKey(const std::string& name);

// FileNameText for messages: what cannot be shown becomes '?'.
std::string ShownFileName(const std::string& path);

// The file name of a name in the programs' text (typed in the game, or read from a packet).
std::string FileNameOfText(const std::string& text);

// A file name as the programs' own files store it: the Windows-1252 text, a byte a character, when the text holds
// every character of it; else the name's own bytes (the form earlier versions stored). Never longer than the name.
std::string StoredFileName(const std::string& name);

// The file name of a stored name in the older form, the system's UTF-8 name as earlier versions stored it: the
// stored bytes themselves when they are UTF-8 throughout, else empty. (The Windows-1252 form reads with
// FileNameOfText; the bytes do not say which form they are.)
std::string FileNameOfStored(const std::string& stored);

// The last component of a '/' path: the path itself when it has no '/'.
std::string BaseName(const std::string& path);

// fopen with ResolvePathCase applied to the path for read modes; write modes reuse an existing
// file of the same name in other case, else create the name as given. A read mode opens plain files only: a folder
// (EISDIR), a pipe or a device (EINVAL) gives null at once, where a pipe would wait for a writer.
FILE* OpenFile(const std::string& path, const char* mode);
// OpenFile for a stream that may come through a pipe: a read mode opens whatever is there, and on a pipe waits for
// its writer. A reader of a file a user names refuses IsSpecialFile first.
FILE* OpenFileOrPipe(const std::string& path, const char* mode);
// Whether `path` (any letter case, a link followed) is a pipe, a device or a socket: neither a plain file nor a folder.
bool IsSpecialFile(const std::string& path);

// The current working folder, without a trailing '/'.
std::string CurrentFolder();

} // namespace platform
