#pragma once

// qelsim's command line: [--time-limit SECONDS] SCRIPT.

#include <optional>
#include <string>
#include <vector>

namespace qel::qelsim {

struct SimOptions {
    std::string script;
    double timeLimit = 600;  // seconds
};

// Empty for a command line it does not take (no script, two scripts, a bad limit).
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args);

}  // namespace qel::qelsim
