#pragma once

// Test helpers for a broken system wait: a process that may hold fewer descriptors than
// a poll is given has the poll refused (EINVAL). The body runs in a forked child, whose
// text comes back to the parent; the child ends without running destructors.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace qel {

// From here on this process may hold one descriptor. Under the sanitizers a raise's
// first type check opens a pipe, so the child raises once before it calls this.
inline void allowOneDescriptor() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 1;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

template <class Body>
std::string inChild(Body&& body) {
    int out[2];
    if (::pipe(out) != 0) return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const std::string text = body();
        (void)::write(out[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += " (the child failed)";
    return text;
}

}  // namespace qel
