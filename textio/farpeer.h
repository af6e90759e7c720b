#pragma once

// One end of a TCP connection that a socket object makes itself: it either connects to
// a host and port, or listens on a port of this computer and accepts one peer. Until
// then it reads and writes nothing; afterwards it is a descriptor channel, whose reads
// wait at most the path's time-out (853) and whose writes to a peer that went away
// raise 855 rather than end the process.

#include <sys/socket.h>

#include "textio/fdchannel.h"

namespace qel {

class FarPeer : public FdChannel {
    QEL_CLASS(FarPeer, FdChannel)
public:
    // A dotted address or a name (850 when unknown). The connect never blocks the thread
    // past the time-out (860; 0 waits until Stop); refused 866, unreachable 857.
    FarPeer* connectToFarAt(const char* host, int port, double timeout);
    // Binds the port on every address of this computer, with address reuse so a server
    // restarted at once gets its port back, and listens for one peer. 859 when the port is
    // in use.
    FarPeer* listenOn(int port);
    // Binds the port on the local address the connected link uses only, so a link over
    // loopback opens a port that only this computer reaches.
    FarPeer* listenBeside(const FarPeer& link, int port);
    // The same on the first free port from first up.
    FarPeer* listenBesideFrom(const FarPeer& link, int first);
    // Waits for a peer to connect: false after timeout seconds (0 waits until Stop).
    bool awaitConnection(double timeout);
    // Takes the waiting peer; the listening socket closes.
    FarPeer* acceptConnection();
    // Takes the first peer that connects from the host at the far end of the link and
    // closes every other at once, unread; false when none came within timeout seconds.
    bool acceptFromHostOf(const FarPeer& link, double timeout);
    bool connectedYet() const { return connected_; }
    bool acceptedYet() const { return accepted_; }
    // The port listened on (the one chosen when port 0 was asked for).
    int listeningPort() const { return listenPort_; }
    // Nothing before the connection; a peer that closed it raises 855.
    int getTextIntoCountTermChar(char* into, int room, int term) override;
    int getBytesIntoCount(void* into, int count) override;
    void close() override;

private:
    void adopt(int fd);
    // False when this computer has no sockets of the address's family.
    bool bindAndListen(const sockaddr* at, socklen_t length);
    void accepted(int fd);

    sockaddr_storage local_{};
    sockaddr_storage far_{};
    int listenFd_ = -1;
    int listenPort_ = 0;
    bool connected_ = false;
    bool accepted_ = false;
};

}  // namespace qel
