#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/prettyprinter.h"
#include "tools/qelppoptions.h"

namespace {

int couldntOpen(const std::string& name) {
    std::fprintf(stderr, "Couldn't open %s\n", name.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto options = qel::parseQelppArguments(args);
    if (!options) {
        std::fputs("Usage: qelpp input.qel output.qel\n", stderr);
        std::fputs("  or   qelpp <input.qel >output.qel\n", stderr);
        return 1;
    }
    // Checked before anything is opened: opening the output would truncate the input.
    if (options->input && options->output && *options->input == *options->output) {
        std::fputs("Can't use same input and output file\n", stderr);
        return 1;
    }

    std::ifstream inFile;
    if (options->input) {
        inFile.open(*options->input);
        if (!inFile)
            return couldntOpen(*options->input);
    }
    std::ofstream outFile;
    if (options->output) {
        outFile.open(*options->output);
        if (!outFile)
            return couldntOpen(*options->output);
    }

    qel::PrettyPrinter(options->indent)
        .run(options->input ? inFile : std::cin, options->output ? outFile : std::cout);
    return 0;
}
