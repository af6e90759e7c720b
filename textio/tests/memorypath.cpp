/*
 * Feeds reads from a text in pieces of at most `chunk_` bytes and gathers writes in `sent`, so
 * that callers meet short reads and lines split over several refills.
 */
#include "textio/tests/memorypath.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(MemoryPath, nullptr);

int MemoryPath::getBytesIntoCount(void* destination, int count) {
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(count, 0)), unread(), chunk_});
    std::memcpy(destination, input_.data() + at_, n);
    at_ += n;
    return static_cast<int>(n);
}

int MemoryPath::getBufferedText() {
    dropConsumed();
    if (unread() == 0) {
        eofFound(true);
        return length();
    }
    // A read terminator of 0 ends a line at a NUL byte.
    const std::size_t end = input_.find(static_cast<char>(readTerm()), at_);
    std::size_t n = end == std::string::npos ? unread() : end + 1 - at_;
    n = std::min(n, chunk_);
    // `at_` has not moved yet, so `unread()` still counts this piece. Without a terminator,
    // "abcde" in chunks of 2 arrives as 2, 2 and 1 bytes, and end of file is set with the last.
    if (end == std::string::npos && n == unread()) eofFound(true);
    const std::size_t from = at_;
    at_ += n;
    appendInput(input_.data() + from, static_cast<int>(n));
    return length();
}

IOBuffer* MemoryPath::writeDataLengthEnd(const void* bytes, int length, bool end) {
    sent.append(static_cast<const char*>(bytes), static_cast<std::size_t>(std::max(length, 0)));
    if (end) sent += '|';
    return this;
}

}  // namespace qel
