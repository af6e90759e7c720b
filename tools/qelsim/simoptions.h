#pragma once

// qelsim's command line: [--time-limit SECONDS] [--transcript-limit BYTES]
// [--portmapper PORT] SCRIPT.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qel::qelsim {

struct SimOptions {
    std::string script;
    double timeLimit = 600;  // seconds
    std::size_t transcriptLimit = 16 * 1024 * 1024;  // bytes
    int portmapper = -1;  // the port mapper's port: -1 none, 0 any free one
};

// Empty for a command line it does not take (no script, two scripts, a bad limit).
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args);

}  // namespace qel::qelsim
