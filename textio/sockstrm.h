#pragma once

// The stream of a socket object: an IOStream over a FarPeer, named by host, port and
// connect mode. Socket objects of one program that name the same endpoint share one
// stream and so one connection; the list lives from the first use in a run until
// closeAndRemovePaths at the run's end.

#include <cstdint>
#include <string>

#include "textio/iostream.h"

namespace qel {

class FarPeer;

class SockStrm : public IOStream {
    QEL_CLASS(SockStrm, IOStream)
public:
    Object* initialize() override;
    // The recorded stream for host (case ignored), port and mode, else a new one.
    static SockStrm* socketAt(const char* host, std::uint16_t port, std::int32_t mode);
    // Closes and frees every recorded stream.
    static void closeAndRemovePaths();

    // A new endpoint when there is none.
    SockStrm* openSocket();
    FarPeer* endpoint() const;
    const char* hostname() const { return host_.c_str(); }
    std::uint16_t portnumber() const { return port_; }
    std::int32_t connectmode() const { return mode_; }

private:
    std::string host_;
    std::uint16_t port_ = 0;
    std::int32_t mode_ = -1;
};

}  // namespace qel
