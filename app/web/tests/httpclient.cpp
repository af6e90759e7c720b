#include "app/web/tests/httpclient.h"

#include <unistd.h>

#include "app/web/httpdaemon.h"

namespace qel {

DaemonThread::DaemonThread(int port) : port_(port), thread_([port] { httpDaemon(port); }) {
    const int fd = connectWhenListening(port);
    // The probe is a request of its own: closed at once, it is served as an empty one.
    if (fd >= 0) ::close(fd);
}

DaemonThread::~DaemonThread() {
    httpShutdownSocket();
    thread_.join();
}

}  // namespace qel
