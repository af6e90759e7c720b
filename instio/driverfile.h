#pragma once

// The compiled file of a configured panel driver: found as configured or in the install
// folder's drivers, compiled with xoidc when the configuration names a source whose
// compiled file is missing or not newer, then read.

#include <string>

#include "instio/cidimage.h"

namespace qel {

// The compiled file's name for a configured name: a ".cid" or ".CID" name itself, else
// the name up to its last dot (all of it when it has none) and ".cid".
std::string compiledDriverName(const std::string& found);

// Runs the compiler on the source, in the source's folder, with "-g" and the source's
// name as its arguments; raises 810 when the compiler is missing or fails (the compiled
// file is then removed).
void compileDriver(const std::string& source, const std::string& compiled);

// Finds, compiles when needed and reads the driver of a device (the configured ID file
// name and the device's name for messages).
CidImage loadDriverFile(const std::string& configured, const char* deviceName);

}  // namespace qel
