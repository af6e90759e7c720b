#pragma once

// Loading a program file into the workspace.

#include <string>

namespace qel {

class RootContext;
class Workspace;

// Reads the file into a new main program and puts the workspace into the mode the
// program wants (the file's own, or the one a start-up option forces). A file that
// cannot be opened or read, or that holds no program, raises its error with the
// workspace left in the mode it had.
RootContext* loadProgramFile(Workspace* workspace, const std::string& path);

}  // namespace qel
