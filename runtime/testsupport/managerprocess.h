#pragma once

// Test helper: the service manager qelsm running on a free loopback port, its
// configuration and log in a folder of its own, and an install folder for the programs
// it starts. It ends (SIGTERM) when the helper goes.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

    // Waits until the port is taken. A probe that connected and said nothing would end the
    // manager, so this tries to bind the port instead.
    void awaitListening() const {
        for (int i = 0; i < 500; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_port = htons(static_cast<std::uint16_t>(port_));
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
            ::close(fd);
            if (!free) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static constexpr int running = -2;
    // The manager's exit status once it ended within the wait, else running.
    int exitStatus(std::chrono::milliseconds wait) {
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
    TempFolder folder_;
    int port_;
    pid_t pid_ = -1;
    int status_ = running;
};

}  // namespace qel
