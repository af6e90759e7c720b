// The text readers of IOBuffer: quoted texts and lines, counted runs, runs within or
// outside a character set, and NUL-terminated binary texts.

#include <algorithm>
#include <cstring>

#include "textio/iobuffer.h"

namespace qel {

namespace {

// Bytes of the UTF-8 sequence that starts with lead (1 for any other byte).
int sequenceLength(unsigned char lead) {
    // 0xC0, 0xC1, bytes above 0xF4 and continuation bytes cannot start a valid sequence, so they
    // count as single bytes.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// A NUL belongs to every set, even a null one. It is tested first; strchr would also find it, as
// the end of the set.
bool inSet(const char* set, char c) { return c == 0 || (set && std::strchr(set, c)); }

// Restores the read terminator however the scope is left.
class TerminatorSaved {
public:
    explicit TerminatorSaved(IOBuffer* path) : path_(path), was_(path->readTerm()) {}
    ~TerminatorSaved() { path_->readTerm(was_); }
    TerminatorSaved(const TerminatorSaved&) = delete;
    TerminatorSaved& operator=(const TerminatorSaved&) = delete;

private:
    IOBuffer* path_;
    int was_;
};

}  // namespace

// Starts behind the opening quote and reads through the closing one; false means that the data
// ended first. With copied given, the bytes are appended to the scratch with their quotes and
// backslashes, and the count goes on from *copied.
bool IOBuffer::skipQuoted(std::int64_t* copied) {
    auto keep = [&](char c) {
        if (!copied) return;
        char* out = scratchRoom(*copied + 2);
        out[(*copied)++] = c;
    };
    for (;;) {
        if (exhausted() && !refill()) return false;
        const char c = buffer_[position_++];
        keep(c);
        if (c == '"') return true;
        if (c == '\\') {
            if (exhausted() && !refill()) return false;
            // The byte after a backslash is taken without a test, so an escaped quote does not end
            // the text.
            keep(buffer_[position_++]);
        }
    }
}

// Answers a quoted text with its escapes resolved, or else the rest of the line without its end.
// Either way the result lies in the scratch, so a later read that uses the scratch overwrites it.
const char* IOBuffer::nextString(bool quoted) {
    if (findNextToken(true) == 0) notFound("String value");
    std::int64_t n = 0;
    if (quoted && buffer_[position_] == '"') {
        ++position_;
        scratchRoom(2)[n++] = '"';
        if (!skipQuoted(&n)) {
            eofFound_ = true;
            errorNumber(623);
        }
        scratchRoom(n + 1)[n] = 0;
        const char* plain = revertFromQStr(scratchRoom(n + 1));
        const auto size = static_cast<std::int64_t>(std::strlen(plain));
        // The plain text is put back into the scratch, where the callers of the other text readers
        // find theirs too.
        char* out = scratchRoom(size + 1);
        std::memcpy(out, plain, static_cast<std::size_t>(size) + 1);
        return out;
    }
    for (;;) {
        if (exhausted() && (eofFound_ || !refill())) break;
        // The buffered bytes before the line's end go out in one run, not byte by byte.
        const char* run = buffer_ + position_;
        std::int32_t k = 0;
        for (const std::int32_t left = length_ - position_; k < left; ++k) {
            const auto b = static_cast<unsigned char>(run[k]);
            if (b == '\n' || b == '\r' || (readTerm_ != 0 && b == readTerm_)) break;
        }
        scratchPutRun(n, run, k);
        position_ += k;
        // The run reached the end of the buffer without meeting a line end, so the same line goes
        // on after a refill.
        if (exhausted()) continue;
        const char c = buffer_[position_++];
        // A carriage return that is not the read terminator takes a line feed after it.
        if (c == '\r' && readTerm_ != '\r' && buffered(1) && buffer_[position_] == '\n') ++position_;
        break;
    }
    return scratchText(n);
}

// Takes the buffered bytes first and the rest straight from the device. With n = 10 and 4 bytes
// buffered, the device fills places 4 to 9, and got counts from the start of out. If the data ends
// early, toEnd decides between zero fill and an error.
const char* IOBuffer::nextCharsToEnd(int n, bool toEnd) {
    toReadMode();
    n = std::max(n, 0);
    char* out = scratchRoom(static_cast<std::int64_t>(n) + 1);
    const int buffered = std::clamp(length_ - position_, 0, n);
    std::memcpy(out, buffer_ + position_, static_cast<std::size_t>(buffered));
    position_ += buffered;
    const int got = deviceBytesInto(out, buffered, n);
    if (got < n) {
        eofFound_ = true;
        if (!toEnd) notFound("Required number of chars");
        std::memset(out + got, 0, static_cast<std::size_t>(n - got));
    }
    out[n] = 0;
    return out;
}

// Guarantees one unread byte to the set readers, or raises 701 when the data has ended.
void IOBuffer::startCharsRead() {
    toReadMode();
    if (exhausted()) getBufferedBytes(1);
    if (!exhausted()) return;
    eofFound_ = true;
    errorNumber(701);
}

const char* IOBuffer::scratchText(std::int64_t n) {
    char* out = scratchRoom(n + 1);
    out[n] = 0;
    return out;
}

const char* IOBuffer::nextCharsIncluding(const char* set) {
    startCharsRead();
    std::int64_t n = 0;
    for (;;) {
        if (exhausted()) {
            getBufferedBytes(1);
            if (exhausted()) break;
        }
        const char c = buffer_[position_];
        // The first byte outside the set stays unread: digits read from "12a" give "12" and leave
        // position_ on the a. The answer is empty when the first byte is already outside.
        if (!inSet(set, c)) break;
        scratchPut(n, c);
        ++position_;
    }
    return scratchText(n);
}

const char* IOBuffer::nextCharsExcluding(const char* set) {
    startCharsRead();
    std::int64_t n = 0;
    for (;;) {
        if (exhausted()) {
            getBufferedBytes(1);
            if (exhausted()) {
                // startCharsRead found at least one byte, so n is still 0 only if all bytes up to
                // the end were NULs.
                if (n == 0) {
                    eofFound_ = true;
                    errorNumber(701);
                }
                break;
            }
        }
        const char c = buffer_[position_];
        // NULs are dropped before the set test, since inSet accepts them and would end the text.
        if (c == 0) {
            ++position_;
            continue;
        }
        if (inSet(set, c)) break;
        // A character is taken whole, so its later bytes are not tested against the set. Otherwise
        // a set with "é" (C3 A9) would cut "©" (C2 A9) in the middle.
        const int size = sequenceLength(static_cast<unsigned char>(c));
        for (int k = 0; k < size; ++k) {
            if (k > 0 && exhausted()) {
                getBufferedBytes(1);
                if (exhausted()) break;
            }
            scratchPut(n, buffer_[position_++]);
        }
    }
    return scratchText(n);
}

// Answers a pointer into the buffer itself and not a copy, so the text holds only until the buffer
// is next refilled or moved.
const char* IOBuffer::readBinaryStr() {
    toReadMode();
    dropConsumed();
    const std::int32_t start = position_;
    if (const void* nul = std::memchr(buffer_ + position_, 0, static_cast<std::size_t>(length_ - position_))) {
        position_ = static_cast<std::int32_t>(static_cast<const char*>(nul) - buffer_) + 1;
        return buffer_ + start;
    }
    {
        TerminatorSaved saved(this);
        // A terminator of 0 means none, so the refill does not stop at a byte that is plain data
        // in a binary text.
        readTerm(0);
        getBufferedText();
    }
    // A refill may have moved the unread bytes, the text's start among them, to the front.
    const char* text = buffer_ + position_;
    position_ = length_;
    return text;
}

}  // namespace qel
