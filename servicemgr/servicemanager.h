#pragma once

// The service manager: listens (loopback only unless the configuration allows other
// hosts), serves one client at a time from its identification to its goodbye, and
// starts a service for each start request. A connection from a host not allowed is
// closed unread. The client's claimed user name is only logged: services run as the
// manager's own user.

#include <netinet/in.h>

#include <string>
#include <vector>

#include "servicemgr/smconfig.h"
#include "servicemgr/smlog.h"
#include "servicemgr/smoptions.h"

namespace qel {

class ServiceManager {
public:
    // Seconds a client may stay silent before the manager waits again.
    static constexpr double clientWait = 304;

    ServiceManager(ManagerOptions options, ManagerConfig config);
    ~ServiceManager();
    // Opens the listening socket; the exit status on failure (255 socket, 254 bind),
    // else 0.
    int listen();
    int port() const { return port_; }
    // Accepts and serves clients until a failure that ends the manager; its exit status.
    int run();

private:
    bool allowed(const in_addr& peer) const;
    // 0 when the manager goes on with the next client, else the exit status.
    int serve(int fd, const in_addr& peer);

    ManagerOptions options_;
    ManagerConfig config_;
    ManagerLog log_;
    std::vector<in_addr> allowedAddresses_;
    int listenFd_ = -1;
    int port_ = 0;
};

}  // namespace qel
