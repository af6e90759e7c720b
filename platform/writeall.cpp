/*
 * Writes a whole text by repeating the system call on the part that remains, as one call may
 * accept less than it is given. An empty text succeeds without a call.
 */
#include "platform/writeall.h"

#include <unistd.h>

#include <cerrno>

namespace qel {

namespace {

// Calls write with the rest of text until all of it is written.
template <class Write>
bool writeThrough(std::string_view text, Write write) {
    while (!text.empty()) {
        const ssize_t n = write(text);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since repeating a call that makes no progress could loop
        // forever.
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool writeAll(int fd, std::string_view text) {
    return writeThrough(text, [fd](std::string_view rest) { return ::write(fd, rest.data(), rest.size()); });
}

bool writeAllAt(int fd, std::string_view text, long long offset) {
    return writeThrough(text, [fd, &offset](std::string_view rest) {
        const ssize_t n = ::pwrite(fd, rest.data(), rest.size(), static_cast<off_t>(offset));
        // Moves on with the text, so the next call continues where this one stopped.
        if (n > 0) offset += n;
        return n;
    });
}

}  // namespace qel
