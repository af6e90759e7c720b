#pragma once

// What the VXI-11 server's files share: a call held until it can be answered, and the
// reply to it.

#include <rpc/rpc.h>

#include <string>

#include "tools/qelsim/vxi11server.h"

namespace qel::qelsim {

// A core or abort channel call, held until it can be answered.
struct Vxi11Server::Call {
    SVCXPRT* xprt = nullptr;
    int fd = -1;
    u_long procedure = 0;
    long lid = 0;
    long flags = 0;
    Clock::time_point lockDeadline, ioDeadline;
    std::string data;  // written bytes, command data, the device of a new link
    unsigned long requestSize = 0;
    char termChar = 0;
    long command = 0;
    bool networkOrder = true;
    // The client's interrupt channel.
    unsigned port = 0;
    u_long program = 0, version = 0;
    bool enable = false;  // lockDevice of a new link
    std::string collected;  // read before the time-out
    bool addressed = false;
    bool done = false;
    // When it next needs trying without any descriptor ready.
    Clock::time_point wake = Clock::time_point::max();
};

// The link name of the gateway's bus interface, and its address in a Link; the address
// of a link to an instrument of its own.
inline constexpr const char* interfaceName = "gpib0";
inline constexpr int interfaceAddress = -2;
inline constexpr int directAddress = -1;
// The holder of a lock taken through the control socket: a link of no client.
inline constexpr long otherLink = -1;
inline constexpr unsigned long maxReceiveSize = 1 << 20;

// rpcgen's routines and xdr_void have their own signatures; the server API takes them all
// as xdrproc_t.
template <class Routine>
xdrproc_t asXdr(Routine routine) {
    return reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(routine));
}

template <class Result>
void reply(SVCXPRT* xprt, xdrproc_t xdr, Result result) {
    svc_sendreply(xprt, xdr, reinterpret_cast<caddr_t>(&result));
}

}  // namespace qel::qelsim
