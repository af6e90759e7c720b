/*
 * Drains a descriptor into a string in chunks until read reports the end.
 */
#include "platform/readall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qel {

bool readAll(int fd, std::string& text) {
    struct stat st {};
    // Only an allocation hint: a file that grows meanwhile is still read to its end.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) text.reserve(text.size() + static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // What was read before the error stays in text.
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace qel
