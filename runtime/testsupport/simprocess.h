#pragma once

// Test helper: a running instrument simulator (qelsim) for one fixture. It starts the
// program on a script, reads its READY line, answers the line's values, sends control
// requests, and ends the process (closing its standard input) when it goes.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qel {

// A TCP connection to 127.0.0.1:port, -1 when it cannot be made.
inline int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// A loopback port that was free a moment ago.
inline int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t len = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
    ::close(fd);
    return ntohs(at.sin_port);
}

class SimProcess {
public:
    // Starts program with args; ready() tells whether its READY line came.
    SimProcess(const std::string& program, const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
        readyLine_ = line(output_);
        std::istringstream tokens(readyLine_);
        std::string token;
        tokens >> token;
        if (token != "READY") return;
        while (tokens >> token)
            if (const auto eq = token.find('='); eq != std::string::npos) values_[token.substr(0, eq)] = token.substr(eq + 1);
    }
    ~SimProcess() {
        if (pid_ > 0 && !waited_) {
            closeInput();
            // A simulator that does not end by itself would hang the suite.
            pollfd none{output_, POLLIN, 0};
            if (::poll(&none, 1, 5000) == 0) ::kill(pid_, SIGKILL);
            wait();
        }
        if (output_ >= 0) ::close(output_);
        if (control_ >= 0) ::close(control_);
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return !values_.empty(); }
    const std::string& readyLine() const { return readyLine_; }
    // A value of the READY line ("" when absent), or it as a port number.
    std::string value(const std::string& key) const {
        const auto found = values_.find(key);
        return found == values_.end() ? "" : found->second;
    }
    int port(const std::string& key) const { return std::atoi(value(key).c_str()); }
    pid_t pid() const { return pid_; }

    // Sends one request line on the control socket and answers the reply, up to and
    // with its final OK or ERROR line.
    std::string control(const std::string& request) {
        if (control_ < 0) control_ = connectLoopback(port("control"));
        const std::string text = request + "\n";
        if (::write(control_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "";
        std::string reply;
        for (;;) {
            const std::string next = line(control_);
            if (next.empty()) return reply;
            reply += next + "\n";
            if (next == "OK" || next.rfind("ERROR", 0) == 0) return reply;
        }
    }

    void closeInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    // The exit status (-1 when it did not exit normally).
    int wait() {
        int status = 0;
        if (!waited_ && ::waitpid(pid_, &status, 0) == pid_) {
            waited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return status_;
    }

private:
    // One line without its line feed; "" at the end of the data.
    static std::string line(int fd) {
        std::string text;
        char c = 0;
        while (::read(fd, &c, 1) == 1 && c != '\n') text += c;
        return text;
    }

    pid_t pid_ = -1;
    int input_ = -1, output_ = -1, control_ = -1;
    bool waited_ = false;
    int status_ = -1;
    std::string readyLine_;
    std::map<std::string, std::string> values_;
};

}  // namespace qel
