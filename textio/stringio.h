#pragma once

// A Text value as a stream's back end: read from, or written into, an array of texts,
// one element per line. Reading delivers each element followed by a line feed; writing
// starts a new element after each line feed (or NUL) and appends text without one to
// the element being written.

#include <cstdint>

#include "textio/streamchannel.h"

namespace qel {

class CString;
class Container;

class StringIO : public StreamChannel {
    QEL_CLASS(StringIO, StreamChannel)
public:
    // Reads the value's Text form (the value keeps owning it).
    StringIO* readFromCString(Container* value);
    // Writes into the value, which is emptied first; not owned.
    StringIO* writeToCString(CString* value);
    CString* value() const { return value_; }

    bool isOpenForRead() const override { return value_ && rwMode_ == 1; }
    bool isOpenForWrite() const override { return value_ && rwMode_ == 2; }
    int getChar();
    // Back one byte; before the first byte of an element the line feed that ended the
    // element before is read again. 313 at the very start: nothing was read.
    void unGetChar();
    int getTextIntoCountTermChar(char* into, int room, int term) override;
    int getBytesIntoCount(void* into, int count) override;
    void putBytesCount(const void* bytes, int count) override;
    void rewindRead() override { line_ = column_ = 0; }
    void rewindWrite() override { line_ = column_ = 0; }
    void clear() override;
    void close() override {}

private:
    std::int32_t elements() const;
    std::int32_t lengthOf(std::int32_t line) const;

    CString* value_ = nullptr;
    std::int32_t line_ = 0;
    std::int32_t column_ = 0;
    std::int16_t rwMode_ = 1;
};

}  // namespace qel
