#pragma once

// The service manager's command line: each argument scanned from its start, blanks and
// tabs skipped, a '-' starting an option. Words it does not know are handed on to the
// services it starts; text that is no option is ignored.

#include <optional>
#include <string>
#include <vector>

namespace qel {

struct ManagerOptions {
    bool keepAlive = false;
    int verbose = 0;
    int debugCount = 0;
    std::optional<std::string> installDir;
    std::vector<std::string> passOn;
};

ManagerOptions parseManagerOptions(int argc, const char* const* argv);

}  // namespace qel
