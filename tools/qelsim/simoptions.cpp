#include "tools/qelsim/simoptions.h"

#include <cmath>
#include <cstdlib>

namespace qel::qelsim {

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    bool haveScript = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--time-limit" && i + 1 < args.size()) {
            char* end = nullptr;
            options.timeLimit = std::strtod(args[++i].c_str(), &end);
            if (args[i].empty() || *end || !std::isfinite(options.timeLimit) || options.timeLimit <= 0) return std::nullopt;
        } else if (!haveScript && !args[i].starts_with("-")) {
            options.script = args[i];
            haveScript = true;
        } else {
            return std::nullopt;
        }
    }
    if (!haveScript) return std::nullopt;
    return options;
}

}  // namespace qel::qelsim
