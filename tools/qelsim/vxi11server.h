#pragma once

// The VXI-11 server on libtirpc's server API: the core channel (links to instruments of
// their own, to the gateway's bus interface "gpib0" and to bus instruments "gpib0,N" or,
// at a secondary address, "gpib0,N,S"),
// the abort channel and, towards the client, the interrupt channel for service
// requests. A call that must wait (for an answer, a lock, a delay) is answered later from
// the event loop; its connection is not read meanwhile, as the client sends nothing more
// on it before the reply.

#include <rpc/rpc.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/qelsim/eventloop.h"
#include "tools/qelsim/gpibbus.h"

namespace qel::qelsim {

class Instrument;
class Transcript;

class Vxi11Server : public Source {
public:
    // Listens for the core and abort channels on 127.0.0.1, and with portmapper 0 or more
    // answers port mapper GETPORT calls (version 2) for the core channel on that port (0:
    // any free one); raises std::system_error.
    Vxi11Server(std::vector<std::unique_ptr<Instrument>>& instruments, Transcript& transcript, int portmapper = -1);
    ~Vxi11Server() override;
    int port() const { return corePort_; }
    int portmapperPort() const { return portmapperPort_; }

    // Another link takes (or gives up) the instrument's lock.
    void lockByOther(Instrument& instrument, bool on);
    // The instrument's service request rose: the links that enabled it are told.
    void serviceRequest(Instrument& instrument);

    void watch(std::vector<pollfd>& fds) override;
    void ready(const pollfd& fd) override;
    Clock::time_point due() const override;
    void tick(Clock::time_point now) override;

    struct Call;

private:
    struct Link {
        long id;
        std::string device;
        Instrument* instrument;  // null for the bus interface
        int address;             // bus address, or directAddress or interfaceAddress
        int secondary;           // its secondary bus address, -1: none
        int fd;                  // the core connection it came on
        std::string message;     // written, not yet ended
        bool srqEnabled = false;
        std::string srqHandle;
    };
    struct Interrupt {
        CLIENT* client;
        int socket;
    };

    static void dispatch(svc_req* request, SVCXPRT* xprt);
    void portmap(svc_req* request, SVCXPRT* xprt);
    void call(svc_req* request, SVCXPRT* xprt);
    // Makes the link of a create_link call, or answers its error.
    void createLink(Call& call);
    // Carries a call out, or leaves it waiting: answers whether it was answered.
    bool attempt(Call& call, Clock::time_point now);
    bool attemptRead(Call& call, Link& link, Clock::time_point now);
    bool attemptDocmd(Call& call, Link& link);
    // Answers the call with the error and its procedure's empty result: true, as the call
    // is answered.
    bool replyError(Call& call, long error);
    const void* lockKey(const Link& link) const;
    bool lockedOut(const Link& link) const;
    Link* find(long id);
    void destroyLink(long id);
    void connectionGone(int fd);
    bool registered(int fd) const;
    void record(const Link& link, const char* direction, const std::string& flags, const std::string& bytes);

    std::vector<std::unique_ptr<Instrument>>& instruments_;
    Transcript& transcript_;
    GpibBus bus_;
    int coreListener_ = -1, abortListener_ = -1;
    int corePort_ = 0, abortPort_ = 0, portmapperPort_ = 0;
    long nextLink_ = 1;
    std::map<long, Link> links_;
    std::map<const void*, long> locks_;  // device -> link holding it, or otherLink
    std::map<int, Interrupt> interrupts_;  // by core connection
    std::vector<std::unique_ptr<Call>> waiting_;
};

}  // namespace qel::qelsim
