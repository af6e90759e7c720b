/*
 * Reads the command line into ProgramOptions and works out the file names that an operand stands
 * for. The two functions share no state; a bad command line or extension is reported through a
 * flag in the result.
 */
#include "tools/xoidc/options.h"

#include <string_view>

namespace qel::xoidc {

namespace {

constexpr std::string_view kFlags = "adswqWgv";
constexpr std::string_view kWithArgument = "ormc";

bool isSeparator(char c) { return c == '/' || c == ':' || c == '\\'; }

}  // namespace

ProgramOptions readOptions(const std::vector<std::string>& args) {
    ProgramOptions o;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        // The first word that isn't an option ends the scan, so "meter -q" leaves two operands and
        // is a usage error. A lone "-" counts as an operand.
        if (a.size() < 2 || a[0] != '-') break;
        for (std::size_t k = 1; k < a.size(); ++k) {
            const char c = a[k];
            if (kWithArgument.find(c) != std::string_view::npos) {
                std::string value;
                // The rest of the word is the argument, otherwise the next word is: "-sofoo" sets
                // -s and the folder "foo", just like "-s -o foo".
                if (k + 1 < a.size()) {
                    value = a.substr(k + 1);
                } else if (i + 1 < args.size()) {
                    value = args[++i];
                } else {
                    o.usageError = true;
                    break;
                }
                if (c == 'o') o.outputDir = value;
                // Leaves the letter loop, since the rest of this word was the argument. Those of
                // r, m and c are consumed and dropped.
                break;
            }
            if (kFlags.find(c) == std::string_view::npos) {
                o.usageError = true;
                continue;
            }
            switch (c) {
            case 's': o.debugMarkers = true; break;
            case 'w': ++o.warningLevel; break;
            case 'W': --o.warningLevel; break;
            case 'q': o.quiet = true; break;
            case 'g': o.listNames = true; break;
            case 'v': o.verbose = true; break;
            default: break;  // -a and -d are counted and change nothing
            }
        }
    }
    if (args.size() - i != 1) {
        o.usageError = true;
    } else {
        o.source = args[i];
    }
    return o;
}

DriverFiles driverFiles(const std::string& operand, const std::string& outputDir) {
    DriverFiles f;
    std::size_t dirEnd = 0;
    for (std::size_t i = 0; i < operand.size(); ++i) {
        if (isSeparator(operand[i])) dirEnd = i + 1;
    }
    const std::string dir = operand.substr(0, dirEnd);
    const std::size_t dot = operand.rfind('.');
    // A dot within a folder name is no extension: in "v1.2/meter" the dot is at 2 and dirEnd is 5,
    // so the source becomes "v1.2/meter.id".
    const bool hasExtension = dot != std::string::npos && dot >= dirEnd;
    f.base = operand.substr(dirEnd, (hasExtension ? dot : operand.size()) - dirEnd);
    std::string extension = hasExtension ? operand.substr(dot) : std::string();
    if (extension.empty()) extension = ".id";
    f.validExtension = extension == ".id" || extension == ".ID";
    f.source = dir + f.base + extension;
    f.output = outputDir;
    // "out" and "out/" both give "out/meter.cid".
    if (f.output.empty() || !isSeparator(f.output.back())) f.output += '/';
    f.output += f.base + ".cid";
    return f;
}

}  // namespace qel::xoidc
