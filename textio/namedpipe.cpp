/*
 * Makes FIFO nodes and opens one end of them as an FdChannel. The two steps are separate, so the
 * node must exist before openNamedPipe is called. A writer's open is retried until a reader
 * appears, the deadline passes or a signal raises its error from pollWait.
 */
#include "textio/namedpipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "runtime/clock.h"
#include "runtime/errors.h"
#include "textio/fdchannel.h"
#include "textio/pollwait.h"

namespace qel {

void makeNamedPipe(const char* path) {
    struct stat info {};
    if (::stat(path, &info) == 0) {
        if (!S_ISFIFO(info.st_mode)) errNumberWithStr(710, path);
        return;
    }
    // EEXIST is accepted because another process may make the node after the stat; openNamedPipe
    // checks its type again.
    if (::mkfifo(path, 0600) != 0 && errno != EEXIST) errNumberWithStr(322, path);
}

FdChannel* openNamedPipe(const char* path, bool forWriting, double timeout) {
    // 1e300 lies beyond any clock value, so the loop has no time-out.
    const double deadline = timeout > 0 ? clockUnixSeconds() + timeout : 1e300;
    for (;;) {
        // Non-blocking: a writer's open fails with ENXIO until a reader is there.
        const int fd = ::open(path, (forWriting ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info {};
            // Tests the opened descriptor, since the path may have changed meanwhile.
            if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
                ::close(fd);
                errNumberWithStr(710, path);
            }
            FdChannel* channel = FdChannel::new_()->descriptors(forWriting ? -1 : fd, forWriting ? fd : -1);
            channel->timeout(timeout);
            return channel;
        }
        if (errno == EINTR) continue;
        if (errno != ENXIO) errNumberWithStr(322, path);
        const double now = clockUnixSeconds();
        if (now >= deadline) {
            errAddInfo((std::string("Nobody reads the named pipe ") + path).c_str());
            errNumber(853);
        }
        // Pauses at most 10 ms between tries.
        pollWait(-1, 0, std::min(deadline, now + 0.01));
    }
}

}  // namespace qel
