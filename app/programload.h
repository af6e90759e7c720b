#pragma once

// Loading a program file into the workspace, and merging one into the open program.

#include <string>

namespace qel {

class RootContext;
class Workspace;

// Reads the file into a new main program and puts the workspace into the mode the
// program wants (the file's own, or the one a start-up option forces). A name that
// is missing is tried with ".qel" added, and one beginning "~installDir" is expanded.
// A file that cannot be opened or read, or that holds no program, raises its error
// with the workspace left in the mode it had. chosen, when given, gets the name read.
RootContext* loadProgramFile(Workspace* workspace, const std::string& path, std::string* chosen = nullptr);

// Adds the objects of the file's main program, with the lines between them, to the
// program; the file's header (mode, colours, fonts) is passed over, and lines to the
// file's own main-program pins are dropped with those pins. 900 while a program runs;
// a file that cannot be read, or holds no program, raises its error before anything
// changes.
void mergeProgramFile(RootContext* program, const std::string& path);

}  // namespace qel
