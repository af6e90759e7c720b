/*
 * Serves VXI-11 calls on loopback listeners through the RPC library's svc_ functions, inside an
 * event loop that must not block. watch names the descriptors to poll, ready hands a readable one
 * to the library, and the library calls back through dispatch into call. There the arguments are
 * copied into a Call and attempt is tried at once; a Call it leaves unanswered goes to waiting_,
 * where tick tries it again until it is done. Links are kept by id, locks by the device they cover
 * and interrupt channels by core connection, so the loss of a connection has to be followed
 * through all three as well as waiting_.
 */
#include "tools/qelsim/vxi11server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <rpc/pmap_prot.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <strings.h>
#include <system_error>

#include "tools/qelsim/instrument.h"
#include "tools/qelsim/ports.h"
#include "tools/qelsim/transcript.h"
#include "tools/qelsim/vxi11call.h"
#include "vxi11.h"

namespace qel::qelsim {
namespace {

// The library's dispatch callback carries no user pointer, so the server is reached through this
// variable. That is why a process can hold one server at a time.
Vxi11Server* theServer = nullptr;

Clock::time_point after(Clock::time_point now, unsigned long ms) { return now + std::chrono::milliseconds(ms); }

// Decodes a call's arguments, hands them to fill and frees what decoding allocated; a call
// that does not decode is answered so.
template <class Parms, class Fill>
bool decoded(SVCXPRT* xprt, bool_t (*routine)(XDR*, Parms*), Fill&& fill) {
    Parms parms;
    // XDR decoding allocates strings and byte arrays where it finds a null pointer and writes into
    // the memory a non-null one names, so the structure must start out zeroed.
    std::memset(&parms, 0, sizeof parms);
    if (!svc_getargs(xprt, asXdr(routine), reinterpret_cast<caddr_t>(&parms))) {
        svcerr_decode(xprt);
        return false;
    }
    // What fill wants to keep it must copy, as the decoded strings and arrays are freed right
    // after it.
    fill(parms);
    svc_freeargs(xprt, asXdr(routine), reinterpret_cast<caddr_t>(&parms));
    return true;
}

// The bus address of a link name after "gpib0,": a primary, or a primary and a secondary
// separated by a comma; false unless each is a bus address.
bool busAddress(std::string_view text, int& primary, int& secondary) {
    const auto number = [](std::string_view digits, int& value) {
        // Comparing end with the end of the digits refuses trailing characters: "5x" parses as 5
        // but stops early. An empty text is an error of from_chars itself.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size() && value >= 0 && value <= maxGpibAddress;
    };
    const std::size_t comma = text.find(',');
    // Without a comma, comma is npos and substr takes the whole text. "9" gives 9 and -1, "9,3"
    // gives 9 and 3, and "9," fails on its empty second part. primary may already be set when the
    // answer is false.
    if (!number(text.substr(0, comma), primary)) return false;
    secondary = -1;
    return comma == std::string_view::npos || number(text.substr(comma + 1), secondary);
}

}  // namespace

Vxi11Server::Vxi11Server(std::vector<std::unique_ptr<Instrument>>& instruments, Transcript& transcript, int portmapper)
    : instruments_(instruments), transcript_(transcript), bus_(transcript) {
    if (theServer) throw std::logic_error("one VXI-11 server per process");
    coreListener_ = listenLoopback(corePort_);
    abortListener_ = listenLoopback(abortPort_);
    SVCXPRT* core = svc_vc_create(coreListener_, 0, 0);
    SVCXPRT* abort = svc_vc_create(abortListener_, 0, 0);
    // Protocol 0 registers the dispatcher within this process only and leaves the system's port
    // mapper alone.
    if (!core || !abort || !svc_register(core, DEVICE_CORE, DEVICE_CORE_VERSION, dispatch, 0) ||
        !svc_register(abort, DEVICE_ASYNC, DEVICE_ASYNC_VERSION, dispatch, 0))
        throw std::system_error(EINVAL, std::generic_category(), "VXI-11 server");
    if (portmapper >= 0) {
        portmapperPort_ = portmapper;
        // The port mapper shares dispatch with the two channels; call tells them apart by program
        // number.
        SVCXPRT* mapper = svc_vc_create(listenLoopback(portmapperPort_), 0, 0);
        if (!mapper || !svc_register(mapper, PMAPPROG, PMAPVERS, dispatch, 0))
            throw std::system_error(EINVAL, std::generic_category(), "port mapper");
    }
    for (const auto& instrument : instruments_)
        for (const GpibPlace& place : instrument->spec().gpibAddresses)
            bus_.attach(place.primary, place.secondary, instrument.get());
    // Set last, so that a constructor that throws leaves the variable null and another server can
    // still be made.
    theServer = this;
}

Vxi11Server::~Vxi11Server() {
    for (auto& [fd, interrupt] : interrupts_) clnt_destroy(interrupt.client);
    theServer = nullptr;
}

void Vxi11Server::dispatch(svc_req* request, SVCXPRT* xprt) { theServer->call(request, xprt); }

// Looks the descriptor up in the library's own poll table. ready uses this to find out whether the
// library has closed a connection, as it does so without telling.
bool Vxi11Server::registered(int fd) const {
    for (int i = 0; i < svc_max_pollfd; ++i)
        if (svc_pollfd[i].fd == fd) return true;
    return false;
}

void Vxi11Server::watch(std::vector<pollfd>& fds) {
    // Finished calls are removed here and not where they are marked, because marking happens
    // inside loops over waiting_.
    std::erase_if(waiting_, [](const auto& call) { return call->done; });
    for (int i = 0; i < svc_max_pollfd; ++i) {
        const int fd = svc_pollfd[i].fd;
        // A connection with an unanswered call is left out of the poll: the transport holds one
        // transaction id, and reading a further request would overwrite the one the late reply
        // needs. Negative descriptors are free entries of the library's table.
        const bool busy = std::any_of(waiting_.begin(), waiting_.end(), [&](const auto& c) { return c->fd == fd; });
        if (fd >= 0 && !busy) fds.push_back({fd, POLLIN, 0});
    }
    // The client's replies to service requests are not waited for: they are dropped.
    for (const auto& [fd, interrupt] : interrupts_) fds.push_back({interrupt.socket, POLLIN, 0});
}

void Vxi11Server::ready(const pollfd& fd) {
    // Interrupt sockets belong to client handles the svc_ side does not know, so they are looked
    // for first.
    for (auto& [core, interrupt] : interrupts_) {
        if (interrupt.socket != fd.fd) continue;
        char bytes[512];
        // End of file or an error ends the interrupt channel but not the core connection it is
        // filed under. The erase invalidates the loop's iterator, hence the return straight after.
        if (::read(fd.fd, bytes, sizeof bytes) <= 0) {
            clnt_destroy(interrupt.client);
            interrupts_.erase(core);
        }
        return;
    }
    if (!registered(fd.fd)) return;
    svc_getreq_common(fd.fd);
    // The library destroys the transport itself when the peer hangs up, so a descriptor missing
    // after the call means the connection ended. For one without links, such as a port mapper
    // client's, connectionGone finds nothing to drop.
    if (fd.fd != coreListener_ && fd.fd != abortListener_ && !registered(fd.fd)) connectionGone(fd.fd);
}

Clock::time_point Vxi11Server::due() const {
    // With no call waiting the result stays at max(), which stands for no wake-up.
    Clock::time_point due = Clock::time_point::max();
    for (const auto& call : waiting_)
        if (!call->done) due = std::min(due, call->wake);
    return due;
}

void Vxi11Server::tick(Clock::time_point now) {
    // attempt may add to or end calls: index, not iterators.
    for (std::size_t i = 0; i < waiting_.size(); ++i)
        if (!waiting_[i]->done && attempt(*waiting_[i], now)) waiting_[i]->done = true;
}

Vxi11Server::Link* Vxi11Server::find(long id) {
    const auto found = links_.find(id);
    return found == links_.end() ? nullptr : &found->second;
}

const void* Vxi11Server::lockKey(const Link& link) const {
    // Links to the bus interface have no instrument and share one lock, keyed by the bus object.
    // Links to the same instrument share its key, whichever name they were opened by.
    return link.instrument ? static_cast<const void*>(link.instrument) : static_cast<const void*>(&bus_);
}

bool Vxi11Server::lockedOut(const Link& link) const {
    const auto lock = locks_.find(lockKey(link));
    // A link is not shut out by a lock it holds itself, and no entry means the device is free.
    return lock != locks_.end() && lock->second != link.id;
}

void Vxi11Server::lockByOther(Instrument& instrument, bool on) {
    // Taking the lock replaces any holder on record. Giving it up removes the entry only while it
    // is still the other link's, so a lock held by one of our own links stays.
    if (on)
        locks_[&instrument] = otherLink;
    else if (locks_.count(&instrument) && locks_[&instrument] == otherLink)
        locks_.erase(&instrument);
    transcript_.add("vxi11", instrument.name(), "cmd", on ? "lock,other" : "unlock,other", "");
}

void Vxi11Server::record(const Link& link, const char* direction, const std::string& flags, const std::string& bytes) {
    // An interface link has no instrument of its own, so its traffic is put down to the instrument
    // the bus has as talker, or to "-" if there is none.
    const Instrument* instrument = link.instrument ? link.instrument : bus_.talker();
    transcript_.add(link.address == directAddress ? "vxi11" : "gpib", instrument ? instrument->name() : "-", direction, flags, bytes);
}

void Vxi11Server::destroyLink(long id) {
    // Locks go with the link: an entry left behind would name an id that no later link gets, and
    // the device would stay locked.
    std::erase_if(locks_, [&](const auto& lock) { return lock.second == id; });
    links_.erase(id);
}

void Vxi11Server::connectionGone(int fd) {
    // Waiting calls are marked done without a reply, as there is no transport left to send it on.
    for (auto& call : waiting_)
        if (call->fd == fd) call->done = true;
    std::vector<long> gone;
    // The ids are collected first because destroyLink erases from the map this loop walks.
    for (const auto& [id, link] : links_)
        if (link.fd == fd) gone.push_back(id);
    for (long id : gone) destroyLink(id);
    if (const auto interrupt = interrupts_.find(fd); interrupt != interrupts_.end()) {
        clnt_destroy(interrupt->second.client);
        interrupts_.erase(interrupt);
    }
}

void Vxi11Server::serviceRequest(Instrument& instrument) {
    for (const auto& [id, link] : links_) {
        // An interface link hears of each instrument that has a bus address, while a link to an
        // instrument hears of that one alone.
        const bool concerned = link.instrument == &instrument || (link.address == interfaceAddress && !instrument.spec().gpibAddresses.empty());
        const auto interrupt = interrupts_.find(link.fd);
        if (!concerned || !link.srqEnabled || interrupt == interrupts_.end()) continue;
        Device_SrqParms parms{};
        parms.handle.handle_len = static_cast<u_int>(link.srqHandle.size());
        parms.handle.handle_val = const_cast<char*>(link.srqHandle.data());
        char none = 0;
        // With a zero time-out the call is sent and not waited for.
        device_intr_srq_1(&parms, &none, interrupt->second.client);
        transcript_.add("vxi11", instrument.name(), "cmd", "SRQ", link.srqHandle);
    }
}

// Only the core channel over TCP is registered; every other program answers port 0.
void Vxi11Server::portmap(svc_req* request, SVCXPRT* xprt) {
    // GETPORT is the one procedure answered here; the null procedure has already been dealt with
    // in call.
    if (request->rq_proc != PMAPPROC_GETPORT) return svcerr_noproc(xprt);
    pmap asked{};
    if (!svc_getargs(xprt, asXdr(xdr_pmap), reinterpret_cast<caddr_t>(&asked))) return svcerr_decode(xprt);
    const bool core = asked.pm_prog == DEVICE_CORE && asked.pm_vers == DEVICE_CORE_VERSION && asked.pm_prot == IPPROTO_TCP;
    // Must be a u_long, since xdr_u_long encodes through a pointer to that type.
    u_long port = core ? static_cast<u_long>(corePort_) : 0;
    transcript_.add("vxi11", "-", "cmd", "GETPORT", std::to_string(asked.pm_prog) + "," + std::to_string(asked.pm_vers));
    svc_sendreply(xprt, asXdr(xdr_u_long), reinterpret_cast<caddr_t>(&port));
}

void Vxi11Server::call(svc_req* request, SVCXPRT* xprt) {
    // Read once, so that both deadlines and the first attempt count from the same moment.
    const Clock::time_point now = Clock::now();
    if (request->rq_proc == NULLPROC) {
        svc_sendreply(xprt, asXdr(xdr_void), nullptr);
        return;
    }
    // Programs are separated before the switch below, whose procedure numbers have their meaning
    // in the core program only.
    if (request->rq_prog == PMAPPROG) return portmap(request, xprt);
    auto c = std::make_unique<Call>();
    c->xprt = xprt;
    c->fd = xprt->xp_fd;
    c->procedure = request->rq_proc;
    // Procedures that carry no time-out keep these values and so have no time to wait.
    c->ioDeadline = c->lockDeadline = now;
    if (request->rq_prog == DEVICE_ASYNC) {
        if (request->rq_proc != device_abort) return svcerr_noproc(xprt);
        Device_Link lid = 0;
        if (!decoded(xprt, xdr_Device_Link, [&](Device_Link& target) { lid = target; })) return;
        Device_Error result{links_.count(lid) ? VXI11_ERR_NONE : VXI11_ERR_INVALID_LINK};
        // Each waiting call of the link is answered on its own connection before the abort is. It
        // is marked done and left in place for watch to remove. An abort with nothing waiting
        // still succeeds if the link exists.
        for (auto& waiting : waiting_)
            if (!waiting->done && waiting->lid == lid) {
                replyError(*waiting, VXI11_ERR_ABORT);
                waiting->done = true;
            }
        reply(xprt, asXdr(xdr_Device_Error), result);
        return;
    }
    // The fields of the operations that name a link, flags and both time-outs.
    const auto timed = [&](const auto& p) {
        c->lid = p.lid;
        c->flags = p.flags;
        c->ioDeadline = after(now, p.io_timeout);
        c->lockDeadline = after(now, p.lock_timeout);
    };
    bool ok = true;
    switch (request->rq_proc) {
    case create_link:
        ok = decoded(xprt, xdr_Create_LinkParms, [&](Create_LinkParms& p) {
            c->data = p.device ? p.device : "";
            c->enable = p.lockDevice;
            c->lockDeadline = after(now, p.lock_timeout);
        });
        // The link is made before attempt runs, so that the Call has a link id from there on like
        // the others.
        if (ok) createLink(*c);
        break;
    case device_write:
        ok = decoded(xprt, xdr_Device_WriteParms, [&](Device_WriteParms& p) {
            timed(p);
            c->data.assign(p.data.data_val, p.data.data_len);
        });
        break;
    case device_read:
        ok = decoded(xprt, xdr_Device_ReadParms, [&](Device_ReadParms& p) {
            timed(p);
            c->requestSize = p.requestSize;
            c->termChar = p.termChar;
        });
        break;
    case device_readstb:
    case device_trigger:
    case device_clear:
    case device_remote:
    case device_local: ok = decoded(xprt, xdr_Device_GenericParms, timed); break;
    case device_lock:
        ok = decoded(xprt, xdr_Device_LockParms, [&](Device_LockParms& p) {
            c->lid = p.lid;
            c->flags = p.flags;
            c->lockDeadline = after(now, p.lock_timeout);
        });
        break;
    case device_unlock:
    case destroy_link: ok = decoded(xprt, xdr_Device_Link, [&](Device_Link& lid) { c->lid = lid; }); break;
    case device_enable_srq:
        ok = decoded(xprt, xdr_Device_EnableSrqParms, [&](Device_EnableSrqParms& p) {
            c->lid = p.lid;
            c->enable = p.enable;
            c->data.assign(p.handle.handle_val, p.handle.handle_len);
        });
        break;
    case device_docmd:
        ok = decoded(xprt, xdr_Device_DocmdParms, [&](Device_DocmdParms& p) {
            timed(p);
            c->command = p.cmd;
            c->networkOrder = p.network_order;
            c->data.assign(p.data_in.data_in_val, p.data_in.data_in_len);
        });
        break;
    case create_intr_chan:
        ok = decoded(xprt, xdr_Device_RemoteFunc, [&](Device_RemoteFunc& p) {
            c->program = p.progNum;
            c->version = p.progVers;
            c->port = p.hostPort;
        });
        break;
    case destroy_intr_chan: break;
    default: return svcerr_noproc(xprt);
    }
    // Both cases have had their reply, a decoding error from decoded or a refused link from
    // createLink, and a second one would upset the client's stream.
    if (!ok || c->done) return;
    // A call that can be answered now never enters waiting_; otherwise ownership moves there and
    // tick goes on with it.
    if (!attempt(*c, now)) waiting_.push_back(std::move(c));
}

void Vxi11Server::createLink(Call& c) {
    std::string device = c.data;
    Instrument* instrument = nullptr;
    int address = directAddress, secondary = -1;
    if (strcasecmp(device.c_str(), interfaceName) == 0) {
        address = interfaceAddress;
    } else if (strncasecmp(device.c_str(), "gpib0,", 6) == 0) {
        if (busAddress(device.substr(6), address, secondary)) {
            // An instrument without a secondary address ignores one after its primary.
            instrument = bus_.at(address, secondary);
            if (!instrument && secondary >= 0) instrument = bus_.at(address);
        }
    } else {
        for (const auto& candidate : instruments_)
            for (const std::string& name : candidate->spec().vxi11Devices)
                if (strcasecmp(name.c_str(), device.c_str()) == 0) instrument = candidate.get();
    }
    // A null instrument alone is no error, as the bus interface has none; the address tells the
    // two apart.
    if (!instrument && address != interfaceAddress) {
        transcript_.add("vxi11", "-", "cmd", "create_link,error", device);
        Create_LinkResp result{VXI11_ERR_NOT_ACCESSIBLE, 0, 0, 0};
        reply(c.xprt, asXdr(xdr_Create_LinkResp), result);
        c.done = true;
        return;
    }
    c.lid = nextLink_++;
    links_.emplace(c.lid, Link{c.lid, device, instrument, address, secondary, c.fd, {}, false, {}});
    record(links_.at(c.lid), "cmd", "create_link", device);
    // The link exists before its lock is obtained. The wait flag is set only if the client asked
    // for the lock, and call then passes the same Call to attempt.
    c.flags = c.enable ? VXI11_FLAG_WAITLOCK : 0;
}

bool Vxi11Server::replyError(Call& c, long error) {
    const auto send = [&](auto result, auto xdr) { reply(c.xprt, asXdr(xdr), result); };
    // The client decodes a reply by the result type of the procedure it called, so the error has
    // to travel in that type. The default covers procedures that answer with a bare Device_Error.
    switch (c.procedure) {
    case create_link: send(Create_LinkResp{error, 0, 0, 0}, xdr_Create_LinkResp); break;
    case device_write: send(Device_WriteResp{error, 0}, xdr_Device_WriteResp); break;
    case device_read: {
        // A failed read still returns the bytes gathered so far. The result points into
        // c.collected, which must stay unchanged until the reply is sent.
        Device_ReadResp result{error, 0, {static_cast<u_int>(c.collected.size()), c.collected.data()}};
        send(result, xdr_Device_ReadResp);
        break;
    }
    case device_readstb: send(Device_ReadStbResp{error, 0}, xdr_Device_ReadStbResp); break;
    case device_docmd: send(Device_DocmdResp{error, {0, nullptr}}, xdr_Device_DocmdResp); break;
    default: send(Device_Error{error}, xdr_Device_Error); break;
    }
    return true;
}

}  // namespace qel::qelsim
