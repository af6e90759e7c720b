#pragma once

// Reading a whole file that start-up needs, raising the file error that names it.

#include <cstddef>
#include <string>

namespace qel {

// The file's bytes. A file that cannot be opened or read (a folder among them) raises
// the error of its cause with the path. Only regular files are read: a pipe or a device
// (which might never end) and a file of more than maxSize bytes raise 731, before any of
// it is read.
std::string readWholeFile(const std::string& path, std::size_t maxSize = std::size_t{256} << 20);
// Raises the file error of errno value err with the path.
[[noreturn]] void raiseFileError(const std::string& path, int err);

}  // namespace qel
