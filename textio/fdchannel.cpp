/*
 * Moves bytes between a stream and Unix descriptors, which are either the pipes of a spawned child
 * or a socket taken by the listener. Spawning and accepting both end in descriptors(), which gives
 * a channel its two sides; from then on -1 marks a side that is absent or closed. Bytes are read
 * and written by trying the system call first and polling on EAGAIN, so the time-out starts anew
 * at each wait instead of covering a whole transfer. The channel that holds the child's pid reaps
 * it in close(), after both pipe ends are closed.
 */
#include "textio/fdchannel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "textio/pollwait.h"

extern char** environ;

namespace qel {

QEL_DEFINE_CLASS(FdChannel, nullptr);
QEL_DEFINE_CLASS(FdListener, nullptr);

namespace {

// A write to a peer that went away must raise, not end the process.
void ignoreBrokenPipes() {
    // The initializer of a static runs once, at the first channel or listener; the setting then
    // holds for the whole process.
    static const bool once = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)once;
}

// Leaves -1 behind, so closing the same member twice cannot close a number that the system has
// meanwhile given to another file.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

constexpr double forever = 1e300;

// The largest socket buffer a link asks for.
constexpr int largestSocketBuffer = 65535;

}  // namespace

// When closing is refused, close() returns at once and the descriptors outlive the object.
Object* FdChannel::free() {
    close();
    return super::free();
}

// Earlier descriptors are overwritten, not closed, so a channel that still owns some must be
// closed first.
FdChannel* FdChannel::descriptors(int readFd, int writeFd) {
    ignoreBrokenPipes();
    readFd_ = readFd;
    writeFd_ = writeFd;
    receiveBufferSize_ = sendBufferSize_ = -1;  // another socket's
    return this;
}

double FdChannel::deadline() const { return timeout_ > 0 ? clockUnixSeconds() + timeout_ : forever; }

FdChannel* FdChannel::spawn(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) errNumberWithStr(320, "(no program named)");
    int in[2], out[2];
    // O_CLOEXEC keeps the four ends out of the child; only the copies made as 0 and 1 stay open
    // there. Otherwise the child would hold the write end of its own input and never see that
    // input end.
    if (::pipe2(in, O_CLOEXEC) != 0) errNumberWithStr(320, argv[0].c_str());
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        errNumberWithStr(320, argv[0].c_str());
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes a new group numbered like the child's pid, which is why killChild can signal
    // the negative pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // posix_spawnp answers an error number, so anything but 0 means failure, and the two ends
    // still open here must be closed before raising.
    if (failed) {
        ::close(in[1]);
        ::close(out[0]);
        errNumberWithStr(320, argv[0].c_str());
    }
    // Our ends never block, so a child that stops reading cannot hold a write past Stop.
    for (int fd : {out[0], in[1]}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    FdChannel* channel = FdChannel::new_()->descriptors(out[0], in[1]);
    channel->child_ = pid;
    return channel;
}

// Answers what one read gives, perhaps less than count. 0 stands for the end of the data, an
// absent side, and errors other than EINTR and EAGAIN.
int FdChannel::getBytesIntoCount(void* into, int count) {
    if (readFd_ < 0 || count <= 0) return 0;
    for (;;) {
        const ssize_t n = ::read(readFd_, into, static_cast<std::size_t>(count));
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return 0;
        if (!pollWait(readFd_, POLLIN, deadline(), waitFailure_)) errNumber(853);
    }
}

bool FdChannel::readableWithin(double seconds) {
    if (readFd_ < 0) return false;
    return readableBy(readFd_, seconds > 0 ? clockUnixSeconds() + seconds : forever);
}

bool FdChannel::readableBy(int fd, double deadline) const {
    return spinning_ ? spinWait(fd, POLLIN, deadline, waitFailure_) : pollWait(fd, POLLIN, deadline, waitFailure_);
}

void FdChannel::growReceiveBuffer(int n) { growBuffer(true, n); }

void FdChannel::growSendBuffer(int n) { growBuffer(false, n); }

// The size is asked of the system once per direction and then remembered. With 8192 held and n =
// 10000 the new size is 18192; with 60000 held and n = 65000 the sum 125000 is cut to 65535.
void FdChannel::growBuffer(bool receiving, int n) {
    const int fd = readFd_ >= 0 ? readFd_ : writeFd_;
    const int option = receiving ? SO_RCVBUF : SO_SNDBUF;
    int& size = receiving ? receiveBufferSize_ : sendBufferSize_;
    if (size < 0) {
        int reported = 0;
        socklen_t length = sizeof reported;
        if (::getsockopt(fd, SOL_SOCKET, option, &reported, &length) != 0) errNamed(NamedError::socketOptionUnread);
        // Linux reports twice the size set (the rest is its bookkeeping).
        size = reported / 2;
    }
    if (n <= size) return;
    const int grown = static_cast<int>(std::min<long long>(static_cast<long long>(size) + n, largestSocketBuffer));
    // Reached with a buffer already at or above the cap, which must not shrink.
    if (grown <= size) return;
    if (::setsockopt(fd, SOL_SOCKET, option, &grown, sizeof grown) != 0) {
        if (errno == ENOBUFS || errno == ENOMEM) errNumber(856);
        errNamed(receiving ? NamedError::receiveBufferNotSet : NamedError::sendBufferNotSet);
    }
    size = grown;
}

// The terminator is ignored: the caller gets whatever one read yields.
int FdChannel::getTextIntoCountTermChar(char* into, int room, int) {
    // Wait first, so that a blocking descriptor is read only when it has data.
    if (readFd_ < 0 || room <= 0) return 0;
    if (!pollWait(readFd_, POLLIN, deadline(), waitFailure_)) errNumber(853);
    return getBytesIntoCount(into, room);
}

// A write may take only a part. If a pipe accepts 4096 of 10000 bytes, the next round starts at
// byte 4096 with 5904 left.
void FdChannel::putBytesCount(const void* bytes, int count) {
    const char* p = static_cast<const char*>(bytes);
    while (writeFd_ >= 0 && count > 0) {
        const ssize_t n = ::write(writeFd_, p, static_cast<std::size_t>(count));
        if (n > 0) {
            p += n;
            count -= static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (!pollWait(writeFd_, POLLOUT, deadline(), waitFailure_)) errNumber(853);
            continue;
        }
        // A vanished peer shows up here as EPIPE, because SIGPIPE is ignored.
        errNumber(855);
    }
}

// The pid is not handed over, so closing the new channel ends the child's input without waiting
// for the child.
FdChannel* FdChannel::splitWriteSide() {
    FdChannel* side = FdChannel::new_()->descriptors(-1, writeFd_);
    side->timeout_ = timeout_;
    writeFd_ = -1;
    return side;
}

// The input must end first, since a child that reads to the end of its input would otherwise never
// finish. Draining the output keeps it from blocking on a full pipe.
void FdChannel::waitForChild() {
    closeFd(writeFd_);
    char sink[4096];
    while (readFd_ >= 0 && getTextIntoCountTermChar(sink, sizeof sink, 0) > 0) {
    }
    close();
}

void FdChannel::killChild() {
    // The test matters: with child_ at -1 the call would signal process 1.
    if (child_ > 0) ::kill(-child_, SIGKILL);
    close();
}

void FdChannel::closeRead() {
    if (closeAllowed_) closeFd(readFd_);
}

void FdChannel::closeWrite() {
    if (closeAllowed_) closeFd(writeFd_);
}

// The pipes close before the wait, so a child blocked on either of them is released and waitpid
// can return.
void FdChannel::close() {
    if (!closeAllowed_) return;
    closeFd(readFd_);
    closeFd(writeFd_);
    if (child_ > 0) {
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        // Exit code 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        child_ = -1;
    }
}

Object* FdListener::free() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return super::free();
}

FdListener* FdListener::listen(const char* host, int port) {
    ignoreBrokenPipes();
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host && *host ? host : "127.0.0.1", &at.sin_addr) != 1) errNumberWithStr(850, host);
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd_, 4) != 0)
        errNumberWithStr(859, std::to_string(port).c_str());
    // Asks which port was really bound, as port 0 lets the system choose one.
    socklen_t len = sizeof at;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &len);
    port_ = ntohs(at.sin_port);
    return this;
}

FdChannel* FdListener::accept(double timeout) {
    // Fixed once before the loop, so that interrupted waits do not prolong the time-out.
    const double end = timeout > 0 ? clockUnixSeconds() + timeout : forever;
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            // The duplicate gives each side a descriptor of its own, so that one can close while
            // the other stays usable.
            FdChannel* channel = FdChannel::new_()->descriptors(fd, ::dup(fd));
            channel->timeout(timeout);
            return channel;
        }
        if (errno != EAGAIN && errno != EINTR) errNumberWithStr(859, std::to_string(port_).c_str());
        if (!pollWait(fd_, POLLIN, end)) errNumber(853);
    }
}

}  // namespace qel
