#pragma once

#include <string>
#include <vector>

namespace qel::xoidc {

// The compiler's command line: option letters as the standard option scanner reads them
// ("adswqWgvo:r:m:c:"), then exactly one operand.
struct ProgramOptions {
    bool usageError = false;  // an unknown letter, a missing argument or not one operand
    bool quiet = false;       // -q: no banner
    bool verbose = false;     // -v
    bool debugMarkers = false;  // -s
    bool listNames = false;     // -g
    int warningLevel = 1;       // -w raises it, -W lowers it
    std::string outputDir = ".";
    std::string source;  // the operand as given
};

ProgramOptions readOptions(const std::vector<std::string>& args);

// The file names an operand stands for: "meter" reads meter.id; the output is the base
// name with ".cid" in the output folder. Only ".id" and ".ID" are driver sources.
struct DriverFiles {
    std::string source;
    std::string output;
    std::string base;
    bool validExtension = true;
};

DriverFiles driverFiles(const std::string& operand, const std::string& outputDir);

}  // namespace qel::xoidc
