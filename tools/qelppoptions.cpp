/*
 * Turns the command-line arguments into options, walking each argument by character because one
 * may hold several items. The first name found becomes the input and the second the output.
 */
#include "tools/qelppoptions.h"

namespace qel {

std::optional<QelppOptions> parseQelppArguments(std::span<const std::string> args) {
    QelppOptions options;
    for (const std::string& arg : args) {
        for (std::size_t i = 0; i < arg.size();) {
            const char c = arg[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '-') {
                if (i + 1 == arg.size() || arg[i + 1] != 'p')
                    return std::nullopt;
                options.indent = false;
                i += 2;
            } else {
                // Takes blanks along with the name: the single argument "-p my file.qel" turns
                // indentation off and names "my file.qel".
                std::string name = arg.substr(i);
                if (!options.input)
                    options.input = std::move(name);
                else if (!options.output)
                    options.output = std::move(name);
                else
                    return std::nullopt;
                break;
            }
        }
    }
    return options;
}

}  // namespace qel
