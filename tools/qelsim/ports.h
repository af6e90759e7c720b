#pragma once

// The byte-stream ports of instruments: a pseudo-terminal standing for a serial line,
// and a loopback TCP listener whose every connection talks to the instrument.

#include <memory>
#include <string>
#include <vector>

#include "tools/qelsim/eventloop.h"
#include "tools/qelsim/streamlink.h"

namespace qel::qelsim {

class Instrument;
class Transcript;

class PtyPort : public Source {
public:
    // Raises std::system_error when no pseudo-terminal can be had.
    PtyPort(Instrument& instrument, Transcript& transcript);
    ~PtyPort() override;
    // The slave side, which clients open.
    const std::string& path() const { return path_; }

    void watch(std::vector<pollfd>& fds) override { link_->watch(fds); }
    void ready(const pollfd& fd) override { link_->ready(fd); }
    Clock::time_point due() const override { return link_->due(); }
    void tick(Clock::time_point now) override { link_->tick(now); }

private:
    std::unique_ptr<StreamLink> link_;
    // Held open so that the line keeps its raw mode and the master never reads as hung up.
    int slave_ = -1;
    std::string path_;
};

class TcpPort : public Source {
public:
    // Listens on 127.0.0.1 at an ephemeral port; raises std::system_error.
    TcpPort(Instrument& instrument, Transcript& transcript);
    ~TcpPort() override;
    int port() const { return port_; }

    void watch(std::vector<pollfd>& fds) override;
    void ready(const pollfd& fd) override;
    Clock::time_point due() const override;
    void tick(Clock::time_point now) override;

private:
    Instrument& instrument_;
    Transcript& transcript_;
    int port_ = 0;  // set by the listener's initialiser, so declared before it
    int listener_ = -1;
    std::vector<std::unique_ptr<StreamLink>> links_;
};

// A TCP listener on 127.0.0.1 at port (0: an ephemeral one): its descriptor, the port
// into port. Raises std::system_error.
int listenLoopback(int& port);

}  // namespace qel::qelsim
