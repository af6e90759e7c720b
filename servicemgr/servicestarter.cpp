/*
 * Finds the program for a service, builds its command line and spawns it. forkService() takes the
 * path and working folder from findServiceProgram(), puts the path ahead of the words of
 * serviceArguments(), and answers success once the spawn has worked, without waiting for the
 * service. An empty path is the sign that no program was found.
 */
#include "servicemgr/servicestarter.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "runtime/scinstall.h"
#include "servicemgr/smlog.h"
#include "values/remotecodes.h"

extern char** environ;

namespace qel {

namespace {

namespace fs = std::filesystem;

// The order counts twice: it is the order of search, and edition 1 pairs with the first name,
// edition 2 with the second.
const char* const programNames[] = {"qel", "qelrun"};

// A directory that may be entered also passes the X_OK test, so directories are ruled out
// separately.
bool isProgram(const fs::path& path) { return ::access(path.c_str(), X_OK) == 0 && !fs::is_directory(path); }

std::string editionFolder(std::int32_t edition) {
    // Zeroed, so that the answer is an empty text if nothing is written; the caller then skips
    // this edition.
    char buffer[4096] = {0};
    sc_getinstalldir(edition, buffer, sizeof buffer);
    return buffer;
}

// A bare name looked for beside the manager, in the current folder, then on PATH.
std::string searchBareName(const char* name) {
    std::vector<fs::path> folders;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) folders.push_back(self.parent_path());
    folders.push_back(fs::current_path(ec));
    if (const char* path = std::getenv("PATH")) {
        std::string list = path;
        // Empty entries are skipped. "/a::/b" gives "/a" from 0 to 2, nothing at 3, and "/b" from
        // 4 to 6; start then becomes 7, past the size of 6, and the loop ends.
        for (std::size_t start = 0; start <= list.size();) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            if (end > start) folders.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const fs::path& folder : folders)
        if (!folder.empty() && isProgram(folder / name)) return (folder / name).string();
    return {};
}

}  // namespace

// A given install folder rules out the edition folders, but not the final search by bare name.
// workingDir keeps the last folder tried even when the program is then found elsewhere.
ServiceProgram findServiceProgram(const ManagerOptions& options) {
    ServiceProgram found;
    if (options.installDir) {
        found.workingDir = *options.installDir;
        for (const char* name : programNames)
            if (isProgram(fs::path(*options.installDir) / name)) {
                found.path = (fs::path(*options.installDir) / name).string();
                return found;
            }
    } else {
        for (std::int32_t edition : {1, 2}) {
            const std::string folder = editionFolder(edition);
            if (folder.empty()) continue;
            found.workingDir = folder;
            if (isProgram(fs::path(folder) / programNames[edition - 1])) {
                found.path = (fs::path(folder) / programNames[edition - 1]).string();
                return found;
            }
        }
    }
    for (const char* name : programNames)
        if (std::string path = searchBareName(name); !path.empty()) {
            found.path = path;
            return found;
        }
    return found;
}

std::vector<std::string> serviceArguments(const ManagerOptions& options, const std::string& clientAddress,
                                          std::uint16_t port) {
    std::vector<std::string> words{"-nologo"};
    if (options.installDir) words.insert(words.end(), {"-d", *options.installDir});
    // A count of 3 gives the single word "-xxx"; 0 adds no word.
    if (options.debugCount > 0) words.push_back("-" + std::string(static_cast<std::size_t>(options.debugCount), 'x'));
    words.insert(words.end(), options.passOn.begin(), options.passOn.end());
    // The client's address and port directly follow "-s2" and come last, after the words passed on
    // from the manager's options.
    words.insert(words.end(), {"-s2", clientAddress, std::to_string(port)});
    return words;
}

std::int32_t forkService(const ManagerOptions& options, const std::string& clientAddress, std::uint16_t port,
                         const ManagerLog& log) {
    const ServiceProgram program = findServiceProgram(options);
    if (program.path.empty()) {
        log.line("qeltest or qelrunonly was not found.");
        return +RemoteStatus::serviceNotStarted;
    }
    std::vector<std::string> words = serviceArguments(options, clientAddress, port);
    words.insert(words.begin(), program.path);
    if (options.verbose) {
        std::string line;
        for (const std::string& w : words) line += w + " ";
        log.line("forkService() arguments that will be passed to QEL:");
        log.line(line);
    }
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change or go away until the spawn
    // is done.
    for (std::string& w : words) argv.push_back(w.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, and the signals the manager ignores back at their defaults.
    sigset_t defaults;
    // Ignored signals stay ignored across an exec, so without this set the service would start
    // with the manager's ignored SIGCHLD.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The group and the signal set take effect only through these flags; group 0 means a new group
    // numbered by the child's own pid.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the folder in the child only; the manager stays where it is.
    if (!program.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, program.workingDir.c_str());
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so the messages below use failed and not errno.
    const int failed = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed) {
        char text[64];
        std::snprintf(text, sizeof text, "System error code: 0x%x (%d)", failed, failed);
        log.line(text);
        log.line(std::string("System error message: ") + std::strerror(failed));
        return +RemoteStatus::serviceNotStarted;
    }
    return +RemoteStatus::success;
}

}  // namespace qel
