#include "app/qelentry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/installlayers.h"
#include "app/qelmain.h"
#include "app/startoptions.h"
#include "extcall/compiledservices.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "toolkit/headlesstables.h"

namespace qel {
namespace {

// The main routine's result; 255 until it returns, so an early end writes 255.
int exitStatus = 255;
std::optional<std::string> exitFileName;

void writeExitFile() {
    if (!exitFileName) return;
    if (std::FILE* f = std::fopen(exitFileName->c_str(), "w")) {
        std::fprintf(f, "%d\n", exitStatus);
        std::fclose(f);
    }
}

// A standard descriptor the caller left closed would go to the first file the system
// opens, which would then be read and written as that stream: it gets the null device.
void openClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd)
        // A new descriptor is the lowest free one, which is this one.
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

// Streams not named stay those the process inherited.
void reopenStreams(const EntryOptions& e) {
    if (e.output && std::freopen(e.output->c_str(), "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (e.errors && std::freopen(e.errors->c_str(), "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (e.input) (void)!std::freopen(e.input->c_str(), "r", stdin);
}

}  // namespace
}  // namespace qel

extern "C" __attribute__((visibility("default"))) int qelEntry(int editionNumber, int argc, const char* const* argv) {
    using namespace qel;
    // Before anything can load a compiled function that calls back.
    installCompiledFunctionServices();
    openClosedStandardStreams();
    const EntryOptions entry = takeEntryOptions(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    exitFileName = entry.exitFile;
    edition = editionNumber;
    sc_seteditionglobals();
    if (entry.runOnly) runOnly = true;
    char dir[4096] = "";
    installDir = sc_strassign(installDir, sc_getinstalldir(edition, dir, sizeof dir));
    if (entry.homeDir) homeDir = sc_strassign(homeDir, entry.homeDir->c_str());
    std::atexit(writeExitFile);
    reopenStreams(entry);
    installLayers();
    const MainResult result = qelMain(entry.passed);
    freeHeadlessTables();
    if (!result.endedByUsage) exitStatus = result.status;
    std::fflush(stdout);
    return result.status;
}
