/*
 * Serves a path's reads from the text in `input_` and gathers its writes in `sent`. Raw and
 * buffered reads share the position `at_`, so each goes on where the other stopped.
 */
#include "textio/tests/memoryiopath.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(MemoryIOPath, nullptr);

int MemoryIOPath::getBytesIntoCount(void* destination, int count) {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), input_.size() - at_);
    std::memcpy(destination, input_.data() + at_, n);
    at_ += n;
    return static_cast<int>(n);
}

int MemoryIOPath::getBufferedText() {
    dropConsumed();
    if (at_ == input_.size()) {
        eofFound(true);
        return length();
    }
    const std::size_t end = input_.find(static_cast<char>(readTerm()), at_);
    // The terminator enters the buffer with its line: with a line feed as terminator, "ab\ncd"
    // gives 3 bytes first, then the last 2 and end of file.
    const std::size_t n = end == std::string::npos ? input_.size() - at_ : end + 1 - at_;
    if (end == std::string::npos) eofFound(true);
    const std::size_t from = at_;
    at_ += n;
    appendInput(input_.data() + from, static_cast<int>(n));
    return length();
}

IOBuffer* MemoryIOPath::writeDataLengthEnd(const void* bytes, int length, bool end) {
    sent.append(static_cast<const char*>(bytes), static_cast<std::size_t>(std::max(length, 0)));
    if (end) sent += '|';
    return this;
}

}  // namespace qel
