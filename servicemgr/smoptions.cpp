/*
 * Sorts the manager's arguments into flags, a debug count, an install folder and words to hand on.
 * One argument may hold several K, k or v flags, as in "-v -k"; the other forms use up the rest of
 * their argument.
 */
#include "servicemgr/smoptions.h"

#include <cstring>

namespace qel {

namespace {

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

}  // namespace

ManagerOptions parseManagerOptions(int argc, const char* const* argv) {
    ManagerOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* p = skipBlanks(argv[i]);
        while (*p == '-') {
            const char* option = p + 1;
            if ((*option == 'K' || *option == 'k') && (option[1] == '\0' || option[1] == ' ' || option[1] == '\t')) {
                options.keepAlive = true;
                p = skipBlanks(option + 1);
            } else if (*option == 'v' && (option[1] == '\0' || option[1] == ' ' || option[1] == '\t')) {
                ++options.verbose;
                p = skipBlanks(option + 1);
            } else if (*option == 'K' || *option == 'k' || *option == 'v') {
                break;  // a letter run on after a flag: the argument is ignored
            } else if (*option == 'x' && option[std::strspn(option, "x")] == '\0') {
                // "-xx" and "-x" together make 3; "-xy" fails the test and is handed on.
                options.debugCount += static_cast<int>(std::strlen(option));
                break;
            } else if (std::strcmp(option, "purify") == 0) {
                break;
            } else if (*option == 'd') {
                const char* dir = skipBlanks(option + 1);
                // The folder may be the next argument, which ++i uses up.
                if (*dir == '\0' && i + 1 < argc) dir = skipBlanks(argv[++i]);
                std::string text = dir;
                // A lone "/" is kept, since cutting it would leave no folder.
                if (!text.empty() && (text.back() == '\\' || text.back() == '/') && text.size() > 1) text.pop_back();
                // A -d with nothing after it names no folder.
                if (!text.empty()) options.installDir = text;
                break;
            } else {
                // Handed on whole, dash included: "-r prog.qel -iconic" stays one word.
                options.passOn.emplace_back(p);
                break;
            }
        }
    }
    return options;
}

}  // namespace qel
