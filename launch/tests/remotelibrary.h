#pragma once

// The library of remote functions that the service tests load.

#include <string>

namespace qel {

const char* launchDataPath();

inline const std::string remoteLibrary = std::string(launchDataPath()) + "/remotelib.qel";

}  // namespace qel
