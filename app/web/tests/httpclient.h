#pragma once

// Tests' side of the daemon: a daemon on a thread of the test; raw requests to it are
// runtime/testsupport/rawhttp.h's.

#include <thread>

#include "runtime/testsupport/rawhttp.h"

namespace qel {

// The daemon on a thread, serving until the object ends.
class DaemonThread {
public:
    explicit DaemonThread(int port);
    ~DaemonThread();
    int port() const { return port_; }

private:
    int port_;
    std::thread thread_;
};

}  // namespace qel
