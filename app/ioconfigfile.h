#pragma once

// The I/O configuration file: the one named on the command line, else qel.io in the
// configuration folder, made from the installed default dqel.io when the user has none.

#include <optional>
#include <string>

namespace qel {

// The file to read. A user's file is never written over; no installed default copies
// nothing; a default that cannot be read or copied raises its file error, naming the file.
std::string ioConfigFilePath(const std::optional<std::string>& named);
void copyDefaultIoConfig(const std::string& path);
// Makes path the I/O configuration file and reads its instruments. A missing default file
// leaves the configuration empty; a file named on the command line (named) must be there:
// its absence raises the file error naming it.
void readIoConfig(const std::string& path, bool named = false);
// Forgets the configured instruments, their interface drivers and the instrument library.
void releaseIoConfig();

}  // namespace qel
