/*
 * Accepts TCP connections and serves them one after another, so a second client waits until the
 * first is done. listen() must succeed before run(), which accepts, has allowed() check the peer's
 * address and hands the connection to serve(). There the first message must be an authentication;
 * after the success reply, each start request goes to forkService() and its status goes back to
 * the client. Errors raised while messages are received, read or sent are caught on the spot and
 * become a flag or a status.
 */
#include "servicemgr/servicemanager.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "servicemgr/servicestarter.h"
#include "textio/comlink.h"
#include "textio/fdchannel.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel {

namespace {

// A received message, or nil when none came in time or the connection failed; failed
// tells which.
NetMsg* nextMessage(ComLink* link, bool& failed) {
    NetMsg* msg = nullptr;
    failed = false;
    // An error leaves msg nil, since the assignment never happens; it is cleared here, so the
    // caller learns of it only through failed.
    escGuard([&] { msg = link->receiveAnyMessage(); },
             [&](int) {
                 errClear();
                 failed = true;
             });
    return msg;
}

// Echoes the request's code and client with the status added. A failed send is cleared and not
// reported to the caller.
void reply(ComLink* link, const NetMsg* request, std::int32_t status) {
    Owned<NetMsg> answer(NetMsg::new_());
    answer->msgCode(request->msgCode())->msgStatus(status)->client(request->client());
    escGuard([&] { link->sendAMessage(answer.get()); }, [](int) { errClear(); });
}

// Runs once, from the constructor, so a later change of a host's address goes unnoticed. A name
// may yield several addresses and all are kept; an unknown name is logged and skipped.
std::vector<in_addr> resolve(const std::vector<std::string>& hosts, const ManagerLog& log) {
    std::vector<in_addr> addresses;
    for (const std::string& host : hosts) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // Without a socket type, getaddrinfo would list the same address once for each type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) {
            log.line("Allowed host " + host + " is unknown");
            continue;
        }
        for (const addrinfo* at = found; at; at = at->ai_next)
            addresses.push_back(reinterpret_cast<const sockaddr_in*>(at->ai_addr)->sin_addr);
        ::freeaddrinfo(found);
    }
    return addresses;
}

}  // namespace

// Members are built in the order the class declares them: config_ must stay ahead of log_, which
// reads its path from config_ because the parameter has been moved from.
ServiceManager::ServiceManager(ManagerOptions options, ManagerConfig config)
    : options_(std::move(options)), config_(std::move(config)), log_(config_.logPath) {
    allowedAddresses_ = resolve(config_.allowedHosts, log_);
}

ServiceManager::~ServiceManager() {
    if (listenFd_ >= 0) ::close(listenFd_);
}

int ServiceManager::listen() {
    // Close-on-exec keeps the started services from inheriting the listening socket and holding
    // the port.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        log_.line("Cannot create a socket - socket() call failed.");
        return 255;
    }
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(config_.port));
    // With hosts listed the socket listens on every interface, and allowed() does the filtering
    // for each connection.
    at.sin_addr.s_addr = htonl(config_.allowedHosts.empty() ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        log_.line("Cannot bind socket - bind() call failed");
        return 254;
    }
    if (::listen(listenFd_, 5) != 0) log_.line("Cannot listen on socket - listen() call failed");
    // If the configured port is 0 the system picks one at bind, so the real number is read back
    // for port().
    socklen_t len = sizeof at;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&at), &len);
    port_ = ntohs(at.sin_port);
    return 0;
}

bool ServiceManager::allowed(const in_addr& peer) const {
    if ((ntohl(peer.s_addr) >> 24) == 127) return true;
    for (const in_addr& a : allowedAddresses_)
        if (a.s_addr == peer.s_addr) return true;
    return false;
}

int ServiceManager::run() {
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a connection dropped before it was accepted says nothing
            // about the listening socket, so accepting goes on.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            log_.line("Accept failed.");
            return 253;
        }
        if (!allowed(peer.sin_addr)) {
            log_.line(std::string("Connection refused from a host not allowed: ") + ::inet_ntoa(peer.sin_addr));
            ::close(fd);
            continue;
        }
        if (const int status = serve(fd, peer.sin_addr)) return status;
    }
}

int ServiceManager::serve(int fd, const in_addr& peer) {
    if (options_.verbose) log_.line("Starting a new server()...");
    const int one = 1;
    if (options_.keepAlive && ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one) != 0)
        log_.line("Cannot set keepalive option");
    // Closing the socket may wait up to 60 seconds for unsent data, such as the last reply, to go
    // out.
    const linger graceful{1, 60};
    if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &graceful, sizeof graceful) != 0) log_.line("Cannot set linger option");
    Owned<ComLink> link(ComLink::new_()->peer(FdChannel::new_()->descriptors(fd, ::dup(fd))));
    link->setTimeOut(clientWait);

    bool failed = false;
    {
        Owned<NetMsg> first(nextMessage(link.get(), failed));
        if (!first) {
            log_.line("client did not respond");
            return 1;
        }
        std::string users[2];
        bool named = first->msgCode() == +RemoteCode::authentication;
        if (named)
            escGuard(
                [&] {
                    // The client's user name comes first, then the server's; an error while
                    // reading either makes the whole identification count as wrong.
                    for (std::string& user : users) {
                        OwnedBlock<char> text(first->nextText());
                        user = text.get();
                    }
                },
                [&](int) {
                    errClear();
                    named = false;
                });
        if (!named) {
            log_.line("client did not respond correctly");
            return 1;
        }
        if (options_.verbose) {
            log_.line("client user name = '" + users[0] + "', server user name = '" + users[1] + "'");
            log_.line("server() Sending back XOV2_SUCCESS to client, going to loop");
        }
        reply(link.get(), first.get(), +RemoteStatus::success);
    }
    // inet_ntoa answers a static buffer that its next call overwrites, hence the copy.
    const std::string clientAddress = ::inet_ntoa(peer);

    for (;;) {
        Owned<NetMsg> msg(nextMessage(link.get(), failed));
        if (failed) {
            log_.line("client connection failed; back to listening");
            return 0;
        }
        // Nil without failure means the client was merely silent for clientWait seconds; the wait
        // starts again.
        if (!msg) continue;
        if (options_.verbose) log_.line(std::string("server() loop got msg: '") + msgCodeName(msg->msgCode()) + "'");
        if (msg->msgCode() == +RemoteCode::killService) {
            if (options_.verbose) log_.line("server() call exiting and going back to listen on socket, this is good!");
            return 0;
        }
        // Any other code ends this client without a reply, and the manager accepts the next one.
        if (msg->msgCode() != +RemoteCode::findAndStartService) return 0;
        // Stays the answer if reading the port or starting the service raises an error.
        std::int32_t status = +RemoteStatus::serviceNotStarted;
        escGuard(
            [&] {
                // The cast restores ports above 32767 that read as negative: -15536 becomes 50000.
                const auto port = static_cast<std::uint16_t>(msg->nextInt16());
                status = forkService(options_, clientAddress, port, log_);
            },
            [](int) { errClear(); });
        if (options_.verbose) log_.line(std::string("forkService() returned status = ") + msgCodeName(status));
        reply(link.get(), msg.get(), status);
    }
}

}  // namespace qel
