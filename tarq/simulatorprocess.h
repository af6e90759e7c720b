#pragma once

// The instrument simulator as the peer of the library's tests and benchmarks (not part
// of the library): started on a script, it answers over a pseudo-terminal, TCP and
// VXI-11 (with its GPIB gateway); its control socket gives the transcript and sets
// faults. It ends when the object goes, or at kill(). The program provides qelsimPath().

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace qel {

const char* qelsimPath();

class Simulator {
public:
    explicit Simulator(const std::string& script) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) < 0 || ::pipe2(out, O_CLOEXEC) < 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execl(qelsimPath(), "qelsim", "--time-limit", "120", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != "READY") throw std::runtime_error("qelsim did not start: " + line);
        while (words >> word) {
            const std::size_t equals = word.find('=');
            values_[word.substr(0, equals)] = word.substr(equals + 1);
        }
    }
    ~Simulator() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // A value of the READY line ("vxi11", "pty.dvm" ...).
    std::string operator[](const std::string& key) const {
        const auto at = values_.find(key);
        return at == values_.end() ? "" : at->second;
    }

    // Sends one control request and answers the lines before "OK".
    std::string control(const std::string& request) const {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi((*this)["control"])));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
            ::close(s);
            throw std::runtime_error("no control socket");
        }
        const std::string line = request + "\n";
        if (::send(s, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            throw std::runtime_error("control request not sent");
        std::string answer;
        char buffer[4096];
        pollfd p{s, POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0) {
            const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
            if (answer.size() >= 3 && answer.compare(answer.size() - 3, 3, "OK\n") == 0) break;
            if (answer.rfind("ERROR", 0) == 0 && answer.back() == '\n') break;
        }
        ::close(s);
        if (answer.rfind("ERROR", 0) == 0) throw std::runtime_error(request + ": " + answer);
        return answer.substr(0, answer.size() - 3);
    }

    // Ends the simulator at once, as a crash would.
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::map<std::string, std::string> values_;
};

}  // namespace qel
