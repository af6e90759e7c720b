#pragma once

// Test helper: the service manager qelsm running on a free loopback port, its
// configuration and log in a folder of its own, and an install folder for the programs
// it starts. It ends (SIGTERM) when the helper goes.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"

extern char** environ;

namespace qel {

class ManagerProcess {
public:
    // Starts qelsm with -d and the install folder, then the words given; installs, when
    // named, a program into the install folder (a link named as the file it points at,
    // or the name given). The configuration holds the port, the log and moreConfig.
    ManagerProcess(const std::string& qelsm, const std::vector<std::string>& words,
                   const std::string& program = "", const std::string& programName = "",
                   const std::string& moreConfig = "")
        : port_(freePort()) {
        namespace fs = std::filesystem;
        fs::create_directories(folder_.file("config/qel"));
        fs::create_directories(installDir());
        if (!program.empty())
            fs::create_symlink(program, installDir() + "/" +
                                            (programName.empty() ? fs::path(program).filename().string() : programName));
        folder_.write("config/qel/qelsm.conf",
                      "port " + std::to_string(port_) + "\nlog " + logPath() + "\n" + moreConfig);
        std::vector<std::string> args{qelsm, "-d", installDir()};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const ScopedEnv config("XDG_CONFIG_HOME", folder_.file("config").c_str());
        ::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ);
    }
    ~ManagerProcess() {
        if (exitStatus(std::chrono::milliseconds(0)) == running) {
            ::kill(pid_, SIGTERM);
            exitStatus(std::chrono::seconds(10));
        }
    }
    ManagerProcess(const ManagerProcess&) = delete;
    ManagerProcess& operator=(const ManagerProcess&) = delete;

    int port() const { return port_; }
    std::string installDir() const { return folder_.file("install"); }
    std::string logPath() const { return folder_.file("qelsm.log"); }
    const TempFolder& folder() const { return folder_; }

    // Waits until the manager listens, or ended: a first start under the sanitizers on a
    // busy machine can take many seconds, so only a minute ends the wait. A probe that
    // connected and said nothing would end the manager, and a taken port is not yet a
    // listening one (a client between the two is refused), so this reads the kernel's table.
    void awaitListening() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!listening() && std::chrono::steady_clock::now() < end &&
               exitStatus(std::chrono::milliseconds(0)) == running)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    static constexpr int running = -2;
    // The manager's exit status once it ended within the wait, else running.
    int exitStatus(std::chrono::milliseconds wait) const {
        if (status_ != running) return status_;
        const auto end = std::chrono::steady_clock::now() + wait;
        do {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < end);
        return running;
    }

private:
    // Whether an IPv4 socket listens on the port (state 0A in /proc/net/tcp).
    bool listening() const {
        std::FILE* table = std::fopen("/proc/net/tcp", "r");
        if (!table) return false;
        char line[512];
        bool found = false;
        while (!found && std::fgets(line, sizeof line, table)) {
            unsigned localPort = 0, state = 0;
            found = std::sscanf(line, " %*d: %*x:%x %*x:%*x %x", &localPort, &state) == 2 &&
                    localPort == static_cast<unsigned>(port_) && state == 0x0A;
        }
        std::fclose(table);
        return found;
    }

    TempFolder folder_;
    int port_;
    pid_t pid_ = -1;
    mutable int status_ = running;  // kept once the manager is reaped
};

}  // namespace qel
