#pragma once

// Block text read from a text in memory or written into a growing text.

#include "runtime/stream.h"

namespace qel {

class MemStream : public Stream {
    QEL_CLASS(MemStream, Stream)
public:
    Object* initialize() override;
    // Takes over the text (from sc_malloc): the stream frees it.
    MemStream* readFromMemory(char* text);
    // Reads the caller's text in place; it must outlive the stream and is never freed
    // or grown.
    MemStream* readFromSharedMemory(char* text);

    bool isOpen() const { return buffer_ != nullptr; }
    MemStream* seek(int offset);
    int seekPosition() const { return position_; }
    MemStream* rewind();
    MemStream* clear();
    MemStream* flush() { return this; }
    Stream* close() override;
    MemStream* expand(int n);
    Stream* writeDataLength(const void* bytes, int count) override;
    int getBytesIntoCount(void* destination, int count) override;

private:
    MemStream* adopt(char* text, bool shared);
};

}  // namespace qel
