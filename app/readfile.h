#pragma once

// Reading a whole file that start-up needs, raising the file error that names it.

#include <string>

namespace qel {

// The file's bytes. A file that cannot be opened or read (a folder among them) raises
// the error of its cause with the path.
std::string readWholeFile(const std::string& path);
// Raises the file error of errno value err with the path.
[[noreturn]] void raiseFileError(const std::string& path, int err);

}  // namespace qel
