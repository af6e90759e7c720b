#pragma once

// Starting a service for a client: the environment's program found (qel, else qelrun)
// in the install folder the command line names, else in the editions' install folders,
// else by bare name beside the manager, in the current folder or on PATH; started with
// the words that tell it where to call the client back. It runs as the manager's own
// user; nothing a client sends chooses the program, its user or its folder.

#include <cstdint>
#include <string>
#include <vector>

#include "servicemgr/smoptions.h"

namespace qel {

class ManagerLog;

struct ServiceProgram {
    std::string path;        // empty when no program was found
    std::string workingDir;  // empty: the manager's own
};

ServiceProgram findServiceProgram(const ManagerOptions& options);

// The words after the program: -nologo, the install folder, the debug letters, the
// words handed on, then -s2 with the client's address and call-back port.
std::vector<std::string> serviceArguments(const ManagerOptions& options, const std::string& clientAddress,
                                          std::uint16_t port);

// Starts the service in a process group of its own; the status to answer the client:
// success (257) or service not started (281), the reason logged.
std::int32_t forkService(const ManagerOptions& options, const std::string& clientAddress, std::uint16_t port,
                         const ManagerLog& log);

}  // namespace qel
