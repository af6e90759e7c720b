#pragma once

// Files by path. Only sc_fopen, sc_fclose and sc_writetextfile raise (the file errors
// of the errno translation); the others answer false, 0, -1 or nil.

#include <cstdint>
#include <cstdio>
#include <string>

namespace qel {

bool sc_fileexists(const char* path);
// Whether the file at the absolute path opens for reading, respectively appending.
// Neither blocks on a pipe nor creates a missing file.
bool sc_canread(const char* path);
bool sc_canappend(const char* path);
std::int64_t sc_filesize(const char* path);
std::int64_t sc_filemtime(const char* path);
// A trailing separator is ignored; "/" alone is a directory, an empty path is not.
bool sc_isdir(const char* path);
bool sc_chdir(const char* path);

// Opens the absolute form of the path; a failure raises with the path as given.
std::FILE* sc_fopen(const char* path, const char* mode);
void sc_fclose(std::FILE* stream);
void sc_writetextfile(const char* path, const char* text);

// A new text naming a new empty file of the temporary folder, made by this call alone
// (exclusive create, mode 0600, no link followed); nil when none can be made.
char* sc_tempfilename();

// A new empty file beside target (".NAME.XXXXXX" in its folder) that is to replace it:
// made by this call alone, with the mode target has, or the mode a new file there would
// get. Its open descriptor (close-on-exec, holding an exclusive lock on the file until it
// closes) and its name in path; -1 with errno set.
int sc_siblingtempfile(const std::string& target, std::string& path);

}  // namespace qel
