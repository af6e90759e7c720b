#include "app/qelentry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/qelmain.h"
#include "app/viewclasses.h"
#include "engine/engineinstall.h"
#include "expr/constantformula.h"
#include "extcall/comobjrec.h"
#include "model/ipfiler.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "textio/iotransbuilder.h"
#include "toolkit/headlesstables.h"
#include "toolkit/toolkithooks.h"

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

// The words that redirect the process, taken out before the main routine sees the rest.
struct Redirections {
    std::optional<std::string> in, out, err, home;
    bool runOnly = false;
};

bool takePrefixed(std::string_view word, std::string_view prefix, std::optional<std::string>& into) {
    if (!word.starts_with(prefix)) return false;
    into = std::string(word.substr(prefix.size()));
    return true;
}

std::vector<std::string> takeRedirections(int argc, const char* const* argv, Redirections& r) {
    std::vector<std::string> passed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (takePrefixed(w, "-exitfile:", exitFileName) || takePrefixed(w, "-stdin:", r.in) ||
            takePrefixed(w, "-stdout:", r.out) || takePrefixed(w, "-stderr:", r.err) ||
            takePrefixed(w, "-homeDir:", r.home))
            continue;
        if (w == "-runonly") r.runOnly = true;
        passed.emplace_back(w);
    }
    return passed;
}

// A standard descriptor the caller left closed would go to the first file the system
// opens, which would then be read and written as that stream: it gets the null device.
void openClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd)
        // A new descriptor is the lowest free one, which is this one.
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

// Streams not named stay those the process inherited.
void reopenStreams(const Redirections& r) {
    if (r.out && std::freopen(r.out->c_str(), "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (r.err && std::freopen(r.err->c_str(), "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (r.in) (void)!std::freopen(r.in->c_str(), "r", stdin);
}

// The install functions of the layers linked in, lowest layer first.
void installLayers() {
    registerProgramClasses();
    msgStartRuntime(0, 0);
    toolkitInstallHooks();
    installSavedValueFormulas();
    installTransactions();
    IPFiler::bindClasses(viewClassNamed);
    installEngine();
    comObjInstallHooks();
}

}  // namespace
}  // namespace qel

extern "C" __attribute__((visibility("default"))) int qelEntry(int editionNumber, int argc, const char* const* argv) {
    using namespace qel;
    openClosedStandardStreams();
    Redirections r;
    const std::vector<std::string> words = takeRedirections(argc, argv, r);
    edition = editionNumber;
    sc_seteditionglobals();
    if (r.runOnly) runOnly = true;
    char dir[4096] = "";
    installDir = sc_strassign(installDir, sc_getinstalldir(edition, dir, sizeof dir));
    if (r.home) homeDir = sc_strassign(homeDir, r.home->c_str());
    std::atexit(writeExitFile);
    reopenStreams(r);
    installLayers();
    const MainResult result = qelMain(words);
    freeHeadlessTables();
    if (!result.endedByUsage) exitStatus = result.status;
    std::fflush(stdout);
    return result.status;
}
