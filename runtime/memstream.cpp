/*
 * Lets the stream's buffer stand for a text in memory, either handed in or grown on demand. A text
 * to read comes in through adopt, which sets both limit and capacity to its length; writes go
 * through expand first when room is short. sharedBuffer_ records who owns the buffer: a shared one
 * is neither freed nor reallocated here.
 */
#include "runtime/memstream.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

QEL_DEFINE_CLASS(MemStream, nullptr,
                 QEL_METHOD("readFromMemory:", &MemStream::readFromMemory),
                 QEL_METHOD("readFromSharedMemory:", &MemStream::readFromSharedMemory),
                 QEL_METHOD("isOpen", &MemStream::isOpen),
                 QEL_METHOD("seek:", &MemStream::seek),
                 QEL_METHOD("seekPosition", &MemStream::seekPosition),
                 QEL_METHOD("rewind", &MemStream::rewind),
                 QEL_METHOD("clear", &MemStream::clear),
                 QEL_METHOD("flush", &MemStream::flush),
                 QEL_METHOD("expand:", &MemStream::expand));

namespace {

constexpr int smallestText = 100;

}  // namespace

Object* MemStream::initialize() {
    Stream::initialize();
    writesInBuffer_ = true;
    return this;
}

MemStream* MemStream::adopt(char* text, bool shared) {
    // Tests the flag of the old buffer, so this must run before sharedBuffer_ is overwritten.
    if (!sharedBuffer_) sc_free(buffer_);
    buffer_ = text;
    sharedBuffer_ = shared;
    position_ = 0;
    limit_ = capacity_ = static_cast<int>(sc_strlen(text));
    lineNumber_ = 1;
    return this;
}

MemStream* MemStream::readFromMemory(char* text) { return adopt(text, false); }

MemStream* MemStream::readFromSharedMemory(char* text) { return adopt(text, true); }

MemStream* MemStream::seek(int offset) {
    position_ = std::clamp(offset, 0, limit_);
    return this;
}

MemStream* MemStream::rewind() {
    position_ = 0;
    return this;
}

MemStream* MemStream::clear() {
    position_ = limit_ = 0;
    return this;
}

Stream* MemStream::close() {
    Stream::close();
    position_ = limit_ = 0;
    return this;
}

MemStream* MemStream::expand(int n) {
    if (n < capacity_) return this;
    if (sharedBuffer_) raiseNamed(this, NamedError::sharedStreamExpand);
    // Doubling spares a run of small writes a reallocation each: capacity 100 and n 150 give 200,
    // capacity 300 and n 700 give 700, capacity 0 and n 6 give 100.
    const int grown = std::max({2 * capacity_, n, smallestText});
    // Grown in place where the allocator can; only the text and its terminator count,
    // so nothing past them is cleared.
    buffer_ = static_cast<char*>(sc_realloc(buffer_, static_cast<std::size_t>(grown) + 1));
    buffer_[std::max(limit_, 0)] = '\0';
    capacity_ = grown;
    return this;
}

Stream* MemStream::writeDataLength(const void* bytes, int count) {
    if (count <= 0) return this;
    // The request is above the capacity whenever this test holds, so expand cannot return early.
    // At capacity 100, position 90 and count 5 reach 100, and expand(101) grows to 200.
    if (position_ + count + 5 >= capacity_) expand(position_ + count + 6);
    return write(bytes, count);
}

int MemStream::getBytesIntoCount(void* destination, int count) {
    if (!buffer_) return 0;
    // With limit 10 and position 7, a request for 5 yields 3; a position past the limit or a
    // negative count yields 0.
    const int n = std::clamp(limit_ - position_, 0, std::max(count, 0));
    if (n > 0) std::memcpy(destination, buffer_ + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

}  // namespace qel
