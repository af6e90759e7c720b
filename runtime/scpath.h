#pragma once

// Path texts. Paths are POSIX: '/' is the only separator. Opening a file keeps case, but
// comparing two paths, or a path with an install folder, folds ASCII letters. Two
// prefixes are special, so that saved programs can name files without absolute paths:
// "~/" stands for the home directory and "~installDir" for the install directory.
// Functions answering new texts answer nil for a nil path unless they say otherwise.

namespace qel {

// Sub-folders of the install directory, the kinds of the install functions.
enum InstallKind : int {
    installRoot,        // "/"
    installBitmaps,     // "/bitmaps/"
    installExamples,    // "/examples/"
    installLib,         // "/lib/"
    installDrivers,     // "/xoids/"
    installDriverHelp,  // "/xoids/help/"
};

// The last separator, the first character not examined; nil when none.
const char* sc_lastsep(const char* path);
bool sc_haspathsep(const char* path);
// The part after the last separator, or the path itself.
const char* sc_basename(const char* path);
// The part after the last dot, searched back to the second character and through
// separators; nil when none and for texts shorter than two characters.
const char* sc_extension(const char* path);
// New text up to and including the last separator; nil when none.
char* sc_dirname(const char* path);
// New text: the directory, a "/" unless it ends with one, and the name; a copy of
// the other when either is empty.
char* sc_joinpath(const char* name, const char* directory);
bool sc_isabspath(const char* path);

// "~/" and "~installDir" replaced (the result then normalised); otherwise a copy.
char* sc_expandpath(const char* path);
// Expanded, with runs of separators collapsed (a leading "//" kept) and the inner "."
// and "name/.." components removed.
char* sc_normpath(const char* path);
// Normalised and absolute: relative paths are taken from startDir.
char* sc_abspath(const char* path);
bool sc_samepath(const char* a, const char* b);

// The absolute path of a name in an install sub-folder; nil for an unknown kind.
char* sc_installpath(const char* name, int kind);
bool sc_isininstalldir(const char* path, int kind);
// New text of the rest of the absolute path after the sub-folder; nil when outside.
char* sc_installrelpath(const char* path, int kind);
// Inside the install directory's "examples" or "dataacq" folder.
bool sc_isexamplepath(const char* path);

}  // namespace qel
