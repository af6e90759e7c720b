// Services: started through the host's service manager, which starts the environment
// to call this process back on a port it listens on (taking only a connection from the
// manager's host); kept in a table and reused for the
// same host and display.

#include <netdb.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "client/qapiinternal.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "textio/farpeer.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel::qapi {

namespace {

// Starts remote services and keeps the table that lets later requests share them. startService
// logs in at the host's manager, opens a listening port, tells the manager its number and waits
// for the service to connect back; that connection becomes the service's link, used by library and
// function calls. The order matters: the port must be open before its number is sent, and a
// service enters the table only once it has answered. At most 50 services are held.
constexpr std::size_t maxServices = 50;
constexpr double managerWait = 60;
constexpr int firstCallBackPort = 5001;

// Plain pointers: taking an entry out does not free the service, which qrpcDeleteService does
// itself.
std::vector<QrpcService*>& serviceTable() {
    static std::vector<QrpcService*> all;
    return all;
}

bool sameText(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// The manager's port: from "host:port", else the services file's "qelsm" over tcp.
int managerPort(std::string& host) {
    if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
        const int port = std::atoi(host.c_str() + colon + 1);
        // The host is shortened even when the port is unusable. "bench:7000" gives "bench" and
        // 7000, while "bench:abc" gives "bench" and the port from the services file.
        host.resize(colon);
        if (port > 0 && port < 65536) return port;
    }
    const servent* entry = ::getservbyname("qelsm", "tcp");
    if (!entry) fail(851, host.c_str());
    // The entry holds the port in network byte order.
    return ntohs(static_cast<std::uint16_t>(entry->s_port));
}

// A connection waits and transfers as its service's flags say, and reports a broken
// wait as the library's 999.
void takeBehavior(FdChannel* channel, long flags) {
    channel->waitFailure(WaitFailure::internalError);
    channel->spinningWait((flags & QRPC_SPINNING_WAIT) != 0);
    channel->growingBuffers((flags & QRPC_GROW_BUFFERS) != 0);
}

std::string loginName(const std::string& host) {
    // The effective user counts here, and the name is cut to 50 characters.
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !user->pw_name) fail(868, "unknown user", host.c_str());
    return std::string(user->pw_name).substr(0, 50);
}

// Answers a logged-in link that the caller owns. It works on a copy of the host text because
// managerPort strips the port from it.
ComLink* connectServiceManager(const std::string& hostText) {
    std::string host = hostText;
    const int port = managerPort(host);
    const std::string user = loginName(host);
    Owned<FarPeer> peer(FarPeer::new_());
    peer->waitFailure(WaitFailure::internalError);
    peer->connectToFarAt(host.c_str(), port, managerWait);
    // The manager answers at once, so its replies are awaited without yielding the processor.
    peer->spinningWait(true);
    // The link takes over the peer, hence the release.
    Owned<ComLink> manager(ComLink::new_()->peer(peer.release()));
    manager->setTimeOut(managerWait);
    const std::int32_t tag = tagOf(manager.get());
    manager->sendAMessage(Owned<NetMsg>(newRequest(+RemoteCode::authentication, tag)
                                            ->appendText(user.c_str())
                                            ->appendText(user.c_str()))
                              .get());
    Owned<NetMsg> reply(manager->receivedForWithID(tag));
    // No reply, a fatal code and a bad status are told apart in this order, since the later checks
    // read the reply.
    if (!reply) fail(861, host.c_str());
    if (reply->msgCode() == +RemoteCode::fatalError) fail(864, "Service Manager", host.c_str());
    statusToError(reply.get(), "servicemanager", host);
    return manager.release();
}

void startService(QrpcService* service) {
    Owned<ComLink> manager(connectServiceManager(service->host));
    // Without a colon rfind gives npos and substr keeps the whole text; "bench:7000" becomes
    // "bench" for the messages.
    const std::string host = service->host.substr(0, service->host.rfind(':'));
    const std::int32_t tag = tagOf(service);
    Owned<FarPeer> listener;
    escGuard(
        [&] {
            listener.reset(FarPeer::new_());
            takeBehavior(listener.get(), service->flags);
            listener->listenBesideFrom(*static_cast<FarPeer*>(manager->peer()), firstCallBackPort);
            // The port is read back from the listener, since the constant is only where it is
            // asked to begin. It travels as 16 signed bits: 40000 is sent as -25536, the same bit
            // pattern.
            manager->sendAMessage(Owned<NetMsg>(newRequest(+RemoteCode::findAndStartService, tag)
                                                    ->appendInt16(static_cast<std::int16_t>(listener->listeningPort())))
                                      .get());
            Owned<NetMsg> reply(manager->receivedForWithID(tag));
            if (!reply) fail(861, host.c_str());
            if (reply->msgCode() == +RemoteCode::fatalError) fail(864, "Service Manager", host.c_str());
            statusToError(reply.get(), "QEL Service", host);
            // Only the manager's host runs the service; anyone else who finds the port
            // first is dropped and the wait goes on.
            if (!listener->acceptFromHostOf(*static_cast<FarPeer*>(manager->peer()), service->timeout))
                fail(862, "Qel Service", host.c_str());
            // The manager gets this message once the service has connected, and the handler below
            // sends it when any step failed, so both outcomes end the exchange.
            manager->sendAMessage(Owned<NetMsg>(newRequest(+RemoteCode::killService, tag)).get());
        },
        [&](int code) {
            // A failure of this send is swallowed so that the code raised again is that of the
            // first error.
            escGuard([&] { manager->sendAMessage(Owned<NetMsg>(newRequest(+RemoteCode::killService, tag)).get()); },
                     [](int) {});
            escRaise(code);
        });
    // The channel that listened now carries the accepted connection, so it moves into the link
    // along with the behavior set on it.
    service->link.reset(ComLink::new_()->peer(listener.release()));
    ComLink* link = service->link.get();
    link->setTimeOut(service->timeout);
    // The service speaks first, before any request of ours, so there is no tag to wait for.
    Owned<NetMsg> first(link->receiveAnyMessage());
    if (!first) fail(862, "QEL Service", host.c_str());
    statusToError(first.get(), "QEL Service", host);
    // A first message with code 0 marks a service that gets no display parameters. The version 31
    // stored here also makes sendCall leave out the mode word.
    if (first->msgCode() == 0) {
        service->serverVersion = 31;
        return;
    }
    service->serverVersion = 32;
    const std::string display = service->display.empty() ? "default" : service->display;
    const std::string geometry = service->geometry.empty() ? "default" : service->geometry;
    link->sendAMessage(Owned<NetMsg>(newRequest(+RemoteCode::displayParameters, 0)
                                         ->appendText(display.c_str())
                                         ->appendText(geometry.c_str()))
                           .get());
    // The parameters are acknowledged before the service is handed out, so a refusal shows up here
    // and not at the first library load.
    Owned<NetMsg> ready(link->receiveAnyMessage());
    if (!ready) fail(862, "QEL Service", host.c_str());
    statusToError(ready.get(), "QEL Service", host);
}

}  // namespace

void registerService(QrpcService* service) {
    if (serviceTable().size() >= maxServices) fail(401, "50");
    serviceTable().push_back(service);
}

void unregisterService(QrpcService* service) {
    auto& all = serviceTable();
    const auto found = std::find(all.begin(), all.end(), service);
    if (found == all.end()) fail(405);
    all.erase(found);
}

const std::vector<QrpcService*>& services() { return serviceTable(); }

}  // namespace qel::qapi

using namespace qel;
using namespace qel::qapi;

extern "C" {

// Without QRPC_NEW_SERVICE an existing service with the same host and display, ignoring case, is
// answered and takes the new flags and time-out. The geometry is not compared, so the one given at
// the first start stays. Null display and geometry count as empty texts.
QrpcService* qrpcCreateService(const char* host, const char* display, const char* geometry, double timeout,
                               long flags) {
    QrpcService* answer = nullptr;
    guarded([&] {
        if (!host) fail(630, "No host name given");
        if (!(flags & QRPC_NEW_SERVICE))
            for (QrpcService* s : services())
                if (sameText(s->host, host) && sameText(s->display, display ? display : "")) {
                    qrpcSetBehavior(s, flags);
                    s->timeout = timeout;
                    answer = s;
                    return;
                }
        // QRPC_POLL belongs to a single qrpcReceive, not to a service, and the two ways of waiting
        // exclude each other: 1 | 2 = 3 is refused.
        if ((flags & QRPC_POLL) || ((flags & QRPC_SLEEPING_WAIT) && (flags & QRPC_SPINNING_WAIT)))
            fail(630, "Invalid combination of flags");
        auto service = std::make_unique<QrpcService>();
        service->host = host;
        service->display = display ? display : "";
        service->geometry = geometry ? geometry : "";
        service->flags = flags;
        service->timeout = timeout;
        // Started before it is registered, so a service that fails to start is never found by a
        // later search.
        startService(service.get());
        registerService(service.get());
        answer = service.release();
    });
    return answer;
}

QrpcService* qrpcDeleteService(QrpcService* service) {
    const long failed = guarded([&] {
        if (!service) fail(630, "No service given");
        // A broken link must not keep the service from being deleted, so an error of this send is
        // cleared and the removal goes on.
        escGuard([&] { service->link->sendAMessage(Owned<NetMsg>(newRequest(+RemoteCode::killService, 0)).get()); },
                 [](int) { errClear(); });
        unregisterService(service);
    });
    if (failed) return service;
    // Library records point at their service without owning it, so they must be unloaded before
    // this.
    delete service;
    return nullptr;
}

long qrpcSetTimeout(QrpcService* service, double seconds) {
    return guarded([&] {
        if (!service) fail(630, "No service given");
        service->timeout = seconds;
        // Both places must agree: the link uses its own value, and receiveResults resets the link
        // from the service after a wait.
        if (service->link) service->link->setTimeOut(seconds);
    });
}

long qrpcSetBehavior(QrpcService* service, long flags) {
    return guarded([&] {
        if (!service) fail(630, "No service given");
        if (flags & QRPC_POLL) fail(630, "Invalid combination of flags");
        if ((flags & QRPC_SLEEPING_WAIT) && (flags & QRPC_SPINNING_WAIT))
            fail(801, "Cannot both set spinning and sleeping wait");
        // Stored only after the checks, so refused flags leave the old behavior in place.
        service->flags = flags;
        if (service->link && service->link->peer()) takeBehavior(service->link->peer(), flags);
    });
}

// Answers 31 or 32 for a started service and 0 for null.
long qrpcGetServerVersion(QrpcService* service) { return service ? service->serverVersion : 0; }

}  // extern "C"
