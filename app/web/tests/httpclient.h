#pragma once

// Tests' side of the daemon: a daemon on a thread of the test, and raw requests to it.

#include <string>
#include <thread>

namespace qel {

// The daemon on a thread, serving until the object ends.
class DaemonThread {
public:
    explicit DaemonThread(int port);
    ~DaemonThread();
    int port() const { return port_; }

private:
    int port_;
    std::thread thread_;
};

struct RawReply {
    std::string text;  // everything the server sent
    int status = 0;    // from the status line; 0 without one
    std::string header(const std::string& name) const;
    std::string body() const;
};

// Sends the bytes (after pauseSeconds, the rest of them only after the first part when
// split is not npos) and reads to the end.
RawReply exchange(int port, const std::string& request, std::size_t split = std::string::npos,
                  double pauseSeconds = 0);

}  // namespace qel
