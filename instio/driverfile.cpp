/*
 * Turns a configured ID file name into driver records. The name is tried as given and then among
 * the installed drivers; a source is compiled into a .cid file beside it when that one is missing
 * or not newer, and the compiled bytes go to CidImage::read. Compiling blocks until the child
 * process ends, and a failure at any step is raised as an error instead of giving an empty image.
 */
#include "instio/driverfile.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pushedcursor.h"
#include "toolkit/statusbar.h"

// POSIX leaves this declaration to the program; the compiler inherits this environment.
extern char** environ;

namespace qel {

namespace {

namespace fs = std::filesystem;

bool exists(const std::string& path) {
    // With the error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string installed(const char* name, InstallKind kind) {
    const OwnedBlock<char> path(sc_installpath(name, kind));
    return path ? path.get() : "";
}

[[noreturn]] void cannotOpen(const std::string& name, int err) {
    errAddInfo("Attempting to load ID File");
    errNumberWithStr(errErrnoToNumber(err), name.c_str());
}

// A compiled file older than its source, or as old, is built again.
bool stale(const std::string& source, const std::string& compiled) {
    std::error_code ec;
    const auto built = fs::last_write_time(compiled, ec);
    // A compiled file that does not exist yet ends here, which is what starts the first build.
    if (ec) return true;
    const auto edited = fs::last_write_time(source, ec);
    return ec || built <= edited;
}

// The compiler's exit status, or -1 when it could not run or ended by a signal.
int runCompiler(const std::string& compiler, const std::string& folder, const std::string& file) {
    std::vector<std::string> args = {compiler, "-g", file};
    // Points into the strings of args, which must stay unchanged until the spawn; the list has to
    // end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes folder in the child only. The compiler is given a bare file name, so it must start
    // where the source is.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    // Returns the error number itself. No shell is involved, so a file name with spaces stays one
    // argument.
    const int failed = ::posix_spawn(&pid, compiler.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait while the compiler still runs, so the wait is taken up
    // again.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string compiledDriverName(const std::string& found) {
    const std::size_t slash = found.rfind('/');
    const std::size_t dot = found.rfind('.');
    // A dot in a folder name is no extension: "a.b/meter" gives "a.b/meter.cid", and "meter.id"
    // gives "meter.cid". A compiled name comes back unchanged, by which loadDriverFile knows there
    // is nothing to build.
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasDot && (found.compare(dot, std::string::npos, ".cid") == 0 || found.compare(dot, std::string::npos, ".CID") == 0))
        return found;
    return (hasDot ? found.substr(0, dot) : found) + ".cid";
}

namespace {

// While the compiler runs the user sees what is parsed, the read-file cursor and a window
// that takes no input; all put back however the compile ends.
class CompilingShown {
public:
    explicit CompilingShown(const std::string& source) {
        StatusBar::displayStr(("Parsing ASCII ID from " + source).c_str());
    }
    ~CompilingShown() { StatusBar::displayReady(); }
    CompilingShown(const CompilingShown&) = delete;
    CompilingShown& operator=(const CompilingShown&) = delete;
};

class ModalWhileWaiting {
public:
    // The display driver is kept, so the same one is released even if currentDispDriver changes
    // meanwhile; it may be nil.
    ModalWhileWaiting() : driver_(currentDispDriver) {
        if (driver_) driver_->setModalBehavior();
    }
    ~ModalWhileWaiting() {
        if (driver_) driver_->clearModalBehavior();
    }
    ModalWhileWaiting(const ModalWhileWaiting&) = delete;
    ModalWhileWaiting& operator=(const ModalWhileWaiting&) = delete;

private:
    DispDriver* driver_;
};

}  // namespace

// The compiler is not told the name in compiled: it has to write there by its own rule, from the
// source name.
void compileDriver(const std::string& source, const std::string& compiled) {
    const CompilingShown shown(source);
    const PushedCursor cursor(readFileCursor);
    const std::string compiler = installed("xoidc", installRoot);
    if (!exists(compiler)) errNumberWithStrStr(810, "ID Compiler 'xoidc' not found, ", "cannot parse ASCII ID");
    const std::size_t slash = source.rfind('/');
    // "meter.id" runs in ".", "/meter.id" in "/" and "/a/b/meter.id" in "/a/b".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : source.substr(0, slash);
    const std::string file = slash == std::string::npos ? source : source.substr(slash + 1);
    int status = 0;
    {
        // The block ends the modal state before an error is raised below.
        const ModalWhileWaiting modal;
        status = runCompiler(compiler, folder, file);
    }
    if (status != 0) {
        std::error_code ignored;
        // A partly written file would be newer than its source and pass for up to date at the next
        // load.
        fs::remove(compiled, ignored);
        errNumberWithStr(810, "ID Parsing Errors");
    }
}

CidImage loadDriverFile(const std::string& configured, const char* deviceName) {
    std::string found = configured;
    if (!exists(found)) {
        found = installed(configured.c_str(), installDrivers);
        if (found.empty() || !exists(found)) cannotOpen(configured, ENOENT);
    }
    const std::string compiled = compiledDriverName(found);
    if (compiled != found && stale(found, compiled)) compileDriver(found, compiled);
    std::ifstream in(compiled, std::ios::binary);
    if (!in) cannotOpen(compiled, errno ? errno : ENOENT);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CidImage::read(bytes, deviceName);
}

}  // namespace qel
