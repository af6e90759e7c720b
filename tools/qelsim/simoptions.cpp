/*
 * Parses the command line in one pass, starting from the defaults in SimOptions; the first
 * argument that doesn't fit ends it with an empty result. Options and the script may come in any
 * order, and a repeated option overwrites the earlier value.
 */
#include "tools/qelsim/simoptions.h"

#include <cmath>
#include <cstdlib>

namespace qel::qelsim {

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    bool haveScript = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option in last place has no value, fails this test and falls through to the refusal.
        if (args[i] == "--time-limit" && i + 1 < args.size()) {
            char* end = nullptr;
            options.timeLimit = std::strtod(args[++i].c_str(), &end);
            if (args[i].empty() || *end || !std::isfinite(options.timeLimit) || options.timeLimit <= 0) return std::nullopt;
        } else if (args[i] == "--transcript-limit" && i + 1 < args.size()) {
            char* end = nullptr;
            const std::string& text = args[++i];
            options.transcriptLimit = std::strtoull(text.c_str(), &end, 10);
            // strtoull would take "-1" and wrap it to a huge limit, so the sign is refused.
            if (text.empty() || *end || text[0] == '-') return std::nullopt;
        } else if (args[i] == "--portmapper" && i + 1 < args.size()) {
            char* end = nullptr;
            const std::string& text = args[++i];
            const long port = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end || port < 0 || port > 65535) return std::nullopt;
            options.portmapper = static_cast<int>(port);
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
