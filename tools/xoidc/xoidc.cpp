// xoidc: compiles a panel driver source (.id) into a compiled driver file (.cid).

#include <cerrno>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/outputfile.h"
#include "tools/xoidc/compiler.h"
#include "tools/xoidc/options.h"

namespace {

constexpr char kBanner[] =
    "Xo Instrument Driver Compiler  Version A.07.00\n"
    "Qel panel driver compiler: driver source in, compiled driver out\n";

// Carries out one run from the arguments to the finished file. Each program.error() leaves by
// throwing CompileError, so the lines after a check rely on it having passed.
int compile(int argc, char** argv) {
    using namespace qel::xoidc;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ProgramOptions options = readOptions(args);
    Diagnostics program(std::cerr, "");
    // Checked before the banner, so that a usage message stands alone even without -q.
    if (options.usageError) program.error(20, {argc > 0 ? argv[0] : "xoidc"});
    if (!options.quiet) std::cerr << kBanner;
    const DriverFiles files = driverFiles(options.source, options.outputDir);
    if (!files.validExtension) program.error(23);
    if (options.verbose) std::cerr << "Compiling the '" << files.base << "' driver...\n";

    std::ifstream in(files.source, std::ios::binary);
    if (!in) program.error(22, {files.source});
    std::ostringstream text;
    text << in.rdbuf();
    // The old compiled file stays as it was until the new one is whole.
    qel::OutputFile out;
    // Opened before compiling, so an output that cannot be created is reported without doing the
    // work first.
    if (!out.open(files.output)) program.error(4, {files.output});

    CompileOptions compileOptions;
    compileOptions.warningLevel = options.warningLevel;
    compileOptions.write.debugMarkers = options.debugMarkers;
    compileOptions.write.listNames = options.listNames;
    const Compiled compiled = compileDriver(text.str(), files.source, compileOptions, std::cerr);
    // Cleared so that after a failed commit errno cannot hold a value left over from an earlier
    // step.
    errno = 0;
    // The view borrows the compiled bytes, which have to live until commit() is done.
    const std::string_view bytes(reinterpret_cast<const char*>(compiled.cid.data()), compiled.cid.size());
    if (!out.commit(bytes)) program.error(3);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // The cause has been reported by the time the exception arrives, so only the closing line
        // is added here.
        return compile(argc, argv);
    } catch (const qel::xoidc::CompileError&) {
        std::cerr << "Parsing aborted.\n";
        return 1;
    }
}
