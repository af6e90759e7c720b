#pragma once

// The control socket: tests read the transcript and ask for faults, delays and service
// requests, one line per request, answered by lines ending in OK or by one ERROR line.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/qelsim/eventloop.h"

namespace qel::qelsim {

class Instrument;
class Transcript;

class Control : public Source {
public:
    // lock(instrument, on): another link takes or gives up the instrument's VXI-11 lock.
    Control(std::vector<std::unique_ptr<Instrument>>& instruments, Transcript& transcript,
            std::function<void(Instrument&, bool)> lock);
    ~Control() override;
    int port() const { return port_; }

    void watch(std::vector<pollfd>& fds) override;
    void ready(const pollfd& fd) override;

    // vxi(mainframe, la, kind, value): a VXI interrupt; false when there is no such device.
    void onVxiInterrupt(std::function<bool(const std::string&, int, int, std::int32_t)> vxi) { vxi_ = std::move(vxi); }

    // The answer to one request line.
    std::string answer(const std::string& line);

private:
    struct Connection {
        int fd;
        std::string in, out;
    };

    Instrument* find(const std::string& name) const;

    std::vector<std::unique_ptr<Instrument>>& instruments_;
    Transcript& transcript_;
    std::function<void(Instrument&, bool)> lock_;
    std::function<bool(const std::string&, int, int, std::int32_t)> vxi_;
    int port_ = 0;  // set by the listener's initialiser, so declared before it
    int listener_ = -1;
    std::vector<Connection> connections_;
};

}  // namespace qel::qelsim
