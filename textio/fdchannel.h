#pragma once

// Descriptors as a stream's back end: the standard streams, pipes to and from a child
// process, and sockets. Every wait for the peer is a poll on the descriptor and the
// runtime's wake-up descriptor, so Stop ends it (913); a time-out, when set, ends it
// with 853. A peer that went away ends reading as the end of the data, and writing
// with 855.

#include <sys/types.h>

#include <string>
#include <vector>

#include "textio/pollwait.h"
#include "textio/streamchannel.h"

namespace qel {

class FdChannel : public StreamChannel {
    QEL_CLASS(FdChannel, StreamChannel)
public:
    Object* free() override;
    // Takes the descriptors (-1: that side is absent); owned unless closing is refused.
    FdChannel* descriptors(int readFd, int writeFd);
    // Runs the program by its argument vector (argv[0] is looked up on PATH), with a
    // pipe to its standard input and one from its standard output; no shell is
    // involved. 320 when it cannot be started. The child leads a process group of its
    // own, so that what it starts can be ended with it.
    static FdChannel* spawn(const std::vector<std::string>& argv);
    pid_t child() const { return child_; }
    // The child's exit status once it ended and close reaped it; -1 before.
    int exitStatus() const { return exitStatus_; }

    bool isOpenForRead() const override { return readFd_ >= 0; }
    // Waits up to seconds (0: until Stop) for something to read, without reading it:
    // false when the time passed or the channel has no reading side. A wait the system
    // refuses raises (waitFailure).
    bool readableWithin(double seconds);
    // On, waits for something to read (or a peer to accept) test the descriptor without
    // blocking, again and again, for a caller that must not give up the processor while
    // it waits; off (the default), each is one blocking wait.
    void spinningWait(bool on) { spinning_ = on; }
    // What a wait the system refuses raises (801 unless the client library asks for 999).
    void waitFailure(WaitFailure raised) { waitFailure_ = raised; }
    WaitFailure waitFailure() const { return waitFailure_; }
    // A socket's buffers grown before each message goes through it (its link asks).
    void growingBuffers(bool on) { growing_ = on; }
    bool growingBuffers() const { return growing_; }
    // Makes a socket's receive or send buffer hold n bytes: nothing when it does;
    // otherwise it grows by n, to at most 65535 bytes (a larger one is left as it is).
    // 856 when the system lacks the memory, 999 for other failures.
    void growReceiveBuffer(int n);
    void growSendBuffer(int n);
    bool isOpenForWrite() const override { return writeFd_ >= 0; }
    int getTextIntoCountTermChar(char* into, int room, int term) override;
    int getBytesIntoCount(void* into, int count) override;
    void putBytesCount(const void* bytes, int count) override;
    // A channel of its own for the writing side, which this one gives up; the child
    // stays with the reading side.
    FdChannel* splitWriteSide();
    // Ends the child's input, reads what it still writes until it ends, and reaps it.
    void waitForChild();
    // Ends the child and everything in its process group at once, and reaps it.
    void killChild();
    // The reading side only (a child then sees the end of its input on the other).
    void closeRead();
    void closeWrite();
    void close() override;
    void closeAllowed(bool allowed) override { closeAllowed_ = allowed; }
    void timeout(double seconds) override { timeout_ = seconds; }

protected:
    // The wait readableWithin makes, to the deadline (clockUnixSeconds).
    bool readableBy(int fd, double deadline) const;

private:
    double deadline() const;
    void growBuffer(bool receiving, int n);

    int readFd_ = -1;
    int writeFd_ = -1;
    pid_t child_ = -1;
    int exitStatus_ = -1;
    bool closeAllowed_ = true;
    double timeout_ = 0;
    bool spinning_ = false;
    bool growing_ = false;
    WaitFailure waitFailure_ = WaitFailure::configurationError;
    // The buffers' sizes as set; -1 until first asked.
    int receiveBufferSize_ = -1;
    int sendBufferSize_ = -1;
};

// A listening socket on the loopback address (or the named one); accept answers a
// channel for the next peer that connects.
class FdListener : public DepObject {
    QEL_CLASS(FdListener, DepObject)
public:
    Object* free() override;
    // Port 0 chooses a free port; 859 when it is in use.
    FdListener* listen(const char* host, int port);
    int port() const { return port_; }
    // Waits for a peer (853 after timeout seconds; 0 waits until Stop).
    FdChannel* accept(double timeout);

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace qel
